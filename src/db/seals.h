#pragma once

#include "platform/sql_connection.h"

#include <QString>

// The three checksum seals. The server computes each inside the UPDATE that
// stores it; the column order and the salt are part of the stored format.
namespace corvalis::seals {

// The seal expressions over a row of the table named or aliased `row`; the
// salt is the one '?' of each expression.
QString ftoSealExpression(const QString& row = QStringLiteral("FilesReceived"));
QString workerSealExpression(const QString& row = QStringLiteral("WorkerRecords"));
QString recordSealExpression(const QString& row = QStringLiteral("WorkerRecords"));
// WorkerSeal over the values a payment is about to take, for an UPDATE that
// stores them and their seal at once (SET sees the row as it was).
QString workerSealOf(const QString& msgSerial, const QString& referenceNo, const QString& flag,
                     const QString& processDate, const QString& rejectionReason);

// The UPDATEs that store the seals are in db/seal_writers.h, for the FTO
// state changes alone.

} // namespace corvalis::seals
