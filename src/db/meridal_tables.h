#pragma once

#include "platform/table_def.h"

#include <vector>

// Meridal's tables that the tool reads: its office list, day record and
// ledgers in post (and a ledger in each sub office's own database), its users
// in bpro. The tool never writes them; the seeder creates them for the demo
// and the tests. Their layouts live here and nowhere else.
namespace corvalis::meridal {

inline const QString post = QStringLiteral("post");
inline const QString bpro = QStringLiteral("bpro");

// post
const TableDef& poinfo();          // pocode, poname, pocategory ('H' = head office), pincode
const TableDef& sodbName();        // pocode, dbname: each sub office's ledger database
const TableDef& defaultPoName();   // Meridal's own office
const TableDef& lastWorkingDay();  // read by position
const TableDef& ledger();          // also in each sub office's database
const TableDef& boDetails();
const TableDef& indexreg();

// bpro
const TableDef& personTable();
const TableDef& personUserMapping();
const TableDef& userTable();
const TableDef& disabledPersonTable();

// Every table of post (the ledger among them) and of bpro, in creation order.
const std::vector<TableDef>& postTables();
const std::vector<TableDef>& bproTables();

// Keeps the reports' day-and-kind look-ups in a ledger from scanning it.
const IndexDef& ledgerIndex();

} // namespace corvalis::meridal
