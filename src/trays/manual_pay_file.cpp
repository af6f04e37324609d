#include "trays/manual_pay_file.h"

#include "context/actions.h"
#include "context/app_context.h"
#include "context/settings.h"
#include "db/tables.h"
#include "db/text_keys.h"
#include "platform/errors.h"
#include "platform/file_writer.h"
#include "platform/sql_connection.h"
#include "platform/sql_values.h"
#include "platform/windows1252.h"
#include "trays/file_cipher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <optional>

namespace corvalis::manualpay {

namespace {

const QString& db() { return tables::database; }

const QByteArray documentStart("<?xml version=\"1.0\"?>\r\n<NewDataSet>");
const QByteArray documentEnd("</NewDataSet>\r\n");

// A character that XML cannot carry at all, not even as a reference: the
// control characters other than tab, line feed and carriage return.
struct NotXmlText {
    char32_t code;
};

bool isXmlCharacter(char32_t code)
{
    return code >= 0x20 ? code != 0xFFFE && code != 0xFFFF && (code < 0xD800 || code > 0xDFFF)
                        : code == U'\t' || code == U'\n' || code == U'\r';
}

// Tab, line feed and carriage return go as references too: a reader keeps
// them so, where it would take a line break written as it is for a blank.
void appendEscaped(QByteArray& out, const QString& text)
{
    for (const char32_t code : text.toUcs4()) {
        if (!isXmlCharacter(code))
            throw NotXmlText{code};
        switch (code) {
        case U'&': out.append("&amp;"); break;
        case U'<': out.append("&lt;"); break;
        case U'>': out.append("&gt;"); break;
        default:
            if (code >= 0x20 && code < 0x80)
                out.append(char(code));
            else
                out.append("&#").append(QByteArray::number(quint32(code))).append(';');
        }
    }
}

void appendElement(QByteArray& out, const char* name, const QString& text)
{
    if (text.isEmpty()) {
        out.append('<').append(name).append("/>");
        return;
    }
    out.append('<').append(name).append('>');
    appendEscaped(out, text);
    out.append("</").append(name).append('>');
}

// The date forms of the file: stored datetimes written mm/dd/yyyy. A date
// the row lacks cannot be written: the run fails as a text conversion of a
// null did.
QString monthFirst(const QVariant& stored)
{
    if (stored.isNull())
        throw Error(QStringLiteral("Invalid use of Null"));
    // The stored form is "yyyy-MM-dd HH:mm:ss"; read by position, as one
    // file holds tens of thousands of dates.
    const QString text = stored.toString();
    if (text.size() < 10 || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-'))
        throw Error(QStringLiteral("Type mismatch"));
    return text.mid(5, 2) + QLatin1Char('/') + text.mid(8, 2) + QLatin1Char('/') + text.left(4);
}

QString requiredText(const QVariant& value)
{
    if (value.isNull())
        throw Error(QStringLiteral("Invalid use of Null"));
    return value.toString().trimmed();
}

// The Remarks column holds the reason and "-M": the room left for the reason.
int reasonRoom() { return *declaredWidth(tables::manualPay().findColumn(QStringLiteral("Remarks"))->type) - 2; }

// The payments of the chosen FTOs, each from the payments table that goes
// with the header table holding the FTO.
QString chosenPayments(SqlConnection& c)
{
    const QString columns =
        QStringLiteral("MsgSerial, WorkerAccount, Amount, TransDate, ReferenceNo, ProcessDate, RejectionReason, Flag");
    QString sql = QStringLiteral("SELECT %1 FROM dedaridiz.WorkerRecords w WHERE w.MsgSerial IN"
                                 " (SELECT x.MsgSerial FROM dedaridiz.te_xmlfile x WHERE EXISTS"
                                 " (SELECT 1 FROM dedaridiz.FilesReceived f WHERE f.MsgSerial = x.MsgSerial))")
                      .arg(columns);
    if (archiveTablesExist(c))
        sql += QStringLiteral(" UNION ALL SELECT %1 FROM dedaridiz.WorkerRecords_archive a WHERE a.MsgSerial IN"
                              " (SELECT x.MsgSerial FROM dedaridiz.te_xmlfile x WHERE NOT EXISTS"
                              " (SELECT 1 FROM dedaridiz.FilesReceived f WHERE f.MsgSerial = x.MsgSerial) AND EXISTS"
                              " (SELECT 1 FROM dedaridiz.FilesReceived_archive fa WHERE fa.MsgSerial = x.MsgSerial))")
                   .arg(columns);
    return sql;
}

// TransDate (dd/mm/yyyy) read month first, as the server read it: characters
// 4-5, 1-2 and the last four.
const QString transDateStored = QStringLiteral(
    "(substr(p.TransDate, -4, 4) || '-' || substr(p.TransDate, 4, 2) || '-' || substr(p.TransDate, 1, 2)"
    " || ' 00:00:00')");

// The server refused a text that is no date, failing the insert; a date
// that reads back changed after a day's arithmetic ("+0 days") is no date (31/02).
void refuseUnreadableTransDates(SqlConnection& c, const QString& payments, const Sql& insert)
{
    const auto bad = c.firstRow(Sql(QStringLiteral("SELECT p.TransDate FROM (%1) p WHERE p.TransDate IS NOT NULL"
                                                   " AND date(%2, '+0 days') IS NOT substr(%2, 1, 10) LIMIT 1")
                                        .arg(payments, transDateStored)));
    if (bad)
        throw SqlError(QStringLiteral("Conversion failed when converting date and/or time from character string."),
                       insert.text);
}

// A chosen FTO as the tray shows it: its number, serial and received date;
// and the number as stored.
struct ChosenFto {
    QString number;
    QString serial;
    QString received;
    QString stored;
};

ChosenFto chosenFto(const Row& row, int at)
{
    const auto received = sqlvalue::parseDateTime(row.value(at + 2).toString());
    return {row.value(at).toString().trimmed(), row.value(at + 1).toString(),
            received ? sqlvalue::displayDate(received->date()) : QString(), row.value(at).toString()};
}

// One line of the refusal: two chosen FTOs and the payments they share.
QString sharedPaymentsLine(const ChosenFto& first, const ChosenFto& second, int payments)
{
    const QString shared = QStringLiteral("%1 %2 in both")
                               .arg(payments)
                               .arg(payments == 1 ? QLatin1String("payment") : QLatin1String("payments"));
    if (textkey::same(first.stored, second.stored))
        return QStringLiteral("FTO %1: serials %2 (received %3) and %4 (received %5), %6")
            .arg(first.number, first.serial, first.received, second.serial, second.received, shared);
    return QStringLiteral("FTOs %1 (serial %2, received %3) and %4 (serial %5, received %6), %7")
        .arg(first.number, first.serial, first.received, second.number, second.serial, second.received, shared);
}

// The file holds each payment once. Chosen FTOs that share a reference (an
// FTO received twice, under two serials) are named, each two on a line, the
// earlier received first, with what lets the clerk go on; empty when no two
// share one. References are compared as the server's key of manual_pay
// compared them, letter case and trailing blanks aside.
QString sharedPaymentsRefusal(SqlConnection& c, const QString& payments)
{
    const std::vector<Row> shared = c.rows(Sql(
        QStringLiteral(
            "WITH chosen AS MATERIALIZED (SELECT p.MsgSerial, %2 AS ReferenceNo FROM (%1) p),"
            " heads AS (SELECT MsgSerial, min(FTONumber) AS FTONumber, min(Tdate) AS Tdate"
            " FROM dedaridiz.te_xmlfile GROUP BY MsgSerial),"
            " pairs AS (SELECT a.MsgSerial AS one, b.MsgSerial AS other,"
            " count(DISTINCT a.ReferenceNo) AS payments FROM chosen a JOIN chosen b"
            " ON b.ReferenceNo = a.ReferenceNo AND b.MsgSerial <> a.MsgSerial GROUP BY 1, 2)"
            " SELECT h1.FTONumber, p.one, h1.Tdate, h2.FTONumber, p.other, h2.Tdate, p.payments FROM pairs p"
            " JOIN heads h1 ON h1.MsgSerial = p.one JOIN heads h2 ON h2.MsgSerial = p.other"
            " WHERE (coalesce(h1.Tdate, ''), p.one) < (coalesce(h2.Tdate, ''), p.other)"
            " ORDER BY %3, h1.Tdate, p.one, h2.Tdate, p.other")
            .arg(payments, textkey::keyColumn(QStringLiteral("p.ReferenceNo")),
                 textkey::key(QStringLiteral("h1.FTONumber")))));
    if (shared.empty())
        return {};
    QStringList lines{QStringLiteral("These chosen FTOs hold the same payments, and the file holds each payment once:")};
    for (const Row& row : shared)
        lines << sharedPaymentsLine(chosenFto(row, 0), chosenFto(row, 3), row.value(6).toInt());
    lines << QStringLiteral("Keep one FTO of each line back (move it to the right) and press Generate XML again."
                            " Nothing was changed.");
    return lines.join(QLatin1Char('\n'));
}

// A remark is the whole reason and its "-M": a reason with no room for both
// cannot go into the file, and cutting it would send another reason than the
// payment's. The payments whose reason is too long are named, by FTO, serial
// and reference, with what lets the clerk go on; empty when there are none.
QString longReasonsRefusal(SqlConnection& c, const QString& payments)
{
    const int room = reasonRoom();
    const std::vector<Row> tooLong = c.rows(Sql(
        QStringLiteral("SELECT (SELECT min(rtrim(x.FTONumber)) FROM dedaridiz.te_xmlfile x"
                       " WHERE x.MsgSerial = p.MsgSerial) AS fto, p.MsgSerial, p.ReferenceNo, length(rtrim(p.RejectionReason)) FROM (%1) p"
                       " WHERE p.RejectionReason <> '' AND length(rtrim(p.RejectionReason)) > ?"
                       " ORDER BY fto COLLATE NOCASE, p.MsgSerial, p.ReferenceNo")
            .arg(payments),
        {room}));
    if (tooLong.empty())
        return {};
    QStringList lines{QStringLiteral("These chosen payments have a rejection reason longer than the %1 characters the"
                                     " file's remark holds before its \"-M\":")
                          .arg(room)};
    constexpr qsizetype named = 20;
    for (qsizetype i = 0; i < qsizetype(tooLong.size()) && i < named; ++i) {
        const Row& row = tooLong[std::size_t(i)];
        lines << QStringLiteral("FTO %1 (serial %2), payment %3: %4 characters")
                     .arg(row.value(0).toString(), row.value(1).toString(), row.value(2).toString().trimmed(),
                          row.value(3).toString());
    }
    if (qsizetype(tooLong.size()) > named)
        lines << QStringLiteral("and %1 more payments").arg(qsizetype(tooLong.size()) - named);
    lines << QStringLiteral("Keep their FTOs back (move them to the right) and press Generate XML again."
                            " Nothing was changed.");
    return lines.join(QLatin1Char('\n'));
}

// Copies the payments of the chosen FTOs into manual_pay; the refusal's
// text instead, and nothing copied, when two of them share a payment or a
// reason does not fit the file.
QString copyChosenPayments(SqlConnection& c)
{
    const QString payments = chosenPayments(c);
    if (QString refusal = sharedPaymentsRefusal(c, payments); !refusal.isEmpty())
        return refusal;
    if (QString refusal = longReasonsRefusal(c, payments); !refusal.isEmpty())
        return refusal;
    // Money becomes whole rupees as the server converted it: rounded, halves away from zero.
    const Sql insert(
        QStringLiteral("INSERT INTO dedaridiz.manual_pay (Acctno, AMOUNT, DT_TRAN, REF_NO, Pro_TRAN, Remarks, FLAG)"
                       " SELECT p.WorkerAccount,"
                       " %3,"
                       " %2, p.ReferenceNo, p.ProcessDate,"
                       " CASE WHEN p.RejectionReason <> '' THEN rtrim(p.RejectionReason) || '-M'"
                       " ELSE '' END, p.Flag FROM (%1) p")
            .arg(payments, transDateStored, sqlvalue::wholeRupees(QStringLiteral("p.Amount"))));
    refuseUnreadableTransDates(c, payments, insert);
    c.execute(insert);
    return {};
}

QString officeCode(SqlConnection& c)
{
    const auto row = c.firstRow(Sql("SELECT Pocode FROM dedaridiz.Environment"));
    // A row without a code names the file as no row does: a name that
    // begins with "_res_manualpay_" would not say which office sent it.
    const QString code = row ? row->value(0).toString().trimmed() : QString();
    return code.isEmpty() ? QStringLiteral("NOcode") : code;
}

Payment paymentOf(const Row& row)
{
    return {monthFirst(row.value(0)), requiredText(row.value(1)), requiredText(row.value(2)),
            requiredText(row.value(3)), requiredText(row.value(4)), monthFirst(row.value(5)),
            requiredText(row.value(6))};
}

// The rows of one file: every row stamped with its date, those of an
// earlier file of the same day too.
std::vector<Row> rowsStamped(SqlConnection& c, const QString& stamp)
{
    return c.rows(Sql("SELECT DT_TRAN, REF_NO, Acctno, AMOUNT, FLAG, Pro_TRAN, Remarks, xml_date"
                      " FROM dedaridiz.manual_pay WHERE xml_date = ? ORDER BY REF_NO",
                      {stamp}));
}

QByteArray documentOf(const std::vector<Row>& rows)
{
    std::vector<Payment> payments;
    payments.reserve(rows.size());
    for (const Row& row : rows)
        payments.push_back(paymentOf(row));
    return xmlDocument(payments);
}

// The database's commit and the file taking its name cannot be one act.
// The file is written whole under "<name>.partial" and takes its name
// before the commit: an earlier file of that name first gets a second name,
// "<name>.kept", then the new one takes the name in one step from a second
// name of its own, "<name>.new", while its partial name stays. A name that
// cannot be taken fails the run, and nothing is committed. Once the commit
// is done the kept file goes, then the partial name. A run killed on the way
// leaves its partial name, and the next run (or start) decides by the rows:
// the file's payments are all in manual_pay, stamped with its date, only
// when the commit happened (before it, the run's own payments were not
// there; a run that added none wrote the earlier file again). Then the file
// keeps or takes its name; otherwise the earlier file comes back, or the
// name goes when there was none. Another copy of the tool on the server may
// have added payments of the same date since, so the file's payments are
// looked for among the date's, not compared with them all.
const QString partialSuffix = QStringLiteral(".partial");
const QString keptSuffix = QStringLiteral(".kept");
const QString takingSuffix = QStringLiteral(".new");

// A file that is not, or no longer, the clerk's: one that stays is only
// looked at again by the next run.
void removeQuietly(const QString& path)
{
    QString reason;
    removeFile(path, reason);
}

const QString manualPaymentTitle = QStringLiteral("FTO Manual Payment");

// A message of a run, shown once the folder's turn is over, so that no other
// copy of the tool waits on a message box.
struct Notice {
    QString text;
    QString title;
    bool failure = false;
};
using Notices = std::vector<Notice>;

Notice createdNotice(const QString& target)
{
    return {QStringLiteral("File created in the path  %1...").arg(QDir::toNativeSeparators(target)),
            manualPaymentTitle};
}

Notice failureNotice(const QString& text) { return {text, titles::utility, true}; }

void show(AppContext& context, const Notices& notices)
{
    for (const Notice& notice : notices) {
        if (notice.failure)
            context.prompter.critical(notice.text, notice.title);
        else
            context.prompter.info(notice.text, notice.title);
    }
}

// Two copies of the tool on one program folder share its partial files. A
// run's partial must be seen by no other run between its write and its
// name: another would take it for a killed run's, and remove it before the
// commit or put it in place before the run's own rename (which then fails,
// its file in place). A run that writes, removes or places one holds the
// folder's turn throughout: the write lock of the local store, the program
// folder's own database, which the system releases should the run be
// killed. Runs `work` in the turn and then shows what it noted, also when
// it failed; false, having run nothing, when another copy kept the turn
// past the database's wait.
bool inFolderTurn(AppContext& context, const std::function<void(Notices&)>& work)
{
    Notices notices;
    try {
        std::optional<Transaction> turn;
        try {
            turn.emplace(context.localStore().connection());
        } catch (const DatabaseInUse&) {
            return false;
        }
        work(notices);
    } catch (...) {
        show(context, notices);
        throw;
    }
    show(context, notices);
    return true;
}

const QString sendNoneYet =
    QStringLiteral("Send no manual-payment file until the next start or Generate XML has put it right.");

// A cut file left as it is: `why` it could not be put right now.
QString unfinishedFile(const QString& why)
{
    return QStringLiteral("The program folder holds a manual-payment file whose making is not finished, and %1, so it "
                          "could not be put right now. ")
               .arg(why)
           + sendNoneYet;
}

const QString unfinishedWhileHeld =
    unfinishedFile(QStringLiteral("another copy of the tool or another program holds the folder or the database"));

const QString unsavedFileMayStand =
    QStringLiteral("The file %1 may be this run's, whose payments were not saved, and it could not be taken back. ")
    + sendNoneYet;

const QString folderInUse =
    QStringLiteral("Another copy of the tool is using this program folder (making a manual-payment file, or saving"
                   " its settings). Nothing was changed: press Generate XML again in a moment.");

// The payments of a document, one text per Table element.
QSet<QByteArray> tablesOf(const QByteArray& document)
{
    QSet<QByteArray> tables;
    const QByteArray open("<Table>");
    for (qsizetype at = document.indexOf(open); at >= 0;) {
        const qsizetype next = document.indexOf(open, at + open.size());
        tables.insert(document.mid(at, (next < 0 ? document.size() - documentEnd.size() : next) - at));
        at = next;
    }
    return tables;
}

bool holdsCommittedRows(SqlConnection& c, const QString& partial, const QString& target, const QString& key)
{
    const std::optional<QByteArray> plain = decipheredData(partial, key);
    if (!plain || !plain->startsWith(documentStart) || !plain->endsWith(documentEnd))
        return false;
    const QSet<QByteArray> payments = tablesOf(*plain);
    if (payments.isEmpty())
        return false;
    const QString name = QFileInfo(target).completeBaseName();
    const QDate named = QDate::fromString(name.right(8), QStringLiteral("ddMMyyyy"));
    // A run given the server's zero date stamps its rows with it and names
    // its file by the day it ran.
    for (const QDate& day : {named, QDate(1900, 1, 1)}) {
        if (!day.isValid())
            continue;
        try {
            if (tablesOf(documentOf(rowsStamped(c, sqlvalue::dateTime(day)))).contains(payments))
                return true;
        } catch (const DatabaseInUse&) {
            // Unread rows say nothing of the file: it waits for the next run.
            throw;
        } catch (const Error&) {
            // Rows that cannot make a file did not make this one.
        }
    }
    return false;
}

// The names a run's file has on its way, from its partial name.
struct Names {
    explicit Names(const QString& partialPath)
        : partial(partialPath), target(partialPath.chopped(partialSuffix.size())), kept(target + keptSuffix),
          taking(target + takingSuffix)
    {
    }
    QString partial;
    QString target;
    QString kept;
    QString taking;
};

// Before the commit: the file takes its name, the earlier one keeping a
// second name. Each step is on the disk before the next relies on it.
void takeName(const Names& names)
{
    removeFileOrThrow(names.kept);
    removeFileOrThrow(names.taking);
    const QFileInfo target(names.target);
    if (target.exists() && !target.isDir())
        addSecondName(names.target, names.kept);
    addSecondName(names.partial, names.taking);
    syncFolder(folderOf(names.target));
    renameReplacingOrThrow(names.taking, names.target);
    syncFolder(folderOf(names.target));
}

// The rows were not committed: the earlier file has its name again, or,
// where there was none, the name goes; the run's names go.
void giveNameBack(const Names& names)
{
    if (QFile::exists(names.kept)) {
        if (sameFile(names.kept, names.target))
            removeFileOrThrow(names.kept);
        else
            renameReplacingOrThrow(names.kept, names.target);
    } else if (sameFile(names.partial, names.target)) {
        removeFileOrThrow(names.target);
    }
    removeFileOrThrow(names.taking);
    syncFolder(folderOf(names.target));
    removeFileOrThrow(names.partial);
    syncFolder(folderOf(names.target));
}

// The rows were committed: the file keeps, or takes, its name; the earlier
// one and the run's other names go, the partial name last. What cannot go
// is only a second name of a file already placed: the next run removes it.
void keepName(const Names& names)
{
    if (!sameFile(names.partial, names.target)) {
        renameReplacingOrThrow(names.partial, names.target);
        syncFolder(folderOf(names.target));
    }
    QString reason;
    if (removeFile(names.kept, reason, FolderSync::ByCaller) && removeFile(names.taking, reason, FolderSync::ByCaller))
        removeFile(names.partial, reason, FolderSync::ByCaller);
    try {
        syncFolder(folderOf(names.target));
    } catch (const FileError&) {
    }
}

QStringList partialFiles(AppContext& context)
{
    const QDir folder(context.programFolder);
    QStringList paths;
    const QStringList pattern{QStringLiteral("*_res_manualpay_*.") + cipher::extension + partialSuffix};
    for (const QString& name : folder.entryList(pattern, QDir::Files, QDir::Name))
        paths.append(folder.filePath(name));
    return paths;
}

void finishInterruptedFilesInTurn(AppContext& context, Notices& notices)
{
    const QString key = context.setting(setting::manualPayFileKey);
    for (const QString& partial : partialFiles(context)) {
        const Names names(partial);
        // A file that cannot be put right now waits for the next run.
        try {
            if (holdsCommittedRows(context.connection(), names.partial, names.target, key)) {
                keepName(names);
                notices.push_back(createdNotice(names.target));
            } else {
                giveNameBack(names);
            }
        } catch (const FileError& e) {
            notices.push_back(failureNotice(cannotWriteMessage(names.target, e.reason()) + QStringLiteral(". ")
                                            + sendNoneYet));
        }
    }
}

// How a run ended.
struct RunEnd {
    Outcome outcome = Outcome::Failed;
    QString refusal; // Refused: why
    QString partial; // the file once written whole, under the name it keeps until the rows are committed
    QString target;  // the name it takes before the commit
};

// A failure of the run with what its message shows, taken before the
// rollback runs.
struct RunFailure {
    QString text;
};

void run(AppContext& context, const QDate& xmlDate, const std::function<void()>& processing, const QString& office,
         RunEnd& end);

// A name that cannot be taken fails the run before its commit, its file
// taken back. The clerk's ".moh" is named, with the system's reason.
void takeNameOrFail(const QString& partial)
{
    const Names names(partial);
    try {
        takeName(names);
    } catch (const FileError& e) {
        throw RunFailure{cannotWriteMessage(names.target, e.reason())};
    }
}

void runInTransaction(AppContext& context, const QDate& xmlDate, const std::function<void()>& processing,
                      const QString& office, RunEnd& end)
{
    Transaction transaction(context.connection());
    try {
        run(context, xmlDate, processing, office, end);
        if (end.outcome == Outcome::Created)
            takeNameOrFail(end.partial);
        if (end.outcome != Outcome::Refused)
            transaction.commit();
    } catch (const DatabaseInUse&) {
        throw;
    } catch (const Error& e) {
        // The server's reason and the statement it refused; for a value
        // that cannot be written, the statement that read it.
        throw RunFailure{failure_text::descriptionThenStatement(e.description(), lastStatementOf(context, e))};
    }
}

// Writes the file whole under its partial name. A failure names the
// clerk's ".moh" whatever name it is written under, and no statement goes
// with it.
void writeFile(const QByteArray& document, const QString& target, const QString& key)
{
    const QString partial = target + partialSuffix;
    try {
        encipherData(document, partial, key, cipher::randomSalt());
    } catch (const FileError& e) {
        throw RunFailure{cannotWriteMessage(target, e.reason())};
    } catch (const Error& e) {
        throw RunFailure{cannotWriteMessage(target, e.description())};
    }
}

void run(AppContext& context, const QDate& xmlDate, const std::function<void()>& processing, const QString& office,
         RunEnd& end)
{
    SqlConnection& c = context.connection();
    end.refusal = copyChosenPayments(c);
    if (!end.refusal.isEmpty()) {
        end.outcome = Outcome::Refused;
        return;
    }
    c.execute(Sql("UPDATE dedaridiz.manual_pay SET muser = ? WHERE xml_date IS NULL",
                  {context.loggedInUser.trimmed().left(14)}));
    const QString stamp = sqlvalue::dateTime(xmlDate);
    c.execute(Sql("UPDATE dedaridiz.manual_pay SET xml_date = ? WHERE xml_date IS NULL", {stamp}));
    const std::vector<Row> rows = rowsStamped(c, stamp);
    if (rows.empty()) {
        end.outcome = Outcome::NoData;
        return;
    }
    QDate fileDate = sqlvalue::parseDateTime(rows.front().value(7).toString()).value_or(QDateTime()).date();
    // A date field left at the server's zero date names the file by today;
    // this run's rows already carry the field's date, and earlier files'
    // rows keep theirs.
    if (fileDate == QDate(1900, 1, 1))
        fileDate = context.clock.today();
    if (processing)
        processing();

    const QByteArray document = documentOf(rows);
    end.target = QDir(context.programFolder).filePath(encipheredName(xmlFileName(office, fileDate)));
    // Should its name be given and not be on the disk, the run's failure
    // takes it back all the same.
    end.partial = end.target + partialSuffix;
    writeFile(document, end.target, context.setting(setting::manualPayFileKey));
    c.execute(Sql("DELETE FROM dedaridiz.te_xmlfile"));
    end.outcome = Outcome::Created;
}

Outcome generateInTurn(AppContext& context, const QDate& xmlDate, const std::function<void()>& processing,
                       Notices& notices)
{
    finishInterruptedFilesInTurn(context, notices);

    // Read before the run's own handling: a failure here is not the run's.
    const QString office = officeCode(context.connection());
    RunEnd end;
    // Nothing was committed: the earlier file has its name again. Should
    // that fail too, the partial name stays and the next run puts it right;
    // until then the file under the clerk's name may be this run's, whose
    // payments were not saved, and the clerk is told so.
    const auto takeBack = [&] {
        if (end.partial.isEmpty())
            return;
        try {
            giveNameBack(Names(end.partial));
        } catch (const FileError&) {
            notices.push_back(failureNotice(unsavedFileMayStand.arg(QDir::toNativeSeparators(end.target))));
        }
    };
    try {
        runInTransaction(context, xmlDate, processing, office, end);
    } catch (const RunFailure& failure) {
        notices.push_back(failureNotice(failure.text));
        takeBack();
        return Outcome::Failed;
    } catch (const DatabaseInUse&) {
        takeBack();
        throw;
    }
    if (end.outcome == Outcome::Refused) {
        notices.push_back({end.refusal, manualPaymentTitle});
        return end.outcome;
    }
    if (end.outcome == Outcome::NoData) {
        notices.push_back({QStringLiteral("No data available for xml creation..."), QStringLiteral("Export NIC Data")});
        return end.outcome;
    }
    // The rows are committed and the file has its name, on the disk. Should
    // the earlier file's second name or the partial name not go, the next
    // run removes them: the rows say the file is the one to keep.
    try {
        keepName(Names(end.partial));
    } catch (const FileError&) {
    }
    // Only the enciphered file stays in the folder.
    removeQuietly(end.target.chopped(3) + QStringLiteral("xml"));
    notices.push_back(createdNotice(end.target));
    return Outcome::Created;
}

} // namespace

QByteArray xmlDocument(const std::vector<Payment>& payments)
{
    QByteArray out(documentStart);
    out.reserve(qsizetype(payments.size()) * 300 + 64);
    for (const Payment& p : payments) {
        const char* element = nullptr;
        const auto add = [&](const char* name, const QString& text) {
            element = name;
            appendElement(out, name, text);
        };
        try {
            out.append("<Table>");
            add("DT_TRAN", p.dtTran);
            add("REF_NO", p.refNo);
            add("CR_IFSC", QString());
            add("CR_ACCOUNT", p.account);
            add("CURRENCY", QStringLiteral("Rupee"));
            add("AMOUNT", p.amount);
            add("FLAG", p.flag);
            add("UTR_NO", QString());
            add("PROCESS_DT", p.processDate);
            add("REJECTION_REASON", p.remarks);
            out.append("</Table>");
        } catch (const NotXmlText& refused) {
            throw Error(QStringLiteral("The payment reference %1 cannot be written into the manual-payment file: its %2 "
                                       "holds the control character U+%3, which an XML file cannot carry.")
                            .arg(cp1252::visibleControls(p.refNo), QLatin1String(element),
                                 QStringLiteral("%1").arg(quint32(refused.code), 4, 16, QLatin1Char('0')).toUpper()));
        }
    }
    out.append(documentEnd);
    return out;
}

QString xmlFileName(const QString& pocode, const QDate& day)
{
    return pocode.trimmed() + QStringLiteral("_res_manualpay_") + day.toString(QStringLiteral("ddMMyyyy"))
        + QStringLiteral(".xml");
}

QString encipheredName(const QString& xmlName) { return xmlName.chopped(3) + cipher::extension; }

void prepareTables(SqlConnection& c)
{
    const TableDef& manualPay = tables::manualPay();
    const QString acctno = QStringLiteral("Acctno");
    Transaction transaction(c);
    if (!c.tableExists(db(), manualPay.name))
        c.execute(Sql(manualPay.withColumnType(acctno, QStringLiteral("varchar(15)")).createSql(db())));
    if (c.columnWidth(db(), manualPay.name, acctno) != 20)
        rebuildTable(c, db(), manualPay, tables::indexes());
    // Rows of payments still in WorkerRecords are forgotten; those of
    // archived FTOs stay as the record of what was sent.
    c.execute(Sql("DELETE FROM dedaridiz.manual_pay WHERE REF_NO IN (SELECT ReferenceNo FROM dedaridiz.WorkerRecords)"));
    if (!c.tableExists(db(), tables::teXmlfile().name))
        c.execute(Sql(tables::teXmlfile().createSql(db())));
    transaction.commit();
}

bool archiveTablesExist(SqlConnection& c)
{
    return c.tableExists(db(), tables::filesReceivedArchive().name) && c.tableExists(db(), tables::workerRecordsArchive().name);
}

void dropChosenFtosAlreadySent(SqlConnection& c)
{
    Transaction transaction(c);
    c.execute(Sql("DELETE FROM dedaridiz.te_xmlfile WHERE MsgSerial IN (SELECT w.MsgSerial FROM dedaridiz.WorkerRecords w"
                  " WHERE w.Flag IS NOT NULL AND w.ReferenceNo IN (SELECT m.REF_NO FROM dedaridiz.manual_pay m))"));
    transaction.commit();
}

Outcome generate(AppContext& context, const QDate& xmlDate, const std::function<void()>& processing)
{
    Outcome outcome = Outcome::Failed;
    try {
        if (!inFolderTurn(context,
                          [&](Notices& notices) { outcome = generateInTurn(context, xmlDate, processing, notices); })) {
            context.prompter.critical(folderInUse, titles::utility);
            return Outcome::InUse;
        }
    } catch (const DatabaseInUse& e) {
        // Another copy of the tool, or another program, kept the server's
        // database past the wait: the run was undone whole, and the clerk
        // generates again.
        reportFailure(context, titles::utility, e);
        return Outcome::InUse;
    }
    return outcome;
}

void tellOfUnfinishedFiles(AppContext& context)
{
    if (!partialFiles(context).isEmpty())
        context.prompter.critical(unfinishedFile(QStringLiteral("the server could not be reached")), titles::utility);
}

void finishInterruptedFiles(AppContext& context)
{
    if (partialFiles(context).isEmpty())
        return;
    try {
        if (inFolderTurn(context, [&](Notices& notices) { finishInterruptedFilesInTurn(context, notices); }))
            return;
    } catch (const DatabaseInUse&) {
    }
    // Another copy making its file in this folder places it itself; a
    // killed run's file waits for the next start or Generate.
    context.prompter.critical(unfinishedWhileHeld, titles::utility);
}

} // namespace corvalis::manualpay
