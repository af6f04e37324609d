#include "transfer/ttum_file.h"

#include "platform/windows1252.h"

#include <QRegularExpression>
#include <algorithm>
#include <optional>

namespace corvalis::ttum {

namespace {

enum FieldIndex { Account, Currency, Branch, Mark, Amount, Narration, Filler };

const QString currency = QStringLiteral("INR");
const QString creditMark = QStringLiteral("C");
const QString debitMark = QStringLiteral("D");
// The head office's account that balances the credits is its SOL ID
// followed by this code.
const QString debitAccountSuffix = QStringLiteral("0410");
const QString debitNarrationPrefix = QStringLiteral("Dazod_for_");

// The value padded to its field, or nothing when it is wider: a value is
// never cut here, as a cut amount or account would be a wrong payment.
std::optional<QString> place(const FieldSpec& field, const QString& value)
{
    if (value.size() > field.width)
        return std::nullopt;
    return field.align == Align::Left ? value.leftJustified(field.width, QLatin1Char(' '))
                                      : value.rightJustified(field.width, QLatin1Char(' '));
}

// values[i] goes into lineFields()[i]; `owner` names the row in the refusal.
QString buildLine(const std::vector<QString>& values, const QString& owner)
{
    const auto& fields = lineFields();
    QString line;
    line.reserve(lineLength);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::optional<QString> text = place(fields[i], values[i]);
        if (!text)
            throw FieldTooWide(QStringLiteral("The %1 of %2 (%3) is wider than the %4 characters of its place in the "
                                              "TTUM file. No TTUM file is written.")
                                   .arg(QString::fromLatin1(fields[i].name), owner, values[i])
                                   .arg(fields[i].width));
        line += *text;
    }
    return line;
}

int compareNoCase(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive); }

} // namespace

const std::vector<FieldSpec>& lineFields()
{
    static const std::vector<FieldSpec> fields = {
        {"account", 1, 16, Align::Left},    {"currency", 17, 3, Align::Left}, {"SOL ID", 20, 8, Align::Left},
        {"credit or debit mark", 28, 1, Align::Left}, {"amount", 29, 17, Align::Right},
        {"narration", 46, 30, Align::Left}, {"filler", 76, 911, Align::Left},
    };
    return fields;
}

void sortCredits(std::vector<Credit>& credits)
{
    std::stable_sort(credits.begin(), credits.end(), [](const Credit& a, const Credit& b) {
        if (int c = compareNoCase(a.solId, b.solId))
            return c < 0;
        if (int c = compareNoCase(a.finacleNumber, b.finacleNumber))
            return c < 0;
        return compareNoCase(a.referenceNo, b.referenceNo) < 0;
    });
}

QString amountText(Money amount) { return amount.fixed2(); }

QString creditLine(const QString& hoSolId, const Credit& credit)
{
    const QString narration = (hoSolId + QLatin1Char('-') + credit.ftoNumber.trimmed()).left(30);
    return buildLine({credit.finacleNumber.trimmed(), currency, credit.solId.trimmed(), creditMark,
                      amountText(credit.amount), narration, QString()},
                     QStringLiteral("reference number %1").arg(credit.referenceNo.trimmed()));
}

QString debitLine(const QString& hoSolId, Money sum, const QDate& day, int batch)
{
    return buildLine({hoSolId + debitAccountSuffix, currency, hoSolId, debitMark, amountText(sum),
                      debitNarrationPrefix + day.toString(QStringLiteral("ddMMyyyy")), QString()},
                     QStringLiteral("the debit of batch %1").arg(batch));
}

QByteArray fileBytes(const QString& hoSolId, const QDate& day, int batch, std::vector<Credit> credits)
{
    sortCredits(credits);
    static const QByteArray lineEnd("\r\n");
    QByteArray bytes;
    bytes.reserve(qsizetype(credits.size() + 1) * (lineLength + 2));
    Money sum;
    for (const Credit& credit : credits) {
        bytes += cp1252::encode(creditLine(hoSolId, credit));
        bytes += lineEnd;
        sum += credit.amount;
    }
    bytes += cp1252::encode(debitLine(hoSolId, sum, day, batch));
    bytes += lineEnd;
    return bytes;
}

bool isValidHoSolId(const QString& hoSolId)
{
    static const QRegularExpression eightDigits(QStringLiteral("^[0-9]{8}$"));
    return eightDigits.match(hoSolId).hasMatch();
}

QString fileName(const QString& hoSolId, int batch, const QDateTime& stamp)
{
    return QStringLiteral("%1_dazod_%2_%3.txt")
        .arg(hoSolId)
        .arg(batch)
        .arg(stamp.toString(QStringLiteral("ddMMyyyyHHmm")));
}

bool isTtumFileName(const QString& hoSolId, const QString& name)
{
    if (!isValidHoSolId(hoSolId))
        return false;
    const QRegularExpression form(QStringLiteral("^%1_dazod_[0-9]+_[0-9]{12}\\.txt$").arg(hoSolId));
    return form.match(name).hasMatch();
}

} // namespace corvalis::ttum
