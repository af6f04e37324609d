#pragma once

// The workday tests watch the program change the names in a folder: a file
// renamed, linked or removed. rename(), link(), linkat() and unlink() of
// this test program pass through here, and each test of it that watches
// them adds a hook.
namespace corvalis::test::names {

enum class Change { Rename, Link, Remove };

// Called before the change, with the path that takes or loses a name; the
// change follows once every hook has returned.
using Hook = void (*)(const char* path, Change change);

// Adds a hook for the rest of the program's life.
void addHook(Hook hook);

// The system's own removal, past every hook.
int removeNow(const char* path);

} // namespace corvalis::test::names
