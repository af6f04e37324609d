#include "transfer/extraction.h"

#include "context/actions.h"
#include "context/app_context.h"
#include "db/states.h"
#include "db/tables.h"
#include "db/text_keys.h"
#include "platform/copy_widths.h"
#include "platform/errors.h"
#include "platform/sql_values.h"
#include "platform/table_def.h"
#include "platform/windows1252.h"
#include "transfer/account_matcher.h"
#include "transfer/heldup_report.h"
#include "transfer/invalid_accounts_report.h"
#include "transfer/staging_day.h"
#include "report/report_writer.h"

#include <algorithm>
#include <exception>
#include <sqlite3.h>

namespace corvalis::transfer {

namespace {

const QString improperAdvice = QStringLiteral("Use ImproperProcessing Option under Tools main menu to resolve this issue");
const QString processGeneratedFirst = QStringLiteral("First process the File which is already Generated then Re-try...");

// An FTO untouched in the master tray; `f` names the header.
QString untouchedFto(const QString& f)
{
    return QStringLiteral("%1 AND %2.DateUpd IS NULL AND %2.UpdChk IS NULL").arg(states::ftoNotTransmitted(f), f);
}

// An open payment at an office with a SOL ID; `w` and `p` name the payment
// and the office.
QString openPaymentAtMappedOffice(const QString& w, const QString& p)
{
    return QStringLiteral("%1 AND %2 AND %3 AND %4.RejectionReason IS NULL AND %5.Sol_id IS NOT NULL")
        .arg(states::paymentUnnumbered(w), states::paymentOpen(w), states::paymentUnsealed(w), w, p);
}

// The office `p` of the payment `w`: Meridal's office code and the money
// order service's compared as the server compared them, without regard to
// case or trailing blanks. The office's key still finds it.
QString officeOfPayment(const QString& p, const QString& w)
{
    return textkey::matches(p + QStringLiteral(".Pocode"), QStringLiteral("rtrim(%1.pocode, ' ')").arg(w));
}

// A payment a copy stages: open, of an FTO untouched in the master tray, at
// an office with a SOL ID; `w`, `f` and `p` name the payment, header and office.
QString stageablePayment(const QString& w, const QString& f, const QString& p)
{
    return openPaymentAtMappedOffice(w, p) + QStringLiteral(" AND ") + untouchedFto(f);
}

const QString openPayments = stageablePayments();

// FTOs that carry an extraction mark (or the held-up date) and no seal.
const QString markedFtos = states::ftoNotTransmitted() + QStringLiteral(" AND UpdChk IS NULL AND DateUpd <= ?");

// Staged credits of this or an earlier day that are neither numbered nor posted.
const QString unfinishedStaging =
    QStringLiteral("PreparedDate <= ? AND ProcessedDate IS NULL AND filenumber IS NULL");

class Run {
public:
    Run(AppContext& context, const std::function<void(const QString&)>& onMatchingFto)
        : context_(context), db_(context.connection()), day_(context.clock.today()), onMatchingFto_(onMatchingFto)
    {
    }

    Extraction::Outcome go();

private:
    void info(const QString& text) { context_.prompter.info(text, titles::infoData); }
    bool anyOpenFto();
    bool alreadyPostedToday();
    bool redoInQuestion();
    bool confirmRedo();
    // Step of the earlier extraction marks; nothing when the run goes on.
    std::optional<Extraction::Outcome> settleEarlierMarks(bool redoConfirmed);
    std::optional<Extraction::Outcome> batchInProgress();
    bool doubleProcessing();
    struct DuplicateReferences {
        QString report;
        QString advice;
    };
    struct OpenPayment {
        QString reference;
        QString fto;
        QString serial;
    };
    std::optional<DuplicateReferences> writeDuplicateReferencesReport();
    QString duplicateReferencesAdvice(const std::vector<OpenPayment>& firstReference);
    std::exception_ptr copyOpenPayments();
    void refuseTooWideValue(const std::exception_ptr& refused);
    void refuseTextTheTtumFileCannotHold();
    void addPlaceholderAccounts();
    void markExtractedFtos();
    QString outcomeMessage();
    void tellStop(Extraction::Outcome outcome);

    AppContext& context_;
    SqlConnection& db_;
    StagingDay day_;
    const std::function<void(const QString&)>& onMatchingFto_;
    std::vector<QString> copiedSerials_; // the FTOs whose open payments the copy stages
};

bool Run::anyOpenFto()
{
    return db_.hasRow(Sql(QStringLiteral("SELECT 1 FROM dedaridiz.FilesReceived WHERE (DateUpd IS NULL OR DateUpd <= ?)"
                                         " AND %1 AND UpdChk IS NULL LIMIT 1")
                              .arg(states::ftoNotTransmitted()),
                          {day_.midnight()}));
}

bool Run::alreadyPostedToday()
{
    return db_.hasRow(Sql(QStringLiteral("SELECT 1 FROM dedaridiz.FinacleTransactions t WHERE ")
                              + day_.condition(QStringLiteral("t")) + QStringLiteral(" AND t.ProcessedDate IS NOT NULL LIMIT 1"),
                          day_.binds()));
}

// An earlier extraction whose credits are neither numbered nor posted: the
// run would redo it, and asks first.
bool Run::redoInQuestion()
{
    const QVariantList today{day_.midnight()};
    return !alreadyPostedToday()
           && db_.hasRow(Sql(QStringLiteral("SELECT 1 FROM dedaridiz.FilesReceived WHERE ") + markedFtos
                                 + QStringLiteral(" LIMIT 1"),
                             today))
           && db_.hasRow(Sql(QStringLiteral("SELECT 1 FROM dedaridiz.FinacleTrantemp WHERE ") + unfinishedStaging
                                 + QStringLiteral(" LIMIT 1"),
                             today));
}

bool Run::confirmRedo()
{
    if (context_.prompter.askYesNo(QStringLiteral("Already FTOs extrated, are you want to redo the process once again "),
                                   titles::info))
        return true;
    context_.prompter.critical(QStringLiteral("Already FTOs extracted . Use Generate option to generate TTUM File  ...."),
                               titles::utility);
    return false;
}

std::optional<Extraction::Outcome> Run::settleEarlierMarks(bool redoConfirmed)
{
    const QVariantList today{day_.midnight()};
    if (!db_.hasRow(Sql(QStringLiteral("SELECT 1 FROM dedaridiz.FilesReceived WHERE ") + markedFtos
                            + QStringLiteral(" LIMIT 1"),
                        today)))
        return std::nullopt;

    if (db_.hasRow(Sql(QStringLiteral("SELECT 1 FROM dedaridiz.FinacleTrantemp WHERE ") + unfinishedStaging
                           + QStringLiteral(" LIMIT 1"),
                       today))) {
        // Extracted by another copy of the tool since the run looked: the
        // user was not asked about this extraction.
        if (!redoConfirmed)
            return Extraction::Outcome::ExtractedMeanwhile;
        db_.execute(Sql(QStringLiteral("UPDATE dedaridiz.FilesReceived SET DateUpd = NULL, UpdChk = NULL, Flag = NULL,"
                                       " cntrname = NULL, clerkname = NULL, Formno = NULL, RejectionReason = NULL"
                                       " WHERE MsgSerial IN (SELECT Msgserial FROM dedaridiz.FinacleTrantemp WHERE ")
                            + unfinishedStaging + QStringLiteral(")"),
                        today));
        db_.execute(Sql("DELETE FROM dedaridiz.FinacleTrantemp"));
        return std::nullopt;
    }

    // Marks whose FTOs left no trace anywhere are stale: released. Marks of
    // FTOs with work elsewhere stay. Credits of theirs still staged were
    // numbered into a file that is not yet posted, and the user is told so;
    // otherwise the FTOs are held up, and the next step lists them.
    const QString marked = QStringLiteral("(SELECT MsgSerial FROM dedaridiz.FilesReceived WHERE ") + markedFtos
                           + QStringLiteral(")");
    if (db_.hasRow(Sql(QStringLiteral("SELECT 1 FROM dedaridiz.FinacleTrantemp WHERE Msgserial IN %1 LIMIT 1")
                           .arg(marked),
                       today))) {
        return Extraction::Outcome::EarlierWorkPending;
    }
    if (!markedFtosLeftTraces(db_, day_.midnight()))
        db_.execute(Sql(QStringLiteral("UPDATE dedaridiz.FilesReceived SET DateUpd = NULL WHERE ") + markedFtos, today));
    return std::nullopt;
}

std::optional<Extraction::Outcome> Run::batchInProgress()
{
    if (!db_.hasRow(Sql(QStringLiteral("SELECT 1 FROM dedaridiz.FinacleTrantemp WHERE %1"
                                       " AND PreparedDate <= ? AND filenumber IS NOT NULL LIMIT 1")
                            .arg(states::creditUnposted()),
                        {day_.midnight()})))
        return std::nullopt;
    if (!db_.hasRow(Sql("SELECT 1 FROM dedaridiz.FinacleTrantemp WHERE Status IN ('E', 'I') LIMIT 1")))
        return Extraction::Outcome::DayAlreadyDone;
    return Extraction::Outcome::BatchInProgress;
}

bool Run::doubleProcessing()
{
    return db_.hasRow(Sql(QStringLiteral("SELECT 1 FROM dedaridiz.WorkerRecords w JOIN dedaridiz.FinacleTransactions t"
                                         " ON t.ReferenceNo = w.ReferenceNo WHERE %1 LIMIT 1")
                              .arg(states::paymentOpen(QStringLiteral("w")))));
}

// What the clerk can do about the first reference of the list, given its
// open payments. None of them is paid yet, so no repair can tell which to
// keep: keeping an FTO back in the backup tray lets the rest be extracted,
// and the worker is paid once.
QString Run::duplicateReferencesAdvice(const std::vector<OpenPayment>& firstReference)
{
    const OpenPayment& first = firstReference.front();
    const QString nothing = QStringLiteral("Nothing is extracted: ");
    const QString backupTray = QStringLiteral("the backup tray (Tools - Backup-Restore)");
    const QString listFollows = QStringLiteral(" The list of such payments follows..");
    if (firstReference.size() > 1) {
        const OpenPayment& second = firstReference[1];
        if (second.serial == first.serial)
            return nothing
                   + QStringLiteral("the payment reference %1 stands twice in FTO %2. Send that FTO to %3 so that the "
                                    "other FTOs can be extracted, and contact Tarnel, Brenmoor about it.")
                         .arg(first.reference.trimmed(), first.fto, backupTray)
                   + listFollows;
        if (textkey::same(second.fto, first.fto))
            return nothing
                   + QStringLiteral("the payment reference %1 stands in FTO %2, received twice, and would be paid "
                                    "twice. Send one of the two to %3, then extract again.")
                         .arg(first.reference.trimmed(), first.fto, backupTray)
                   + listFollows;
        return nothing
               + QStringLiteral("the payment reference %1 stands in FTO %2 and in FTO %3, and would be paid twice. Keep "
                                "the FTO to pay in the master tray, send the other one to %4, then extract again.")
                     .arg(first.reference.trimmed(), first.fto, second.fto, backupTray)
               + listFollows;
    }
    const auto staged = db_.firstRow(Sql("SELECT coalesce(f.FTONumber, s.FTONumber), s.Msgserial"
                                         " FROM dedaridiz.FinacleTrantemp s"
                                         " LEFT JOIN dedaridiz.FilesReceived f ON f.MsgSerial = s.Msgserial"
                                         " WHERE s.ReferenceNo = ? LIMIT 1",
                                         {first.reference}));
    const QString with = staged && staged->value(1).toString() != first.serial
                             ? QStringLiteral(" with FTO %1").arg(staged->value(0).toString().trimmed())
                             : QString();
    return nothing
           + QStringLiteral("the payment reference %1 of FTO %2 is already extracted%3. Send FTO %2 to %4, then "
                            "extract again.")
                 .arg(first.reference.trimmed(), first.fto, with, backupTray)
           + listFollows;
}

// Payments the copy would stage twice: their reference is staged already, or
// two of them share one. The staging table's key would refuse the copy.
std::optional<Run::DuplicateReferences> Run::writeDuplicateReferencesReport()
{
    report::ReportFile file(context_.programFolder,
                            report::timestampedName(QStringLiteral("duplicate_ref_"), context_.clock.now()));
    file.setHeader(report::headers::oneBlankLine(
        QStringLiteral("Payments with a reference number already extracted or repeated as on ")
            + sqlvalue::displayDate(day_.day()),
        report::rule(76),
        {QStringLiteral(" Reference No.                                      | FTO Number")}));
    const report::LineLayout line{report::Column::left(53), report::Column::unpadded()};
    std::vector<OpenPayment> firstReference;
    db_.forEachRow(
        Sql(QStringLiteral("SELECT w.ReferenceNo, f.FTONumber, f.MsgSerial") + openPayments
            + QStringLiteral(" AND (EXISTS (SELECT 1 FROM dedaridiz.FinacleTrantemp s WHERE s.ReferenceNo = w.ReferenceNo)"
                             " OR EXISTS (SELECT 1 FROM dedaridiz.WorkerRecords w2"
                             " JOIN dedaridiz.FilesReceived f2 ON f2.MsgSerial = w2.MsgSerial"
                             " JOIN dedaridiz.Poinfo p2 ON ")
            + officeOfPayment(QStringLiteral("p2"), QStringLiteral("w2"))
            + QStringLiteral(" WHERE w2.ReferenceNo = w.ReferenceNo AND w2.rowid <> w.rowid AND ")
            + stageablePayment(QStringLiteral("w2"), QStringLiteral("f2"), QStringLiteral("p2"))
            + QStringLiteral("))"
                             " ORDER BY w.ReferenceNo, f.FTONumber, w.rowid")),
        [&](const Row& row) {
            file.addRow(line.line({row.value(0), row.value(1)}));
            const QString reference = row.value(0).toString();
            if (firstReference.empty() || textkey::same(firstReference.front().reference, reference))
                firstReference.push_back({reference, row.value(1).toString().trimmed(), row.value(2).toString()});
        });
    if (!file.hasRows())
        return std::nullopt;
    const QString advice = duplicateReferencesAdvice(firstReference);
    return DuplicateReferences{file.commit(), advice};
}

// FTOs the copy takes together in one statement; the progress names each.
constexpr int ftosPerCopy = 100;

const QString unmatchedRemark = QStringLiteral("Invalid AC Number");
// The day is bound as every datetime is stored, all of one length.
const int storedDateTimeLength = int(sqlvalue::dateTime(QDate(2000, 1, 1)).size());

// What the copy puts in one staging column: the expression, and what it
// comes from (a column of dedaridiz, or a literal or a cut of a length).
struct StagedValue {
    CopiedValue copied;
    QString expression; // over the chosen payment `c` and its mapping `m`; '?' is the day
};

StagedValue copiedFrom(const char* column, const char* expression, const TableDef& table, const char* source)
{
    return {{QString::fromLatin1(column), table.name, QString::fromLatin1(source), 0}, QString::fromLatin1(expression)};
}

StagedValue ofLength(const char* column, const QString& expression, int length)
{
    return {{QString::fromLatin1(column), {}, {}, length}, expression};
}

StagedValue alwaysNull(const char* column) { return {{QString::fromLatin1(column), {}, {}, 0}, QStringLiteral("NULL")}; }

// Every staging column, in the table's order.
const std::vector<StagedValue>& stagedValues()
{
    static const std::vector<StagedValue> values = {
        copiedFrom("MeridalNo", "c.WorkerAccount", tables::workerRecords(), "WorkerAccount"),
        // A mapping found despite trailing blanks gives its number without them.
        copiedFrom("FinacleNumber", "rtrim(m.Finacle_Account_Number, ' ')", tables::finacleMaster(),
                   "Finacle_Account_Number"),
        copiedFrom("CIF_ID", "m.CIF_ID", tables::finacleMaster(), "CIF_ID"),
        copiedFrom("Sol_ID", "c.Sol_id", tables::poinfo(), "Sol_id"),
        copiedFrom("TransDate", "c.TransDate", tables::workerRecords(), "TransDate"),
        copiedFrom("Msgserial", "c.MsgSerial", tables::workerRecords(), "MsgSerial"),
        copiedFrom("ReferenceNo", "c.ReferenceNo", tables::workerRecords(), "ReferenceNo"),
        copiedFrom("pocode", "c.pocode", tables::workerRecords(), "pocode"),
        copiedFrom("Amount", "c.Amount", tables::workerRecords(), "Amount"),
        ofLength("FTONumber", QStringLiteral("c.FTONumber"), ftoNumberKept),
        ofLength("PreparedDate", QStringLiteral("?"), storedDateTimeLength),
        ofLength("Status", QStringLiteral("CASE WHEN m.rowid IS NULL THEN 'I' ELSE 'E' END"), 1),
        alwaysNull("ProcessedDate"),
        ofLength("Remarks", QStringLiteral("CASE WHEN m.rowid IS NULL THEN '%1' END").arg(unmatchedRemark),
                 int(unmatchedRemark.size())),
        alwaysNull("filenumber"),
    };
    return values;
}

// The open payments of the FTOs of one bound list as the copy reads them:
// `c` a payment with its office's SOL ID, the part of its FTO's number the
// staging keeps and its chosen mapping, `m` that mapping. The list's serials
// lead the plan: the open payments of other FTOs are not read again for
// each list.
QString stagedPayments()
{
    return QStringLiteral(" FROM (SELECT w.WorkerAccount, p.Sol_id, w.TransDate, w.MsgSerial, w.ReferenceNo,"
                          " w.pocode, w.Amount, substr(f.FTONumber, %1, %2) AS FTONumber, %3 AS mapping")
               .arg(ftoNumberFrom)
               .arg(ftoNumberKept)
               .arg(chosenMapping(QStringLiteral("w.WorkerAccount"), QStringLiteral("p.Sol_id")))
           + openPayments
           + QStringLiteral(" AND w.MsgSerial IN (SELECT value FROM json_each(?))) AS c"
                            " LEFT JOIN dedaridiz.Finaclemaster m ON m.rowid = c.mapping");
}

// The copy of the open payments of the FTOs of one bound list.
QString copyStatement()
{
    QStringList columns;
    QStringList values;
    for (const StagedValue& value : stagedValues()) {
        columns << value.copied.column;
        values << value.expression;
    }
    return QStringLiteral("INSERT INTO dedaridiz.FinacleTrantemp (%1) SELECT %2")
               .arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")))
           + stagedPayments();
}

// A value too wide for its staging column: nothing is staged, and the clerk
// is told which column and which payment, so that the column can be widened.
// A site's staging table may be declared narrower than the tool's (the
// upgrade never alters it), or its payments, offices or mappings may hold
// values wider than the tool's columns.
class TooWideForStaging : public Error {
public:
    using Error::Error;
};

// A staged value that the TTUM file cannot hold (a line break would split a
// credit's line, a character the code page lacks would reach Finacle as
// '?'): nothing is staged, and the clerk is told which payment, and where
// the value comes from, so that it can be put right at its source.
class NotForTheTtumFile : public Error {
public:
    using Error::Error;
};

// What the copy puts in each staging column, for the site's catalog to be read against.
const std::vector<CopiedValue>& copiedValues()
{
    static const std::vector<CopiedValue> values = [] {
        std::vector<CopiedValue> out;
        for (const StagedValue& value : stagedValues())
            out.push_back(value.copied);
        return out;
    }();
    return values;
}

// Stages the open payments, each matched to its Finacle account as it is
// written (unmatched ones rejected at once), FTO by FTO in serial order. The
// staging table's key refuses a reference staged twice: the refusal is
// handed back, and the copy undone, for the caller to list the payments.
std::exception_ptr Run::copyOpenPayments()
{
    std::vector<QString>& serials = copiedSerials_;
    serials.clear();
    // In serial order, as the progress has always named them.
    db_.forEachRow(Sql(QStringLiteral("SELECT f.MsgSerial FROM dedaridiz.FilesReceived f WHERE ")
                       + untouchedFto(QStringLiteral("f"))
                       + QStringLiteral(" AND EXISTS (SELECT 1 FROM dedaridiz.WorkerRecords w"
                                        " JOIN dedaridiz.Poinfo p ON ")
                       + officeOfPayment(QStringLiteral("p"), QStringLiteral("w"))
                       + QStringLiteral(" WHERE w.MsgSerial = f.MsgSerial AND ")
                       + openPaymentAtMappedOffice(QStringLiteral("w"), QStringLiteral("p"))
                       + QStringLiteral(") ORDER BY f.MsgSerial")),
                   [&](const Row& row) { serials.push_back(row.value(0).toString()); });
    static const QString copy = copyStatement();
    const auto copyAll = [&] {
        for (std::size_t first = 0; first < serials.size(); first += ftosPerCopy) {
            QStringList chunk;
            for (std::size_t i = first; i < std::min(serials.size(), first + ftosPerCopy); ++i) {
                if (onMatchingFto_)
                    onMatchingFto_(serials[i]);
                chunk << serials[i];
            }
            db_.execute(Sql(copy, {day_.midnight(), boundList(chunk)}));
        }
    };
    Transaction copied(db_);
    try {
        copyCheckingWidthsOnlyWhereNeeded(db_, tables::database, tables::finacleTrantemp().name, copiedValues(),
                                          copyAll);
    } catch (const DatabaseInUse&) {
        throw;
    } catch (const DiskFull&) {
        throw;
    } catch (const SqlError&) {
        // A failure that ended the whole transaction is no refusal of rows.
        if (sqlite3_get_autocommit(db_.handle()))
            throw;
        return std::current_exception();
    }
    copied.commit();
    return nullptr;
}

// Throws TooWideForStaging when the copy was refused by a staging column's
// width; names the first payment, by reference, whose value does not fit.
void Run::refuseTooWideValue(const std::exception_ptr& refused)
{
    std::optional<WidthRefusal> refusal;
    try {
        std::rethrow_exception(refused);
    } catch (const Error& e) {
        refusal = widthRefusal(e.description());
    }
    if (!refusal)
        return;
    const auto staged = std::find_if(stagedValues().begin(), stagedValues().end(), [&](const StagedValue& value) {
        return value.copied.column.compare(refusal->column, Qt::CaseInsensitive) == 0;
    });
    QString payment = QStringLiteral("a payment's value for it is longer");
    if (staged != stagedValues().end() && !staged->expression.contains(QLatin1Char('?'))) {
        QStringList serials(copiedSerials_.begin(), copiedSerials_.end());
        const auto found = db_.firstRow(
            Sql(QStringLiteral("SELECT c.ReferenceNo, f.FTONumber, length(%1)").arg(staged->expression)
                    + stagedPayments()
                    + QStringLiteral(" LEFT JOIN dedaridiz.FilesReceived f ON f.MsgSerial = c.MsgSerial"
                                     " WHERE length(%1) > ? ORDER BY c.ReferenceNo LIMIT 1")
                          .arg(staged->expression),
                {boundList(serials), refusal->width}));
        if (found)
            payment = QStringLiteral("the value of the payment reference %1 of FTO %2 for it has %3")
                          .arg(found->value(0).toString().trimmed(), found->value(1).toString().trimmed(),
                               found->value(2).toString());
    }
    throw TooWideForStaging(
        QStringLiteral("The column %1 of the staging table FinacleTrantemp holds at most %2 characters on this server,"
                       " and %3. Nothing is extracted and nothing was changed: have the column widened"
                       " (contact Tarnel, Brenmoor), then extract again.")
            .arg(refusal->column)
            .arg(refusal->width)
            .arg(payment));
}

// Throws NotForTheTtumFile for the first credit of the day, by reference,
// whose account, SOL ID or kept part of the FTO number the TTUM file cannot
// hold.
void Run::refuseTextTheTtumFileCannotHold()
{
    const auto found = db_.firstRow(Sql(
        QStringLiteral("SELECT t.ReferenceNo, coalesce(f.FTONumber, t.FTONumber), t.FinacleNumber, t.Sol_ID, t.pocode"
                       " FROM dedaridiz.FinacleTrantemp t LEFT JOIN dedaridiz.FilesReceived f ON f.MsgSerial = t.Msgserial"
                       " WHERE %1 AND (file_text_fault(t.FinacleNumber) IS NOT NULL OR file_text_fault(t.Sol_ID) IS NOT NULL"
                       " OR file_text_fault(t.FTONumber) IS NOT NULL) ORDER BY t.ReferenceNo LIMIT 1")
            .arg(day_.condition(QStringLiteral("t"))),
        day_.binds()));
    if (!found)
        return;
    const QString reference = found->value(0).toString().trimmed();
    const QString fto = found->value(1).toString();
    const QString account = found->value(2).toString();
    const QString solId = found->value(3).toString();
    const QString nothing = QStringLiteral("which the TTUM file cannot hold. Nothing is extracted and nothing was "
                                           "changed: ");
    if (const QString fault = cp1252::fileTextFault(account); !fault.isEmpty())
        throw NotForTheTtumFile(
            QStringLiteral("The Finacle account number \"%1\" mapped to the payment reference %2 of FTO %3 holds %4, ")
                .arg(cp1252::visibleControls(account), reference, cp1252::visibleControls(fto.trimmed()), fault)
            + nothing
            + QStringLiteral("delete that mapping (Tools - Delete Account No.), import the account again as it should "
                             "be, then extract again."));
    if (const QString fault = cp1252::fileTextFault(solId); !fault.isEmpty())
        throw NotForTheTtumFile(
            QStringLiteral("The SOL ID \"%1\" of the office %2, of the payment reference %3 of FTO %4, holds %5, ")
                .arg(cp1252::visibleControls(solId), found->value(4).toString().trimmed(), reference,
                     cp1252::visibleControls(fto.trimmed()), fault)
            + nothing + QStringLiteral("have the office's SOL ID corrected (contact Tarnel, Brenmoor), then extract again."));
    throw NotForTheTtumFile(
        QStringLiteral("The FTO number \"%1\" of the payment reference %2 holds %3, ")
            .arg(cp1252::visibleControls(fto), reference, cp1252::fileTextFault(fto))
        + nothing
        + QStringLiteral("send that FTO to the backup tray (Tools - Backup-Restore) so that the other FTOs can be "
                         "extracted, and contact Tarnel, Brenmoor about it."));
}

// An account that the history holds as a bare 10-digit number without a
// Finacle match gets a placeholder mapping to itself, so that rule (c) of
// the matching finds it. An account mapped already is left alone.
void Run::addPlaceholderAccounts()
{
    db_.execute(Sql(
        QStringLiteral(
            "INSERT INTO dedaridiz.Finaclemaster (Meridal_Account_Number, F_Meridal_Account_Number, Finacle_Account_Number,"
            " CIF_ID, Product_Name, Product_Type, SOL_ID, HolderName)"
            " SELECT a, s || 'SB' || a, a, '123456789', 'SBGEN', 'SB', s, 'AAAA' FROM"
            " (SELECT rtrim(h.MeridalNo) AS a, min(h.Sol_ID) AS s FROM dedaridiz.FinacleTransactions h"
            "  WHERE %1"
            "  AND rtrim(h.MeridalNo) GLOB '[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]'"
            "  GROUP BY rtrim(h.MeridalNo)) AS candidate"
            " WHERE NOT EXISTS (SELECT 1 FROM dedaridiz.Finaclemaster m WHERE m.F_Meridal_Account_Number = candidate.a)"
            " AND NOT EXISTS (SELECT 1 FROM dedaridiz.Finaclemaster m WHERE m.Finacle_Account_Number = candidate.a)")
            .arg(states::creditUnmatched(QStringLiteral("h")))));
}

// Exactly the FTOs whose payments were staged today carry the mark. Each
// unmarked FTO looks for one credit of its own of the day, rather than the
// day's credits being gathered into a list first.
void Run::markExtractedFtos()
{
    db_.execute(Sql(QStringLiteral("UPDATE dedaridiz.FilesReceived AS f SET DateUpd = ? WHERE f.DateUpd IS NULL"
                                   " AND f.UpdChk IS NULL AND ")
                        + states::ftoNotTransmitted(QStringLiteral("f"))
                        + QStringLiteral(" AND EXISTS (SELECT 1 FROM dedaridiz.FinacleTrantemp t"
                                         " WHERE t.Msgserial = f.MsgSerial AND ")
                        + day_.condition(QStringLiteral("t")) + QStringLiteral(")"),
                    QVariantList{day_.midnight()} + day_.binds()));
}

QString Run::outcomeMessage()
{
    // Each question stops at the first credit that answers it, rather than
    // counting the day's credits.
    const auto anyOfDay = [&](const QString& condition) {
        return db_.hasRow(Sql(QStringLiteral("SELECT 1 FROM dedaridiz.FinacleTrantemp t WHERE ") + condition
                                  + QStringLiteral(" AND ") + day_.condition(QStringLiteral("t")),
                              day_.binds()));
    };
    const bool rejected = anyOfDay(QStringLiteral("t.Status = 'I'"));
    const QString importAdvice = QStringLiteral(
        "Transactions are rejected.Check the rejection is correct otherwise upload the Finacle account details in the "
        "required format using Import Finacle Accounts option and then use Update Correct Account Status ...");
    if (rejected && !anyOfDay(QStringLiteral("t.Status IS NOT 'I'")))
        return QStringLiteral("All ") + importAdvice;
    if (rejected)
        return QStringLiteral("Some ") + importAdvice;
    if (anyOfDay(QStringLiteral("t.Status = 'E'")))
        return QStringLiteral("Use Generate TTUM option to generate finacle upload file ....");
    return QStringLiteral("No FTO's  received  for finacle offices . Hence process the FTO through meridal for non "
                          "finacle offices ....");
}

void Run::tellStop(Extraction::Outcome outcome)
{
    switch (outcome) {
    case Extraction::Outcome::NoOpenFtos:
        info(QStringLiteral("No FTOs avaialble in the Master tray to extract..."));
        break;
    case Extraction::Outcome::AlreadyPostedToday:
        context_.prompter.critical(QStringLiteral("Already FTO extracted for today. As per process FTOs will be extracted "
                                                  "only once in a day. Hence exits ...."),
                                   titles::utility);
        break;
    case Extraction::Outcome::ExtractedMeanwhile:
        info(QStringLiteral("Meanwhile FTOs were extracted by another user of this server, hence nothing is done "
                            "now. Extract again to redo or keep that extraction..."));
        break;
    case Extraction::Outcome::EarlierWorkPending:
    case Extraction::Outcome::BatchInProgress:
        info(processGeneratedFirst);
        break;
    case Extraction::Outcome::DayAlreadyDone:
        info(QStringLiteral("Already FTO's are processed for this Day. SO you are not allowed to extract..."));
        break;
    case Extraction::Outcome::DoubleProcessing:
        info(QStringLiteral("Trying to process duplicate transactions for the FTOs received. Use Improper processing "
                            "under tools option and then retry.."));
        break;
    default:
        break;
    }
}

Extraction::Outcome Run::go()
{
    // The question is asked before the write lock is taken: the box may stay
    // open for long, and every other copy of the tool would wait on the lock.
    // The transaction then looks again.
    const bool redoConfirmed = redoInQuestion();
    if (redoConfirmed && !confirmRedo())
        return Extraction::Outcome::RedoRefused;
    std::optional<Transaction> transaction(std::in_place, db_);
    // A stop is told once the lock is given back, for the same reason.
    const auto stop = [&](Extraction::Outcome outcome) {
        transaction.reset();
        tellStop(outcome);
        return outcome;
    };
    if (!anyOpenFto())
        return stop(Extraction::Outcome::NoOpenFtos);
    if (alreadyPostedToday())
        return stop(Extraction::Outcome::AlreadyPostedToday);
    if (const auto earlier = settleEarlierMarks(redoConfirmed))
        return stop(*earlier);
    if (anyFtoHeldUp(context_)) {
        // Listed as this run sees them, after a redo; then the run is undone.
        const auto file = writeHeldUpReport(context_);
        transaction.reset();
        if (file)
            report::showReport(context_, *file);
        return Extraction::Outcome::HeldUp;
    }
    db_.execute(Sql("DELETE FROM dedaridiz.FinacleTrantemp WHERE Status = 'E' AND ProcessedDate IS NULL"
                    " AND filenumber IS NULL"));
    if (const auto inProgress = batchInProgress())
        return stop(*inProgress);
    if (doubleProcessing())
        return stop(Extraction::Outcome::DoubleProcessing);
    // Rule (c) of the matching finds the placeholders.
    addPlaceholderAccounts();
    if (const std::exception_ptr refused = copyOpenPayments()) {
        const auto duplicates = writeDuplicateReferencesReport();
        if (!duplicates) {
            refuseTooWideValue(refused);
            std::rethrow_exception(refused);
        }
        transaction.reset();
        info(duplicates->advice);
        report::showReport(context_, duplicates->report);
        return Extraction::Outcome::DuplicateReferences;
    }
    refuseTextTheTtumFileCannotHold();
    markExtractedFtos();
    // The outcome is read and the report written before the commit: a
    // failure of either (a lock, a full disk) then leaves nothing extracted,
    // and the clerk only has to extract again. The report takes its name,
    // in place of an earlier one of the same minute, only once its credits
    // are staged: a failed commit leaves that one as it was.
    const QString outcome = outcomeMessage();
    const std::unique_ptr<report::ReportFile> report = prepareInvalidAccountsReport(context_, day_);
    transaction->commit();

    info(outcome);
    if (report) {
        // The credits are staged whatever becomes of the file.
        try {
            report::showReport(context_, report->commit());
        } catch (const Error& e) {
            reportFailure(context_, titles::utility, e);
        }
    }
    return Extraction::Outcome::Extracted;
}

// A lock held by another program, a full disk, a report file that cannot
// be written, a value too wide for its staging column or one the TTUM file
// cannot hold is nothing Improper Processing repairs, and the run undid all
// it did: the clerk is told what happened. Nothing for any other failure.
std::optional<QString> nothingExtractedBecause(const AppContext& context, const Error& e)
{
    if (dynamic_cast<const TooWideForStaging*>(&e) || dynamic_cast<const NotForTheTtumFile*>(&e))
        return e.description();
    if (dynamic_cast<const DatabaseInUse*>(&e))
        return failureMessage(context, e);
    if (isDiskFull(e))
        return QStringLiteral("There is no space left on the disk. Nothing is extracted and nothing was changed: free "
                              "some space on the disk, then try again. (%1)")
            .arg(e.description());
    if (dynamic_cast<const FileError*>(&e))
        return failureMessage(context, e) + QStringLiteral(". Nothing is extracted and nothing was changed.");
    return std::nullopt;
}

} // namespace

const QString& stageablePayments()
{
    static const QString payments = QStringLiteral(
        " FROM dedaridiz.WorkerRecords w JOIN dedaridiz.FilesReceived f ON f.MsgSerial = w.MsgSerial"
        " JOIN dedaridiz.Poinfo p ON ")
        + officeOfPayment(QStringLiteral("p"), QStringLiteral("w")) + QStringLiteral(" WHERE ")
        + stageablePayment(QStringLiteral("w"), QStringLiteral("f"), QStringLiteral("p"));
    return payments;
}

bool markedFtosLeftTraces(SqlConnection& connection, const QVariant& midnight)
{
    // In serial order, so that the looks into the indexes keyed by serial
    // go forward through them.
    return connection.hasRow(Sql(
        QStringLiteral("WITH marked AS MATERIALIZED (SELECT MsgSerial FROM dedaridiz.FilesReceived WHERE %1"
                       " ORDER BY MsgSerial)"
                       " SELECT 1 FROM marked m WHERE %2 OR EXISTS (SELECT 1 FROM dedaridiz.WorkerRecords w"
                       " WHERE w.MsgSerial = m.MsgSerial AND %3) LIMIT 1")
            .arg(markedFtos, states::ftoHasHistoryCredit(QStringLiteral("m.MsgSerial")),
                 states::paymentHasOutcome(QStringLiteral("w"))),
        {midnight}));
}

Extraction::Outcome Extraction::run()
{
    try {
        return extract();
    } catch (const Error& e) {
        if (const auto reason = nothingExtractedBecause(context_, e)) {
            context_.prompter.critical(*reason, titles::utility);
            return Outcome::Failed;
        }
        context_.prompter.critical(improperAdvice, titles::utility);
        reportFailure(context_, titles::utility, e, failure_text::statementThenDescription);
        return Outcome::Failed;
    }
}

Extraction::Outcome Extraction::extract() { return Run(context_, onMatchingFto).go(); }

} // namespace corvalis::transfer
