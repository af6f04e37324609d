/*
 * Drives the program from the login dialog to the main frame's event loop. Application creates the
 * clock, locale, prompter, printer and window host, then builds the AppContext over them and
 * attaches the host afterwards, because the host needs the context's address. Modal windows run
 * their load step through runHandler and then check quitRequested, turning a requested end into
 * ProgramEnded for whoever opened them.
 */
#include "app/windows/application.h"

#include "ui/windows/gui_support.h"
#include "app/windows/main_frame.h"
#include "app/windows/login_window.h"
#include "app/windows/server_settings_window.h"
#include "platform/errors.h"
#include "platform/secret_box.h"
#include "ui/windows/report_viewer_window.h"
#include "ui/windows/key_policy.h"

#include <QApplication>

namespace corvalis {

namespace {
// A quit flag set inside a modal window becomes an exception here, so the code that opened the
// window unwinds too.
void throwIfEnded(AppContext& context)
{
    if (context.quitRequested)
        throw ProgramEnded();
}
} // namespace

void showServerDet(AppContext& context, QWidget* parent)
{
    // A null parent falls back to the currently active window.
    ServerDet window(context, parent ? parent : QApplication::activeWindow());
    runHandler(context, [&] { window.Form_Load(); });
    // If loading already requested the end, the dialog is never shown.
    if (!context.quitRequested)
        window.exec();
    throwIfEnded(context);
}

void GuiWindowHost::showServerSettings() { showServerDet(*context_, nullptr); }

void GuiWindowHost::showReport(const QString& reportFile)
{
    context_->reportFilePath = reportFile;
    imtview viewer(*context_, *printer_, QApplication::activeWindow());
    viewer.exec();
    throwIfEnded(*context_);
}

Application::Application(const QString& programFolder)
    : prompter_(std::make_unique<MessageBoxPrompter>()), printer_(std::make_unique<SitePrintLauncher>(programFolder))
{
    context_ = std::make_unique<AppContext>(programFolder, clock_, *prompter_, locale_, host_, SecretBox::defaultKeyFile());
    host_.attach(*context_, *printer_);
    keys::installKeyPolicy();
}

Application::~Application() = default;

int Application::run()
{
    AppContext& context = *context_;
    Login::Start start = Login::Start::Ready;
    bool loggedIn = false;
    {
        Loginfrm login(context);
        runHandler(context, [&] { start = login.Form_Load(); });
        if (context.quitRequested)
            return 0;
        // When the database is missing, the login is skipped: only the settings window opens, and
        // run returns 0 afterwards.
        if (start == Login::Start::DatabaseMissing) {
            login.close();
            runHandler(context, [&] { showServerDet(context, nullptr); });
            return 0;
        }
        loggedIn = login.exec() == QDialog::Accepted;
    }
    if (!loggedIn || context.quitRequested)
        return 0;
    LodgeMain frame(context);
    // False means the program ended during the start-up, so the event loop is never entered.
    if (!frame.loadThenShow())
        return 0;
    return QApplication::exec();
}

} // namespace corvalis
