#include "reports/report_support.h"

#include "db/app_context.h"
#include "db/server_connection.h"
#include "ui/report_writer.h"

namespace corvalis::reports {

SqlConnection& sharedConnection(AppContext& context, ConnectFailure onFailure)
{
    if (!context.serverConnection) {
        if (onFailure == ConnectFailure::EndsProgram)
            ConnectServer(context);
        else
            context.serverConnection = openServerAsSa(context, context.serverName, context.saPassword);
    }
    return context.connection();
}

sqlvalue::DayRange financialYear(int year)
{
    return {sqlvalue::dateTime(QDate(year, 4, 1)), sqlvalue::dateTime(QDate(year + 1, 4, 1))};
}

QStringList officeLineHeader(const QString& title, const QString& firstRule, const QStringList& columns,
                             const QString& lastRule)
{
    QStringList lines = report::headers::officeLine(QString(), QString(), title, firstRule, columns);
    lines.last() = lastRule;
    return lines;
}

} // namespace corvalis::reports
