/*
 * Builds the Generate TTUM File dialog, plus two helpers it shares with the reject-transactions
 * dialog for listing extraction days. Form_Load connects to the server and lists the days. Enter
 * on a day enables Generate, which writes that day's TTUM files through runReportingHandler.
 * Generate then locks itself until Enter is pressed again.
 */
#include "transfer/windows/ttum_generate_window.h"

#include "ui/windows/gui_support.h"
#include "context/actions.h"
#include "context/app_context.h"
#include "db/server_connection.h"
#include "platform/sql_values.h"
#include "transfer/ttum_generate.h"
#include "ui/windows/input_widgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace corvalis {

bool fillExtractionDays(AppContext& context, QComboBox* days)
{
    days->clear();
    for (const QDate& day : ttum::extractionDays(context))
        days->addItem(sqlvalue::displayDate(day), day);
    if (days->count() == 0) {
        context.prompter.info(QStringLiteral("No Data exists for this date to Generate TTUM File..."), titles::infoData);
        return false;
    }
    days->setCurrentIndex(0);
    return true;
}

// Returns an invalid QDate when the box has no current item.
QDate chosenDay(const QComboBox* days) { return days->currentData().toDate(); }

FrmGenerate::FrmGenerate(AppContext& context, QWidget* parent) : QDialog(parent), context_(context)
{
    setObjectName(QStringLiteral("FrmGenerate"));
    setWindowTitle(QStringLiteral("Generate TTUM File"));
    Label4 = new QLabel(QStringLiteral("Extracted Date"), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    cc3 = pickList(QStringLiteral("cc3"), this);
    CmdView = plainButton(QStringLiteral("Generate"), QStringLiteral("CmdView"), this);
    CmdExit = plainButton(QStringLiteral("Exit"), QStringLiteral("CmdExit"), this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label4, 0, 0);
    grid->addWidget(cc3, 0, 1);
    grid->addWidget(CmdView, 1, 0);
    grid->addWidget(CmdExit, 1, 1);

    checkChoiceOnEnter(cc3, context_.prompter, QStringLiteral("No File Name is selected..."), titles::message,
                       [this] { CmdView->setEnabled(true); });
    connect(CmdView, &QPushButton::clicked, this, [this] { CmdView_Click(); });
    connect(CmdExit, &QPushButton::clicked, this, [this] { runHandler(context_, [this] { CmdExit_Click(); }); });
}

void FrmGenerate::Form_Load()
{
    CmdView->setEnabled(false);
    ConnectServer(context_);
    const bool any = fillExtractionDays(context_, cc3);
    cc3->setEnabled(any);
}

void FrmGenerate::CmdView_Click()
{
    const QDate day = chosenDay(cc3);
    // The run time passed along is midnight at the start of the chosen day.
    runReportingHandler(context_, [&] { ttum::writeTtumFiles(context_, day, QDateTime(day, QTime(0, 0))); });
    CmdView->setEnabled(false);
}

void FrmGenerate::CmdExit_Click()
{
    context_.closeConnection();
    close();
}

} // namespace corvalis
