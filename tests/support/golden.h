#pragma once

#include <QString>

namespace corvalis::test {

// Expects the bytes of a produced file to equal tests/golden/<goldenName>,
// byte for byte (CR LF line ends, Windows-1252). A missing file or the first
// differing line is reported as a test failure.
void expectMatchesGolden(const QString& producedFile, const QString& goldenName);

// The full path of a golden file.
QString goldenPath(const QString& goldenName);

} // namespace corvalis::test
