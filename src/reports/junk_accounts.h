#pragma once

#include <QDate>
#include <QString>

namespace corvalis {

struct AppContext;

namespace reports {

// The account number the junk accounts are replaced with.
inline const QString placeholderAccount = QStringLiteral("123456789");

// The server's ISNUMERIC: whether the text converts to a number of any kind
// (an integer, a decimal, money with its symbol and thousands commas, a
// float with an exponent), surrounding blanks allowed.
bool serverIsNumeric(const QString& text);

// Whether an account number cannot be a real account: not numeric, longer
// than 10 characters without its trailing blanks, or without a digit.
bool isJunkAccount(const QString& account);

// Lists the open payments of untransmitted FTOs with a junk account in
// "Junk_ac.txt" and shows it; then replaces exactly those accounts with the
// placeholder and seals the open payments that carry it again, in one
// transaction. Payments of FTOs with credits still with Finacle are neither
// listed nor replaced. Failures throw corvalis::Error.
void runJunkAccountReport(AppContext& context, const QDate& asOn);

} // namespace reports
} // namespace corvalis
