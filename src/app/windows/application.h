#pragma once

#include "context/app_context.h"
#include "platform/clock.h"
#include "platform/locale_info.h"
#include "platform/print_launcher.h"

#include <QPointer>
#include <QWidget>
#include <memory>

namespace corvalis {

class MessageBoxPrompter;

// The real windows behind the logic's modal calls.
class GuiWindowHost final : public WindowHost {
public:
    void attach(AppContext& context, PrintLauncher& printer)
    {
        context_ = &context;
        printer_ = &printer;
    }
    void showReport(const QString& reportFile) override;
    void showServerSettings() override;

private:
    AppContext* context_ = nullptr;
    PrintLauncher* printer_ = nullptr;
};

// Opens the server settings window modally over the active window; the
// program's end requested inside it unwinds its caller too.
void showServerDet(AppContext& context, QWidget* parent);

// The whole run of the program from the login window to the end.
class Application {
public:
    explicit Application(const QString& programFolder);
    ~Application();
    int run();
    AppContext& context() { return *context_; }

private:
    SystemClock clock_;
    SystemLocaleInfo locale_;
    std::unique_ptr<MessageBoxPrompter> prompter_;
    GuiWindowHost host_;
    std::unique_ptr<SitePrintLauncher> printer_;
    std::unique_ptr<AppContext> context_;
};

} // namespace corvalis
