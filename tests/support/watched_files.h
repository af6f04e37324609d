#pragma once

// Tests that fail or kill writes from a write() interposer pick their victims
// with this: only plain system calls, as a write may come from any thread.
namespace corvalis::test {

// Whether the descriptor is a file below folder (a path ending in '/') other
// than the databases and their journals, which a database shim covers on its
// own; a copy on its way to a database's name is a file like any other. An
// empty folder watches nothing.
bool isWatchedFile(int fd, const char* folder);

// The path the descriptor is open on, into `target` (of `size` bytes);
// false when the system does not say.
bool pathOfDescriptor(int fd, char* target, unsigned long size);

} // namespace corvalis::test
