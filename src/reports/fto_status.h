#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace corvalis {

struct AppContext;

namespace reports {

// The four ways of tracking FTOs into "ftostatus.txt": by message serial,
// by a piece of the FTO number, and by the number a bank statement shows
// (with the total of the FTOs found, or without it).
enum class FtoSearch { BySerial, ByFtoNumber, ByBankStatement, ByPfmsBankStatement };

// An FTO that a typed piece of an FTO number matched.
struct FtoMatch {
    QString msgSerial;
    QString ftoNumber;
    QString receivedDate; // dd/MM/yyyy
};

// Asked when several FTOs match a piece of an FTO number: the serial of the
// one whose payments are to be listed, or nothing to stop without a report.
using FtoChooser = std::function<std::optional<QString>(const std::vector<FtoMatch>& matches)>;

// The statuses of the tracking report, decided once for all four windows.
namespace fto_status {
struct FtoFacts {
    bool transmitted = false; // MsgSerial2 set
    bool touched = false;     // DateUpd or Flag set
    bool sealDiffers = false;
};
QString ftoStatus(const FtoFacts& facts);
// Whether an FTO line of these facts is "Not processed".
bool ftoNotProcessed(const FtoFacts& facts);

struct PaymentFacts {
    QString flag;             // empty when null
    bool ftoNotProcessed = false;
    bool incomplete = false;  // Flag, Formno, UpdateChk or ProcessDate null
    bool sealDiffers = false;
};
QString paymentStatus(const PaymentFacts& facts, const QString& notProcessedText);
} // namespace fto_status

// Writes "ftostatus.txt" for the typed key and shows it. Returns false when
// it stopped before a report with a message (a blank key, a serial that is
// not one, no choice made). Statement failures throw corvalis::Error.
bool runFtoStatusReport(AppContext& context, FtoSearch search, const QString& typedKey,
                        const FtoChooser& choose = {});

// The message of a failed tracking run: the error's own description, the
// statement built last and whom to contact.
QString ftoStatusFailureText(AppContext& context, const QString& description, const QString& statement);

} // namespace reports
} // namespace corvalis
