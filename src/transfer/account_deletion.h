#pragma once

#include <QString>
#include <optional>

namespace corvalis {
struct AppContext;
}

namespace corvalis::transfer {

// Removing one old-account-to-Finacle mapping, looked up by either number.
// The typed number, trimmed, keys both the lookup and the deletion.
class AccountDeletion {
public:
    enum class By { FinacleNumber, MeridalNumber };
    struct Found {
        QString otherNumber;
        QString solId;
    };

    explicit AccountDeletion(AppContext& context) : context_(context) {}

    // The first mapping of the number; nothing, after telling the user, when
    // there is none or the statement failed.
    std::optional<Found> fetch(By by, const QString& typed);
    // After two confirmations, deletes every mapping of the number. Returns
    // true when rows were deleted.
    bool remove(By by, const QString& typed);

private:
    AppContext& context_;
};

} // namespace corvalis::transfer
