#include "app/startup_sequence.h"

#include "app/server_settings.h"
#include "app/startup_checks.h"
#include "app/startup_pending.h"
#include "app/startup_repairs.h"
#include "context/actions.h"
#include "context/app_context.h"
#include "db/server_connection.h"
#include "db/sql_logins.h"
#include "platform/errors.h"
#include "transfer/ttum_generate.h"
#include "trays/manual_pay_file.h"

namespace corvalis {

void finishCutPlacings(AppContext& context)
{
    // TTUM files a run was placing when the program stopped: one set of
    // them, before anyone uploads the folder.
    ttum::finishInterruptedPlacing(context);
    // A manual-payment file cut short takes its name, or the earlier file
    // comes back, as its rows say, before anyone sends it.
    manualpay::finishInterruptedFiles(context);
}

void tellOfCutPlacingsLeft(AppContext& context)
{
    ttum::tellOfUnfinishedPlacing(context);
    manualpay::tellOfUnfinishedFiles(context);
}

void connectServerAtStart(AppContext& context)
{
    try {
        ConnectServer(context);
    } catch (const ProgramEnded&) {
        tellOfCutPlacingsLeft(context);
        throw;
    }
}

void repairAndReportPendingWork(AppContext& context, MenuState& menu)
{
    startup::returnSettledFtosFromBackupTray(context);
    startup::restoreExtractionMarks(context);
    startup::deleteMappingsWithoutOldAccount(context);
    startup::dropSwappedMappings(context);
    startup::numberRestOfClosedFtos(context);
    startup::numberSealedPaymentsOfTransmittedFtos(context);
    startup::reopenTransmittedFtosWithoutOutcome(context);
    startup::closeCompleteFtos(context);
    startup::completeSettledFtos(context);
    startup::sealNumberedFtos(context);
    if (!startup::reportPendingInTool(context, menu)) {
        startup::closeSealedHeaders(context);
        startup::reportPendingInMeridal(context, menu);
    }
}

namespace {

void runChecksAndRepairs(AppContext& context, MenuState& menu)
{
    connectServerAtStart(context);
    // First thing once the server is connected: its write lock keeps a copy
    // placing its files now safe, and no later check may end the program
    // with the folder holding files of two sets.
    finishCutPlacings(context);
    if (startup::toolTablesPresent(context))
        startup::checkWorkingDay(context);
    else
        context.windows.showServerSettings(); // its Save creates the tables
    startup::ensureSchemaUpToDate(context);
    startup::clearSealsOfOpenPayments(context);
    startup::checkHeadOffice(context, menu);

    repairAndReportPendingWork(context, menu);

    context.closeConnection();
    CreateSqlLogins(context);
}

} // namespace

void runStartup(AppContext& context, MenuState& menu)
{
    startup::checkShortDateFormat(context);
    try {
        runChecksAndRepairs(context, menu);
    } catch (const Error& error) {
        context.prompter.critical(serverSettingsFailureMessage(context, error, lastStatementOf(context, error)),
                                  titles::utility);
        context.windows.showServerSettings();
        try {
            CreateSqlLogins(context);
        } catch (const Error& again) {
            // Nothing is left to fall back on: a failure of the set-up here
            // ends the program, as an unexpected error does.
            context.prompter.critical(again.description(), titles::utility);
            context.endProgram();
        }
    }
}

} // namespace corvalis
