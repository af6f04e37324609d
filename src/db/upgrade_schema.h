#pragma once

namespace corvalis {

struct AppContext;
class SqlConnection;

// Brings database dedaridiz to the tool's layout whatever state it is found
// in: creates the tool's missing tables, adds and widens the columns older
// installations lack, moves the key of FinacleTransactions to ReferenceNo,
// seals the 'Invalid PO Code' payments and the closed, untransmitted FTOs,
// rewrites the Environment row from Meridal's own office with flag 3 and
// fills Poinfo when it is empty. Every change is guarded by the catalog, so a
// second run changes nothing but the Environment row (same values) and the
// seals of rows that came to qualify since.
//
// Connects first through ConnectServer (a failure ends the program). Has no
// error handling of its own: the first failing step throws to the caller and
// the steps before it stay done. Reference numbers that repeat among the
// posted credits only hold back their key: they are named in a message, the
// other steps run, and the Environment flag stays 1 so that the next start
// tries the key again.
void UpgradeSchema(AppContext& context);

// Fills Poinfo from Meridal's office list, every office unmapped: the sub
// offices with their ledger databases, then the head office with POST. The
// caller sees to it that Poinfo is empty. All offices or none are added.
void fillPoinfoFromMeridal(SqlConnection& connection);

// Makes the indexes of the tool's layout that a table lacks (a database
// upgraded by an older release of the tool has only the older ones) and
// drops the retired ones, all in one transaction. An index that exists is
// left as it is, so on an up-to-date database this only reads the catalog.
void createIndexes(SqlConnection& connection);

} // namespace corvalis
