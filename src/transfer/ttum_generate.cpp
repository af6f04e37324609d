#include "transfer/ttum_generate.h"

#include "context/app_context.h"
#include "db/states.h"
#include "platform/errors.h"
#include "platform/file_writer.h"
#include "platform/sql_values.h"
#include "transfer/ttum_file.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <map>
#include <memory>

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

bool stagedCreditAlreadyPosted(SqlConnection& c)
{
    return c.hasRow(Sql("SELECT 1 FROM dedaridiz.FinacleTrantemp t WHERE EXISTS (SELECT 1 FROM"
                        " dedaridiz.FinacleTransactions h WHERE h.ReferenceNo = t.ReferenceNo)"));
}

bool dayHasUnnumberedCredits(SqlConnection& c, const QDate& day)
{
    QVariantList binds = dayBinds(day);
    binds.append(states::staged);
    return c.hasRow(Sql(QStringLiteral("SELECT 1 FROM dedaridiz.FinacleTrantemp WHERE %1 AND filenumber IS NULL"
                                       " AND Status = ?")
                            .arg(ofDay),
                        binds));
}

std::vector<int> batchNumbers(SqlConnection& c, const QDate& day)
{
    QVariantList binds = dayBinds(day);
    binds.append(states::staged);
    std::vector<int> numbers;
    c.forEachRow(Sql(QStringLiteral("SELECT DISTINCT filenumber FROM dedaridiz.FinacleTrantemp WHERE %1 AND Status = ?"
                                    " AND filenumber IS NOT NULL ORDER BY filenumber")
                         .arg(ofDay),
                     binds),
                 [&](const Row& row) { numbers.push_back(row.value(0).toInt()); });
    return numbers;
}

// The day's credits still to be sent, by batch number: one statement for
// the day, not one per batch.
std::map<int, std::vector<Credit>> creditsByBatch(SqlConnection& c, const QDate& day)
{
    QVariantList binds = dayBinds(day);
    binds.append(states::staged);
    std::map<int, std::vector<Credit>> batches;
    c.forEachRow(Sql(QStringLiteral("SELECT filenumber, ReferenceNo, FinacleNumber, Sol_ID, Amount, FTONumber"
                                    " FROM dedaridiz.FinacleTrantemp WHERE %1 AND Status = ? AND ProcessedDate IS NULL"
                                    " AND filenumber IS NOT NULL")
                         .arg(ofDay),
                     binds),
                 [&](const Row& row) {
                     batches[row.value(0).toInt()].push_back(
                         Credit{row.value(1).toString(), row.value(2).toString(), row.value(3).toString(),
                                Money::fromPaise(row.value(4).toLongLong()), row.value(5).toString()});
                 });
    return batches;
}

struct PlannedFile {
    QString path;
    QByteArray bytes;
};

// Every file is written and synced before any takes its name, so that a
// full disk leaves the earlier set as it was. Should a file still fail to
// take its name, those of this set that already did and replaced no earlier
// file go again.
void writeAll(const std::vector<PlannedFile>& files)
{
    std::vector<std::unique_ptr<FileWriter>> writers;
    for (const PlannedFile& file : files) {
        writers.push_back(std::make_unique<FileWriter>(file.path));
        writers.back()->write(file.bytes);
        writers.back()->finish();
    }
    QStringList placedNew;
    try {
        for (auto& writer : writers) {
            const bool replaces = QFile::exists(writer->path());
            writer->commit();
            if (!replaces)
                placedNew.append(writer->path());
        }
    } catch (const Error&) {
        for (const QString& path : placedNew)
            QFile::remove(path);
        throw;
    }
}

// Earlier TTUM files of this head office, and nothing else of the folder.
// Returns those that stay, each with the system's reason: one left beside
// the new set could be uploaded too, and Finacle would pay its credits twice.
QStringList removeEarlierFiles(const QString& folder, const QString& hoSolId, const QSet<QString>& keep)
{
    QStringList left;
    QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files)) {
        if (!isTtumFileName(hoSolId, name) || keep.contains(name))
            continue;
        QFile earlier(dir.filePath(name));
        if (!earlier.remove())
            left.append(QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(earlier.fileName()),
                                                     earlier.errorString()));
    }
    return left;
}

void warnOfEarlierFilesLeft(AppContext& context, const QStringList& left)
{
    if (left.isEmpty())
        return;
    context.prompter.critical(QStringLiteral("These earlier TTUM files could not be removed: %1. Remove them "
                                             "before uploading: their credits must not reach Finacle twice.")
                                  .arg(left.join(QStringLiteral(", "))),
                              titles::infoData);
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

QStringList writeTtumFiles(AppContext& context, const QDate& day, const QDateTime& stamp)
{
    SqlConnection& c = context.connection();
    if (stagedCreditAlreadyPosted(c)) {
        context.prompter.info(duplicateMessage, titles::infoData);
        return {};
    }
    if (dayHasUnnumberedCredits(c, day)) {
        context.prompter.info(unnumberedMessage, titles::infoData);
        return {};
    }
    // The SOL ID names the files; anything but eight digits could name a
    // file outside the set, or outside the folder.
    const std::optional<QString> hoSolId = headOfficeSolId(context);
    if (!hoSolId || !isValidHoSolId(*hoSolId)) {
        context.prompter.info(unmappedMessage, titles::infoData);
        return {};
    }

    const std::vector<int> batches = batchNumbers(c, day);
    std::map<int, std::vector<Credit>> credits = creditsByBatch(c, day);
    std::vector<PlannedFile> files;
    QSet<QString> names;
    for (int batch : batches) {
        const QString name = fileName(*hoSolId, batch, stamp);
        names.insert(name);
        try {
            files.push_back({QDir(context.programFolder).filePath(name),
                             fileBytes(*hoSolId, day, batch, std::move(credits[batch]))});
        } catch (const FieldTooWide& refusal) {
            context.prompter.info(refusal.description(), titles::infoData);
            return {};
        }
    }

    writeAll(files);
    // With no batch left (every credit rejected) the earlier files go all
    // the same: they hold credits Finacle must not be sent again.
    const QStringList earlierLeft = removeEarlierFiles(context.programFolder, *hoSolId, names);
    if (files.empty()) {
        context.prompter.info(noBatchMessage, titles::infoData);
        warnOfEarlierFilesLeft(context, earlierLeft);
        return {};
    }
    QStringList written;
    for (const PlannedFile& file : files) {
        context.prompter.info(createdMessage + QDir::toNativeSeparators(file.path), titles::infoData);
        written.append(file.path);
    }
    warnOfEarlierFilesLeft(context, earlierLeft);
    return written;
}

} // namespace corvalis::ttum
