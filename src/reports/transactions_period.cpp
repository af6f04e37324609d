/*
 * Writes the transactions report for a span of days. The span becomes one [from, until) pair that
 * is passed to writeTransactionsReport, together with every file number, a period heading and a
 * reference column wider than the day report's 30.
 */
#include "reports/transactions_period.h"

#include "context/app_context.h"
#include "platform/sql_values.h"
#include "report/report_writer.h"

namespace corvalis::reports {

namespace {

// The period layout widens the reference column past the day report's.
int referenceWidth(TransactionKind kind) { return kind == TransactionKind::Processed ? 40 : 37; }

// Each kind has its own title and heading widths: Processed uses rules 143 wide, Rejected 120, and
// the combined heading adds a Status column with rules 147 and 148. The Rejected and combined
// titles put two blanks after "from".
QStringList periodHeader(const QDate& from, const QDate& to, TransactionKind kind)
{
    const QString fromDate = sqlvalue::displayDate(from);
    const QString toDate = sqlvalue::displayDate(to);
    switch (kind) {
    case TransactionKind::Processed:
        return report::headers::threeBlankLines(
            QStringLiteral("Report on details transactions processed for a period from ") + fromDate
                + QStringLiteral(" to ") + toDate,
            report::rule(143),
            {QStringLiteral(" Sol ID  |  Finacle  |Meridal            | Worker Name            | Reference No                                  |  POcode       |    Amount "),
             QStringLiteral("         |  A/c No.  | A/c No            |                        |                                               |               |           ")},
            report::rule(143));
    case TransactionKind::Rejected:
        return report::headers::threeBlankLines(
            QStringLiteral("Report on details transactions rejected for a period from  ") + fromDate
                + QStringLiteral(" To ") + toDate,
            report::rule(120),
            {QStringLiteral(" Sol ID  |  Finacle  |Meridal            | Worker Name            | Reference No                     |  POcode       |    Amount "),
             QStringLiteral("         |  A/c No.  | A/c No            |                        |                                  |               |           ")},
            report::rule(120));
    case TransactionKind::Both:
        break;
    }
    return report::headers::threeBlankLines(
        QStringLiteral("Report on details transactions Processed / Rejected for a period from  ") + fromDate
            + QStringLiteral(" to ") + toDate,
        report::rule(147),
        {QStringLiteral(" Sol ID  |  Finacle  |Meridal            | Worker Name            | Reference No                     |  POcode       |    Amount    |   Status                 "),
         QStringLiteral("         |  A/c No.  | A/c No            |                        |                                  |               |              |                 ")},
        report::rule(148));
}

} // namespace

// The bounds come from two different day ranges: the first moment of `from` and the exclusive end
// of `to`'s own range, so all of `to` is included. A three-day period gives one range spanning all
// three days.
void runPeriodTransactionsReport(AppContext& context, const QDate& from, const QDate& to, TransactionKind kind)
{
    // A From date after the To date leaves no moment between the bounds:
    // the report is empty, as for a period without payments.
    const TransactionsFilter filter{sqlvalue::dayRange(from).from, sqlvalue::dayRange(to).until, kind,
                                    allFileNumbers};
    // referenceWidth gives 40 for Processed and 37 for the other kinds.
    writeTransactionsReport(context, filter, periodHeader(from, to, kind), referenceWidth(kind));
}

} // namespace corvalis::reports
