/*
 * Finds FTOs in the held-up state with one query over FilesReceived, which uses the
 * states::ftoHeldUp condition and the columns the caller asks for. The query serves both a quick
 * existence check and the report. The report lists one FTO number per line under a dated header,
 * ordered by number and then serial. The file is committed only if at least one row was written.
 */
#include "transfer/heldup_report.h"

#include "context/app_context.h"
#include "db/states.h"
#include "platform/sql_values.h"
#include "report/report_writer.h"

namespace corvalis::transfer {

namespace {
QString heldUpFtos(const QString& columns)
{
    return QStringLiteral("SELECT %1 FROM dedaridiz.FilesReceived f WHERE %2").arg(columns, states::ftoHeldUp(QStringLiteral("f")));
}
} // namespace

bool anyFtoHeldUp(AppContext& context)
{
    // Selecting a constant with LIMIT 1 stops at the first held-up FTO.
    return context.connection().hasRow(Sql(heldUpFtos(QStringLiteral("1")) + QStringLiteral(" LIMIT 1")));
}

std::optional<QString> writeHeldUpReport(AppContext& context)
{
    report::ReportFile file(context.programFolder,
                            report::timestampedName(QStringLiteral("heldup_FTOs"), context.clock.now()));
    file.setHeader(report::headers::oneBlankLine(
        QStringLiteral("FTO held up due to some problem as on ") + sqlvalue::displayDate(context.clock.today()),
        report::rule(49), {QStringLiteral(" FTO Number     ")}));
    const report::LineLayout line{report::Column::unpadded()};
    context.connection().forEachRow(
        Sql(heldUpFtos(QStringLiteral("f.FTONumber")) + QStringLiteral(" ORDER BY f.FTONumber, f.MsgSerial")),
        [&](const Row& row) { file.addRow(line.line({row.value(0)})); });
    if (!file.hasRows())
        return std::nullopt;
    return file.commit();
}

} // namespace corvalis::transfer
