#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

// Reads a TTUM upload file back by position, independently of the code that
// writes it, and checks what every such file must hold.
namespace corvalis::test {

struct TtumLine {
    QString account;   // positions 1-16, trailing blanks removed
    QString currency;  // 17-19
    QString solId;     // 20-27, trailing blanks removed
    QString mark;      // 28
    QString amount;    // 29-45, leading blanks removed
    qint64 paise = 0;
    QString narration; // 46-75, trailing blanks removed
};

struct TtumContent {
    std::vector<TtumLine> credits;
    TtumLine debit;
};

// Parses the bytes and adds a test failure for every rule broken: a line
// not of 986 characters and CR LF, a field not in its place (a left value
// starting with a blank, a right value ending with one), a currency other
// than INR, a filler not all blanks, an amount not digits, a point and two
// decimals, a credit after the debit or not in order of SOL ID then Finacle
// number, a count of debit lines other than one at the end, and a debit
// amount other than the exact sum of the credits.
TtumContent readTtum(const QByteArray& bytes, const QString& what);
TtumContent readTtumFile(const QString& path);

} // namespace corvalis::test
