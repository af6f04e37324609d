/*
 * Builds the dialog where a server name and sa password are entered and tried, and routes its two
 * buttons through runHandler to scmd_Click and ccmd_Click. Form_Load fills the name from
 * ServerSettings::load and leaves the password empty. scmd_Click checks both fields with
 * ServerSettings::checkFields, passes them to ServerSettings::save, and locks the fields once save
 * succeeds. ccmd_Click ends the program through the shared context, and Label5 shows a wait text
 * while a step runs.
 */
#include "app/windows/server_settings_window.h"

#include "ui/windows/gui_support.h"
#include "context/app_context.h"
#include "ui/windows/busy_label.h"
#include "ui/windows/key_policy.h"
#include "ui/windows/logo.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace corvalis {

namespace {
// Checking and saving show different texts in Label5, so the stage scmd_Click has reached can be
// told apart. Both texts are also handed to the WaitLabel when it is made.
const QString checking = QStringLiteral("Processing please wait...");
const QString saving = QStringLiteral("Processing Please wait......");
} // namespace

ServerDet::ServerDet(AppContext& context, QWidget* parent) : QDialog(parent), context_(context), settings_(context)
{
    setObjectName(QStringLiteral("ServerDet"));
    setWindowTitle(QStringLiteral(" Meridal Server Info....."));
    auto* layout = new QGridLayout(this);
    auto* Label2 = new QLabel(QStringLiteral("Server Name"), this);
    auto* Label4 = new QLabel(QStringLiteral("SA Password"), this);
    txt1 = new QLineEdit(this);
    txt1->setObjectName(QStringLiteral("txt1"));
    t3 = new QLineEdit(this);
    t3->setObjectName(QStringLiteral("t3"));
    maskPasswordBox(t3, QLatin1Char('#'));
    scmd = plainButton(QStringLiteral("&Save"), QStringLiteral("scmd"), this);
    ccmd = plainButton(QStringLiteral("&Exit"), QStringLiteral("ccmd"), this);
    Label5 = new WaitLabel(QStringLiteral("Label5"), {}, {checking, saving}, this);
    layout->addWidget(Label2, 0, 0);
    layout->addWidget(txt1, 0, 1);
    layout->addWidget(Label4, 1, 0);
    layout->addWidget(t3, 1, 1);
    layout->addWidget(Label5, 2, 0, 1, 2);
    auto* Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(logoPixmap());
    layout->addWidget(Image1, 4, 0);
    layout->addWidget(scmd, 3, 0);
    layout->addWidget(ccmd, 3, 1);

    // What is typed becomes the session's server and password only once Save
    // has connected with it: until then every window goes on with the
    // settings that work.
    connect(scmd, &QPushButton::clicked, this, [this] { runHandler(context_, [this] { scmd_Click(); }); });
    connect(ccmd, &QPushButton::clicked, this, [this] { runHandler(context_, [this] { ccmd_Click(); }); });
    // Enter moves the focus from the name to the password and then to Save.
    keys::enterMovesFocusAlong({txt1, t3, scmd});
}

// Both boxes are cleared first. Only the name is then refilled, so a stored password is never put
// back on screen.
void ServerDet::Form_Load()
{
    BusyPointer busy;
    txt1->clear();
    t3->clear();
    txt1->setText(settings_.load());
}

void ServerDet::scmd_Click()
{
    showBusy(Label5, checking);
    ccmd->setEnabled(false);
    {
        BusyPointer busy;
        // checkFields names a blank field. Focus goes to that field and the click ends before
        // anything is saved.
        switch (settings_.checkFields(txt1->text(), t3->text())) {
        case ServerSettings::Blank::ServerName:
            txt1->setFocus();
            return;
        case ServerSettings::Blank::Password:
            t3->setFocus();
            return;
        case ServerSettings::Blank::None:
            break;
        }
        // Save is disabled while save runs, so a second click cannot start another attempt.
        ccmd->setEnabled(true);
        scmd->setEnabled(false);
        showBusy(Label5, saving);
        // On success both fields and Save stay disabled, so the values that connected cannot be
        // altered here. On failure only Save is enabled again, for another try.
        if (settings_.save(txt1->text(), t3->text())) {
            txt1->setEnabled(false);
            t3->setEnabled(false);
            scmd->setEnabled(false);
        } else {
            scmd->setEnabled(true);
        }
    }
    // Reached once the busy pointer's scope has closed: the wait text is cleared and focus goes to
    // Exit.
    Label5->clear();
    ccmd->setEnabled(true);
    ccmd->setFocus();
}

// endProgram sets quitRequested and throws ProgramEnded, so the click never returns normally.
void ServerDet::ccmd_Click() { context_.endProgram(); }

} // namespace corvalis
