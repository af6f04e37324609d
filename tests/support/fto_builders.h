#pragma once

#include "platform/sql_connection.h"
#include "platform/sql_values.h"
#include "seed/server_builder.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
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

// One payment of a built FTO; the rest of the row is filled in.
struct Pay {
    QVariant flag;
    QVariant processDate;
    QVariant updateChk;
    QVariant formno;
    qint64 paise = 10000;
};

// Builds FTOs in any state on a server of the stand-in (dedaridiz with the
// money-order tables and the tool's tables), and reads them back. Payments
// belong to office SO1 "Vidyanagar SO"; FTO numbers and references count
// up from the first one built.
class FtoBuilder {
public:
    FtoBuilder(seed::ServerBuilder& server, QString sealSalt);

    SqlConnection& db() { return server_.connection(); }
    const QString& salt() const { return salt_; }

    // An FTO with its payments; NumberRecd and AmountRecd count them unless
    // the spec gives them. Tdate2 is 01/12/2026 unless given.
    QString addFto(seed::FtoSpec spec, const std::vector<Pay>& payments);

    // Writes the seals a closing would have written, on the FTO and on its
    // payments that have an outcome, worked out apart from the product.
    void seal(const QString& serial);
    // Moves an FTO, header and payments, into the backup tray.
    void sendToBackupTray(const QString& serial);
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
    int ftoCount_ = 0;
    int paymentCount_ = 0;
};

} // namespace corvalis::test
