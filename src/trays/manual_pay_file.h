#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <functional>
#include <vector>

namespace corvalis {

struct AppContext;
class SqlConnection;

namespace manualpay {

// One payment of the file, as manual_pay holds it.
struct Payment {
    QString dtTran;     // mm/dd/yyyy
    QString refNo;
    QString account;
    QString amount;     // whole rupees
    QString flag;
    QString processDate; // mm/dd/yyyy
    QString remarks;
};

// The document: the xml declaration, CR LF, then NewDataSet with one Table
// per payment on one line, CR LF. Only printable ASCII is written: '&', '<'
// and '>' are escaped and any other character is a numeric character
// reference (a tab or line break too), so the file reads the same whatever
// code page its reader assumes. Throws corvalis::Error naming the payment
// when a value holds a control character XML cannot carry.
QByteArray xmlDocument(const std::vector<Payment>& payments);

// "<pocode>_res_manualpay_<ddmmyyyy>.xml"; its enciphered form ends in "moh".
QString xmlFileName(const QString& pocode, const QDate& day);
QString encipheredName(const QString& xmlName);

// Makes manual_pay (and widens its account column) and te_xmlfile when
// missing, and forgets manual_pay rows whose payment is still in
// WorkerRecords. One transaction.
void prepareTables(SqlConnection& connection);
// Whether the archive's header and payments tables are both there; a
// server that never archived has neither, and its FTOs are all current.
bool archiveTablesExist(SqlConnection& connection);
// Drops from te_xmlfile the FTOs whose flagged payments already went out in a file.
void dropChosenFtosAlreadySent(SqlConnection& connection);

enum class Outcome {
    Created,
    NoData,
    Refused, // two chosen FTOs share a payment: the clerk keeps one back and generates again
    InUse,   // another copy of the tool kept the program folder's turn, or another copy or program the
             // server's database: nothing changed, the clerk generates again
    Failed,
};

// Generate XML: copies the payments of every FTO in te_xmlfile (each from
// the payments table of the header table that holds it) into manual_pay,
// stamps them with the clerk and the date, writes the file of every row of
// that date enciphered into the program folder and empties te_xmlfile. All
// of it, database and file, happens or none of it: a failure leaves the
// earlier file of the date and the tables as they were. The file holds each
// payment once: chosen FTOs that share a reference (an FTO received twice)
// are refused by number and serial before anything is written. The file
// takes its name before the commit: a name it cannot take (a folder stands
// there) fails the run and nothing is committed. A run cut short on the way
// is finished or undone by the next one, as its rows say; so is a failed
// run whose file could not be taken back, and the clerk is told to send no
// file until then. The file is named from Environment's Pocode, "NOcode" when there
// is no row or the row has no code. `processing` is called once the file is
// about to be written. Two copies of the tool on one program folder take
// turns: the whole run, from finishing an interrupted one to the file taking
// its name, is one copy's at a time; a copy that waits a few seconds in vain
// for the folder or for the server's database says so and changes nothing. Messages go to the prompter once the run's
// transaction and its turn have ended; a failure names the ".moh", the
// system's reason and the statement that failed, none when the file failed.
Outcome generate(AppContext& context, const QDate& xmlDate, const std::function<void()>& processing = {});

// What generate(), the start and the window's load do first: a file left
// under its partial name by a run cut short keeps or takes its name when
// its payments are all stored with its date (and says so); otherwise the
// earlier file of its name comes back, or the name goes where there was
// none. While another copy of the tool has the program folder's turn (its
// own file is its own to place) or the server's database is held, nothing
// is done and the clerk is told to send no manual-payment file until it
// has been put right.
void finishInterruptedFiles(AppContext& context);

// For a start that ends before it has reached the server: the clerk is told
// of a manual-payment file whose making is not finished, to send none until
// a start or Generate XML has put it right. Nothing is changed.
void tellOfUnfinishedFiles(AppContext& context);

} // namespace manualpay
} // namespace corvalis
