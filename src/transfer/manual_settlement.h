#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace corvalis {

struct AppContext;

// Settling a held-up FTO by hand: its open payments get an outcome and one
// processed date, and the FTO is closed by the counter.
namespace manual {

// The settlement window's title, under which its refusals are shown.
inline const QString windowTitle = QStringLiteral("Create of File for Manually processed  FTO");

// The reasons offered, in order; the first is shown at opening.
const QStringList& reasons();

// The payment outcome a reason gives: "Invalid A/c" 'I', "Invalid POCODE"
// 'R', any other text (the empty one too) 'P'.
QString outcomeFlag(const QString& reason);

// The FTO numbers that can be settled by hand. FTOs with credits still
// unposted in the staging table or the history are left out: settling
// such a credit by hand would pay it twice. `afterUpdate` counts only
// payments without a flag in the partly-settled set, as the list built
// again after a settlement does.
QStringList heldUpFtos(AppContext& context, bool afterUpdate = false);

struct OpenPayment {
    QString account;
    QString amount;
    QString holderName;
    QString transDate;
    QString referenceNo;
    QString hoCode;
    QString soCode;
};

struct Fetched {
    QString serial;
    std::vector<OpenPayment> payments;
    QDate processedDate;          // what the date box shows
    std::optional<QDate> ftoDate; // the first open payment's date; none when nothing is open
};

// The FTO of that number with its open payments. Nothing when no FTO has
// the number, or it has neither an open nor a processed payment, or it has
// credits with Finacle that are not posted yet (the user is told).
std::optional<Fetched> fetch(AppContext& context, const QString& ftoNumber);

// The date checks of a settlement; a refusal is told to the user.
bool acceptDate(AppContext& context, const QDate& processed, const std::optional<QDate>& ftoDate);

struct Row {
    QString referenceNo;
    QString reason; // empty: paid
};

enum class Settled {
    Declined,
    Refused,
    SettledMeanwhile, // every listed payment got its outcome since the fetch
    Done,
    Failed,
};

// Asks for confirmation, then writes every row's outcome on the FTO's open
// payments and closes the FTO by the counter, in one transaction. An FTO
// with credits with Finacle that are not posted yet is refused inside that
// transaction and nothing changes; so is one whose listed payments all have
// their outcome by then. Every outcome is told to the user.
Settled settle(AppContext& context, const QString& serial, const QDate& processed, const std::vector<Row>& rows);

} // namespace manual
} // namespace corvalis
