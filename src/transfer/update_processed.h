#pragma once

#include <QDate>
#include <optional>
#include <vector>

namespace corvalis {

struct AppContext;

// Posting the outcome of a day's credits: the staging rows are marked
// posted and kept in the history, each payment's outcome is written back
// with its seal, and the FTOs whose payments all have one are closed.
namespace posting {

enum class Source {
    Staging, // the normal run, on FinacleTrantemp
    History, // completing an earlier run that stopped, on FinacleTransactions
};

struct Offer {
    Source source = Source::Staging;
    std::vector<QDate> days; // prepared days with credits still unposted, oldest first
};

// What the window offers when it opens: the history while it holds
// unposted credits, else the staging table. Nothing to post is told to the
// user and gives no offer.
std::optional<Offer> loadOffer(AppContext& context);

enum class Result {
    Refused,    // a check or a question stopped it; nothing changed
    Completed,  // posted, written back and closed
    Incomplete, // credits of another day stayed unposted: kept, nothing closed
    Failed,     // a statement failed; nothing changed
};

// Posts the chosen day. The questions come before any change; everything
// after them is one transaction, whose first act is to check the credits
// again: a copy that waited for another's posting says what it would have
// said had it started after it. Every outcome is told to the user.
Result postDay(AppContext& context, Source source, const QDate& day);

} // namespace posting
} // namespace corvalis
