#pragma once

#include <QString>

// Where an FTO, a payment and a staged credit stand. No state column exists:
// each state is a predicate over the rows, written here once and used by
// every statement that asks it. `f` names a FilesReceived row, `w` a
// WorkerRecords row, `t` a FinacleTrantemp or FinacleTransactions row.
namespace corvalis::states {

// Payment outcomes the tool writes (WorkerRecords.Flag).
inline const QString paid = QStringLiteral("P");
inline const QString invalidAccount = QStringLiteral("I");
inline const QString invalidOffice = QStringLiteral("R");
// Written by the money-order side only; 'E' counts as not yet processed.
inline const QString notYetProcessed = QStringLiteral("E");

// Staging status (FinacleTrantemp.Status, copied into FinacleTransactions).
inline const QString staged = QStringLiteral("E");
inline const QString rejected = QStringLiteral("I");
inline const QString posted = QStringLiteral("P");

// FilesReceived.Flag of a closed FTO and the counter names that close one.
inline const QString processedFlag = QStringLiteral("P");
inline const QString counterKestal = QStringLiteral("Kestal");
inline const QString counterManual = QStringLiteral("Counter");

// The DateUpd an interrupted extraction can leave behind.
inline const QString heldUpMarker = QStringLiteral("1900-01-01 00:00:00");

// Each predicate reads the columns of the row named `f`, `w` or `t`; without
// one it reads bare column names, as a partial index declares them. SQLite
// uses a partial index only for a statement whose WHERE holds the index's own
// terms, so the indexes of the open work are declared from these too.
QString ftoPending(const QString& f = {});
QString ftoHeldUp(const QString& f = {});
QString ftoTransmitted(const QString& f = {});
QString ftoNotTransmitted(const QString& f = {});
// A header without a flag: not closed yet, whether transmitted or not.
QString ftoUnflagged(const QString& f = {});

// A payment without an outcome.
QString paymentOpen(const QString& w = {});
// A payment with an outcome of any kind, the money-order side's included.
QString paymentHasOutcome(const QString& w = {});
// An outcome that counts as settled: any but 'E' (not yet processed).
QString paymentSettled(const QString& w = {});
// A payment without its form number, or without its WorkerSeal.
QString paymentUnnumbered(const QString& w = {});
QString paymentUnsealed(const QString& w = {});
// A payment with its processing date; a range of dates implies it.
QString paymentDated(const QString& w = {});
// A payment whose outcome is missing: open, undated, or not yet processed.
QString paymentOutcomeMissing(const QString& w = {});
// A payment with work still open: its outcome missing, no form number or no
// WorkerSeal. One partial index of the payments holds these states, so that
// a payment leaves it once, when its last one closes; SQLite plans a
// statement that asks any one of them (the outcome's as a whole) through it.
QString paymentOpenWork(const QString& w = {});

// A credit Finacle has not posted yet: still to be credited, or without its
// processed date.
QString creditUnposted(const QString& t = {});
// A credit whose account matched no Finacle account.
QString creditUnmatched(const QString& t = {});

// The FTO whose serial is `serial` (a column of the statement, qualified by
// its table, such as "f.MsgSerial", or a '?' bound twice) has credits that
// went, or may yet go, to Finacle and whose outcome the posting has not
// carried back: any credit still in the staging table, and a credit of the
// history still unposted. The posting finds each payment by its FTO,
// reference, date, amount and account: settling such an FTO's payments by
// hand, changing their accounts or moving them out of the master tray leaves
// the credits' outcomes without their payments, and pays them twice.
QString ftoHasCreditsWithFinacle(const QString& serial);

// The FTO whose serial is `serial` (a column of the statement, such as
// "f.MsgSerial") has a credit in the history that meets `creditCondition`
// (over the alias t; empty: any credit). Found by the credit's own serial,
// whatever became of its payment since.
QString ftoHasHistoryCredit(const QString& serial, const QString& creditCondition = {});

// Account mappings the start-up drops: without an old account, and with the
// SOL ID imported into the old-account column (trailing blanks and letter
// case do not count). Bare column names of Finaclemaster; the partial
// indexes that find them are declared with the same text.
QString mappingWithoutOldAccount();
QString mappingSwapped();

// "Every payment of the FTO ...": the FTO received as many payments as it has
// payments meeting `paymentCondition`, which is written over the alias `w`
// (e.g. paymentHasOutcome("w")). `payments` is the row source the payments
// are read from: the table, or rows with its columns as they will be.
inline const QString paymentTable = QStringLiteral("dedaridiz.WorkerRecords");
QString everyPaymentOf(const QString& f, const QString& paymentCondition, const QString& payments = paymentTable);

// The FTOs ready to be closed: not transmitted, and as many payments with an
// outcome and no form number as were received. Returns FTONumber and the
// serial as text. `payments` as for everyPaymentOf().
QString closableFtoQuery(const QString& payments = paymentTable);

} // namespace corvalis::states
