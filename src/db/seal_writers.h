#pragma once

#include "db/seals.h"

// The UPDATEs that store the seals over rows a condition picks. Only the
// database layer includes this: the tasks seal through db/fto_changes.h, so
// each rule of which rows take a seal is written once.
namespace corvalis::seals {

// UPDATE dedaridiz.FilesReceived SET UpdChk = FtoSeal WHERE <where>.
// `where` may use '?' placeholders bound from whereBinds.
Sql sealFtos(const QString& salt, const QString& where, const QVariantList& whereBinds = {});
// UPDATE dedaridiz.WorkerRecords SET UpdateChk = WorkerSeal WHERE <where>.
Sql sealPayments(const QString& salt, const QString& where, const QVariantList& whereBinds = {});
// UPDATE dedaridiz.WorkerRecords SET <column> = RecordSeal WHERE <where>.
Sql recordSealPayments(const QString& column, const QString& salt, const QString& where,
                       const QVariantList& whereBinds = {});

} // namespace corvalis::seals
