#pragma once

#include <QString>
#include <functional>
#include <string>

// Faults of the disk under a program folder, for the tests of this program
// only: write(), fsync(), fdatasync(), rename(), link(), linkat() and
// unlink() are replaced here, and do nothing unusual until a test arms them.
namespace corvalis::test::disk {

enum class Fault {
    NoSpace,          // the write fails with ENOSPC, and so does every later one
    ShortThenNoSpace, // the write takes half its bytes, every later one fails with ENOSPC
    ShortThenWhole,   // the write takes half its bytes, later ones are whole
    Kill,             // the write takes half its bytes and the process is killed
    Interrupted,      // a signal interrupts the write before it takes a byte (EINTR), later ones are whole
    QuotaExceeded,    // the write fails with EDQUOT (the user's share of the disk is spent), and so does every later one
};

// The system's reason for a full disk the fault gives.
const char* reasonOf(Fault fault);
// The fault's name in a test's name.
std::string nameOf(Fault fault);

// While it lives, the n-th write to a file of the folder (its databases and
// their journals aside) meets the fault.
class Armed {
public:
    Armed(const QString& folder, Fault fault, long n);
    ~Armed();
    Armed(const Armed&) = delete;
    Armed& operator=(const Armed&) = delete;
    // Whether the run reached the n-th write.
    bool fired() const;
};

// While it lives, the n-th sync (fsync or fdatasync) of a file of the
// folder, its databases aside, fails with `code` (EIO, EINTR); the others
// sync.
class FailedSync {
public:
    FailedSync(const QString& folder, int code, long n = 1);
    ~FailedSync();
    FailedSync(const FailedSync&) = delete;
    FailedSync& operator=(const FailedSync&) = delete;
    // Whether a sync met the failure.
    bool fired() const;
};

// While it lives, what happens to the entries of the folder itself, in
// order: each change of a name there ("rename NAME", "link NAME",
// "remove NAME", NAME the entry's name in the folder) and each sync of the
// folder ("sync"), which puts its entries on the disk. The n-th sync of the
// folder fails with `code` when n > 0.
class FolderEntries {
public:
    explicit FolderEntries(const QString& folder, int code = 0, long n = 0);
    ~FolderEntries();
    FolderEntries(const FolderEntries&) = delete;
    FolderEntries& operator=(const FolderEntries&) = delete;
    QStringList events() const;
    // Whether a sync of the folder met the failure.
    bool fired() const;
};

// While it lives, removing the file at `path` fails with EPERM.
class RefusedRemoval {
public:
    explicit RefusedRemoval(const QString& path);
    ~RefusedRemoval();
    RefusedRemoval(const RefusedRemoval&) = delete;
    RefusedRemoval& operator=(const RefusedRemoval&) = delete;
};

// While it lives, no file can take the name at `path`: a rename or a link
// there fails with EIO.
class RefusedName {
public:
    explicit RefusedName(const QString& path);
    ~RefusedName();
    RefusedName(const RefusedName&) = delete;
    RefusedName& operator=(const RefusedName&) = delete;
};

// While it lives, the file at `path` may only be read, as a file the system
// lets this user only read: opening it to write fails with EACCES.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const QString& path);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
};

// While it lives, no new file can be made in `folder` (EACCES), as in a
// folder this user may only read; its files keep their own modes.
class ClosedFolder {
public:
    explicit ClosedFolder(const QString& folder);
    ~ClosedFolder();
    ClosedFolder(const ClosedFolder&) = delete;
    ClosedFolder& operator=(const ClosedFolder&) = delete;
};

// While it lives, every change of a name in the folder (a file renamed,
// linked or removed there, its databases and their journals aside) is
// counted, and the process is killed just before the n-th; n = 0 only
// counts.
class KilledAtNameChange {
public:
    KilledAtNameChange(const QString& folder, long n);
    ~KilledAtNameChange();
    KilledAtNameChange(const KilledAtNameChange&) = delete;
    KilledAtNameChange& operator=(const KilledAtNameChange&) = delete;
    // How many changes of a name the run made.
    long seen() const;
};

// Kills the process when a file is about to take a name "*.moh" by a
// rename: the manual-payment file taking its name, before its rows are
// committed.
void killAtManualPayNaming();
// Runs `hook` when a file is about to take a name "*.moh" by a rename.
void beforeManualPayNaming(std::function<void()> hook);
// Kills the process when a file named "*.moh.partial" is about to be
// removed: the manual-payment file's rows are committed, its partial name
// not yet gone.
void killAtPartialRemoval();

// Runs `attempt` with the n-th write meeting `fault`, for n = 1, 2, ...
// until a run writes fewer times. `attempt` gives the failure text it met,
// empty when it succeeded; `afterFault` checks each run the fault reached.
// Returns how many runs it reached; the last run, which it did not, must
// have succeeded.
int sweep(const QString& folder, Fault fault, const std::function<QString()>& attempt,
          const std::function<void(const QString& failure)>& afterFault);

} // namespace corvalis::test::disk
