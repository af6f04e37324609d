/*
 * Reads a TTUM file back by fixed positions and records a test failure for each broken rule
 * without stopping. readTtum splits the bytes at LF and checks each line's CR and its length of
 * 986. parseLine then cuts out the fields and checks their alignment. Finally readTtum checks the
 * line order: sorted credits and a single final debit. It also checks that the debit equals the
 * credit sum. EXPECT is used rather than ASSERT, so whatever could be parsed is still returned.
 */
#include "support/ttum_reader.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace corvalis::test {

namespace {

// Removes only spaces, where trimmed would take every kind of whitespace from both ends.
QString rightTrim(const QString& s)
{
    qsizetype end = s.size();
    while (end > 0 && s.at(end - 1) == QLatin1Char(' '))
        --end;
    return s.left(end);
}

// A left-aligned field: the value from the first position, blanks after.
QString leftField(const QString& line, int from, int width, const QString& where)
{
    // `from` counts from 1 and mid counts from 0. A field of all blanks passes and yields empty.
    const QString raw = line.mid(from - 1, width);
    EXPECT_FALSE(raw.startsWith(QLatin1Char(' ')) && !raw.trimmed().isEmpty())
        << where.toStdString() << ": value at " << from << " does not start its field";
    return rightTrim(raw);
}

qint64 paiseOf(const QString& amount, const QString& where)
{
    // "1234.50" gives 123450 and "0.05" gives 5. "01.00", "1.5" and "-1.00" fail and yield 0.
    static const QRegularExpression form(QStringLiteral("^(0|[1-9][0-9]*)\\.([0-9]{2})$"));
    const auto m = form.match(amount);
    EXPECT_TRUE(m.hasMatch()) << where.toStdString() << ": amount \"" << amount.toStdString() << "\"";
    if (!m.hasMatch())
        return 0;
    return m.captured(1).toLongLong() * 100 + m.captured(2).toLongLong();
}

TtumLine parseLine(const QString& line, const QString& where)
{
    TtumLine out;
    out.account = leftField(line, 1, 16, where);
    out.currency = line.mid(16, 3);
    out.solId = leftField(line, 20, 8, where);
    out.mark = line.mid(27, 1);
    // Offset 28 with a width of 17 covers positions 29 to 45. A right-aligned amount never ends
    // with a blank.
    const QString amountField = line.mid(28, 17);
    EXPECT_FALSE(amountField.endsWith(QLatin1Char(' '))) << where.toStdString() << ": amount not right-aligned";
    out.amount = amountField.trimmed();
    out.paise = paiseOf(out.amount, where);
    out.narration = leftField(line, 46, 30, where);
    // The narration ends at position 75, which leaves 986 - 75 = 911 filler blanks.
    EXPECT_EQ(line.mid(75), QString(911, QLatin1Char(' '))) << where.toStdString() << ": filler";
    EXPECT_EQ(out.currency, QStringLiteral("INR")) << where.toStdString();
    return out;
}

} // namespace

TtumContent readTtum(const QByteArray& bytes, const QString& what)
{
    TtumContent content;
    EXPECT_TRUE(bytes.endsWith("\r\n")) << what.toStdString() << ": last line without CR LF";
    // A final CR LF leaves an empty last element after the split, and that element is removed.
    QList<QByteArray> lines = bytes.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    bool debitSeen = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString where = QStringLiteral("%1 line %2").arg(what).arg(i + 1);
        QByteArray raw = lines[i];
        EXPECT_TRUE(raw.endsWith('\r')) << where.toStdString() << ": line not ended by CR LF";
        // Drops the last byte, which is the CR checked just above.
        raw.chop(1);
        EXPECT_EQ(raw.size(), 986) << where.toStdString();
        EXPECT_FALSE(raw.contains('\r')) << where.toStdString();
        const TtumLine line = parseLine(QString::fromLatin1(raw), where);
        // This is checked before the mark is read, so every line after a debit fails, a second
        // debit included.
        EXPECT_FALSE(debitSeen) << where.toStdString() << ": line after the debit";
        if (line.mark == QLatin1String("D")) {
            debitSeen = true;
            content.debit = line;
        } else {
            EXPECT_EQ(line.mark, QStringLiteral("C")) << where.toStdString();
            if (!content.credits.empty()) {
                const TtumLine& before = content.credits.back();
                // Credits are ordered by SOL ID, then by account, ignoring case, and equal
                // neighbours pass. (S1,A2) after (S1,A1) passes, while (S0,A9) after (S1,A1)
                // fails.
                const int bySol = QString::compare(before.solId, line.solId, Qt::CaseInsensitive);
                EXPECT_TRUE(bySol < 0 || (bySol == 0 && QString::compare(before.account, line.account,
                                                                          Qt::CaseInsensitive) <= 0))
                    << where.toStdString() << ": credits out of order";
            }
            content.credits.push_back(line);
        }
    }
    // With no debit line, content.debit keeps its default paise of 0.
    EXPECT_TRUE(debitSeen) << what.toStdString() << ": no debit line";
    qint64 sum = 0;
    for (const TtumLine& credit : content.credits)
        sum += credit.paise;
    // Credits of 100.00 and 50.25 sum to 15025 paise, so the debit must read 150.25.
    EXPECT_EQ(content.debit.paise, sum) << what.toStdString() << ": debit is not the sum of the credits";
    return content;
}

TtumContent readTtumFile(const QString& path)
{
    QFile file(path);
    // When the open fails, readAll gives no bytes, and readTtum then also reports the missing CR
    // LF and the missing debit.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return readTtum(file.readAll(), path);
}

} // namespace corvalis::test
