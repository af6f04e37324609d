#include "trays/xml_file_trays.h"

#include "context/app_context.h"
#include "db/server_connection.h"
#include "db/tables.h"
#include "platform/errors.h"
#include "platform/sql_values.h"
#include "trays/manual_pay_file.h"

#include <QSet>

namespace corvalis::xmlfile {

using trays::serialsOf;
using trays::trayColumns;
using trays::trayRows;

namespace {

const QString loadFailureMessage =
    QStringLiteral("DAZOD Login not Exists. First Run Sorvik Tool and Rerun this tool...");

// A transmitted 'sign' FTO not yet chosen, none of whose flagged payments
// went out in a file already. `payments` is the payments table that goes
// with the header table `f`.
QString stillChoosable(const QString& payments)
{
    return QStringLiteral(
               "f.MsgSerial2 IS NOT NULL AND substr(f.FTONumber, 1, 4) = 'sign' COLLATE NOCASE"
               " AND f.MsgSerial NOT IN (SELECT x.MsgSerial FROM dedaridiz.te_xmlfile x)"
               " AND NOT EXISTS (SELECT 1 FROM dedaridiz.%1 w WHERE w.MsgSerial = f.MsgSerial AND w.Flag IS NOT NULL"
               " AND w.ReferenceNo IN (SELECT m.REF_NO FROM dedaridiz.manual_pay m))")
        .arg(payments);
}

TrayRows chosenFtos(SqlConnection& c)
{
    return trayRows(c, Sql(QStringLiteral("SELECT %1 FROM dedaridiz.te_xmlfile").arg(trayColumns())), Source::TeXmlfile);
}

TrayRows searchIn(SqlConnection& c, const QString& headers, const QString& payments, const QString& text, Source source)
{
    // "FTO", any one character, then the typed text taken literally.
    const QString pattern = QStringLiteral("%FTO_") + sqlvalue::likeLiteral(text) + QStringLiteral("%");
    return trayRows(c,
                    Sql(QStringLiteral("SELECT %1 FROM dedaridiz.%2 f WHERE f.FTONumber LIKE ? ESCAPE '\\' AND %3")
                            .arg(trayColumns(QStringLiteral("f")), headers, stillChoosable(payments)),
                        {pattern}),
                    source);
}

} // namespace

TrayRows load(AppContext& context)
{
    ConnectServer(context);
    SqlConnection& c = context.connection();
    // A file whose making was cut short is put right while its rows can
    // still say whether they were committed: the tables' clean-up forgets
    // the rows of payments still in the master tray.
    manualpay::finishInterruptedFiles(context);
    TrayRows chosen;
    try {
        manualpay::prepareTables(c);
        chosen = chosenFtos(c);
        manualpay::dropChosenFtosAlreadySent(c);
    } catch (const Error&) {
        context.prompter.info(loadFailureMessage + c.lastStatement(), titles::infoDone);
    }
    return chosen;
}

Trays refill(AppContext& context, const QDate& from, const QDate& to)
{
    SqlConnection& c = context.connection();
    Trays trays;
    trays.processed = trayRows(
        c,
        Sql(QStringLiteral("SELECT %1 FROM dedaridiz.FilesReceived f WHERE f.DateUpd >= ? AND f.DateUpd < ? AND %2")
                .arg(trayColumns(QStringLiteral("f")), stillChoosable(QStringLiteral("WorkerRecords"))),
            {sqlvalue::dateTime(from), sqlvalue::dateTime(to.addDays(1))}),
        Source::FilesReceived);
    trays.chosen = chosenFtos(c);
    return trays;
}

Search search(AppContext& context, const QString& typed)
{
    return trays::search(context, typed, [&](const QString& text) {
        SqlConnection& c = context.connection();
        TrayRows found = searchIn(c, QStringLiteral("FilesReceived"), QStringLiteral("WorkerRecords"), text,
                                  Source::FilesReceived);
        if (found.empty() && manualpay::archiveTablesExist(c))
            found = searchIn(c, QStringLiteral("FilesReceived_archive"), QStringLiteral("WorkerRecords_archive"), text,
                             Source::FilesReceivedArchive);
        return found;
    });
}

void choose(AppContext& context, const TrayRows& rows)
{
    SqlConnection& c = context.connection();
    const QString columns = tables::filesReceived().firstColumns(tables::trayHeaderColumns()).columnNames().join(", ");
    // A row read from te_xmlfile and moved out of it has no table of its
    // own: its header is taken where Generate would take its payments,
    // FilesReceived first, then the archive.
    QStringList current;
    QStringList archived;
    for (const TrayRow& row : rows) {
        if (row.source != Source::FilesReceivedArchive)
            current.append(row.msgSerial);
        if (row.source != Source::FilesReceived)
            archived.append(row.msgSerial);
    }
    const auto copy = [&](const QString& table, const QStringList& serials) {
        if (serials.isEmpty())
            return;
        // An FTO already chosen (by another copy of the tool) stays one row.
        c.execute(Sql(QStringLiteral("INSERT INTO dedaridiz.te_xmlfile (%1) SELECT %1 FROM dedaridiz.%2 WHERE MsgSerial %3"
                                     " AND MsgSerial NOT IN (SELECT x.MsgSerial FROM dedaridiz.te_xmlfile x)")
                          .arg(columns, table, inBoundList),
                      {boundList(serials)}));
    };
    Transaction transaction(c);
    copy(tables::filesReceived().name, current);
    if (!archived.isEmpty() && manualpay::archiveTablesExist(c))
        copy(tables::filesReceivedArchive().name, archived);
    // The left tray shows what te_xmlfile holds: a row whose header is gone
    // from its table is refused, not shown as chosen.
    QStringList missing;
    const auto chosen = c.rows(Sql(QStringLiteral("SELECT MsgSerial FROM dedaridiz.te_xmlfile WHERE MsgSerial %1").arg(inBoundList),
                                   {boundList(serialsOf(rows))}));
    QSet<QString> present;
    for (const Row& row : chosen)
        present.insert(row.value(0).toString());
    for (const TrayRow& row : rows)
        if (!present.contains(row.msgSerial))
            missing.append(row.ftoNumber);
    if (!missing.isEmpty())
        throw Error(QStringLiteral("These FTOs have moved or gone since the trays were read; nothing was chosen: %1")
                        .arg(missing.join(QStringLiteral(", "))));
    transaction.commit();
}

void unchoose(AppContext& context, const TrayRows& rows)
{
    SqlConnection& c = context.connection();
    Transaction transaction(c);
    c.execute(Sql(QStringLiteral("DELETE FROM dedaridiz.te_xmlfile WHERE MsgSerial %1").arg(inBoundList),
                  {boundList(serialsOf(rows))}));
    transaction.commit();
}

} // namespace corvalis::xmlfile
