#pragma once

#include "platform/errors.h"
#include "platform/money.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

// The TTUM upload file that Finacle reads: fixed-width lines of credits to
// workers' accounts and one balancing debit to the head office. This is the
// one writer of its bytes; Generate and the rewrite after rejections both
// hand it their rows.
namespace corvalis::ttum {

inline constexpr int lineLength = 986;

// One credit of a batch, as the staging table holds it.
struct Credit {
    QString referenceNo;
    QString finacleNumber;
    QString solId;
    Money amount;
    QString ftoNumber;
};

// A value that does not fit its field. Finacle reads the file by position,
// so a wider value would shift every field after it: the whole run is
// refused instead. A negative amount does not fit either: the amount field
// carries no sign. Nor does a value the file cannot hold (a line break
// would split the record, a character the code page lacks reach Finacle as
// '?').
class FieldTooWide : public Error {
public:
    using Error::Error;
};

// The order of credits in a file: by SOL ID, then Finacle number, then
// reference number, compared as the server compares texts (without regard
// to case), so that the order is total and the same on every run. It is
// the order in which numbering gave the credits their batches: the server's
// own, ASCII letters folded and other characters compared by their UTF-8
// bytes, a null before every text.
// Each text is held as orderKey() makes it.
struct CreditOrder {
    std::optional<QByteArray> solId;
    std::optional<QByteArray> finacleNumber;
    std::optional<QByteArray> referenceNo;
};
// A text's UTF-8 bytes, kept for comparing once the row is gone; nothing
// for a null.
std::optional<QByteArray> orderKey(QByteArrayView utf8);
bool comesBefore(const CreditOrder& a, const CreditOrder& b);
void sortCredits(std::vector<Credit>& credits);

// A credit line and the debit line, each of lineLength characters without
// the line end. Throw FieldTooWide naming the reference number (or the
// batch, for the debit) when a value does not fit or an amount is negative.
QString creditLine(const QString& hoSolId, const Credit& credit);
QString debitLine(const QString& hoSolId, const MoneyTotal& sum, const QDate& day, int batch);

// A file's lines as they are built: each credit in its turn, in file
// order, then the debit carrying their exact sum, however wide (one too
// wide for its field refuses the debit); CR LF after every line;
// Windows-1252. The bytes go to `write` a share at a time, so that a large
// file never sits in memory whole. A credit or debit that does not fit
// throws FieldTooWide as the line functions above do, adding nothing.
class FileLines {
public:
    FileLines(QString hoSolId, std::function<void(QByteArray&)> write);
    void addCredit(const Credit& credit);
    // The debit, and the rest of the bytes.
    void finish(const QDate& day, int batch);

private:
    QString hoSolId_;
    std::function<void(QByteArray&)> write_;
    QByteArray share_;
    MoneyTotal sum_;
};

// The whole file: the credits in their order, then the debit.
QByteArray fileBytes(const QString& hoSolId, const QDate& day, int batch, std::vector<Credit> credits);

// A head office's SOL ID is eight digits; only then does it name files.
bool isValidHoSolId(const QString& hoSolId);
// "<HO SOL ID>_dazod_<batch>_<ddMMyyyyhhmm>.txt".
QString fileName(const QString& hoSolId, int batch, const QDateTime& stamp);
// Whether a name is one of this head office's TTUM files: it begins with
// the SOL ID and "_dazod_" and ends in ".txt".
bool isTtumFileName(const QString& hoSolId, const QString& name);
// Whether a name is a TTUM file of any head office.
bool isAnyTtumFileName(const QString& name);

} // namespace corvalis::ttum
