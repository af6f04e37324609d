#include "transfer/update_processed.h"

#include "context/actions.h"
#include "context/app_context.h"
#include "db/fto_changes.h"
#include "db/states.h"
#include "db/tables.h"
#include "platform/copy_widths.h"
#include "platform/parallel_read.h"
#include "platform/sql_values.h"
#include "transfer/outcome_writeback.h"

#include <optional>

namespace corvalis::posting {

namespace {

using writeback::AccountMatch;
using writeback::Credits;
using writeback::PendingOutcomes;

const QString noDataToUpload = QStringLiteral("No Data exists for this date to Upload ..");
const QString unnumbered = QStringLiteral("Use Correct Update A/c Status , Generate TTUM File and then use this option..");
const QString askUploaded =
    QStringLiteral("Before using this option kindly ensure that TTUM files were succesfully uploaded  ");
const QString askFinal = QStringLiteral("After Updation you can't able to generate TTUM files");
const QString noDataToUpdate = QStringLiteral("No Data exists for updation..");
const QString updated = QStringLiteral("Updatad sucessfully. Don't forget to process the Pending Transactions in the FTOs "
                                       "through Meridal for Non Financle Offices");
const QString notUpdated = QStringLiteral("Update not happened correctly contact tarnel brenmoor for solution ");
const QString contact = QStringLiteral("contact tarnel, brenmoor for solution");

Credits creditsOf(Source source) { return source == Source::Staging ? Credits::Staging : Credits::History; }
QString table(Source source) { return QStringLiteral("dedaridiz.") + writeback::tableOf(creditsOf(source)); }

std::vector<QDate> unpostedDays(SqlConnection& c, Source source)
{
    std::vector<QDate> days;
    c.forEachRow(Sql(QStringLiteral("SELECT DISTINCT substr(t.PreparedDate, 1, 10) AS day FROM %1 t WHERE %2"
                                    " AND t.PreparedDate IS NOT NULL ORDER BY day")
                         .arg(table(source), states::creditUnposted(QStringLiteral("t")))),
                 [&](const Row& row) {
                     const QDate day = QDate::fromString(row.value(0).toString(), QStringLiteral("yyyy-MM-dd"));
                     if (day.isValid())
                         days.push_back(day);
                 });
    return days;
}

bool hasRow(SqlConnection& c, Source source, const QString& where, const QVariantList& binds = {})
{
    return c.hasRow(Sql(QStringLiteral("SELECT 1 FROM %1 WHERE %2").arg(table(source), where), binds));
}

bool hasStagedCredit(SqlConnection& c, Source source)
{
    return hasRow(c, source, QStringLiteral("Status = ?"), {states::staged});
}

// Credits that no TTUM file could have carried stop the run.
bool hasUnnumberedCredits(SqlConnection& c, Source source)
{
    // The staging table has no index to answer it: read in parts at once.
    if (source == Source::Staging)
        return anyRowInParallel(c, table(source), QStringLiteral("filenumber IS NULL"));
    return hasRow(c, source, QStringLiteral("ProcessedDate IS NULL AND Status <> ? AND filenumber IS NULL"),
                  {states::rejected});
}

// What stops a run once it holds the lock: credits that no TTUM file could
// have carried, or none to post.
std::optional<QString> refusalUnderLock(SqlConnection& c, Source source)
{
    if (hasUnnumberedCredits(c, source))
        return unnumbered;
    if (!hasRow(c, source, QStringLiteral("Status IN (?, ?)"), {states::staged, states::rejected}))
        return noDataToUpdate;
    return std::nullopt;
}

// Open FTOs with credits still to post lose their extraction date; a closed
// and sealed FTO keeps its date, which its seal covers. The open FTOs are
// few beside their credits: each looks for one of its own.
void clearExtractionDates(SqlConnection& c, Source source)
{
    c.execute(Sql(QStringLiteral("UPDATE dedaridiz.FilesReceived SET DateUpd = NULL WHERE UpdChk IS NULL"
                                 " AND EXISTS (SELECT 1 FROM %1 t WHERE t.Msgserial = FilesReceived.MsgSerial"
                                 " AND t.ProcessedDate IS NULL)")
                      .arg(table(source))));
}

// Marks the day's credits posted and dates the refused ones.
void post(SqlConnection& c, Source source, const QDate& day, const QString& now)
{
    clearExtractionDates(c, source);
    const auto range = sqlvalue::dayRange(day);
    c.execute(Sql(QStringLiteral("UPDATE %1 SET Status = ?, Remarks = '', ProcessedDate = ? WHERE Status = ?"
                                 " AND PreparedDate >= ? AND PreparedDate < ?")
                      .arg(table(source)),
                  {states::posted, now, states::staged, range.from, range.until}));
    c.execute(Sql(QStringLiteral("UPDATE %1 SET ProcessedDate = ? WHERE ProcessedDate IS NULL AND Status = ?")
                      .arg(table(source)),
                  {now, states::rejected}));
}

QString stagingColumns() { return tables::finacleTrantemp().columnNames().join(QStringLiteral(", ")); }

// What the copy puts in each history column: the staging column of its
// name, or, in the posted select list, the posted state, an empty remark or
// the time of the posting.
const std::vector<CopiedValue>& historyValues()
{
    static const std::vector<CopiedValue> values = [] {
        std::vector<CopiedValue> out;
        for (const QString& column : tables::finacleTrantemp().columnNames()) {
            int literal = 0;
            if (column == QLatin1String("Status"))
                literal = int(states::posted.size());
            else if (column == QLatin1String("ProcessedDate")) // every datetime is stored in one length
                literal = int(sqlvalue::dateTime(QDate(2000, 1, 1)).size());
            out.push_back({column, tables::finacleTrantemp().name, column, literal});
        }
        return out;
    }();
    return values;
}

// The staging rows go into the history in the order of its key, which
// both tables share: each key then lands beside the one before it instead
// of at a place of its own among the history's. Every read of the history
// orders its rows by their values, none by the order they went in.
// `selectList` gives the staging table's columns in order, '?' bound from
// `binds`. The tool declares the two tables alike, but a site's may not be
// (the upgrade widens the history's columns, never the staging table's):
// the widths are checked again unless the site's catalog shows no staged
// value can pass the history's.
void copyStagingToHistory(SqlConnection& c, const QString& selectList, const QVariantList& binds = {})
{
    const Sql copy(QStringLiteral("INSERT INTO dedaridiz.FinacleTransactions (%1) SELECT %2"
                                  " FROM dedaridiz.FinacleTrantemp ORDER BY ReferenceNo")
                       .arg(stagingColumns(), selectList),
                   binds);
    copyCheckingWidthsOnlyWhereNeeded(c, tables::database, tables::finacleTransactions().name, historyValues(),
                                      [&] { c.execute(copy); });
}

// Whether credits of another day stay staged once the day is posted.
bool otherDayStaged(SqlConnection& c, const QDate& day)
{
    const auto range = sqlvalue::dayRange(day);
    return hasRow(c, Source::Staging,
                  QStringLiteral("Status = ? AND (PreparedDate IS NULL OR PreparedDate < ? OR PreparedDate >= ?)"),
                  {states::staged, range.from, range.until});
}

// The staging rows as post() leaves them, computed as they are read: when
// the staging table is emptied after the copy, its rows are read twice
// rather than written once more. Only when no credit of another day is
// staged: every staged credit is then of the day, and no row needs its
// date compared. `binds` receives the binds in the order of the columns.
QString postedSelectList(const QString& now, QVariantList& binds)
{
    QStringList select;
    for (const QString& column : tables::finacleTrantemp().columnNames()) {
        if (column == QLatin1String("Status")) {
            select.append(QStringLiteral("CASE WHEN Status = ? THEN ? ELSE Status END AS Status"));
            binds << states::staged << states::posted;
        } else if (column == QLatin1String("Remarks")) {
            select.append(QStringLiteral("CASE WHEN Status = ? THEN '' ELSE Remarks END AS Remarks"));
            binds << states::staged;
        } else if (column == QLatin1String("ProcessedDate")) {
            select.append(QStringLiteral("CASE WHEN Status = ? OR (Status = ? AND ProcessedDate IS NULL) THEN ?"
                                         " ELSE ProcessedDate END AS ProcessedDate"));
            binds << states::staged << states::rejected << now;
        } else {
            select.append(column);
        }
    }
    return select.join(QStringLiteral(", "));
}

// Payments are written once: the FTOs that close are found from the
// outcomes about to be written, so that their payments take Formno with
// them. Only a complete run closes FTOs.
void writeOutcomesAndClose(AppContext& context, PendingOutcomes& outcomes, bool complete, const QDateTime& now,
                           const QString& salt)
{
    SqlConnection& c = context.connection();
    const QStringList closing = complete ? fto::closableFtos(c, PendingOutcomes::paymentsAsWritten()) : QStringList();
    outcomes.write(salt, closing);
    fto::closeFtos(c, closing, {states::counterKestal, fto::clerkName(context.loggedInUser), now}, salt);
}

// Returns whether the run was complete, so that FTOs could be closed.
bool runStaging(SqlConnection& c, PendingOutcomes& outcomes, const QDate& day, const QString& now)
{
    if (otherDayStaged(c, day)) {
        // The staging table stays as posted: the next run completes the
        // posting from the history.
        post(c, Source::Staging, day, now);
        copyStagingToHistory(c, stagingColumns());
        return false;
    }
    clearExtractionDates(c, Source::Staging);
    QVariantList binds;
    const QString posted = postedSelectList(now, binds);
    copyStagingToHistory(c, posted, binds);
    outcomes.take(QStringLiteral("(SELECT %1 FROM dedaridiz.FinacleTrantemp)").arg(posted), binds, AccountMatch::Either);
    c.execute(Sql("DELETE FROM dedaridiz.FinacleTrantemp"));
    if (!hasStagedCredit(c, Source::History))
        outcomes.take(Credits::History, AccountMatch::Meridal);
    return true;
}

bool runHistory(SqlConnection& c, PendingOutcomes& outcomes, const QDate& day, const QString& now)
{
    post(c, Source::History, day, now);
    if (hasStagedCredit(c, Source::History))
        return false;
    outcomes.take(Credits::History, AccountMatch::Meridal);
    // The second pass reaches the payments whose account is their Finacle number.
    outcomes.take(Credits::History, AccountMatch::Either);
    return true;
}

} // namespace

std::optional<Offer> loadOffer(AppContext& context)
{
    SqlConnection& c = context.connection();
    for (Source source : {Source::History, Source::Staging}) {
        std::vector<QDate> days = unpostedDays(c, source);
        if (!days.empty())
            return Offer{source, std::move(days)};
    }
    context.prompter.info(noDataToUpload, titles::infoData);
    return std::nullopt;
}

Result postDay(AppContext& context, Source source, const QDate& day)
{
    Result result = Result::Failed;
    runReportingErrors(
        context, titles::utility,
        [&] {
            SqlConnection& c = context.connection();
            if (hasUnnumberedCredits(c, source)) {
                context.prompter.info(unnumbered, titles::infoData);
                result = Result::Refused;
                return;
            }
            if (!context.prompter.askYesNo(askUploaded, titles::info, MessageIcon::None) ||
                !context.prompter.askYesNo(askFinal, titles::info, MessageIcon::None)) {
                result = Result::Refused;
                return;
            }
            const QString salt = context.setting(setting::sealSalt);
            const QDateTime now = context.clock.now();
            std::optional<Transaction> transaction(std::in_place, c);
            // Another copy of the tool may have posted, or extracted anew,
            // while the questions were open or while this one waited for the
            // lock: the credits are looked at again under the lock, and the
            // refusal told once it is given back.
            if (const auto refusal = refusalUnderLock(c, source)) {
                transaction.reset();
                context.prompter.info(*refusal, titles::infoData);
                result = Result::Refused;
                return;
            }
            PendingOutcomes outcomes(c);
            const QString at = sqlvalue::dateTime(now);
            const bool complete = source == Source::Staging ? runStaging(c, outcomes, day, at)
                                                            : runHistory(c, outcomes, day, at);
            writeOutcomesAndClose(context, outcomes, complete, now, salt);
            // A run left incomplete on purpose keeps what it did: the next
            // opening completes it from the history.
            transaction->commit();
            context.prompter.info(complete ? updated : notUpdated, titles::infoData);
            result = complete ? Result::Completed : Result::Incomplete;
        },
        [](const QString& description, const QString& statement) {
            return failure_text::descriptionThenStatement(description, statement) + contact;
        });
    return result;
}

} // namespace corvalis::posting
