#pragma once

namespace corvalis {

struct AppContext;
class MenuState;

// The main frame's start-up, run once when it loads after a good login:
// the files whose placing was cut short put right as soon as the server is
// connected, then the checks that decide whether the tool may run here and
// today, the schema upgrade, the head-office check, the repairs of
// half-finished work, the pending-work reports and the SQL login set-up, in
// that order.
//
// A refusal (date format, Meridal's day) shows its messages and ends the
// program (ProgramEnded). Any other failure stops the sequence where it
// happened: the error is shown with the statement that failed, the server
// settings window opens, the login set-up still runs, and the frame is used
// with the menu state reached so far; the remaining repairs wait for the
// next start.
void runStartup(AppContext& context, MenuState& menu);

// The files a run was placing when the program or the machine stopped, the
// TTUM set and the manual-payment file, put right over an open connection;
// where another copy or program holds what that needs, the clerk is told
// to upload or send nothing until it is done.
void finishCutPlacings(AppContext& context);

// Where the program ends before it has reached the server, those files
// cannot be put right: the clerk is told to upload or send none of them
// until a start that reaches it has. Nothing is changed.
void tellOfCutPlacingsLeft(AppContext& context);

// ConnectServer for the login and the start: should the server not be
// reached, the clerk is told of those files before the program ends.
void connectServerAtStart(AppContext& context);

// The second half of the start-up over an open connection: the repairs of
// half-finished work in their order, then the pending-work reports with
// their effect on the menu. Failures are left to the caller.
void repairAndReportPendingWork(AppContext& context, MenuState& menu);

} // namespace corvalis
