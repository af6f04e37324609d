/*
 * Builds the dialog that gives unmapped offices a SOL ID, one at a time. fillOffices loads
 * transfer::OfficeMapping's unmapped offices into cc3, keeping each pocode as item data. Enter on
 * cc3 picks the office, shows its code and database name, and opens the SOL ID box. Both leaving
 * that box and Update check the SOL ID with OfficeMapping::solIdProblem. Once no office is left,
 * nothingToMap_ is set and the dialog closes itself, either on activation or after the last
 * mapping.
 */
#include "transfer/windows/office_mapping_window.h"

#include "ui/windows/gui_support.h"
#include "db/server_connection.h"
#include "ui/windows/input_widgets.h"
#include "ui/windows/key_policy.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace corvalis {

namespace {
// Shared message for a blank office choice, used on Enter in cc3 and when the SOL ID box gains
// focus.
const QString noFileName = QStringLiteral("No File Name is selected...");
}

FrmMapped::FrmMapped(AppContext& context, QWidget* parent) : QDialog(parent), context_(context), mapping_(context)
{
    setObjectName(QStringLiteral("FrmMapped"));
    setWindowTitle(QStringLiteral("Mapping CBS offices"));
    auto* layout = new QGridLayout(this);
    const auto label = [this](const QString& name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        return l;
    };
    Label4 = label(QStringLiteral("Label4"), QStringLiteral("Postoffice Name :"));
    cc3 = pickList(QStringLiteral("cc3"), this);
    Label1 = label(QStringLiteral("Label1"), QStringLiteral("Meridal Code"));
    Label2 = label(QStringLiteral("Label2"), {});
    Label3 = label(QStringLiteral("Label3"), QStringLiteral("Database Name"));
    Label5 = label(QStringLiteral("Label5"), {});
    Label6 = label(QStringLiteral("Label6"), QStringLiteral("SOL ID"));
    Txt_Solid = new QLineEdit(this);
    Txt_Solid->setObjectName(QStringLiteral("Txt_Solid"));
    CmdView = plainButton(QStringLiteral("Update"), QStringLiteral("CmdView"), this);
    CmdExit = plainButton(QStringLiteral("Exit"), QStringLiteral("CmdExit"), this);
    layout->addWidget(Label4, 0, 0);
    layout->addWidget(cc3, 0, 1);
    layout->addWidget(Label1, 1, 0);
    layout->addWidget(Label2, 1, 1);
    layout->addWidget(Label3, 2, 0);
    layout->addWidget(Label5, 2, 1);
    layout->addWidget(Label6, 3, 0);
    layout->addWidget(Txt_Solid, 3, 1);
    layout->addWidget(CmdView, 4, 0);
    layout->addWidget(CmdExit, 4, 1);

    checkChoiceOnEnter(cc3, context_.prompter, noFileName, titles::message,
                       [this] { runHandler(context_, [this] { cc3_Enter(); }); });
    // Enter in the SOL ID box runs the same check as leaving it.
    keys::onEnter(Txt_Solid, [this] { runHandler(context_, [this] { Txt_Solid_LostFocus(); }); });
    // Lets eventFilter see focus arriving in the SOL ID box.
    Txt_Solid->installEventFilter(this);
    // Leaving the box for a message or another window is no leaving; Exit
    // and the close box always work.
    whenFocusLeaves(
        Txt_Solid, [this] { runHandler(context_, [this] { Txt_Solid_LostFocus(); }); }, {CmdExit},
        FocusLeaveCheck::Deferred);
    connect(CmdView, &QPushButton::clicked, this, [this] { runHandler(context_, [this] { CmdView_Click(); }); });
    connect(CmdExit, &QPushButton::clicked, this, [this] { runHandler(context_, [this] { CmdExit_Click(); }); });
}

void FrmMapped::Form_Load()
{
    CmdView->setEnabled(false);
    Txt_Solid->setEnabled(false);
    ConnectServer(context_);
    fillOffices();
}

void FrmMapped::fillOffices()
{
    cc3->clear();
    // Lookups go by the pocode stored as item data, which chosenPocode reads back, not by the
    // shown name.
    for (const auto& office : mapping_.unmappedOffices())
        cc3->addItem(office.name, office.pocode);
    if (cc3->count() == 0) {
        context_.prompter.info(QStringLiteral("No Data available for Mapping..."), titles::infoData);
        cc3->setEnabled(false);
        CmdView->setEnabled(false);
        // Set only here and never cleared; changeEvent and CmdView_Click close the window once it
        // is true.
        nothingToMap_ = true;
        return;
    }
    cc3->setCurrentIndex(0);
    cc3->setEnabled(true);
}

// Empty when cc3 has no current item, because the invalid QVariant converts to an empty string.
QString FrmMapped::chosenPocode() const { return cc3->currentData().toString(); }

void FrmMapped::clearOfficeLabels()
{
    Label2->clear();
    Label5->clear();
}

void FrmMapped::cc3_Enter()
{
    const auto office = mapping_.choose(chosenPocode());
    // An office that choose does not return clears the labels and reopens cc3 for another pick.
    if (!office) {
        clearOfficeLabels();
        cc3->setEnabled(true);
        cc3->setFocus();
        return;
    }
    Label2->setText(office->pocode);
    Label5->setText(office->dbName);
    Txt_Solid->setEnabled(true);
    Txt_Solid->setFocus();
}

// Runs only for focus moves that isFieldFocusMove accepts. A blank office sends focus back to cc3.
// Otherwise the office's details are refreshed when found and Update is enabled before any SOL ID
// is typed; CmdView_Click checks the SOL ID again itself.
void FrmMapped::Txt_Solid_GotFocus()
{
    if (cc3->currentText().trimmed().isEmpty()) {
        context_.prompter.info(noFileName, titles::message);
        cc3->setFocus();
        return;
    }
    if (const auto office = mapping_.office(chosenPocode())) {
        Label2->setText(office->pocode);
        Label5->setText(office->dbName);
    }
    CmdView->setEnabled(true);
}

bool FrmMapped::Txt_Solid_LostFocus()
{
    if (const auto problem = transfer::OfficeMapping::solIdProblem(Txt_Solid->text())) {
        context_.prompter.info(*problem, titles::infoData);
        Txt_Solid->setFocus();
        return false;
    }
    CmdView->setEnabled(true);
    CmdView->setFocus();
    return true;
}

bool FrmMapped::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Txt_Solid && event->type() == QEvent::FocusIn
        && isFieldFocusMove(static_cast<QFocusEvent*>(event)->reason()))
        runHandler(context_, [this] { Txt_Solid_GotFocus(); });
    // The event is always passed on to QDialog, whether or not the handler ran.
    return QDialog::eventFilter(watched, event);
}

void FrmMapped::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The close is queued rather than done inside the activation change. It fires on each
    // activation while nothing is left to map.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && nothingToMap_)
        QTimer::singleShot(0, this, &QDialog::close);
}

void FrmMapped::CmdView_Click()
{
    // Disabled at once so a second click cannot start another mapping; each early return enables
    // it again.
    CmdView->setEnabled(false);
    if (const auto problem = transfer::OfficeMapping::solIdProblem(Txt_Solid->text())) {
        context_.prompter.info(*problem, titles::infoData);
        CmdView->setEnabled(true);
        Txt_Solid->setFocus();
        return;
    }
    // An office mapped meanwhile leaves the list as a mapped one does; one
    // that failed stays, with its SOL ID, for another try.
    if (mapping_.map(chosenPocode(), Txt_Solid->text()) == transfer::OfficeMapping::Outcome::Failed) {
        CmdView->setEnabled(true);
        return;
    }
    // After a mapping the list is reloaded, which may set nothingToMap_ and show its message; the
    // window then closes on the next pass of the event loop.
    clearOfficeLabels();
    fillOffices();
    Txt_Solid->clear();
    Txt_Solid->setEnabled(false);
    CmdView->setEnabled(false);
    if (nothingToMap_)
        QTimer::singleShot(0, this, &QDialog::close);
}

void FrmMapped::CmdExit_Click()
{
    // The server connection opened in Form_Load is dropped before the dialog closes.
    context_.closeConnection();
    close();
}

} // namespace corvalis
