#pragma once

#include <QStringList>
#include <QTextStream>

// The stand-in's administration from the command line: what the server's
// own tools did (create a server, add or restore a database, set the
// product version) and the set-up of a program folder's local store.
namespace corvalis::admin {

class SecretInput;

enum ExitCode { ok = 0, failed = 1, badUsage = 2 };

// Runs one command; `arguments` are the words after the program's name.
// Messages go to `out`, failures to `err`; a password not given as an
// option is read from `input`. Returns the exit code.
int run(const QStringList& arguments, QTextStream& out, QTextStream& err, SecretInput& input);

QString usage();

} // namespace corvalis::admin
