/*
 * Builds the dialog that posts one extraction day's processed data. Form_Load asks
 * posting::loadOffer for the days to offer and their source, keeping the source in UpdateMode.
 * Enter on a day enables Update, which passes that source and the chosen day to posting::postDay.
 */
#include "transfer/windows/update_processed_window.h"

#include "ui/windows/gui_support.h"
#include "context/app_context.h"
#include "db/server_connection.h"
#include "platform/sql_values.h"
#include "ui/windows/input_widgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace corvalis {

FrmUpdate::FrmUpdate(AppContext& context, QWidget* parent) : QDialog(parent), context_(context)
{
    setObjectName(QStringLiteral("FrmUpdate"));
    setWindowTitle(QStringLiteral("Update Processed Data in Dazod"));
    Label4 = new QLabel(QStringLiteral("Extracted Date"), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    cc3 = pickList(QStringLiteral("cc3"), this);
    CmdView = plainButton(QStringLiteral("Update"), QStringLiteral("CmdView"), this);
    CmdExit = plainButton(QStringLiteral("Exit"), QStringLiteral("CmdExit"), this);
    auto* grid = new QGridLayout(this);
    grid->addWidget(Label4, 0, 0);
    grid->addWidget(cc3, 0, 1);
    grid->addWidget(CmdView, 1, 0);
    grid->addWidget(CmdExit, 1, 1);

    checkChoiceOnEnter(cc3, context_.prompter, QStringLiteral("No File Name is selected..."), titles::message,
                       [this] { CmdView->setEnabled(true); });
    connect(CmdView, &QPushButton::clicked, this, [this] { runHandler(context_, [this] { CmdView_Click(); }); });
    connect(CmdExit, &QPushButton::clicked, this, [this] { runHandler(context_, [this] { CmdExit_Click(); }); });
}

void FrmUpdate::Form_Load()
{
    CmdView->setEnabled(false);
    ConnectServer(context_);
    cc3->clear();
    const auto offer = posting::loadOffer(context_);
    // With no offer the day list stays empty and locked, so Enter never reaches it and Update
    // stays disabled.
    if (!offer) {
        cc3->setEnabled(false);
        return;
    }
    // Set only here, so postDay gets the source of the offer that filled the list.
    UpdateMode = offer->source;
    for (const QDate& day : offer->days)
        cc3->addItem(sqlvalue::displayDate(day), day);
    cc3->setCurrentIndex(0);
    cc3->setEnabled(true);
}

void FrmUpdate::CmdView_Click()
{
    // Both buttons are locked while the day is being posted.
    CmdView->setEnabled(false);
    CmdExit->setEnabled(false);
    posting::postDay(context_, UpdateMode, cc3->currentData().toDate());
    // Whatever the outcome, the user can leave; a new run needs Enter first.
    CmdExit->setEnabled(true);
}

void FrmUpdate::CmdExit_Click()
{
    context_.closeConnection();
    close();
}

} // namespace corvalis
