/*
 * Tests imtview, the window that shows the report named by the context's reportFilePath as plain
 * text, with print and back buttons. The fixture builds the context from a temporary directory, a
 * fixed clock and locale, a recording prompter and a recording window host. writeReport stores the
 * bytes and points the context at them, so each test writes before making the view, which reads
 * the file when constructed. A launcher that records paths lets tests see what print sent.
 */
#include "ui/windows/report_viewer_window.h"

#include "context/app_context.h"
#include "platform/errors.h"
#include "platform/print_launcher.h"
#include "support/fixtures.h"
#include "support/windows/keys.h"
#include "ui/windows/report_view.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QLabel>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace corvalis {
namespace {

class RecordingLauncher final : public PrintLauncher {
public:
    void print(const QString& reportFile) override { printed.append(reportFile); }
    QStringList printed;
};

class ImtviewTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so dir, clock, locale, prompter and windows all
    // exist before context takes them.
    ImtviewTest()
        : clock(QDateTime(QDate(2026, 12, 12), QTime(10, 30))),
          locale(QStringLiteral("dd/MM/yyyy"), QStringLiteral("hoserver")),
          context(dir.path(), clock, prompter, locale, windows, QDir(dir.path()).filePath(QStringLiteral("key")))
    {
    }

    // Writes the bytes untranslated; the QFile closes at scope end, before any view opens the
    // path.
    QString writeReport(const QString& name, const QByteArray& bytes)
    {
        const QString path = QDir(dir.path()).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        context.reportFilePath = path;
        return path;
    }

    QTemporaryDir dir;
    FixedClock clock;
    FixedLocaleInfo locale;
    test::ScriptedPrompter prompter;
    test::RecordingWindowHost windows;
    AppContext context;
    RecordingLauncher launcher;
};

TEST_F(ImtviewTest, ShowsTheReportFileAsPlainText)
{
    // CR LF ends become LF, markup shows as literal characters, and byte 0x80 reads as the euro
    // sign: the file is read as Windows-1252 plain text.
    writeReport(QStringLiteral("Fin_processed.txt"), "\r\nFTO <b>list</b> \x80 5.00\r\n  second line\r\n");
    imtview view(context, launcher);
    EXPECT_EQ(view.windowTitle(), QStringLiteral(" SB Report View........"));
    EXPECT_EQ(view.Command2->text(), QStringLiteral("&P r i n t"));
    EXPECT_EQ(view.Command1->text(), QStringLiteral("&B a c k "));
    EXPECT_EQ(view.rt1->toPlainText(), QStringLiteral("\nFTO <b>list</b> \u20ac 5.00\n  second line\n"));
    EXPECT_EQ(view.rt1->palette().color(QPalette::Base), QColor(255, 255, 204));
    EXPECT_DOUBLE_EQ(view.rt1->font().pointSizeF(), 9.75);
    // The columns line up: every character a report is made of, the blank
    // and the rules among them, takes one width in the font the report is
    // shown in.
    const QFontMetricsF metrics(view.rt1->font());
    const qreal blank = metrics.horizontalAdvance(QLatin1Char(' '));
    EXPECT_GT(blank, 0);
    // Every printable ASCII character must advance as far as a blank, so the font is fixed-width
    // and a boxed line matches a rule of equal length.
    for (char c = '!'; c <= '~'; ++c)
        EXPECT_EQ(metrics.horizontalAdvance(QLatin1Char(c)), blank) << "'" << c << "'";
    EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("| 1000000001 Ravi     1500.00 |")),
              metrics.horizontalAdvance(QString(31, QLatin1Char('-'))));
    EXPECT_FALSE(view.Image1->pixmap().isNull());
    EXPECT_TRUE(prompter.messages().empty());
}

TEST_F(ImtviewTest, OpensAFiftyMegabyteReportWhole)
{
    QByteArray page;
    // 10,000 lines of 93 characters plus CR LF make 950,000 bytes, and 53 copies make 50,350,000
    // before the last line.
    for (int i = 0; i < 10000; ++i)
        page += QByteArray(93, 'x') + "\r\n";
    QByteArray bytes;
    for (int i = 0; i < 53; ++i)
        bytes += page;
    bytes += "last line\r\n";
    writeReport(QStringLiteral("accountdetailed.txt"), bytes);
    imtview view(context, launcher);
    // 530,001 lines and the empty one after the last line end.
    EXPECT_EQ(view.rt1->lineCount(), 530002);
    // Indexes are zero-based: the 530,000 lines of x fill indexes 0 to 529999, so 530000 is the
    // last line.
    EXPECT_EQ(view.rt1->lineText(530000), QStringLiteral("last line"));
    EXPECT_EQ(view.rt1->lineText(123456), QString(93, QLatin1Char('x')));
}

TEST_F(ImtviewTest, LongLinesScrollSidewaysWithTheirCharactersAsWritten)
{
    // A line of 200,000 characters ending in the euro sign, a short line
    // ended by LF alone, and the code page's upper half.
    QByteArray upper;
    // Bytes 0xA0 to 0xFF match Latin-1 in Windows-1252. 0x93, 0x94, 0x96 and 0x85 are that code
    // page's curly quotes, en dash and ellipsis.
    for (int code = 0xA0; code <= 0xFF; ++code)
        upper += char(code);
    const QByteArray longLine = QByteArray(199999, 'x') + "\x80";
    writeReport(QStringLiteral("Diff_FTOwise.txt"), longLine + "\r\nshort\n" + upper + "\r\n\x93quoted\x94 \x96 \x85\r\n");
    imtview view(context, launcher);
    view.resize(800, 600);
    view.show();
    QApplication::processEvents();

    ASSERT_EQ(view.rt1->lineCount(), 5);
    EXPECT_EQ(view.rt1->lineText(0), QString(199999, QLatin1Char('x')) + QStringLiteral("\u20ac"));
    EXPECT_EQ(view.rt1->lineText(1), QStringLiteral("short"));
    QString latin1Upper;
    for (int code = 0xA0; code <= 0xFF; ++code)
        latin1Upper += QChar(code);
    EXPECT_EQ(view.rt1->lineText(2), latin1Upper);
    EXPECT_EQ(view.rt1->lineText(3), QStringLiteral("\u201cquoted\u201d \u2013 \u2026"));
    // The text ends with CR LF, so an empty fifth line follows; the LF alone after "short" also
    // ends a line.
    EXPECT_EQ(view.rt1->lineText(4), QString());

    // Not wrapped: the sideways scroll reaches the end of the long line.
    QScrollBar* across = view.rt1->horizontalScrollBar();
    const int charWidth = view.rt1->fontMetrics().horizontalAdvance(QLatin1Char('x'));
    EXPECT_GE(across->maximum() + view.rt1->viewport()->width(), 200000 * charWidth);
    // Painting must continue after the scroll moves to the far end of the long line.
    const int painted = view.rt1->framesPainted();
    EXPECT_GE(painted, 1);
    across->setValue(across->maximum());
    view.rt1->viewport()->repaint();
    EXPECT_GT(view.rt1->framesPainted(), painted);
}

TEST_F(ImtviewTest, KeysScrollTheReportAndEnterNeverPrints)
{
    QByteArray bytes;
    for (int i = 0; i < 1000; ++i)
        bytes += "line " + QByteArray::number(i) + "\r\n";
    writeReport(QStringLiteral("bosummary.txt"), bytes);
    imtview view(context, launcher);
    view.resize(800, 600);
    view.show();
    view.rt1->setFocus();
    QApplication::processEvents();

    test::focusOn(view.rt1);
    const auto press = [](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        test::press(key, {}, modifiers);
    };
    press(Qt::Key_Down);
    EXPECT_EQ(view.rt1->firstVisibleLine(), 1);
    press(Qt::Key_PageDown);
    EXPECT_GT(view.rt1->firstVisibleLine(), 2);
    press(Qt::Key_End, Qt::ControlModifier);
    // Ctrl+End puts the first visible line at the scroll bar's maximum, which is past 900 of the
    // 1,000 lines in a 600-pixel window.
    EXPECT_EQ(view.rt1->firstVisibleLine(), view.rt1->verticalScrollBar()->maximum());
    EXPECT_GT(view.rt1->firstVisibleLine(), 900);
    press(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(view.rt1->firstVisibleLine(), 0);

    // Neither Return nor Enter prints, disables print or closes the view, and Escape does not
    // close it either.
    for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
        press(key);
        EXPECT_TRUE(launcher.printed.isEmpty());
        EXPECT_TRUE(view.Command2->isEnabled());
        EXPECT_TRUE(view.isVisible());
    }
    press(Qt::Key_Escape);
    EXPECT_TRUE(view.isVisible());
}

TEST_F(ImtviewTest, AnEmptyReportOpensEmpty)
{
    writeReport(QStringLiteral("Incomplete.txt"), QByteArray());
    imtview view(context, launcher);
    EXPECT_TRUE(view.rt1->toPlainText().isEmpty());
    EXPECT_TRUE(view.Command2->isEnabled());
}

TEST_F(ImtviewTest, AReportThatCannotBeReadIsToldAndOpensEmpty)
{
    // The path names a file never written, so the view opens empty and shows one message naming
    // the file.
    context.reportFilePath = QDir(dir.path()).filePath(QStringLiteral("no_such_report.txt"));
    imtview view(context, launcher);
    EXPECT_TRUE(view.rt1->toPlainText().isEmpty());
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.messages()[0].title, QStringLiteral("Meridal - Utility"));
    EXPECT_TRUE(prompter.messages()[0].text.contains(QStringLiteral("no_such_report.txt")));
}

TEST_F(ImtviewTest, PrintsOncePerViewing)
{
    const QString path = writeReport(QStringLiteral("bosummary.txt"), "line\r\n");
    imtview view(context, launcher);
    // One click prints the current path once, disables print and moves focus to back, so the same
    // viewing cannot print twice.
    view.Command2->click();
    EXPECT_EQ(launcher.printed, QStringList{path});
    EXPECT_FALSE(view.Command2->isEnabled());
    EXPECT_EQ(view.focusWidget(), view.Command1);
    view.Command2->click(); // a disabled button does nothing
    EXPECT_EQ(launcher.printed.size(), 1);
}

TEST_F(ImtviewTest, AMissingPrintScriptIsToldAndPrintStaysAvailable)
{
    writeReport(QStringLiteral("bosummary.txt"), "line\r\n");
    // No print script exists in the temporary directory, so print shows one message naming the
    // script and stays enabled for another try.
    SitePrintLauncher site(dir.path());
    imtview view(context, site);
    view.Command2->click();
    ASSERT_EQ(prompter.messages().size(), 1u);
    EXPECT_EQ(prompter.messages()[0].title, QStringLiteral("Meridal - Utility"));
    EXPECT_TRUE(prompter.messages()[0].text.contains(SitePrintLauncher::scriptName()));
    EXPECT_TRUE(view.Command2->isEnabled());
}

TEST_F(ImtviewTest, BackClosesTheViewer)
{
    writeReport(QStringLiteral("bosummary.txt"), "line\r\n");
    imtview view(context, launcher);
    view.show();
    ASSERT_TRUE(view.isVisible());
    view.Command1->click();
    EXPECT_FALSE(view.isVisible());
    EXPECT_TRUE(launcher.printed.isEmpty());
}

} // namespace
} // namespace corvalis
