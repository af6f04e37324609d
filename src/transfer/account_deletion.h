#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace corvalis {
struct AppContext;
}

namespace corvalis::transfer {

// Removing one old-account-to-Finacle mapping, looked up by either number.
// The typed number, trimmed, keys both the lookup and the deletion, and
// finds a stored number whatever its letter case and trailing blanks; as an
// old number may map to several Finacle accounts, the lookup gives every
// mapping the deletion will take, and the deletion takes only what was shown.
class AccountDeletion {
public:
    enum class By { FinacleNumber, MeridalNumber };
    // A mapping of the typed number: the number on its other side and the
    // SOL ID.
    struct Mapping {
        QString otherNumber;
        QString solId;
        bool operator==(const Mapping&) const = default;
    };
    struct Found {
        // Every mapping of the number, the first one first.
        std::vector<Mapping> mappings;
        const Mapping& first() const { return mappings.front(); }
    };

    explicit AccountDeletion(AppContext& context) : context_(context) {}

    // The mappings of the number; nothing, after telling the user, when
    // there is none or the statement failed.
    std::optional<Found> fetch(By by, const QString& typed);
    // After two confirmations, deletes every mapping of the number, provided
    // they are still the ones `shown` (another copy may have changed them
    // since): otherwise says so and deletes nothing. Returns true when rows
    // were deleted.
    bool remove(By by, const QString& typed, const std::vector<Mapping>& shown);

private:
    std::vector<Mapping> mappingsOf(By by, const QString& typed);
    AppContext& context_;
};

// What the window says of the mappings a deletion will take.
QString mappingsToDeleteText(std::size_t count);

// What the deletion says when the number's mappings changed after they were
// shown.
inline const QString mappingsChangedSinceFetch =
    QStringLiteral("The mappings of this number have changed since they were shown. Nothing was deleted; "
                   "fetch the number again.");

} // namespace corvalis::transfer
