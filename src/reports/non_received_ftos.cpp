#include "reports/non_received_ftos.h"

#include "db/app_context.h"
#include "platform/sql_values.h"
#include "reports/report_support.h"
#include "reports/web_site_imports.h"
#include "ui/report_writer.h"

namespace corvalis::reports {

using report::Column;
using report::Format;

namespace {

const QStringList headerTables = {QStringLiteral("FilesReceived"), QStringLiteral("FilesReceivedback"),
                                  QStringLiteral("FilesReceived_archive")};

// A LIKE pattern, made in SQL, that finds the trimmed value anywhere in a
// number, its own '%' and '_' taken literally.
QString containing(const QString& value)
{
    return QStringLiteral("'%' || replace(replace(replace(trim(%1), '\\', '\\\\'), '%', '\\%'), '_', '\\_') || '%'")
        .arg(value);
}

// Whether any header of the office (master tray, backup tray, archive)
// satisfies the condition on its alias f.
QString receivedAnywhere(const QString& condition)
{
    QStringList tests;
    for (const QString& table : headerTables)
        tests << QStringLiteral("EXISTS (SELECT 1 FROM dedaridiz.%1 f WHERE %2)").arg(table, condition);
    return QStringLiteral("(") + tests.join(QStringLiteral(" OR ")) + QStringLiteral(")");
}

Sql ovraNotReceived()
{
    return Sql(QStringLiteral("SELECT o.Tdate, o.FTONumber FROM dedaridiz.Ftoovracompare o WHERE NOT %1 ORDER BY o.rowid")
                   .arg(receivedAnywhere(QStringLiteral("f.FTONumber = trim(o.FTONumber)"
                                                        " AND f.MsgSerial = trim(o.MessageSerial)"))));
}

// A number found whole is received; otherwise one that contains it is.
Sql dazodNotReceived()
{
    const QString exact = receivedAnywhere(QStringLiteral("f.FTONumber = trim(d.FTONumber)"));
    const QString contained =
        receivedAnywhere(QStringLiteral("f.FTONumber LIKE %1 ESCAPE '\\'").arg(containing(QStringLiteral("d.FTONumber"))));
    return Sql(QStringLiteral("SELECT d.FTONumber, d.UTRNo, d.Creditdate, d.RejectFTO FROM dedaridiz.FTODazodCompare d"
                              " WHERE NOT %1 AND NOT %2 ORDER BY d.rowid")
                   .arg(exact, contained));
}

Sql dazodNotOnOvra()
{
    return Sql(QStringLiteral("SELECT d.FTONumber, d.UTRNo, d.Creditdate, d.RejectFTO FROM dedaridiz.FTODazodCompare d"
                              " WHERE NOT EXISTS (SELECT 1 FROM dedaridiz.Ftoovracompare o"
                              " WHERE o.FTONumber LIKE %1 ESCAPE '\\') ORDER BY d.rowid")
                   .arg(containing(QStringLiteral("d.FTONumber"))));
}

const QStringList dazodHeadings = {
    QStringLiteral("  FTO Number                           |   UTRNo          | Credit           | Rejected "),
    QStringLiteral("                                       |                  |  Date            |   Status ")};

QStringList sectionHeader(const QString& title, const QDate& today, int firstRule, const QStringList& headings,
                          int lastRule)
{
    return officeLineHeader(title + sqlvalue::displayDate(today), report::rule(firstRule), headings,
                            report::rule(lastRule));
}

void writeSection(SqlConnection& connection, report::ReportFile& report, const QStringList& heading, const Sql& rows,
                  const report::LineLayout& line)
{
    report.startGroup(heading);
    connection.forEachRow(rows, [&](const Row& r) { report.addRow(line.line(r)); });
    report.endGroup();
}

} // namespace

void runNonReceivedFtoReport(AppContext& context, bool csvImported)
{
    if (!csvImported)
        context.prompter.info(
            QStringLiteral("You are seeing Old report. For latest report download related data from Ovra and DAZOD....."),
            titles::dataTransfer);
    SqlConnection& connection = sharedConnection(context);
    ensureWebCompareTables(connection);
    const QDate today = context.clock.today();
    report::ReportFile report(context.programFolder, QStringLiteral("notrecovradazod.txt"));

    const report::LineLayout ovraLine{Column::left(13, Format::Date), Column::left(80)};
    const report::LineLayout dazodLine{Column::left(45), Column::left(22), Column::left(17), Column::blanks(2),
                                       Column::unpadded()};
    writeSection(connection, report,
                 sectionHeader(QStringLiteral("FTO Exists in ovra Website but not received in Post office as on "), today,
                               63,
                               {QStringLiteral("  Received  |  FTO Number                   "),
                                QStringLiteral("    Date    |                               ")},
                               63),
                 ovraNotReceived(), ovraLine);
    writeSection(connection, report,
                 sectionHeader(QStringLiteral("FTO Exists in Dazod Website but not received in Post office as on "),
                               today, 89, dazodHeadings, 90),
                 dazodNotReceived(), dazodLine);
    writeSection(connection, report,
                 sectionHeader(QStringLiteral("FTO Exists in Dazod Website but not found in Ovra website as on "), today,
                               89, dazodHeadings, 90),
                 dazodNotOnOvra(), dazodLine);
    report::showReport(context, report.commit());
}

} // namespace corvalis::reports
