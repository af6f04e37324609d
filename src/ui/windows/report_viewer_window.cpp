#include "ui/windows/report_viewer_window.h"

#include "context/app_context.h"
#include "platform/errors.h"
#include "platform/print_launcher.h"
#include "ui/windows/logo.h"
#include "ui/windows/report_view.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvalis {

namespace {

QFont atReportSize(QFont font)
{
    font.setPointSizeF(9.75);
    return font;
}

// The report's columns line up only in a font whose characters all take one
// width. Chosen by that width, as measured, not by the fixed-pitch flag the
// font's files carry: some monospaced families are not flagged so, and a
// family asked for by name may be stood in for by one that is not
// monospaced at all.
QFont chooseReportFont()
{
    QFont typewriter(QStringLiteral("Courier New"));
    typewriter.setStyleHint(QFont::TypeWriter);
    QList<QFont> candidates{typewriter, QFontDatabase::systemFont(QFontDatabase::FixedFont)};
    for (const QString& family : QFontDatabase::families())
        candidates.append(QFont(family));
    for (const QFont& candidate : candidates) {
        const QFont font = atReportSize(candidate);
        if (evenAdvance(font))
            return font;
    }
    return atReportSize(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

const QFont& reportFont()
{
    static const QFont font = chooseReportFont();
    return font;
}

} // namespace

imtview::imtview(AppContext& context, PrintLauncher& launcher, QWidget* parent)
    : QDialog(parent), context_(context), launcher_(launcher)
{
    setObjectName(QStringLiteral("imtview"));
    setWindowTitle(QStringLiteral(" SB Report View........"));
    setModal(true);

    rt1 = new ReportView(this);
    rt1->setObjectName(QStringLiteral("rt1"));
    Command2 = new QPushButton(QStringLiteral("&P r i n t"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command1 = new QPushButton(QStringLiteral("&B a c k "), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(logoPixmap());

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Image1);
    buttons->addStretch();
    buttons->addWidget(Command2);
    buttons->addWidget(Command1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rt1, 1);
    layout->addLayout(buttons);
    resize(960, 640);

    connect(Command2, &QPushButton::clicked, this, &imtview::Command2_Click);
    connect(Command1, &QPushButton::clicked, this, &imtview::Command1_Click);

    Form_Load();
}

void imtview::Form_Load()
{
    // Every report is complete on disk before it reaches here (a writer
    // commits its file before it sets ReportFilePath), so no file of the
    // program can still be open for writing.
    QPalette palette = rt1->palette();
    palette.setColor(QPalette::Base, QColor(255, 255, 204));
    rt1->setPalette(palette);
    rt1->setFont(reportFont());

    path_ = context_.reportFilePath;
    QString error;
    if (!rt1->open(path_, &error))
        context_.prompter.show({error, titles::utility, MessageIcon::Critical, MessageButtons::Ok});
}

void imtview::Command2_Click()
{
    try {
        launcher_.print(path_);
    } catch (const Error& e) {
        // Nothing was printed, so Print stays available: the user can put
        // the print script in place and try again.
        context_.prompter.show({e.description(), titles::utility, MessageIcon::Critical, MessageButtons::Ok});
        return;
    }
    Command1->setFocus();
    Command2->setEnabled(false);
}

void imtview::Command1_Click() { close(); }

} // namespace corvalis
