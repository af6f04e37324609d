#pragma once

#include <QString>
#include <vector>

namespace corvalis {
struct AppContext;
}

namespace corvalis::transfer {

// Loads the bank's workbook of one office (sheet "Sheet1": old account to
// Finacle account) into Finaclemaster. The whole sheet is checked first; a
// sheet with a malformed row, a Finacle account twice in the sheet or one
// already mapped is refused with a report of the offending rows. Only then
// are the mappings written, in one transaction: added ("Append"), or after
// two confirmations put in place of every office's mappings ("New").
class AccountImport {
public:
    struct Office {
        QString pocode;
        QString name;
    };
    struct Request {
        QString pocode;     // the office chosen
        QString officeName; // as the list shows it
        QString workbook;
        bool replaceAll = false; // "New"
    };
    enum class Outcome {
        ChooseFile,   // no usable path: back to choosing a file
        Ended,        // refused, stopped or failed; nothing changed
        ReportShown,  // refused with a report; the window closes
        Imported,
    };

    explicit AccountImport(AppContext& context) : context_(context) {}

    // The mapped offices, by office code.
    std::vector<Office> mappedOffices();
    Outcome run(const Request& request);

private:
    Outcome importSheet(const Request& request);
    AppContext& context_;
};

} // namespace corvalis::transfer
