#include "reports/non_received_ftos.h"

#include "context/app_context.h"
#include "db/text_keys.h"
#include "platform/sql_values.h"
#include "reports/report_support.h"
#include "reports/web_site_imports.h"
#include "report/report_writer.h"

#include <QSet>
#include <vector>

namespace corvalis::reports {

using report::Column;
using report::Format;

namespace {

const QStringList headerTables = {QStringLiteral("FilesReceived"), QStringLiteral("FilesReceivedback"),
                                  QStringLiteral("FilesReceived_archive")};

// Whether any header of the office (master tray, backup tray, archive)
// satisfies the condition on its alias f.
QString receivedAnywhere(const QString& condition)
{
    QStringList tests;
    for (const QString& table : headerTables)
        tests << QStringLiteral("EXISTS (SELECT 1 FROM dedaridiz.%1 f WHERE %2)").arg(table, condition);
    return QStringLiteral("(") + tests.join(QStringLiteral(" OR ")) + QStringLiteral(")");
}

// The site lists a serial in whatever form it likes; the server compared it
// with the stored serial as an identifier.
Sql ovraNotReceived()
{
    return Sql(QStringLiteral("SELECT o.Tdate, o.FTONumber FROM dedaridiz.Ftoovracompare o WHERE NOT %1 ORDER BY o.rowid")
                   .arg(receivedAnywhere(textkey::matches(QStringLiteral("f.FTONumber"), QStringLiteral("trim(o.FTONumber)"))
                                         + QStringLiteral(" AND f.MsgSerial = guid(o.MessageSerial)"))));
}

// One FTO of the scheme site's list.
struct DazodFto {
    Row row; // FTONumber, UTRNo, Creditdate, RejectFTO
    QString key; // the number without blanks around it, as textkey compares it
};

std::vector<DazodFto> dazodList(SqlConnection& connection)
{
    std::vector<DazodFto> list;
    connection.forEachRow(Sql("SELECT FTONumber, UTRNo, Creditdate, RejectFTO FROM dedaridiz.FTODazodCompare ORDER BY rowid"),
                          [&](const Row& r) {
                              list.push_back({r, textkey::keyOf(report::withoutBlanks(r.value(0).toString()).toString())});
                          });
    return list;
}

// Finds which of the scheme site's numbers occur anywhere inside a set of
// FTO numbers, comparing as the server compared them: the ASCII letters
// without regard to case, every other character as it is. Every stored
// number begins
// with "sign_", so a number is found at an occurrence of "sign_": there one
// look-up per distinct length of the numbers sought replaces a scan of all
// numbers for each one sought.
class ContainedNumbers {
public:
    explicit ContainedNumbers(const std::vector<DazodFto>& list)
    {
        for (const DazodFto& fto : list) {
            if (fto.key.startsWith(marker)) {
                byMarker_.insert(fto.key);
                lengths_.insert(fto.key.size());
            } else {
                others_.insert(fto.key);
            }
        }
    }
    // Looks inside one FTO number.
    void look(const QString& number)
    {
        const QString text = textkey::keyOf(number);
        for (qsizetype at = text.indexOf(marker); at >= 0; at = text.indexOf(marker, at + 1))
            for (qsizetype length : lengths_) {
                const QString part = text.mid(at, length);
                if (part.size() == length && byMarker_.contains(part))
                    found_.insert(part);
            }
        for (const QString& other : others_)
            if (text.contains(other))
                found_.insert(other);
    }
    bool found(const QString& key) const { return found_.contains(key); }

private:
    static inline const QString marker = QStringLiteral("sign_");
    QSet<QString> byMarker_, others_, found_;
    QSet<qsizetype> lengths_;
};

// The numbers among which the scheme site's numbers are looked for: every
// header's (master tray, backup tray, archive), or the Ovra site's list.
void lookInHeaders(SqlConnection& connection, ContainedNumbers& numbers)
{
    for (const QString& table : headerTables)
        connection.forEachRow(Sql(QStringLiteral("SELECT FTONumber FROM dedaridiz.%1 WHERE FTONumber IS NOT NULL").arg(table)),
                              [&](const Row& r) { numbers.look(r.value(0).toString()); });
}

void lookInOvraList(SqlConnection& connection, ContainedNumbers& numbers)
{
    connection.forEachRow(Sql("SELECT FTONumber FROM dedaridiz.Ftoovracompare WHERE FTONumber IS NOT NULL"),
                          [&](const Row& r) { numbers.look(r.value(0).toString()); });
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

void writeDazodSection(report::ReportFile& report, const QStringList& heading, const std::vector<DazodFto>& list,
                       const ContainedNumbers& found, const report::LineLayout& line)
{
    report.startGroup(heading);
    for (const DazodFto& fto : list)
        if (!found.found(fto.key))
            report.addRow(line.line(fto.row));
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
    const std::vector<DazodFto> dazod = dazodList(connection);
    ContainedNumbers received(dazod), onOvra(dazod);
    if (!dazod.empty()) {
        lookInHeaders(connection, received);
        lookInOvraList(connection, onOvra);
    }
    writeDazodSection(report,
                      sectionHeader(QStringLiteral("FTO Exists in Dazod Website but not received in Post office as on "),
                                    today, 89, dazodHeadings, 90),
                      dazod, received, dazodLine);
    writeDazodSection(report,
                      sectionHeader(QStringLiteral("FTO Exists in Dazod Website but not found in Ovra website as on "),
                                    today, 89, dazodHeadings, 90),
                      dazod, onOvra, dazodLine);
    report::showReport(context, report.commit());
}

} // namespace corvalis::reports
