#include "transfer/ttum_generate.h"

#include "context/app_context.h"
#include "db/states.h"
#include "platform/errors.h"
#include "platform/file_set.h"
#include "platform/file_writer.h"
#include "platform/parallel_read.h"
#include "platform/sql_values.h"
#include "transfer/ttum_file.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <functional>
#include <exception>
#include <iterator>
#include <limits>
#include <memory>
#include <numeric>
#include <optional>
#include <utility>

namespace corvalis::ttum {

namespace {

const QString duplicateMessage = QStringLiteral(
    "Duplicate transactions exists while Generation of TTUM File. Send email to Tarnel, Vossel, Brenmoor screenshot "
    "of the error and with dedaridiz datababse in zip format for solution ");
const QString unnumberedMessage = QStringLiteral("First use Update A/c Status Option and then retry ");
const QString unmappedMessage = QStringLiteral("First Map HO using Mapping Finacle Office and then retry ");
const QString noBatchMessage = QStringLiteral("No Data exists for generation of TTUM File ");
const QString createdMessage = QStringLiteral("TTUM File is created in ");

// The rows of one extraction day: PreparedDate holds the day at midnight,
// compared as a half-open range so the index serves it.
const QString ofDay = QStringLiteral("PreparedDate >= ? AND PreparedDate < ?");
QVariantList dayBinds(const QDate& day)
{
    const auto range = sqlvalue::dayRange(day);
    return {range.from, range.until};
}

// The checks before the files, and the files themselves, each read the
// whole staging table: they read it in parts at once, each on a connection
// of its own that passes once over its rows.
const QString staging = QStringLiteral("dedaridiz.FinacleTrantemp");

bool stagedCreditAlreadyPosted(SqlConnection& c)
{
    return anyRowInParallel(c, staging,
                            QStringLiteral("EXISTS (SELECT 1 FROM dedaridiz.FinacleTransactions h"
                                           " WHERE h.ReferenceNo = t.ReferenceNo)"));
}

bool dayHasUnnumberedCredits(SqlConnection& c, const QDate& day)
{
    QVariantList binds = dayBinds(day);
    binds.append(states::staged);
    return anyRowInParallel(c, staging, QStringLiteral("%1 AND filenumber IS NULL AND Status = ?").arg(ofDay), binds);
}

// Whether an amount of the day, or a batch's sum, may not fit its line: a
// cheap look over the day, so that a refusal is found before any file is
// written. The accounts and SOL IDs fit: their columns are no wider than
// their fields. No amount below zero, no batch's sum is above the day's:
// the day's sum stands for every batch's without a sort by batch, and a day
// whose sum is too wide is only looked at twice. A stored amount that is
// not whole paise is left to the lines, which refuse it in their words.
bool amountMayNotFit(SqlConnection& c, const QDate& day)
{
    // Amounts are held in paise; the field takes 17 characters, "d.dd"
    // included. The sums are whole paise, exact however wide.
    constexpr qint64 firstTooWide = 10000000000000000LL;
    struct Part {
        bool tooWide = false;
        MoneyTotal sum;
    };
    const RowidRanges parts = RowidRanges::of(c, staging, parallelReadParts());
    const std::vector<Part> looked = readPartsInParallel(c, parts.count(), [&](SqlConnection& reader, int part) {
        QVariantList binds{firstTooWide};
        binds << parts.binds(part) << dayBinds(day) << states::staged;
        const auto row = reader.firstRow(Sql(QStringLiteral("SELECT coalesce(min(Amount) < 0 OR max(Amount) >= ?"
                                                            " OR max(typeof(Amount) <> 'integer'), 0),"
                                                            " exact_sum(iif(typeof(Amount) = 'integer', Amount, NULL))"
                                                            " FROM dedaridiz.FinacleTrantemp WHERE %1"
                                                            " AND %2 AND Status = ? AND ProcessedDate IS NULL"
                                                            " AND filenumber IS NOT NULL")
                                                 .arg(parts.condition(QStringLiteral("rowid"), part), ofDay),
                                             binds));
        return row ? Part{row->value(0).toBool(), sqlvalue::moneyTotal(row->value(1)).value_or(MoneyTotal())}
                   : Part{};
    }, onePassCacheKib);
    MoneyTotal sum;
    for (const Part& part : looked) {
        if (part.tooWide)
            return true;
        sum += part.sum;
    }
    return sum >= Money::fromPaise(firstTooWide);
}

// What a run of the files is for: the head office that names them, the
// day, the stamp in their names and the folder they go to.
struct StreamRequest {
    QString hoSolId;
    QDate day;
    QDateTime stamp;
    QString folder;
};

// One batch's credits as they are read, put in file order once the batch
// is whole: the server sorts the day by batch alone, and a batch is no
// larger than numbering makes it. A credit is kept as the bytes SQLite
// holds, all in one buffer: its texts are made only for its line.
class BatchLines {
public:
    void add(const RawRow& row)
    {
        credits_.push_back({keep(row.utf8(2)), keep(row.utf8(3)), keep(row.utf8(4)), keep(row.utf8(6)),
                            row.amount(5).value_or(Money())});
    }

    // Hands the batch's lines to `write` in file order, the debit last.
    void writeOut(const QString& hoSolId, const QDate& day, int batch, const std::function<void(QByteArray&)>& write)
    {
        std::vector<CreditOrder> orders;
        orders.reserve(credits_.size());
        for (const Kept& kept : credits_)
            orders.push_back({key(kept.solId), key(kept.finacleNumber), key(kept.referenceNo)});
        // The credits stay where they are read; their places are sorted.
        std::vector<std::size_t> places(credits_.size());
        std::iota(places.begin(), places.end(), std::size_t(0));
        std::stable_sort(places.begin(), places.end(),
                         [&](std::size_t a, std::size_t b) { return comesBefore(orders[a], orders[b]); });
        FileLines lines(hoSolId, write);
        for (const std::size_t place : places) {
            const Kept& kept = credits_[place];
            lines.addCredit({text(kept.referenceNo), text(kept.finacleNumber), text(kept.solId), kept.amount,
                             text(kept.ftoNumber)});
        }
        lines.finish(day, batch);
        credits_.clear();
        bytes_.clear();
    }

private:
    // Where a text's bytes are in the buffer; a null has none.
    struct Slice {
        qsizetype at = -1;
        qsizetype size = 0;
    };
    struct Kept {
        Slice referenceNo, finacleNumber, solId, ftoNumber;
        Money amount;
    };

    Slice keep(QByteArrayView utf8)
    {
        if (utf8.isNull())
            return {};
        const Slice slice{bytes_.size(), utf8.size()};
        bytes_.append(utf8);
        return slice;
    }
    QByteArrayView view(Slice slice) const
    {
        return slice.at < 0 ? QByteArrayView() : QByteArrayView(bytes_.constData() + slice.at, slice.size);
    }
    std::optional<QByteArray> key(Slice slice) const { return orderKey(view(slice)); }
    QString text(Slice slice) const { return slice.at < 0 ? QString() : QString::fromUtf8(view(slice)); }

    QByteArray bytes_;
    std::vector<Kept> credits_;
};

// The files of one part of the day's batches, read on a connection of its
// own: every `parts`-th batch from batch `part`, in batch order. A part
// stops at its first failure and keeps it, with the batch it came in.
struct PartFiles {
    std::vector<std::pair<int, std::unique_ptr<FileWriter>>> files; // by batch
    int failedBatch = std::numeric_limits<int>::max();
    std::exception_ptr failure;
};

PartFiles streamPart(SqlConnection& reader, const StreamRequest& request, int part, int parts)
{
    PartFiles out;
    BatchLines lines;
    std::optional<int> batch;
    const auto endBatch = [&] {
        if (!batch)
            return;
        FileWriter* file = out.files.empty() ? nullptr : out.files.back().second.get();
        lines.writeOut(request.hoSolId, request.day, *batch, [&](QByteArray& bytes) {
            if (file)
                file->write(bytes);
        });
        if (file)
            file->startSync();
        // The file before it started for the disk a batch ago: what of it
        // is there no longer needs the memory.
        if (out.files.size() >= 2)
            out.files[out.files.size() - 2].second->releaseWritten();
    };
    // Batches are whole numbers; one below zero still has its part.
    const QString ofPart = parts <= 1 ? QStringLiteral("1") : QStringLiteral("(filenumber % ? + ?) % ? = ?");
    QVariantList binds = dayBinds(request.day);
    binds.append(states::staged);
    if (parts > 1)
        binds << parts << parts << parts << part;
    try {
        reader.forEachRawRow(
            Sql(QStringLiteral("SELECT filenumber, ProcessedDate IS NULL, ReferenceNo, FinacleNumber, Sol_ID, Amount,"
                               " FTONumber FROM dedaridiz.FinacleTrantemp WHERE %1 AND Status = ?"
                               " AND filenumber IS NOT NULL AND %2 ORDER BY filenumber")
                    .arg(ofDay, ofPart),
                binds),
            [&](const RawRow& row) {
                const int rowBatch = int(row.integer(0));
                if (rowBatch != batch) {
                    endBatch();
                    batch = rowBatch;
                    if (!request.folder.isEmpty())
                        out.files.emplace_back(rowBatch, fileset::newFile(request.folder, fileName(request.hoSolId,
                                                                                                  rowBatch,
                                                                                                  request.stamp)));
                }
                if (row.integer(1))
                    lines.add(row);
            });
        endBatch();
    } catch (...) {
        out.failedBatch = batch.value_or(std::numeric_limits<int>::min());
        out.failure = std::current_exception();
    }
    return out;
}

// The day's files, each written and on its way to the disk but not yet
// under its name, in batch order. The batches are cut into parts, each
// read and written on a thread of its own, all at once: the lines cost as
// much again as reading the credits. A failure is that of the earliest
// batch that failed, as if the batches had been written one by one. A
// batch whose credits were all posted still gets its file, with only the
// debit. With no folder the lines are built and dropped, which finds a
// refusal without writing anything.
std::vector<std::unique_ptr<FileWriter>> streamFiles(SqlConnection& c, const StreamRequest& request)
{
    const int parts = parallelReadParts();
    std::vector<PartFiles> done = readPartsInParallel(
        c, parts, [&](SqlConnection& reader, int part) { return streamPart(reader, request, part, parts); },
        onePassCacheKib);
    const PartFiles* failed = nullptr;
    for (const PartFiles& part : done)
        if (part.failure && (!failed || part.failedBatch < failed->failedBatch))
            failed = &part;
    if (failed)
        std::rethrow_exception(failed->failure);
    std::vector<std::pair<int, std::unique_ptr<FileWriter>>> byBatch;
    for (PartFiles& part : done)
        std::move(part.files.begin(), part.files.end(), std::back_inserter(byBatch));
    std::sort(byBatch.begin(), byBatch.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::unique_ptr<FileWriter>> files;
    for (auto& [batch, file] : byBatch)
        files.push_back(std::move(file));
    return files;
}

// The set's record of its placing, beside the files; see fileset.
const QString placingRecordName = QStringLiteral("ttum_files.placing");

fileset::Place placeOfSet(const AppContext& context)
{
    return {context.programFolder, placingRecordName, isAnyTtumFileName};
}

// The TTUM files of this head office in the folder: the set a new one replaces.
QStringList earlierFiles(const QString& folder, const QString& hoSolId)
{
    QStringList earlier;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        if (isTtumFileName(hoSolId, name))
            earlier.append(name);
    return earlier;
}

// When the clerk hears how an earlier placing was put right: at the start,
// where nothing follows it, or first thing in a Generate, whose own outcome
// follows.
enum class Telling { AtStart, BeforeGenerate };

QString earlierLeftWarning(const QStringList& left)
{
    return QStringLiteral("These earlier TTUM files could not be removed: %1. Remove them before uploading: their "
                          "credits must not reach Finacle twice. Each start and each Generate tries again until they "
                          "are gone.")
        .arg(left.join(QStringLiteral(", ")));
}

QString recordLeftWarning(const QString& recordPath, const QString& reason)
{
    return QStringLiteral("The TTUM files are in place and the earlier ones removed, but the record of their placing, "
                          "%1, could not be removed: %2. No TTUM file can be generated until it is gone: each start "
                          "and each Generate tries again, or it may be removed by hand.")
        .arg(QDir::toNativeSeparators(recordPath), reason);
}

// What is left of a placing whose new set is whole: earlier files, or the
// record that stands for them.
void warnOfWhatIsLeft(AppContext& context, const fileset::Finished& finished)
{
    if (!finished.earlierLeft.isEmpty())
        context.prompter.critical(earlierLeftWarning(finished.earlierLeft), titles::infoData);
    if (!finished.recordLeft.isEmpty())
        context.prompter.critical(recordLeftWarning(QDir(context.programFolder).filePath(placingRecordName),
                                                    finished.recordLeft),
                                  titles::infoData);
}

// What the clerk is told of a placing that stopped half way, once it is
// put right.
QString recoveryNotice(const fileset::Recovered& recovered, Telling when)
{
    const QString cut = QStringLiteral("The TTUM files being written when their writing was last cut short were not "
                                       "all in place: ");
    switch (recovered.what) {
    case fileset::Interrupted::Finished:
        return recovered.hadEarlier ? QStringLiteral("The TTUM files last generated were all in place: the earlier TTUM "
                                                     "files beside them are now removed.")
                                    : QStringLiteral("The TTUM files last generated were all in place.");
    case fileset::Interrupted::Undone:
        if (when == Telling::BeforeGenerate)
            return cut + (recovered.hadEarlier ? QStringLiteral("before this Generate they were removed and the "
                                                                "earlier TTUM files stood again.")
                                               : QStringLiteral("before this Generate they were removed."));
        return cut + (recovered.hadEarlier ? QStringLiteral("they are removed and the earlier TTUM files stay.")
                                           : QStringLiteral("they are removed."))
               + QStringLiteral(" Generate the TTUM files again before uploading.");
    case fileset::Interrupted::None:
        break;
    }
    return {};
}

const QString uploadNothingYet = QStringLiteral("The program folder may hold TTUM files of two sets: upload none of "
                                                "them until the next start or Generate has put them right.");

// A failure's description followed by what the clerk is to do, as two
// sentences.
QString withAdvice(const QString& description, const QString& advice)
{
    return description + (description.endsWith(QLatin1Char('.')) ? QStringLiteral(" ") : QStringLiteral(". ")) + advice;
}

QString recoveryFailure(const Error& failure)
{
    return withAdvice(QStringLiteral("The TTUM files being written when their writing was last cut short could not be "
                                     "put right: %1")
                          .arg(failure.description()),
                      uploadNothingYet);
}

QString unreadableRecordMessage(const fileset::UnreadableRecord& record)
{
    if (record.isFolder())
        return QStringLiteral("A folder named %1 stands where the TTUM files keep the record of their placing, so no "
                              "TTUM file can be generated. Remove or rename that folder, then generate the TTUM files "
                              "again.")
            .arg(QDir::toNativeSeparators(record.path()));
    return QStringLiteral("The record of a placing of the TTUM files, %1, cannot be read (%2), so that placing can "
                          "be neither finished nor undone: nothing was removed and the record is kept. The program "
                          "folder may hold TTUM files of two sets: upload none of them. Remove the folder's TTUM files "
                          "and that record, then generate the TTUM files again.")
        .arg(QDir::toNativeSeparators(record.path()), record.reason());
}

// A placing left as it is: `why` it could not be put right now.
QString unfinishedPlacing(const QString& why)
{
    return QStringLiteral("The program folder holds TTUM files whose placing is not finished, and %1, so they could "
                          "not be put right now. Upload none of the TTUM files until the next start or Generate has "
                          "put them right.")
        .arg(why);
}

const QString unfinishedWhileHeld =
    unfinishedPlacing(QStringLiteral("the database is in use by another program or another copy of the tool"));

const QString notGeneratedWhileLeft = QStringLiteral(
    "No TTUM file was generated: what is left of the earlier placing, named above, must go first. Generate the TTUM "
    "files again once it is gone.");

// What a run came to, told to the user once the write lock is let go.
struct Outcome {
    fileset::Recovered recovered; // an earlier run's placing, put right first
    QString refusal;              // a check or a value that refused the whole run
    QStringList written;          // the new set, in batch order; none when no batch is left
    fileset::Finished finished;   // what is left of the earlier set
};

// Two copies on one program folder would each remove the other's set, or
// place a set read before the other's rejection or correction: the whole
// run, from its first read to the removal of the earlier set, holds the
// server's write lock. Another copy's run, rejection, correction or
// posting waits for it, and it for theirs.
Outcome writeUnderLock(AppContext& context, const QDate& day, const QDateTime& stamp)
{
    SqlConnection& c = context.connection();
    WriteLock lock(c);
    Outcome outcome;
    // A set an earlier run left half placed is put right before anything
    // else reads the folder.
    const auto refused = [&](const QString& refusal) {
        outcome.refusal = refusal;
        return outcome;
    };
    try {
        outcome.recovered = fileset::finishInterrupted(placeOfSet(context));
    } catch (const fileset::UnreadableRecord& record) {
        return refused(unreadableRecordMessage(record));
    } catch (const FileError& failure) {
        return refused(recoveryFailure(failure));
    }
    if (!outcome.recovered.finished.settled())
        return refused(notGeneratedWhileLeft);
    if (stagedCreditAlreadyPosted(c))
        return refused(duplicateMessage);
    if (dayHasUnnumberedCredits(c, day))
        return refused(unnumberedMessage);
    // The SOL ID names the files; anything but eight digits could name a
    // file outside the set, or outside the folder.
    const std::optional<QString> hoSolId = headOfficeSolId(context);
    if (!hoSolId || !isValidHoSolId(*hoSolId))
        return refused(unmappedMessage);

    std::vector<std::unique_ptr<FileWriter>> files;
    try {
        if (amountMayNotFit(c, day))
            streamFiles(c, {*hoSolId, day, stamp, QString()});
        files = streamFiles(c, {*hoSolId, day, stamp, context.programFolder});
    } catch (const FieldTooWide& refusal) {
        return refused(refusal.description());
    }
    for (const auto& file : files)
        outcome.written.append(fileset::finalPath(*file));
    // With no batch left (every credit rejected) the earlier files go all
    // the same: they hold credits Finacle must not be sent again.
    try {
        outcome.finished = fileset::placeSet(placeOfSet(context), files, earlierFiles(context.programFolder, *hoSolId));
    } catch (const fileset::PlacingLeftHalfDone& failure) {
        throw Error(withAdvice(failure.description(), uploadNothingYet));
    }
    lock.release();
    return outcome;
}

void tellRecovered(AppContext& context, const fileset::Recovered& recovered, Telling when)
{
    if (recovered.what == fileset::Interrupted::None)
        return;
    if (recovered.finished.settled())
        context.prompter.info(recoveryNotice(recovered, when), titles::infoData);
    warnOfWhatIsLeft(context, recovered.finished);
}

} // namespace

std::vector<QDate> extractionDays(AppContext& context)
{
    std::vector<QDate> days;
    context.connection().forEachRow(
        Sql("SELECT DISTINCT substr(PreparedDate, 1, 10) AS day FROM dedaridiz.FinacleTrantemp"
            " WHERE Status = ? AND PreparedDate IS NOT NULL ORDER BY day",
            {states::staged}),
        [&](const Row& row) {
            const QDate day = QDate::fromString(row.value(0).toString(), QStringLiteral("yyyy-MM-dd"));
            if (day.isValid())
                days.push_back(day);
        });
    return days;
}

std::optional<QString> headOfficeSolId(AppContext& context)
{
    const auto row = context.connection().firstRow(
        Sql("SELECT Sol_id FROM dedaridiz.Poinfo WHERE POCategory = 'H' ORDER BY Pocode"));
    if (!row || row->value(0).isNull())
        return std::nullopt;
    return row->value(0).toString().trimmed();
}

void finishInterruptedPlacing(AppContext& context)
{
    const fileset::Place place = placeOfSet(context);
    // Mostly there is none, and no lock is needed to say so.
    if (!fileset::interrupted(place))
        return;
    fileset::Recovered recovered;
    try {
        std::optional<WriteLock> lock;
        try {
            lock.emplace(context.connection());
        } catch (const DatabaseInUse&) {
            // Another copy may be placing its set right now, and puts its
            // own placing right; the next start or Generate looks again.
            context.prompter.critical(unfinishedWhileHeld, titles::infoData);
            return;
        }
        recovered = fileset::finishInterrupted(place);
    } catch (const fileset::UnreadableRecord& record) {
        context.prompter.critical(unreadableRecordMessage(record), titles::infoData);
        return;
    } catch (const FileError& failure) {
        context.prompter.critical(recoveryFailure(failure), titles::infoData);
        return;
    }
    tellRecovered(context, recovered, Telling::AtStart);
}

void tellOfUnfinishedPlacing(AppContext& context)
{
    if (fileset::interrupted(placeOfSet(context)))
        context.prompter.critical(unfinishedPlacing(QStringLiteral("the server could not be reached")),
                                  titles::infoData);
}

QStringList writeTtumFiles(AppContext& context, const QDate& day, const QDateTime& stamp)
{
    const Outcome outcome = writeUnderLock(context, day, stamp);
    tellRecovered(context, outcome.recovered, Telling::BeforeGenerate);
    if (!outcome.refusal.isEmpty()) {
        context.prompter.info(outcome.refusal, titles::infoData);
        return {};
    }
    if (outcome.written.isEmpty())
        context.prompter.info(noBatchMessage, titles::infoData);
    for (const QString& path : outcome.written)
        context.prompter.info(createdMessage + QDir::toNativeSeparators(path), titles::infoData);
    warnOfWhatIsLeft(context, outcome.finished);
    return outcome.written;
}

} // namespace corvalis::ttum
