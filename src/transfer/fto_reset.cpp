/*
 * Resets one transmitted FTO so that it can be transmitted again. The user's entry, trimmed,
 * becomes a LIKE pattern over FTO numbers. A single match whose MsgSerial2 is set has that column
 * cleared inside a transaction. resetFto wraps reset with error reporting, and each refusal tells
 * the user why and returns its own outcome.
 */
#include "transfer/fto_reset.h"

#include "context/actions.h"
#include "context/app_context.h"
#include "db/server_connection.h"
#include "platform/sql_values.h"

namespace corvalis::fto_reset {

namespace {

void tell(AppContext& context, const QString& text) { context.prompter.info(text, titles::dataTransfer); }

const QString containing = QStringLiteral("FTONumber LIKE ? ESCAPE '\\'");

Outcome reset(AppContext& context, const QString& entry)
{
    context.localStore();
    if (entry.isEmpty()) {
        tell(context, QStringLiteral("Serial Number should not be blank...       "));
        return Outcome::Blank;
    }
    reconnectFromStoredSettings(context);
    SqlConnection& c = context.connection();
    const QString pattern = containsPattern(entry);
    Transaction transaction(c);
    // LIMIT 2 is enough to tell none, one and many apart. An entry found in three FTO numbers
    // returns two rows, which gives Ambiguous.
    const std::vector<Row> matches = c.rows(Sql(
        QStringLiteral("SELECT MsgSerial, MsgSerial2 FROM dedaridiz.FilesReceived WHERE %1 LIMIT 2").arg(containing),
        {pattern}));
    if (matches.empty()) {
        tell(context, QStringLiteral("There is no such FTO...   "));
        return Outcome::NoSuchFto;
    }
    if (matches.size() > 1) {
        tell(context, QStringLiteral("Kindly enter the full FTO details...   "));
        return Outcome::Ambiguous;
    }
    // Column 1 is MsgSerial2, and a null there means the FTO has nothing to reset.
    if (matches.front().value(1).isNull()) {
        tell(context, QStringLiteral("This FTO can't be resetted kindly check the status of the FTO using FTO Status "
                                     "by report whether this FTO is heldup due to some reason...   "));
        return Outcome::NotTransmitted;
    }
    c.execute(Sql("UPDATE dedaridiz.FilesReceived SET MsgSerial2 = NULL WHERE MsgSerial = ?",
                  {matches.front().value(0)}));
    transaction.commit();
    tell(context, QStringLiteral("FTO resetted kindly run the ovra communication to re-transmit the data once again to "
                                 "Olvane, Quenby...   "));
    return Outcome::Reset;
}

} // namespace

QString containsPattern(const QString& entry)
{
    return QLatin1Char('%') + sqlvalue::likeLiteral(entry) + QLatin1Char('%');
}

Outcome resetFto(AppContext& context, const QString& entry)
{
    // Failed remains when the work throws before reset returns.
    Outcome outcome = Outcome::Failed;
    // The contact is read before the run, so that the failure text has one. If the settings cannot
    // be read, the setting's fallback is used.
    const QString support = [&] {
        try {
            return context.setting(setting::supportAddress);
        } catch (const Error&) {
            return QString::fromLatin1(setting::supportAddress.fallback);
        }
    }();
    runReportingErrors(
        context, titles::utility, [&] { outcome = reset(context, entry.trimmed()); },
        [&](const QString& description, const QString& statement) {
            return failure_text::descriptionThenStatement(description, statement) + QStringLiteral("Contact ")
                   + support;
        });
    return outcome;
}

} // namespace corvalis::fto_reset
