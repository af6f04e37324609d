#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace corvalis {
struct AppContext;
class SqlConnection;
}

namespace corvalis::transfer {

// The day's extraction: every open payment of the untouched FTOs of the
// master tray whose office has a SOL ID is staged in FinacleTrantemp,
// matched to its Finacle account, and its FTO marked extracted. A series of
// guards runs first; a refused or failed run leaves every table as it was.
class Extraction {
public:
    enum class Outcome {
        NoOpenFtos,          // nothing in the master tray
        AlreadyPostedToday,  // the day's credits are posted already
        RedoRefused,         // an earlier extraction waits; the user kept it
        ExtractedMeanwhile,  // another copy extracted while the run looked; nothing done
        EarlierWorkPending,  // marked FTOs with credits in a file not yet posted
        HeldUp,              // held-up FTOs listed; nothing extracted
        DayAlreadyDone,      // every numbered credit of the day is posted
        BatchInProgress,     // a numbered batch is still being processed
        DoubleProcessing,    // open payments already stand in the history
        DuplicateReferences, // payments that would be staged twice
        Extracted,
        Failed,
    };

    explicit Extraction(AppContext& context) : context_(context) {}

    // Called with the serial of each FTO as its credits are matched.
    std::function<void(const QString& serial)> onMatchingFto;

    // One run, messages and reports included.
    Outcome run();

private:
    Outcome extract();
    AppContext& context_;
};

// Whether the FTOs that carry an extraction mark of `midnight` or earlier,
// and no seal, left work elsewhere: a credit in the history or a payment
// with an outcome. The extraction releases marks that left none.
bool markedFtosLeftTraces(SqlConnection& connection, const QVariant& midnight);

// The part of the FTO number the staging keeps: 21 characters from its 18th.
constexpr int ftoNumberFrom = 18;
constexpr int ftoNumberKept = 21;

// The payments a run stages, as the FROM and WHERE of a statement over the
// payment `w`, its FTO `f` and its office `p`: open, of an FTO untouched in
// the master tray, at an office with a SOL ID.
const QString& stageablePayments();

} // namespace corvalis::transfer
