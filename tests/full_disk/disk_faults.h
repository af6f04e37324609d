#pragma once

#include <QString>
#include <functional>

// Faults of the disk under a program folder, for the tests of this program
// only: write(), fsync(), rename(), linkat() and unlink() are replaced
// here, and do nothing unusual until a test arms them.
namespace corvalis::test::disk {

enum class Fault {
    NoSpace,          // the write fails with ENOSPC, and so does every later one
    ShortThenNoSpace, // the write takes half its bytes, every later one fails with ENOSPC
    ShortThenWhole,   // the write takes half its bytes, later ones are whole
    Kill,             // the write takes half its bytes and the process is killed
};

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

// While it lives, the n-th fsync() of a file of the folder (its databases
// and their journals aside) fails with EIO: the file is not known to be on
// the disk.
class FailingSync {
public:
    FailingSync(const QString& folder, long n);
    ~FailingSync();
    FailingSync(const FailingSync&) = delete;
    FailingSync& operator=(const FailingSync&) = delete;
    // Whether the run reached the n-th fsync().
    bool fired() const;
};

// Kills the process when a file named "*.moh.partial" is renamed.
void killAtPartialRename();

// Runs `attempt` with the n-th write meeting `fault`, for n = 1, 2, ...
// until a run writes fewer times. `attempt` gives the failure text it met,
// empty when it succeeded; `afterFault` checks each run the fault reached.
// Returns how many runs it reached; the last run, which it did not, must
// have succeeded.
int sweep(const QString& folder, Fault fault, const std::function<QString()>& attempt,
          const std::function<void(const QString& failure)>& afterFault);

} // namespace corvalis::test::disk
