// Crash safety of the working day. Each step runs in a child process that
// meets one fault: a kill (SIGKILL) when its k-th SQL statement begins, a
// kill at the n-th write, sync, truncation or journal removal of a database
// file (inside a COMMIT's own file work too), a database write that finds
// the disk full, or a write to another file of the program folder that is
// killed half way, fails with ENOSPC or comes back short, or a kill before
// each change of a name in the folder (a file renamed, linked or removed).
// After the fault every file of the folder is the one from before the step
// or the one from after it, the manual-payment file agrees with manual_pay;
// the start-up runs on what the child left, the folder is checked (exactly
// one set of TTUM files, the earlier or the new), and the day is finished
// from there: it must end with the same rows, layout and files as a day
// without the fault.

#include "workday_fixture.h"
#include "name_changes.h"

#include "app/startup_sequence.h"
#include "context/menu_state.h"
#include "db/server_connection.h"
#include "context/settings.h"
#include "db/tables.h"
#include "platform/errors.h"
#include "platform/server_catalog.h"
#include "platform/table_def.h"
#include "support/schema_layout.h"
#include "support/seal_check.h"
#include "support/watched_files.h"
#include "transfer/account_correction.h"
#include "transfer/account_import.h"
#include "transfer/extraction.h"
#include "transfer/fto_reset.h"
#include "transfer/improper_processing.h"
#include "transfer/manual_settlement.h"
#include "transfer/office_mapping.h"
#include "transfer/reject_transactions.h"
#include "transfer/ttum_file.h"
#include "transfer/ttum_generate.h"
#include "transfer/update_processed.h"
#include "trays/backup_restore.h"
#include "trays/file_cipher.h"
#include "trays/manual_pay_file.h"
#include "trays/xml_file_trays.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <sqlite3.h>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

enum class Fault : int { None, Kill, Fail, Short };

// One countdown to a fault, armed only in a child. Once a Fail or Short has
// fired, the disk stays full: every later write of the same kind fails too.
struct Countdown {
    std::atomic<long> left{0};
    std::atomic<int> fault{int(Fault::None)};
    std::atomic<bool> fired{false};

    Fault kind() const { return Fault(fault.load()); }
    void arm(Fault f, long at)
    {
        left = at;
        fired = false;
        fault = int(at > 0 ? f : Fault::None);
    }
    // Whether this arrival is the armed one.
    bool reached() { return --left == 0 && !fired.exchange(true); }
};

Countdown statementFault;
Countdown databaseFault;
Countdown fileFault;
Countdown nameFault;

// A counting run records what the step does to the disk, in order:
// 'w' write, 's' sync, 't' truncation, 'd' removal of a journal.
std::atomic<bool> profiling{false};
std::mutex profileMutex;
std::string databaseOps;
long folderWrites = 0;
long folderNameChanges = 0;

char watchedFolder[4096] = {0};

void noteDatabaseOp(char kind)
{
    if (!profiling.load())
        return;
    const std::lock_guard lock(profileMutex);
    databaseOps.push_back(kind);
}

// The database files of every connection, the tool's and the driver's,
// pass through this shim over the platform's own file layer: SQLite is the
// system library that Qt's driver loads too, so the shim registered as the
// default reaches every connection opened after it.
sqlite3_vfs* platformVfs = nullptr;
sqlite3_vfs shimVfs;

struct ShimFile {
    sqlite3_file base;
    sqlite3_file* real;
    bool watched;
};

ShimFile* shim(sqlite3_file* file) { return reinterpret_cast<ShimFile*>(file); }
sqlite3_file* real(sqlite3_file* file) { return shim(file)->real; }

int shimClose(sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); }
int shimRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset)
{
    return real(f)->pMethods->xRead(real(f), buffer, amount, offset);
}
int shimWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset)
{
    if (shim(f)->watched) {
        noteDatabaseOp('w');
        switch (databaseFault.kind()) {
        case Fault::Kill:
            if (databaseFault.reached()) {
                real(f)->pMethods->xWrite(real(f), buffer, amount / 2, offset);
                raise(SIGKILL);
            }
            break;
        case Fault::Fail:
            if (databaseFault.fired.load() || databaseFault.reached())
                return SQLITE_FULL;
            break;
        default:
            break;
        }
    }
    return real(f)->pMethods->xWrite(real(f), buffer, amount, offset);
}
void killIfReached(sqlite3_file* f, char kind)
{
    if (!shim(f)->watched)
        return;
    noteDatabaseOp(kind);
    if (databaseFault.kind() == Fault::Kill && databaseFault.reached())
        raise(SIGKILL);
}
int shimTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    killIfReached(f, 't');
    return real(f)->pMethods->xTruncate(real(f), size);
}
// A killed process loses nothing the kernel already holds, so the sweep
// needs no durability: the platform's syncs are skipped, which keeps a
// thousand runs quick.
int shimSync(sqlite3_file* f, int)
{
    killIfReached(f, 's');
    return SQLITE_OK;
}
int shimFileSize(sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); }
int shimLock(sqlite3_file* f, int level) { return real(f)->pMethods->xLock(real(f), level); }
int shimUnlock(sqlite3_file* f, int level) { return real(f)->pMethods->xUnlock(real(f), level); }
int shimCheckReservedLock(sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
int shimFileControl(sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
int shimSectorSize(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int shimDeviceCharacteristics(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int shimShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out)
{
    return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
}
int shimShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void shimShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int shimShmUnmap(sqlite3_file* f, int remove) { return real(f)->pMethods->xShmUnmap(real(f), remove); }
int shimFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out)
{
    return real(f)->pMethods->xFetch(real(f), offset, amount, out);
}
int shimUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* page)
{
    return real(f)->pMethods->xUnfetch(real(f), offset, page);
}

const sqlite3_io_methods shimMethods = {
    3,         shimClose,    shimRead,       shimWrite,       shimTruncate,  shimSync,
    shimFileSize, shimLock,  shimUnlock,     shimCheckReservedLock, shimFileControl, shimSectorSize,
    shimDeviceCharacteristics, shimShmMap, shimShmLock, shimShmBarrier, shimShmUnmap, shimFetch,
    shimUnfetch,
};

constexpr int realOffset = (sizeof(ShimFile) + 15) / 16 * 16;

int shimOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    ShimFile* f = shim(file);
    f->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + realOffset);
    // Temporary files and statement journals hold nothing a crash could lose.
    f->watched = flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_SUPER_JOURNAL | SQLITE_OPEN_WAL);
    const int rc = platformVfs->xOpen(platformVfs, name, f->real, flags, outFlags);
    f->base.pMethods = f->real->pMethods ? &shimMethods : nullptr;
    return rc;
}

// Removing the journal is what commits a transaction in the rollback
// journal's mode: a kill just before it must leave the transaction undone.
int shimDelete(sqlite3_vfs*, const char* name, int)
{
    noteDatabaseOp('d');
    if (databaseFault.kind() == Fault::Kill && databaseFault.reached())
        raise(SIGKILL);
    return platformVfs->xDelete(platformVfs, name, 0);
}

std::atomic<long> statementsSeen{0};

int onStatement(unsigned, void*, void*, void*)
{
    if (profiling.load())
        ++statementsSeen;
    if (statementFault.kind() == Fault::Kill && statementFault.reached())
        raise(SIGKILL);
    return 0;
}

// Steps reconnect on their own (the start-up, the tray windows' loads), so
// every connection is traced from its opening, not only the session's.
int traceConnection(sqlite3* db, const char**, const sqlite3_api_routines*)
{
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, onStatement, nullptr);
    return SQLITE_OK;
}

void registerShim()
{
    static const bool registered = [] {
        platformVfs = sqlite3_vfs_find(nullptr);
        shimVfs = *platformVfs;
        shimVfs.szOsFile = realOffset + platformVfs->szOsFile;
        shimVfs.zName = "crash-shim";
        shimVfs.xOpen = shimOpen;
        shimVfs.xDelete = shimDelete;
        return sqlite3_vfs_register(&shimVfs, 1) == SQLITE_OK
               && sqlite3_auto_extension(reinterpret_cast<void (*)()>(traceConnection)) == SQLITE_OK;
    }();
    if (!registered)
        throw std::runtime_error("the database shim could not be registered");
}

// A file of the folder renamed, linked or removed, its databases and their
// journals aside: counted while a step is profiled, and the armed one is
// not reached alive.
void onNameChange(const char* path, corvalis::test::names::Change)
{
    const std::size_t length = std::strlen(watchedFolder);
    if (length == 0 || std::strncmp(path, watchedFolder, length) != 0 || std::strstr(path, ".sqlite"))
        return;
    if (profiling.load())
        ++folderNameChanges;
    if (nameFault.kind() == Fault::Kill && nameFault.reached())
        raise(SIGKILL);
}

[[maybe_unused]] const bool nameChangesWatched = (corvalis::test::names::addHook(onNameChange), true);

} // namespace

// Every write() of the test program passes here: counted while a step is
// profiled, and once armed the n-th write to a file of the folder is killed
// half way through, fails with ENOSPC, or writes half and reports it.
extern "C" ssize_t write(int fd, const void* buffer, size_t size)
{
    const Fault fault = fileFault.kind();
    if ((fault != Fault::None || profiling.load()) && corvalis::test::isWatchedFile(fd, watchedFolder)) {
        if (profiling.load())
            ++folderWrites;
        switch (fault) {
        case Fault::Kill:
            if (fileFault.reached()) {
                syscall(SYS_write, fd, buffer, size / 2);
                raise(SIGKILL);
            }
            break;
        case Fault::Fail:
        case Fault::Short:
            if (fileFault.fired.load()) {
                errno = ENOSPC;
                return -1;
            }
            if (fileFault.reached()) {
                if (fault == Fault::Short && size > 1)
                    return syscall(SYS_write, fd, buffer, size / 2);
                errno = ENOSPC;
                return -1;
            }
            break;
        case Fault::None:
            break;
        }
    }
    return syscall(SYS_write, fd, buffer, size);
}

namespace corvalis::test {
namespace {

const QDate day1(2026, 12, 12);


class YesPrompter final : public Prompter {
public:
    MessageAnswer show(const Message& m) override
    {
        return m.buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
    }
};

class NoWindows final : public WindowHost {
public:
    void showReport(const QString&) override {}
    void showServerSettings() override {}
};

using Session = FreshRun<YesPrompter, NoWindows>;

// Where a step writes: its database files, other files of the folder.
enum Writes { Database = 1, Files = 2, DatabaseAndFiles = 3 };

struct RoadStep {
    const char* name;
    QTime at;
    Writes writes;
    std::function<void(AppContext&)> run;
};

const QString fto3Number = QStringLiteral("GJ3806001_0112261FTO000003");
const QString sentNumber = QStringLiteral("GJ3806001_0112261FTO000004");
const QString parkedNumber = QStringLiteral("GJ3806001_0112261FTO000005");
const QString earlierFileNumber = QStringLiteral("Sign_GJ3806001_301126FTO_000006_p2w.xml");
const QString chosenNumber = QStringLiteral("Sign_GJ3806001_301126FTO_000007_p2w.xml");
const QString resetNumber = QStringLiteral("Sign_GJ3806001_301126FTO_000008_p2w.xml");

backuprestore::TrayRows withNumber(const backuprestore::TrayRows& rows, const QString& number)
{
    backuprestore::TrayRows out;
    for (const auto& row : rows)
        if (row.ftoNumber.trimmed() == number)
            out.push_back(row);
    return out;
}

// The trays as the Backup-Restore window shows them once it has loaded.
std::optional<backuprestore::Trays> openBackupRestore(AppContext& c)
{
    if (backuprestore::load(c, QString::fromLatin1(ProgramFolderFixture::serverName)) != backuprestore::Opening::Trays)
        return std::nullopt;
    return backuprestore::refillTrays(c);
}

// The day's road; each step does what a clerk does on opening its window,
// so that running a finished step again changes nothing.
std::vector<RoadStep> road(const QString& secondWorkbook)
{
    return {
        {"start-up with the schema upgrade", QTime(9, 30), Database,
         [](AppContext& c) {
             MenuState menu;
             runStartup(c, menu);
         }},
        {"send to the backup tray", QTime(9, 40), Database,
         [](AppContext& c) {
             if (const auto trays = openBackupRestore(c); trays && !withNumber(trays->master, sentNumber).empty())
                 backuprestore::send(c, withNumber(trays->master, sentNumber));
         }},
        {"get back from the backup tray", QTime(9, 45), Database,
         [](AppContext& c) {
             if (const auto trays = openBackupRestore(c); trays && !withNumber(trays->backup, parkedNumber).empty())
                 backuprestore::getBack(c, withNumber(trays->backup, parkedNumber));
         }},
        {"extraction", QTime(10, 0), DatabaseAndFiles, [](AppContext& c) { transfer::Extraction(c).run(); }},
        {"import", QTime(10, 10), Database,
         [secondWorkbook](AppContext& c) {
             // A sheet already in reads back as duplicates: the clerk imports it once.
             if (!c.connection().hasRow(Sql("SELECT 1 FROM dedaridiz.Finaclemaster"
                                            " WHERE Finacle_Account_Number = '1000000009'")))
                 transfer::AccountImport(c).run(
                     {QStringLiteral("SO1"), QStringLiteral("Vidyanagar SO"), secondWorkbook, false});
         }},
        {"correction", QTime(10, 20), Database, [](AppContext& c) { transfer::AccountCorrection(c).run(); }},
        {"generate", QTime(10, 30), Files, [](AppContext& c) { ttum::writeTtumFiles(c, day1, c.clock.now()); }},
        {"rejection", QTime(11, 40), Database,
         [](AppContext& c) {
             if (reject::checkNumber(c, day1, QStringLiteral("1000000002")).found)
                 reject::rejectNumber(c, day1, QStringLiteral("1000000002"), reject::reasons().first());
         }},
        {"rewrite", QTime(11, 45), Files, [](AppContext& c) { reject::rewriteTtumFiles(c, day1); }},
        // In the same minute: the files of the same names replaced.
        {"second rejection", QTime(11, 45), Database,
         [](AppContext& c) {
             if (reject::checkNumber(c, day1, QStringLiteral("1000000003")).found)
                 reject::rejectNumber(c, day1, QStringLiteral("1000000003"), reject::reasons().first());
         }},
        {"rewrite under the same names", QTime(11, 45), Files,
         [](AppContext& c) { reject::rewriteTtumFiles(c, day1); }},
        {"posting", QTime(16, 0), Database,
         [](AppContext& c) {
             if (const auto offer = posting::loadOffer(c))
                 posting::postDay(c, offer->source, offer->days.front());
         }},
        {"manual settlement", QTime(17, 0), Database,
         [](AppContext& c) {
             if (!manual::heldUpFtos(c).contains(fto3Number))
                 return;
             const auto fetched = manual::fetch(c, fto3Number);
             if (!fetched || fetched->payments.empty())
                 return;
             std::vector<manual::Row> rows;
             for (const auto& p : fetched->payments)
                 rows.push_back({p.referenceNo, QString()});
             manual::settle(c, fetched->serial, day1, rows);
         }},
        {"reset", QTime(17, 10), Database, [](AppContext& c) { fto_reset::resetFto(c, resetNumber); }},
        {"choice for the manual-payment file", QTime(17, 20), Database,
         [](AppContext& c) {
             xmlfile::load(c);
             const auto trays = xmlfile::refill(c, day1.addDays(-7), day1);
             const auto chosen = withNumber(trays.processed, chosenNumber);
             if (!chosen.empty())
                 xmlfile::choose(c, chosen);
         }},
        {"manual-payment file", QTime(17, 25), DatabaseAndFiles, [](AppContext& c) { manualpay::generate(c, day1); }},
        {"improper processing", QTime(17, 40), Database, [](AppContext& c) { improper::repair(c); }},
        {"next start", QTime(18, 0), Database,
         [](AppContext& c) {
             MenuState menu;
             repairAndReportPendingWork(c, menu);
         }},
    };
}

void watch(const QString& folder)
{
    const QByteArray path = QDir(folder).canonicalPath().toUtf8();
    std::snprintf(watchedFolder, sizeof watchedFolder, "%s/", path.constData());
}

// One fault a child meets: where it strikes and at which arrival there.
struct Shot {
    enum Where { Statement, DatabaseFile, FolderFile, NameChange } where;
    Fault fault;
    long at;

    std::string describe() const
    {
        static const char* const wheres[] = {"statement", "database file op", "file write", "change of a name"};
        static const char* const faults[] = {"", "kill at", "disk full at", "short write at"};
        return std::string(faults[int(fault)]) + ' ' + wheres[where] + ' ' + std::to_string(at);
    }
};

// How a child run of one step ended.
struct ChildEnd {
    enum How { Killed, Completed, Refused, Crashed } how;
    bool faultMet = false;

    static std::string name(How how)
    {
        static const char* const names[] = {"killed", "completed", "refused with an error", "crashed"};
        return names[how];
    }
};

ChildEnd runInChild(const QString& folder, const RoadStep& step, const Shot& shot)
{
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        int code = 0;
        try {
            Session session(folder, QDateTime(day1, step.at));
            watch(folder);
            statementFault.arm(shot.where == Shot::Statement ? shot.fault : Fault::None, shot.at);
            databaseFault.arm(shot.where == Shot::DatabaseFile ? shot.fault : Fault::None, shot.at);
            fileFault.arm(shot.where == Shot::FolderFile ? shot.fault : Fault::None, shot.at);
            nameFault.arm(shot.where == Shot::NameChange ? shot.fault : Fault::None, shot.at);
            step.run(session.context);
        } catch (const ProgramEnded&) {
        } catch (const Error&) {
            // What the window shows under its title.
            code = 1;
        } catch (...) {
            code = 2;
        }
        if (databaseFault.fired.load() || fileFault.fired.load())
            code |= 4;
        _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        return {ChildEnd::Killed, true};
    if (!WIFEXITED(status) || (WEXITSTATUS(status) & 2))
        return {ChildEnd::Crashed, false};
    return {(WEXITSTATUS(status) & 1) ? ChildEnd::Refused : ChildEnd::Completed, (WEXITSTATUS(status) & 4) != 0};
}

// What one step does, counted in a run of its own on the reference folder.
struct Profile {
    long statements = 0;
    std::string databaseOps;
    long folderWrites = 0;
    long nameChanges = 0;
};

Profile profileOf(const QString& folder, const RoadStep& step)
{
    Session session(folder, QDateTime(day1, step.at));
    watch(folder);
    statementsSeen = 0;
    databaseOps.clear();
    folderWrites = 0;
    folderNameChanges = 0;
    profiling = true;
    try {
        step.run(session.context);
    } catch (const ProgramEnded&) {
    }
    profiling = false;
    watchedFolder[0] = 0;
    return {statementsSeen.load(), databaseOps, folderWrites, folderNameChanges};
}

// Arrivals 1..count: all of them when there are few, else the first, the
// last and others at an even stride between them, at most `most` in all.
std::vector<long> spread(long count, long most)
{
    std::vector<long> out;
    if (count <= most) {
        for (long k = 1; k <= count; ++k)
            out.push_back(k);
        return out;
    }
    for (long i = 0; i < most; ++i)
        out.push_back(1 + i * (count - 1) / (most - 1));
    return out;
}

// Around every journal removal, where a transaction commits: the removal
// itself and the sync before it; the other writes and syncs at a stride,
// the first and the last among them.
std::vector<long> databaseKillPoints(const std::string& ops)
{
    std::vector<long> others;
    std::set<long> points;
    for (std::size_t i = 0; i < ops.size(); ++i) {
        if (ops[i] == 'd') {
            points.insert(long(i) + 1);
            if (i > 0)
                points.insert(long(i));
        } else {
            others.push_back(long(i) + 1);
        }
    }
    for (long k : spread(long(others.size()), 16))
        points.insert(others[k - 1]);
    return {points.begin(), points.end()};
}

long countOf(const std::string& ops, char kind) { return long(std::count(ops.begin(), ops.end(), kind)); }

// Every file of the folder by its path inside it: a database or journal by
// its presence, the manual-payment file by what it deciphers to (each
// writing draws a new salt), any other by its bytes.
using FolderFiles = std::map<QString, QString>;

bool isDatabaseFile(const QString& name) { return name.endsWith(QLatin1String(".sqlite")); }
bool isJournal(const QString& name)
{
    return name.endsWith(QLatin1String("-journal")) || name.endsWith(QLatin1String("-wal"))
           || name.endsWith(QLatin1String("-shm"));
}
// A transaction over several databases names their journals in a super
// journal. A kill before the children point to it leaves one that no
// rollback removes; SQLite ignores it, as the sweep does.
bool isStaleSuperJournal(const QString& name) { return name.contains(QLatin1String(".sqlite-mj")); }
// A journal killed before its first sync still has a zeroed header: the
// database was not touched yet, SQLite ignores the file and the next write
// transaction reuses it. One with a header left behind was never rolled back.
bool isColdJournal(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(8);
    return header.count('\0') == header.size();
}

// What a placing of the TTUM files leaves until the next start puts it
// right: its record, the earlier files it keeps aside, the new ones not yet
// under their names.
bool waitsForNextStart(const QString& name)
{
    return name.startsWith(QLatin1String("ttum_files.placing")) || name.endsWith(QLatin1String(".kept"))
           || name.endsWith(QLatin1String(".new"));
}
// What a stopped step leaves for its next run or the next start.
bool waitsForNextRun(const QString& name)
{
    return name.endsWith(QLatin1String(".partial")) || waitsForNextStart(name);
}

QString digest(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

// A thousand copies of the folder and as many deciphered files: in memory
// where the system offers it.
QString scratchTemplate()
{
    const QFileInfo shared(QStringLiteral("/dev/shm"));
    const QString root = shared.isDir() && shared.isWritable() ? shared.filePath() : QDir::tempPath();
    return QDir(root).filePath(QStringLiteral("corvalis-crash-sweep-XXXXXX"));
}

QString manualPayFileDigest(const QString& path)
{
    QTemporaryDir scratch(scratchTemplate());
    const QString plain = QDir(scratch.path()).filePath(QStringLiteral("plain.xml"));
    YesPrompter quiet;
    int kind = 0;
    try {
        encipherOrDecipherFile(quiet, path, plain, QString::fromLatin1(setting::manualPayFileKey.fallback), kind);
    } catch (const Error&) {
    }
    QFile file(plain);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("undecipherable");
    return QStringLiteral("deciphered ") + digest(file.readAll());
}

FolderFiles folderFiles(const QString& folder)
{
    FolderFiles out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QDir(folder).relativeFilePath(path);
        if (isStaleSuperJournal(name) || (isJournal(name) && isColdJournal(path)))
            continue;
        if (isDatabaseFile(name) || isJournal(name)) {
            out[name] = QStringLiteral("present");
        } else if (name.endsWith(QLatin1String(".moh"))) {
            out[name] = manualPayFileDigest(path);
        } else {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            out[name] = digest(file.readAll());
        }
    }
    return out;
}

FolderFiles ttumSetOf(const FolderFiles& files)
{
    FolderFiles out;
    for (const auto& [name, version] : files)
        if (ttum::isAnyTtumFileName(name))
            out[name] = version;
    return out;
}

std::string describe(const FolderFiles& files)
{
    std::string out;
    for (const auto& [name, version] : files)
        out += (out.empty() ? "" : ", ") + name.toStdString() + " " + version.left(8).toStdString();
    return out.empty() ? "none" : out;
}

QString versionIn(const FolderFiles& files, const QString& name)
{
    const auto found = files.find(name);
    return found == files.end() ? QStringLiteral("absent") : found->second;
}

// The manual-payment file and the rows that record what it holds.
QStringList manualPayRecord(const QString& folder)
{
    Session session(folder, QDateTime(day1, QTime(23, 0)));
    SqlConnection& c = session.context.connection();
    QStringList out;
    for (const auto& [table, key] : {std::pair{"manual_pay", "REF_NO"}, std::pair{"te_xmlfile", "MsgSerial"}}) {
        out << QString::fromLatin1(table);
        if (c.tableExists(tables::database, QString::fromLatin1(table)))
            for (const Row& row : c.rows(Sql(QStringLiteral("SELECT * FROM dedaridiz.%1 ORDER BY %2")
                                                 .arg(QLatin1String(table), QLatin1String(key)))))
                out << texts(row).join(QLatin1Char('|'));
    }
    for (const auto& [name, version] : folderFiles(folder))
        if (name.endsWith(QLatin1String(".moh")))
            out << name + QLatin1Char(' ') + version;
    return out;
}

// The state of the day: the layout of dedaridiz, every row of the tool's
// tables and of the trays, every file of the folder.
QStringList dayState(const QString& folder, const std::set<QString>& leaveOut = {})
{
    QStringList out;
    {
        Session session(folder, QDateTime(day1, QTime(23, 0)));
        SqlConnection& c = session.context.connection();
        out << databaseLayout(c);
        const std::pair<const char*, const char*> tables[] = {
            {"FilesReceived", "MsgSerial"}, {"WorkerRecords", "ReferenceNo"}, {"FinacleTrantemp", "ReferenceNo"},
            {"FinacleTransactions", "ReferenceNo, PreparedDate"}, {"Finaclemaster", "Finacle_Account_Number"},
            {"Poinfo", "Pocode"}, {"Environment", "Pocode"}, {"FilesReceivedback", "MsgSerial"},
            {"WorkerRecordsback", "ReferenceNo"}, {"manual_pay", "REF_NO"}, {"te_xmlfile", "MsgSerial"}};
        for (const auto& [table, key] : tables) {
            out << QString::fromLatin1(table);
            for (const Row& row : c.rows(Sql(QStringLiteral("SELECT * FROM dedaridiz.%1 ORDER BY %2")
                                                 .arg(QLatin1String(table), QLatin1String(key)))))
                out << texts(row).join(QLatin1Char('|'));
        }
    }
    for (const auto& [name, version] : folderFiles(folder))
        if (!leaveOut.count(name))
            out << name + QLatin1Char(' ') + version;
    return out;
}

// What must hold right after the start-up that follows a fault. Returns
// the files the start-up itself wrote: its reports of what it found.
std::set<QString> checkAfterStartup(const QString& folder, const QString& salt)
{
    const FolderFiles before = folderFiles(folder);
    {
        Session session(folder, QDateTime(day1, QTime(23, 30)));
        MenuState menu;
        try {
            runStartup(session.context, menu);
        } catch (const ProgramEnded&) {
        }
        // The start lets its connection go once done.
        ConnectServer(session.context);
        SqlConnection& c = session.context.connection();
        for (const char* db : {"main", "dedaridiz"})
            EXPECT_EQ(c.scalar(Sql(QStringLiteral("PRAGMA %1.integrity_check").arg(QLatin1String(db)))).toString(), "ok");
        // Open: no flag and no seal; closed: a flag and a seal that verifies.
        EXPECT_EQ(c.scalar(Sql("SELECT count(*) FROM dedaridiz.WorkerRecords WHERE Flag IS NULL AND UpdateChk IS NOT NULL"))
                      .toInt(),
                  0);
        EXPECT_EQ(sealcheck::count(c, sealcheck::payment(), salt, QStringLiteral("Flag IS NOT NULL")).stale(), 0);
        EXPECT_EQ(sealcheck::count(c, sealcheck::fto(), salt, QStringLiteral("UpdChk IS NOT NULL")).stale(), 0);
        for (const char* table : {"FinacleTransactions", "FinacleTrantemp", "manual_pay"})
            EXPECT_EQ(c.scalar(Sql(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM dedaridiz.%1"
                                                  " GROUP BY %2 HAVING count(*) > 1)")
                                       .arg(QLatin1String(table),
                                            QLatin1String(std::strcmp(table, "manual_pay") ? "ReferenceNo" : "REF_NO"))))
                          .toInt(),
                      0)
                << table;
        // An FTO is in one tray only.
        EXPECT_EQ(c.scalar(Sql("SELECT count(*) FROM dedaridiz.FilesReceivedback b JOIN dedaridiz.WorkerRecordsback wb"
                               " ON wb.MsgSerial = b.MsgSerial WHERE EXISTS (SELECT 1 FROM dedaridiz.WorkerRecords w"
                               " WHERE w.ReferenceNo = wb.ReferenceNo)"))
                      .toInt(),
                  0);
    }
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*_dazod_*.txt")}, QDir::Files))
        readTtumFile(QDir(folder).filePath(name));
    std::set<QString> written;
    for (const auto& [name, version] : folderFiles(folder))
        if (!isDatabaseFile(name) && !isJournal(name) && versionIn(before, name) != version)
            written.insert(name);
    return written;
}

void finishDay(const QString& folder, const std::vector<RoadStep>& steps, std::size_t from)
{
    for (std::size_t i = from; i < steps.size(); ++i) {
        Session session(folder, QDateTime(day1, steps[i].at));
        try {
            steps[i].run(session.context);
        } catch (const ProgramEnded&) {
        }
    }
}

class CrashSweep : public WorkdayTest {
public:
    CrashSweep() { registerShim(); }

    QString scratch(const QString& name) { return QDir(work.path()).filePath(name); }

    // A transmitted FTO closed on 11/12/2026 with its two payments posted,
    // sealed, and their credits in the history.
    QString addTransmittedFto(const QString& number, const QString& references)
    {
        const QString closedOn = stamp(2026, 12, 11);
        seed::FtoSpec spec;
        spec.ftoNumber = number;
        spec.tdate2 = QDateTime(QDate(2026, 11, 30), QTime());
        spec.dateUpd = closedOn;
        spec.msgSerial2 = sqlvalue::newGuid();
        spec.flag = QStringLiteral("P");
        spec.rejectionReason = QString();
        spec.cntrname = QStringLiteral("Kestal");
        spec.clerkname = QStringLiteral("Ravi Kumar");
        spec.formno = 1;
        const QString serial = env.server().addFto(spec);
        for (int k = 1; k <= 2; ++k) {
            seed::PaymentSpec payment;
            payment.msgSerial = serial;
            payment.referenceNo = references + QString::number(k);
            payment.workerName = QStringLiteral("Worker %1%2").arg(references).arg(k);
            payment.pocode = QStringLiteral("SO1");
            payment.poname = QStringLiteral("Vidyanagar SO");
            payment.workerAccount = QStringLiteral("000000%1").arg(k);
            payment.amountPaise = 12300 * k;
            payment.transDate = QStringLiteral("30/11/2026");
            payment.flag = k == 1 ? QStringLiteral("P") : QStringLiteral("I");
            payment.processDate = closedOn;
            payment.rejectionReason = k == 1 ? QString() : QStringLiteral("Invalid AC Number");
            payment.formno = 1;
            env.server().addPayment(payment);
        }
        env.server().totalFto(serial);
        FtoBuilder seals(env.server(), salt());
        seals.seal(serial);
        seals.stageCredits(serial, closedOn, QStringLiteral("P"), closedOn);
        return serial;
    }

    void moveFto(const QString& serial, const char* headers, const char* payments)
    {
        db().execute(Sql(QStringLiteral("INSERT INTO dedaridiz.%1 SELECT * FROM dedaridiz.FilesReceived WHERE MsgSerial = ?")
                             .arg(QLatin1String(headers)),
                         {serial}));
        db().execute(Sql(QStringLiteral("INSERT INTO dedaridiz.%1 SELECT * FROM dedaridiz.WorkerRecords WHERE MsgSerial = ?")
                             .arg(QLatin1String(payments)),
                         {serial}));
        db().execute(Sql("DELETE FROM dedaridiz.WorkerRecords WHERE MsgSerial = ?", {serial}));
        db().execute(Sql("DELETE FROM dedaridiz.FilesReceived WHERE MsgSerial = ?", {serial}));
    }

    QTemporaryDir work{scratchTemplate()};
};

TEST_F(CrashSweep, EveryFaultLeavesAConsistentFolderAndTheDayFinishesTheSame)
{
    // Meridal's side: the offices, the head office's own, the day begun.
    auto& server = env.server();
    server.createMeridal();
    server.addOffice({QStringLiteral("HO1"), QStringLiteral("Anand HO"), QStringLiteral("388001"), QStringLiteral("H"),
                      QStringLiteral("POST")});
    server.addOffice({QStringLiteral("SO1"), QStringLiteral("Vidyanagar SO"), QStringLiteral("388120"),
                      QStringLiteral("S"), QStringLiteral("so1")});
    server.addOffice({QStringLiteral("SO2"), QStringLiteral("Karamsad SO"), QStringLiteral("388325"),
                      QStringLiteral("S"), QStringLiteral("so2")});
    server.setOwnOffice(QStringLiteral("HO1"));
    server.setWorkingDay(QDateTime(day1, QTime(0, 0)));
    ServerCatalog(db()).createLogin(QStringLiteral("dazod"), QStringLiteral("T@58kvd93"), HashCost::Minimum);
    db().execute(Sql("INSERT INTO dedaridiz.Environment (Poname, Pocode, Computername, ovrapath, pocode1, flag)"
                     " VALUES ('Anand HO', 388001, '', '', 'HO1', 3)"));

    // The morning: offices mapped and the first sheet imported, FTOs in the
    // tray, one parked in the backup tray, and a manual-payment file of
    // the day already made.
    mapOfficesAndImportFirstSheet();
    if (HasFatalFailure())
        return;
    const QString second = workbook(QStringLiteral("so1-more.xls"), {{"38812000SB0000009", "1000000009"}});
    addFto({{"SO1", "0000001", 15050}, {"SO1", "0000002", 20000}});
    addFto({{"SO1", "0000003", 30000}, {"SO1", "0000009", 40000}});
    addFto({{"SO1", "0000001", 5000}, {"SO2", "7777777", 6000}});
    addFto({{"SO1", "0000002", 7000}});
    const QString parked = addFto({{"SO1", "0000003", 8000}});
    moveFto(parked, "FilesReceivedback", "WorkerRecordsback");
    const QString earlier = addTransmittedFto(earlierFileNumber, QStringLiteral("XMLA"));
    addTransmittedFto(chosenNumber, QStringLiteral("XMLB"));
    addTransmittedFto(resetNumber, QStringLiteral("RST"));
    moveFto(earlier, "FilesReceived_archive", "WorkerRecords_archive");
    xmlfile::load(context());
    ASSERT_EQ(xmlfile::search(context(), QStringLiteral("000006")).found.size(), 1u);
    xmlfile::choose(context(), xmlfile::search(context(), QStringLiteral("000006")).found);
    ASSERT_EQ(manualpay::generate(context(), day1), manualpay::Outcome::Created);

    // An older installation: payments without the tool's columns, the
    // posted credits keyed as they once were, the upgrade not yet run.
    rebuildTable(db(), tables::database, tables::workerRecords().firstColumns(tables::workerRecordsMoneyOrderColumns()),
                 {});
    rebuildTable(db(), tables::database,
                 tables::finacleTransactions().withKey({QStringLiteral("TransDate"), QStringLiteral("Msgserial"),
                                                        QStringLiteral("pocode"), QStringLiteral("Amount")}),
                 tables::indexes());
    db().execute(Sql("UPDATE dedaridiz.Environment SET flag = 1"));
    const QString salt = this->salt();
    env.context().closeConnection();
    const std::vector<RoadStep> steps = road(second);

    // The day without a fault, and the folder before each step and at the end.
    const QString reference = scratch(QStringLiteral("reference"));
    copyFolder(env.folder(), reference);
    std::vector<QString> before;
    std::vector<Profile> profiles;
    for (std::size_t i = 0; i <= steps.size(); ++i) {
        before.push_back(scratch(QStringLiteral("before-%1").arg(i)));
        copyFolder(reference, before.back());
        if (i < steps.size())
            profiles.push_back(profileOf(reference, steps[i]));
    }
    const QStringList expected = dayState(reference);
    ASSERT_GT(expected.size(), 20);
    std::vector<FolderFiles> filesBefore;
    std::vector<QStringList> recordBefore;
    for (const QString& folder : before) {
        filesBefore.push_back(folderFiles(folder));
        recordBefore.push_back(manualPayRecord(folder));
    }
    // The day really makes the files the sweep looks after.
    EXPECT_EQ(versionIn(filesBefore.back(), QStringLiteral("388001_res_manualpay_12122026.moh")).left(10), "deciphered");
    EXPECT_NE(recordBefore.back(), recordBefore.front());

    std::vector<std::string> failures;
    const QString run = scratch(QStringLiteral("run"));
    const auto faultAndCheck = [&](std::size_t i, const Shot& shot) {
        const std::string where = std::string(steps[i].name) + ": " + shot.describe();
        SCOPED_TRACE(where);
        copyFolder(before[i], run);
        const ChildEnd end = runInChild(run, steps[i], shot);
        if (end.how == ChildEnd::Crashed)
            failures.push_back(where + ": the step crashed");
        // Each file whole: the one from before the step or the one after it.
        // A stray ".partial" waits for the next run of its step.
        const FolderFiles now = folderFiles(run);
        std::set<QString> names;
        for (const FolderFiles* files : std::initializer_list<const FolderFiles*>{&now, &filesBefore[i], &filesBefore[i + 1]})
            for (const auto& [name, version] : *files)
                if (!isDatabaseFile(name) && !isJournal(name))
                    names.insert(name);
        for (const QString& name : names) {
            const QString version = versionIn(now, name);
            if (version != versionIn(filesBefore[i], name) && version != versionIn(filesBefore[i + 1], name)
                && !(waitsForNextRun(name) && version != QLatin1String("absent")))
                failures.push_back(where + ": " + name.toStdString() + " is neither the earlier nor the new file ("
                                   + version.toStdString() + ")");
        }
        // And the other files the step replaces as a set: the earlier ones
        // all still there, or the new ones all there. The TTUM set is put
        // right by the start, and looked at after it.
        const auto allThere = [&](const FolderFiles& set, const FolderFiles& other) {
            for (const QString& name : names) {
                if (ttum::isAnyTtumFileName(name))
                    continue;
                const QString version = versionIn(set, name);
                if (version != QLatin1String("absent") && version != versionIn(other, name)
                    && versionIn(now, name) != version)
                    return false;
            }
            return true;
        };
        if (!allThere(filesBefore[i], filesBefore[i + 1]) && !allThere(filesBefore[i + 1], filesBefore[i]))
            failures.push_back(where + ": neither the earlier files nor the new ones are all there");
        // Once the next start has finished a file interrupted after its rows
        // were committed, the manual-payment file and manual_pay tell the
        // same story.
        const std::set<QString> startupReports = checkAfterStartup(run, salt);
        // Exactly one set of TTUM files, the earlier or the new, once the
        // start has run: never both, never a mix.
        const FolderFiles started = folderFiles(run);
        if (ttumSetOf(started) != ttumSetOf(filesBefore[i]) && ttumSetOf(started) != ttumSetOf(filesBefore[i + 1]))
            failures.push_back(where + ": the TTUM files after the start are not one set: "
                               + describe(ttumSetOf(started)) + "; before the step " + describe(ttumSetOf(filesBefore[i]))
                               + "; after it " + describe(ttumSetOf(filesBefore[i + 1])));
        for (const auto& [name, version] : started)
            if (waitsForNextStart(name))
                failures.push_back(where + ": " + name.toStdString() + " is left after the start");
        const QStringList record = manualPayRecord(run);
        if (record != recordBefore[i] && record != recordBefore[i + 1])
            failures.push_back(where + ": the manual-payment file and manual_pay disagree:\n  "
                               + record.join(QStringLiteral("\n  ")).toStdString());
        finishDay(run, steps, i);
        if (dayState(run, startupReports) != dayState(reference, startupReports)) {
            const QStringList got = dayState(run, startupReports);
            const QStringList want = dayState(reference, startupReports);
            std::string diff;
            for (const QString& line : got)
                if (!want.contains(line))
                    diff += "\n  + " + line.toStdString();
            for (const QString& line : want)
                if (!got.contains(line))
                    diff += "\n  - " + line.toStdString();
            failures.push_back(where + ": the day ends differently:" + diff);
        }
        return end;
    };
    const auto expectEnd = [&](std::size_t i, const Shot& shot, ChildEnd::How how) {
        const ChildEnd end = faultAndCheck(i, shot);
        if (end.how != how)
            failures.push_back(std::string(steps[i].name) + ": " + shot.describe() + ": ended "
                               + ChildEnd::name(end.how) + ", expected " + ChildEnd::name(how));
        return end;
    };

    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Profile& p = profiles[i];
        SCOPED_TRACE(steps[i].name);
        ASSERT_GT(p.statements, 0);
        // Between statements; the startup's hundreds of catalog reads at a stride.
        for (long k : spread(p.statements, 60))
            expectEnd(i, {Shot::Statement, Fault::Kill, k}, ChildEnd::Killed);
        // One past the last statement: the step completes in the child.
        expectEnd(i, {Shot::Statement, Fault::Kill, p.statements + 1}, ChildEnd::Completed);

        // Inside the database files' own work, commits included.
        const std::vector<long> kills = databaseKillPoints(p.databaseOps);
        EXPECT_EQ(!kills.empty(), (steps[i].writes & Database) != 0) << p.databaseOps.size() << " database file ops";
        for (long k : kills)
            expectEnd(i, {Shot::DatabaseFile, Fault::Kill, k}, ChildEnd::Killed);
        // A database write that finds the disk full: the step stops with a
        // message, or goes on where it may; either way nothing is lost.
        const long writes = countOf(p.databaseOps, 'w');
        for (long k : spread(writes, 3)) {
            const ChildEnd end = faultAndCheck(i, {Shot::DatabaseFile, Fault::Fail, k});
            if (end.how == ChildEnd::Killed || !end.faultMet)
                failures.push_back(std::string(steps[i].name) + ": disk full at database write "
                                   + std::to_string(k) + " was not met");
        }

        // Every change of a name in the folder: a file placed, kept aside
        // or removed.
        EXPECT_EQ(p.nameChanges > 0, (steps[i].writes & Files) != 0) << p.nameChanges << " changes of a name";
        for (long n = 1; n <= p.nameChanges; ++n)
            expectEnd(i, {Shot::NameChange, Fault::Kill, n}, ChildEnd::Killed);

        // The step's other files: killed half way, failing, written short.
        EXPECT_EQ(p.folderWrites > 0, (steps[i].writes & Files) != 0) << p.folderWrites << " file writes";
        for (long n : spread(p.folderWrites, 10)) {
            expectEnd(i, {Shot::FolderFile, Fault::Kill, n}, ChildEnd::Killed);
            for (const Fault fault : {Fault::Fail, Fault::Short}) {
                const ChildEnd end = faultAndCheck(i, {Shot::FolderFile, fault, n});
                if (end.how == ChildEnd::Killed || !end.faultMet)
                    failures.push_back(std::string(steps[i].name) + ": " + Shot{Shot::FolderFile, fault, n}.describe()
                                       + " was not met");
            }
        }
    }

    std::string shown;
    for (std::size_t k = 0; k < failures.size() && k < 400; ++k)
        shown += failures[k] + '\n';
    EXPECT_TRUE(failures.empty()) << failures.size() << " faults broke the day; the first ones:\n" << shown;
}

} // namespace
} // namespace corvalis::test
