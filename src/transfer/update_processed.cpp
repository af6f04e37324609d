#include "transfer/update_processed.h"

#include "context/actions.h"
#include "context/app_context.h"
#include "db/fto_changes.h"
#include "db/states.h"
#include "db/tables.h"
#include "platform/sql_values.h"
#include "transfer/outcome_writeback.h"

namespace corvalis::posting {

namespace {

using writeback::AccountMatch;
using writeback::Credits;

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
    if (source == Source::Staging)
        return hasRow(c, source, QStringLiteral("filenumber IS NULL"));
    return hasRow(c, source, QStringLiteral("ProcessedDate IS NULL AND Status <> ? AND filenumber IS NULL"),
                  {states::rejected});
}

// Marks the day's credits posted and dates the refused ones. Open FTOs with
// credits still to post lose their extraction date; a closed and sealed FTO
// keeps its date, which its seal covers.
void post(SqlConnection& c, Source source, const QDate& day, const QString& now)
{
    c.execute(Sql(QStringLiteral("UPDATE dedaridiz.FilesReceived SET DateUpd = NULL WHERE UpdChk IS NULL"
                                 " AND MsgSerial IN (SELECT t.Msgserial FROM %1 t WHERE t.ProcessedDate IS NULL)")
                      .arg(table(source))));
    const auto range = sqlvalue::dayRange(day);
    c.execute(Sql(QStringLiteral("UPDATE %1 SET Status = ?, Remarks = '', ProcessedDate = ? WHERE Status = ?"
                                 " AND PreparedDate >= ? AND PreparedDate < ?")
                      .arg(table(source)),
                  {states::posted, now, states::staged, range.from, range.until}));
    c.execute(Sql(QStringLiteral("UPDATE %1 SET ProcessedDate = ? WHERE ProcessedDate IS NULL AND Status = ?")
                      .arg(table(source)),
                  {now, states::rejected}));
}

void copyStagingToHistory(SqlConnection& c)
{
    const QString columns = tables::finacleTrantemp().columnNames().join(QStringLiteral(", "));
    c.execute(Sql(QStringLiteral("INSERT INTO dedaridiz.FinacleTransactions (%1) SELECT %1 FROM dedaridiz.FinacleTrantemp")
                      .arg(columns)));
}

void closeCompleteFtos(AppContext& context, const QDateTime& now, const QString& salt)
{
    SqlConnection& c = context.connection();
    fto::closeFtos(c, fto::closableFtos(c),
                   {states::counterKestal, fto::clerkName(context.loggedInUser), now}, salt);
}

// Returns whether the run was complete, so that FTOs could be closed.
bool runStaging(AppContext& context, const QDate& day, const QDateTime& now, const QString& salt)
{
    SqlConnection& c = context.connection();
    post(c, Source::Staging, day, sqlvalue::dateTime(now));
    copyStagingToHistory(c);
    bool stagingEmptied = false;
    if (!hasStagedCredit(c, Source::Staging)) {
        writeback::writeUnsealedOutcomes(c, Credits::Staging, AccountMatch::Either, salt);
        c.execute(Sql("DELETE FROM dedaridiz.FinacleTrantemp"));
        stagingEmptied = true;
    }
    if (!hasStagedCredit(c, Source::History))
        writeback::writeUnsealedOutcomes(c, Credits::History, AccountMatch::Meridal, salt);
    return stagingEmptied;
}

bool runHistory(AppContext& context, const QDate& day, const QDateTime& now, const QString& salt)
{
    SqlConnection& c = context.connection();
    post(c, Source::History, day, sqlvalue::dateTime(now));
    bool complete = false;
    if (!hasStagedCredit(c, Source::History)) {
        writeback::writeUnsealedOutcomes(c, Credits::History, AccountMatch::Meridal, salt);
        complete = true;
    }
    if (!hasStagedCredit(c, Source::History))
        writeback::writeUnsealedOutcomes(c, Credits::History, AccountMatch::Either, salt);
    return complete;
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
            if (!hasRow(c, source, QStringLiteral("Status IN (?, ?)"), {states::staged, states::rejected})) {
                context.prompter.info(noDataToUpdate, titles::infoData);
                result = Result::Refused;
                return;
            }
            const QString salt = context.setting(setting::sealSalt);
            const QDateTime now = context.clock.now();
            Transaction transaction(c);
            const bool complete = source == Source::Staging ? runStaging(context, day, now, salt)
                                                            : runHistory(context, day, now, salt);
            if (complete)
                closeCompleteFtos(context, now, salt);
            // A run left incomplete on purpose keeps what it did: the next
            // opening completes it from the history.
            transaction.commit();
            context.prompter.info(complete ? updated : notUpdated, titles::infoData);
            result = complete ? Result::Completed : Result::Incomplete;
        },
        [](const QString& description, const QString& statement) {
            return failure_text::descriptionThenStatement(description, statement) + contact;
        });
    return result;
}

} // namespace corvalis::posting
