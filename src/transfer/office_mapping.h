#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace corvalis {
struct AppContext;
}

namespace corvalis::transfer {

// Mapping the head office and its sub offices to their Finacle branches
// (SOL IDs). Offices are told apart by their office code, so two offices of
// one name each get their own SOL ID.
class OfficeMapping {
public:
    struct Office {
        QString pocode;
        QString name;
        QString dbName;
        bool headOffice = false;
    };

    explicit OfficeMapping(AppContext& context) : context_(context) {}

    // The offices not mapped yet, by office code.
    std::vector<Office> unmappedOffices();
    // The office chosen for mapping; nothing, after telling the user, when it
    // is a sub office while the head office is not mapped yet.
    std::optional<Office> choose(const QString& pocode);
    // The office's code and ledger database, for the labels.
    std::optional<Office> office(const QString& pocode);
    // Nothing when the text is a SOL ID: exactly 8 digits after trimming.
    // Otherwise the message the user is shown.
    static std::optional<QString> solIdProblem(const QString& text);
    enum class Outcome {
        Mapped,
        NoLongerUnmapped, // mapped meanwhile by another copy of the tool, or gone from the list
        Failed,           // a statement failed, or the database was held: the office is still offered
    };
    // Maps the office while it is still unmapped, and tells the user what
    // became of it. An office no longer unmapped keeps its SOL ID; a failing
    // statement is shown. Either changes nothing.
    Outcome map(const QString& pocode, const QString& solId);
    bool headOfficeMapped();

private:
    AppContext& context_;
};

} // namespace corvalis::transfer
