#include "app/startup_checks.h"

#include "context/menu_state.h"
#include "context/app_context.h"
#include "db/states.h"
#include "db/tables.h"
#include "db/text_keys.h"
#include "db/upgrade_schema.h"
#include "platform/sql_values.h"

namespace corvalis::startup {

namespace {

const QString notBegun = QStringLiteral("N");

// Two values of the day record, as dates where they read as dates and as
// text otherwise; a null equals only a null.
bool sameDayRecordValue(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    const auto atA = sqlvalue::parseDateTime(a.toString().trimmed());
    const auto atB = sqlvalue::parseDateTime(b.toString().trimmed());
    if (atA && atB)
        return *atA == *atB;
    return a.toString().trimmed() == b.toString().trimmed();
}

// Today is the current date at midnight, so a working date carrying a time
// of day is never today.
bool isToday(const QVariant& value, const QDate& today)
{
    if (value.isNull())
        return false;
    const auto at = sqlvalue::parseDateTime(value.toString().trimmed());
    return at && *at == QDateTime(today, QTime(0, 0));
}

} // namespace

bool shortDatePictureAccepted(const QString& picture)
{
    const QString p = picture.left(10);
    return p.mid(0, 2) == QLatin1String("dd") && p.mid(3, 2) == QLatin1String("MM")
        && p.mid(6, 4) == QLatin1String("yyyy");
}

void checkShortDateFormat(AppContext& context)
{
    if (shortDatePictureAccepted(context.locale.shortDateFormat()))
        return;
    context.prompter.info(
        QStringLiteral("Change the system date format to dd/mm/yyyy using Control panel and then retry...."),
        titles::infoDone);
    context.endProgram();
}

bool toolTablesPresent(AppContext& context)
{
    return context.connection().tableExists(tables::database, QStringLiteral("finaclemaster"));
}

void checkWorkingDay(AppContext& context)
{
    const auto day = context.connection().firstRow(Sql("SELECT * FROM post.last_working_day"));
    if (!day) {
        context.prompter.info(QStringLiteral("Required data in Post is Missing...."), titles::infoDone);
        context.endProgram();
    }
    const QVariant workingDate = day->value(0);
    const bool dayNotBegun = textkey::same(day->value(2).toString(), notBegun);
    const bool notToday = !isToday(workingDate, context.clock.today());
    const bool datesDiffer = !sameDayRecordValue(day->value(3), workingDate);
    if (!dayNotBegun && !notToday && !datesDiffer)
        return;
    if (dayNotBegun)
        context.prompter.info(QStringLiteral("Day Begin and use this tool...."), titles::infoDone);
    if (notToday)
        context.prompter.info(QStringLiteral("System Date and Meridal don't matches...."), titles::infoDone);
    context.prompter.info(QStringLiteral("System Date and Meridal date don't matches...."), titles::infoDone);
    context.endProgram();
}

void ensureSchemaUpToDate(AppContext& context)
{
    // The upgrade reconnects, so the shared connection is asked for afresh
    // after each run of it. A run that completed but left the flag below 3
    // (its key held back by repeated references, already reported) is not
    // repeated in the same start.
    bool upgraded = false;
    if (!context.connection().tableExists(tables::database, QStringLiteral("Environment"))) {
        UpgradeSchema(context);
        upgraded = true;
    }
    if (!context.connection().column(tables::database, QStringLiteral("Environment"), QStringLiteral("flag"))) {
        context.connection().execute(Sql("ALTER TABLE dedaridiz.Environment ADD COLUMN flag int NULL"));
        UpgradeSchema(context);
        upgraded = true;
    }
    if (!upgraded && !context.connection().hasRow(Sql("SELECT flag FROM dedaridiz.Environment WHERE flag = 3")))
        UpgradeSchema(context);
    else
        createIndexes(context.connection());
}

void clearSealsOfOpenPayments(AppContext& context)
{
    context.connection().execute(
        Sql(QStringLiteral("UPDATE dedaridiz.WorkerRecords SET UpdateChk = NULL WHERE %1 AND UpdateChk IS NOT NULL")
                .arg(states::paymentOpen())));
}

void checkHeadOffice(AppContext& context, MenuState& menu)
{
    // The category is one character wide, so it never carries a trailing
    // blank, and its column compares without regard to case.
    if (context.connection().hasRow(Sql("SELECT * FROM post.default_po_name WHERE pocategory = 'H'")))
        return;
    context.prompter.info(
        QStringLiteral("This Tool will work only in Head Post offices. If HO Go to Tools->Mapping Offices..."),
        titles::infoDone);
    menu.setEnabled(headOfficeEntries(), false);
}

} // namespace corvalis::startup
