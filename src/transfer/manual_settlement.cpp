#include "transfer/manual_settlement.h"

#include "context/actions.h"
#include "context/app_context.h"
#include "db/fto_changes.h"
#include "db/states.h"
#include "db/text_keys.h"
#include "platform/money.h"
#include "platform/sql_values.h"

namespace corvalis::manual {

namespace {

const QString titleManual = QStringLiteral("FTO Manual Payment");

// A payment without a final outcome: no flag, or one the tool never writes.
const QString openPayment =
    QStringLiteral("(%1 OR w.Flag NOT IN ('P', 'I', 'R'))").arg(states::paymentOpen(QStringLiteral("w")));

// A paid payment's reason is empty, never null.
QString reasonText(const QString& reason)
{
    const QString text = reason.trimmed();
    return text.isNull() ? QStringLiteral("") : text;
}

// Settling such an FTO by hand pays its credits a second time when the
// posting comes.
bool hasCreditsWithFinacle(SqlConnection& c, const QString& serial)
{
    // The fragment is built around a single "?" but is bound twice with the serial, so it uses
    // that placeholder twice.
    return c.scalar(Sql(QStringLiteral("SELECT %1").arg(states::ftoHasCreditsWithFinacle(QStringLiteral("?"))),
                        {serial, serial}))
        .toBool();
}

// The listed payments of the FTO by where they stand now.
struct ListedOutcomes {
    int open = 0;
    int paid = 0;
    int rejected = 0;
};

ListedOutcomes listedOutcomes(SqlConnection& c, const QString& serial, const std::vector<Row>& rows)
{
    QStringList references;
    for (const Row& row : rows)
        references.append(row.referenceNo.trimmed());
    const auto counts = c.firstRow(Sql(QStringLiteral("SELECT coalesce(sum(%1), 0), coalesce(sum(w.Flag = ?), 0),"
                                                      " coalesce(sum(w.Flag IN (?, ?)), 0) FROM dedaridiz.WorkerRecords w"
                                                      " WHERE w.MsgSerial = ? AND w.ReferenceNo %2")
                                           .arg(openPayment, inBoundList),
                                       {states::paid, states::invalidAccount, states::invalidOffice, serial,
                                        boundList(references)}));
    // The aggregate has no GROUP BY, so the query yields exactly one row even when no payment
    // matches.
    return {counts->value(0).toInt(), counts->value(1).toInt(), counts->value(2).toInt()};
}

const QString creditsWithFinacleRefusal =
    QStringLiteral("This FTO has credits for Finacle that are not posted yet: settling it by hand would pay them "
                   "twice. Post them with Update Processed Data first.");

} // namespace

// The order here is the order the reasons are offered in.
const QStringList& reasons()
{
    static const QStringList list = {QStringLiteral("Invalid A/c"), QStringLiteral("Invalid POCODE"),
                                     QStringLiteral("DSC Mismatch"), QStringLiteral("Fund not Received")};
    return list;
}

// Only the two invalid reasons are matched, after trimming; "DSC Mismatch", "Fund not Received"
// and empty text all give the paid flag.
QString outcomeFlag(const QString& reason)
{
    const QString r = reason.trimmed();
    if (r == QLatin1String("Invalid A/c"))
        return states::invalidAccount;
    if (r == QLatin1String("Invalid POCODE"))
        return states::invalidOffice;
    return states::paid;
}

QStringList heldUpFtos(AppContext& context, bool afterUpdate)
{
    const QString w = QStringLiteral("w");
    const QString f = QStringLiteral("f");
    // Right after an update, partly settled FTOs are counted by unflagged payments only; otherwise
    // payments with unknown flags count as open too.
    const QString counted = afterUpdate ? states::paymentOpen(w) : openPayment;
    // Counts payments with no flag at all; where it equals NumberRecd, no payment of the FTO has
    // been settled.
    const QString nullFlags = QStringLiteral("(SELECT count(*) FROM dedaridiz.WorkerRecords w WHERE w.MsgSerial = "
                                             "f.MsgSerial AND %1)")
                                  .arg(states::paymentOpen(w));
    const QString query = QStringLiteral(
        "SELECT %5 AS number FROM dedaridiz.FilesReceived f WHERE ("
        // Grouped by the condition each pair of sets shares, so that both
        // halves are read through an index rather than every header.
        " (%7 AND ("
        // partly settled
        "  ((f.DateUpd IS NOT NULL OR f.Flag IS NOT NULL)"
        "   AND EXISTS (SELECT 1 FROM dedaridiz.WorkerRecords w WHERE w.MsgSerial = f.MsgSerial AND %1)"
        "   AND (SELECT count(*) FROM dedaridiz.WorkerRecords w WHERE w.MsgSerial = f.MsgSerial AND %2)"
        "       <> f.NumberRecd)"
        // closed header, no payment settled
        "  OR (f.Flag IS NOT NULL AND %3 = f.NumberRecd)))"
        " OR (%8 AND ("
        // marked or sealed without a flag, no payment settled
        "  ((f.UpdChk IS NOT NULL OR f.DateUpd IS NOT NULL) AND %3 = f.NumberRecd)"
        // untouched
        "  OR (f.DateUpd IS NULL AND f.UpdChk IS NULL))))"
        " AND NOT %4"
        " GROUP BY %6 ORDER BY number");
    // The numbers are grouped by their text key, so spellings differing only in case or trailing
    // blanks appear once, shown in one spelling.
    QStringList numbers;
    context.connection().forEachRow(
        Sql(query.arg(openPayment, counted, nullFlags, states::ftoHasCreditsWithFinacle(QStringLiteral("f.MsgSerial")),
                      textkey::spelling(QStringLiteral("f.FTONumber")), textkey::key(QStringLiteral("f.FTONumber")),
                      states::ftoNotTransmitted(f), states::ftoUnflagged(f))),
        [&](const corvalis::Row& row) { numbers.append(row.value(0).toString()); });
    return numbers;
}

std::optional<Fetched> fetch(AppContext& context, const QString& ftoNumber)
{
    SqlConnection& c = context.connection();
    // Several headers may match the number by key; the earliest stored one is taken.
    const QVariant serial = c.scalar(Sql(QStringLiteral("SELECT MsgSerial FROM dedaridiz.FilesReceived WHERE %1"
                                                        " ORDER BY rowid LIMIT 1")
                                             .arg(textkey::matches(QStringLiteral("FTONumber"), QStringLiteral("?"))),
                                         textkey::matchBinds(ftoNumber.trimmed())));
    if (serial.isNull())
        return std::nullopt;
    Fetched fetched;
    fetched.serial = serial.toString().trimmed();
    // The refusal is shown here and the caller gets nothing, the same result as an unknown number.
    if (hasCreditsWithFinacle(c, fetched.serial)) {
        context.prompter.info(creditsWithFinacleRefusal, windowTitle);
        return std::nullopt;
    }
    c.forEachRow(Sql(QStringLiteral("SELECT w.WorkerAccount, w.Amount, w.WorkerName, w.TransDate, w.ReferenceNo,"
                                    " w.pocode, w.sopincode FROM dedaridiz.WorkerRecords w WHERE w.MsgSerial = ?"
                                    " AND %1 ORDER BY w.rowid")
                         .arg(openPayment),
                     {fetched.serial}),
                 [&](const corvalis::Row& row) {
                     fetched.payments.push_back({row.value(0).toString(),
                                                 Money::fromPaise(row.value(1).toLongLong()).fixed2(),
                                                 row.value(2).toString(), row.value(3).toString(),
                                                 row.value(4).toString(), row.value(5).toString(),
                                                 row.value(6).toString()});
                 });
    // The lower date bound comes from the first open payment's TransDate, so ftoDate is set only
    // on this path.
    if (!fetched.payments.empty()) {
        fetched.processedDate = sqlvalue::parseDisplayDate(fetched.payments.front().transDate);
        fetched.ftoDate = fetched.processedDate;
        return fetched;
    }
    // With nothing open, the date box shows the first processed payment's date instead, and
    // ftoDate stays empty, so acceptDate checks no lower bound.
    const QVariant processed = c.scalar(Sql("SELECT ProcessDate FROM dedaridiz.WorkerRecords WHERE MsgSerial = ?"
                                            " AND Flag IS NOT NULL AND ProcessDate IS NOT NULL ORDER BY rowid LIMIT 1",
                                            {fetched.serial}));
    if (processed.isNull())
        return std::nullopt;
    const auto at = sqlvalue::parseDateTime(processed.toString());
    // An unparsable date leaves an invalid QDate, which acceptDate then refuses.
    fetched.processedDate = at ? at->date() : QDate();
    return fetched;
}

bool acceptDate(AppContext& context, const QDate& processed, const std::optional<QDate>& ftoDate)
{
    QString refusal;
    // The checks run in order and only the first failure is shown, for example an empty date box
    // before a future date.
    if (!processed.isValid() || processed == QDate(1900, 1, 1))
        refusal = QStringLiteral("Enter the correct Processed Date..");
    else if (processed > context.clock.today())
        refusal = QStringLiteral("Processed Date should not be greater than current date..");
    else if (ftoDate && ftoDate->isValid() && processed < *ftoDate)
        refusal = QStringLiteral("Processed Date should not be less than the FTO generate date..");
    if (refusal.isEmpty())
        return true;
    context.prompter.info(refusal, titleManual);
    return false;
}

Settled settle(AppContext& context, const QString& serial, const QDate& processed, const std::vector<Row>& rows)
{
    // A declined confirmation still shows a message before returning Declined.
    if (!context.prompter.askYesNo(QStringLiteral("After updating you can't able to modify. Update Now? "),
                                   QStringLiteral("Update Manual Payment"))) {
        context.prompter.info(QStringLiteral("No Data is available for Updating...."),
                              QStringLiteral("FTO Manual processing"));
        return Settled::Declined;
    }
    bool refused = false;
    std::optional<ListedOutcomes> settledMeanwhile;
    // Both early returns inside the lambda skip commit(), so the transaction ends without the
    // outcomes or the header closing being written.
    const bool done = runReportingErrors(
        context, titles::utility,
        [&] {
            SqlConnection& c = context.connection();
            const QString salt = context.setting(setting::sealSalt);
            const QString date = sqlvalue::dateTime(processed);
            Transaction transaction(c);
            // Checked again here: the credits may have been staged since the
            // FTO was fetched, by this copy of the tool or another.
            if (hasCreditsWithFinacle(c, serial)) {
                refused = true;
                return;
            }
            // The posting, or another clerk, may have given every listed
            // payment its outcome since the fetch: nothing is left to settle.
            if (!rows.empty()) {
                const ListedOutcomes listed = listedOutcomes(c, serial, rows);
                if (listed.open == 0) {
                    settledMeanwhile = listed;
                    return;
                }
            }
            // Each UPDATE touches only payments that are still open, so a payment settled
            // meanwhile by another clerk keeps its outcome.
            for (const Row& row : rows)
                c.execute(Sql(QStringLiteral("UPDATE dedaridiz.WorkerRecords SET Flag = ?, RejectionReason = ?,"
                                             " ProcessDate = ? WHERE MsgSerial = ? AND ReferenceNo = ? AND %1")
                                  .arg(QString(openPayment).replace(QStringLiteral("w."), QString())),
                              {outcomeFlag(row.reason), reasonText(row.reason), date, serial,
                               row.referenceNo.trimmed()}));
            // The header is closed by the manual counter under the clerk's name, at midnight of
            // the processed date, and sealed with the configured salt.
            fto::closeFtoKeepingValues(
                c, serial,
                {states::counterManual, fto::clerkName(context.loggedInUser), QDateTime(processed, QTime(0, 0))},
                salt);
            transaction.commit();
        },
        failure_text::descriptionThenStatement);
    // Told once the transaction has ended, so that no other copy of the tool
    // waits on a message box.
    if (refused) {
        context.prompter.info(creditsWithFinacleRefusal, windowTitle);
        return Settled::Refused;
    }
    if (settledMeanwhile) {
        context.prompter.info(QStringLiteral("Nothing was settled by hand: since the FTO was fetched, every listed "
                                             "payment has got its outcome (%1 paid, %2 rejected). Fetch the FTO again "
                                             "to see where it stands.")
                                  .arg(settledMeanwhile->paid)
                                  .arg(settledMeanwhile->rejected),
                              titleManual);
        return Settled::SettledMeanwhile;
    }
    // done can also be true on the refused and meanwhile paths, which is why those are handled
    // first.
    if (done)
        context.prompter.info(QStringLiteral("Updated sucessfully. Run the ovra communication and check in the ovra "
                                             "website after two hours to know the FTO update status.."),
                              titleManual);
    return done ? Settled::Done : Settled::Failed;
}

} // namespace corvalis::manual
