#pragma once

#include "platform/table_def.h"

#include <vector>

// The tables of database dedaridiz: the money-order side's, which the tool
// extends, and the tool's own. Their layouts live here and nowhere else.
namespace corvalis::tables {

inline const QString database = QStringLiteral("dedaridiz");

// Money-order side (created by the money-order service; here by the seeder).
const TableDef& filesReceived();        // 20 columns, PFMS columns last
const TableDef& workerRecords();        // 18 columns: the money-order 16 and the tool's 2
const TableDef& filesReceivedArchive();
const TableDef& workerRecordsArchive();
const TableDef& pos();

// The tool's own.
const TableDef& filesReceivedBack();    // 20 columns; the key on MsgSerial
const TableDef& workerRecordsBack();    // 18 columns, all nullable, no key
const TableDef& environment();
const TableDef& poinfo();
const TableDef& finacleMaster();
const TableDef& finacleDelete();
const TableDef& finacleTrantemp();
const TableDef& finacleTransactions();
// The manual-payment file's: payments already sent in one (key REF_NO), and
// the FTO headers chosen for the next file (FilesReceived's columns, then process).
const TableDef& manualPay();
const TableDef& teXmlfile();

// Every table above, the money-order side's first.
const std::vector<const TableDef*>& all();

// The money-order layout of WorkerRecords before the tool added its two columns.
int workerRecordsMoneyOrderColumns();   // 16
// The 16 columns that move a header between the trays.
int trayHeaderColumns();                // 16

// Indexes that keep the daily road and the reports from scanning growing tables.
const std::vector<IndexDef>& indexes();
// Indexes of earlier versions that the upgrade drops.
const QStringList& retiredIndexes();

} // namespace corvalis::tables
