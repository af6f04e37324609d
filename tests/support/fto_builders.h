#pragma once

#include "platform/sql_connection.h"
#include "platform/sql_values.h"
#include "seed/server_builder.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <ostream>
#include <vector>

QT_BEGIN_NAMESPACE
// Shows texts as texts in the tests' failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

namespace corvalis::test {

inline QDateTime at(int y, int m, int d, int hh = 0, int mm = 0) { return QDateTime(QDate(y, m, d), QTime(hh, mm)); }
inline QString stamp(int y, int m, int d, int hh = 0, int mm = 0) { return sqlvalue::dateTime(at(y, m, d, hh, mm)); }

// Values as text, a null as "<null>", so that rows compare whatever types
// the driver hands back.
QStringList texts(const Row& row);

// One payment of a built FTO; what is left empty comes from the builder's
// defaults.
struct Pay {
    QVariant flag;
    QVariant processDate;
    QVariant updateChk;
    QVariant formno;
    qint64 paise = 10000;
    QString reference; // empty: the next "REF<n>", n in five digits
    QString account;
    QString pocode;
    QString name;
    QString transDate; // dd/MM/yyyy
    QVariant rejectionReason;
};

// What an area's tests take for granted in the FTOs they build. Payments
// and FTOs are numbered from 1 in the order they are built, every payment
// counted whether its reference is given or not.
struct FtoDefaults {
    // %1: the FTO's number, in six digits. Empty: the number the spec gives.
    QString ftoNumber = QStringLiteral("GJ3806001_011226FTO_%1");
    QDateTime tdate;
    QDateTime tdate2 = at(2026, 12, 1);
    QString pocode = QStringLiteral("SO1");
    QString poname = QStringLiteral("Vidyanagar SO");
    QString transDate = QStringLiteral("01/12/2026");
    // {n}: the payment's number; {ref}: its reference.
    QString workerName = QStringLiteral("Worker {n}");
    // The account of a payment that gives none; none when empty.
    std::function<QString(int number, const QString& reference)> account = [](int number, const QString&) {
        return QStringLiteral("3880%1").arg(number, 6, 10, QLatin1Char('0'));
    };
    // The processing date of a payment with an outcome and no date given.
    QVariant settledOn;
};

// Builds FTOs in any state on a server of the stand-in (dedaridiz with the
// money-order tables and the tool's tables), and reads them back.
class FtoBuilder {
public:
    FtoBuilder(seed::ServerBuilder& server, QString sealSalt, FtoDefaults defaults = {});

    SqlConnection& db() { return server_.connection(); }
    const QString& salt() const { return salt_; }

    // An FTO with its payments; NumberRecd and AmountRecd count them unless
    // the spec gives them.
    QString addFto(seed::FtoSpec spec, const std::vector<Pay>& payments);
    // One more payment of an FTO, its empty fields taken from the defaults.
    // The FTO's totals stay as they are.
    void addPayment(const QString& serial, seed::PaymentSpec payment);

    // Writes the seals a closing would have written, on the FTO and on its
    // payments that have an outcome, worked out apart from the product.
    void seal(const QString& serial);
    // Moves an FTO, header and payments, into the backup tray.
    void sendToBackupTray(const QString& serial);
    // Moves one payment, found by its reference, into `table`
    // (WorkerRecords_archive or WorkerRecordsback), or deletes it when
    // `table` is empty; its FTO's header stays where it is.
    void movePayment(const QString& reference, const QString& table);
    // One credit of FinacleTransactions for each payment of the FTO.
    void stageCredits(const QString& serial, const QString& preparedDate, const QString& status,
                      const QVariant& processedDate);
    void addMapping(const QVariant& oldAccount, const QString& finacle, const QString& solId);

    // Named columns of one FTO (empty when there is none), or of its
    // payments in stored order.
    Row fto(const QString& serial, const QString& columns);
    std::vector<Row> payments(const QString& serial, const QString& columns);

    // Whether the stored seals are the ones the closed values give,
    // recomputed apart from the product.
    bool ftoSealFresh(const QString& serial);
    int freshPaymentSeals(const QString& serial);

    // Every row of the tables FTO changes touch, for "nothing changed".
    QStringList snapshot();

private:
    seed::ServerBuilder& server_;
    QString salt_;
    FtoDefaults defaults_;
    int ftoCount_ = 0;
    int paymentCount_ = 0;
};

} // namespace corvalis::test
