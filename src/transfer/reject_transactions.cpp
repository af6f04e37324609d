/*
 * Records Finacle's refusals in the staging table, where a credit is found by its Finacle number
 * (letter case and trailing blanks ignored) within the half-open range of one extraction day.
 * checkNumber tells the user why a number cannot be refused, and otherwise returns the number's
 * first credit. rejectNumber then sets Status and Remarks on every credit matching that number and
 * day. rewriteTtumFiles hands the day to the TTUM writer with the current time as the stamp.
 */
#include "transfer/reject_transactions.h"

#include "context/app_context.h"
#include "db/states.h"
#include "db/text_keys.h"
#include "platform/money.h"
#include "platform/parallel_read.h"
#include "platform/sql_values.h"
#include "transfer/ttum_generate.h"

namespace corvalis::reject {

namespace {

const QString ofDay = QStringLiteral("PreparedDate >= ? AND PreparedDate < ?");

// The credits' Finacle numbers come from the mappings, from outside the
// tool: one is the number typed whatever its letter case and trailing blanks.
const QString ofNumber = textkey::key(QStringLiteral("FinacleNumber")) + QStringLiteral(" = ?");

// Binds in the order ofNumber then ofDay take them: the number without trailing blanks, then the
// day's start and the next day's start.
QVariantList numberAndDay(const QString& number, const QDate& day)
{
    const auto range = sqlvalue::dayRange(day);
    return {textkey::withoutTrailingBlanks(number), range.from, range.until};
}

} // namespace

const QStringList& reasons()
{
    static const QStringList list = {QStringLiteral("Invalid AC Number"), QStringLiteral("Account Closed"),
                                     QStringLiteral("Account Trf Out"), QStringLiteral("Silent AC")};
    return list;
}

NumberCheck checkNumber(AppContext& context, const QDate& day, const QString& typed)
{
    const QString number = typed.trimmed();
    if (number.isEmpty()) {
        context.prompter.info(QStringLiteral("Finacle Number should not be blank..."), titles::message);
        return {};
    }
    SqlConnection& c = context.connection();
    QVariantList binds = numberAndDay(number, day);
    // The status bind comes last, matching "Status = ?" after both conditions.
    binds.append(states::rejected);
    // Mostly no such credit, which only a pass over the day's credits tells.
    if (anyRowInParallel(c, QStringLiteral("dedaridiz.FinacleTrantemp"),
                         QStringLiteral("%1 AND %2 AND Status = ?").arg(ofNumber, ofDay), binds)) {
        context.prompter.info(QStringLiteral("This Finacle Number Already Rejected..."), titles::message);
        return {};
    }
    // Status is not filtered here, since the check above already returned if any credit was
    // refused. ORDER BY ReferenceNo makes the lowest reference number the "first" credit whose
    // MeridalNo and amount are shown.
    const auto first = c.firstRow(Sql(QStringLiteral("SELECT MeridalNo, Amount FROM dedaridiz.FinacleTrantemp"
                                                     " WHERE %1 AND %2 ORDER BY ReferenceNo")
                                          .arg(ofNumber, ofDay),
                                      numberAndDay(number, day)));
    if (!first) {
        context.prompter.info(QStringLiteral("Finacle Number doesn't Exists..."), titles::message);
        return {};
    }
    // Amount is stored in paise: 15050 becomes "150.50".
    return {true, first->value(0).toString(), Money::fromPaise(first->value(1).toLongLong()).fixed2()};
}

int rejectNumber(AppContext& context, const QDate& day, const QString& typed, const QString& reason)
{
    const QString number = typed.trimmed();
    SqlConnection& c = context.connection();
    // The SET values come first, then the WHERE's number and day range, matching the placeholders'
    // order.
    QVariantList binds{states::rejected, reason.trimmed()};
    binds.append(numberAndDay(number, day));
    Transaction transaction(c);
    const int changed = c.execute(Sql(QStringLiteral("UPDATE dedaridiz.FinacleTrantemp SET Status = ?, Remarks = ?"
                                                     " WHERE %1 AND %2")
                                          .arg(ofNumber, ofDay),
                                      binds));
    transaction.commit();
    // A count of zero means no credit to that number on that day; the commit then changed nothing.
    if (changed == 0)
        context.prompter.info(QStringLiteral("No credit to ") + number +
                                  QStringLiteral(" exists for this date. Nothing is updated..."),
                              titles::message);
    else
        context.prompter.info(QStringLiteral("Reason for ") + number + QStringLiteral(" Updated sucessfully..."),
                              titles::message);
    return changed;
}

QStringList rewriteTtumFiles(AppContext& context, const QDate& day)
{
    return ttum::writeTtumFiles(context, day, context.clock.now());
}

} // namespace corvalis::reject
