#include "transfer/office_mapping.h"

#include "context/actions.h"
#include "context/app_context.h"
#include "context/menu_state.h"
#include "db/text_keys.h"

namespace corvalis::transfer {

namespace {
// The office the clerk chose, by its code as Meridal keeps it: compared
// without regard to case or trailing blanks.
const QString ofOffice = textkey::matches(QStringLiteral("Pocode"), QStringLiteral("?"));

// What the user is told when the office was no longer unmapped.
QString mappedMeanwhileMessage(SqlConnection& db, const QString& pocode)
{
    const auto row = db.firstRow(
        Sql(QStringLiteral("SELECT POName, Sol_id FROM dedaridiz.Poinfo WHERE %1 ORDER BY Pocode LIMIT 1").arg(ofOffice),
            textkey::matchBinds(pocode.trimmed())));
    if (!row)
        return QStringLiteral("The office %1 is no longer in the office list; nothing was changed..").arg(pocode.trimmed());
    return QStringLiteral("%1 was mapped meanwhile by another user, to SOL ID %2; nothing was changed..")
        .arg(row->value(0).toString().trimmed(), row->value(1).toString().trimmed());
}

OfficeMapping::Office officeOf(const Row& row)
{
    return {row.value(0).toString().trimmed(), row.value(1).toString().trimmed(), row.value(2).toString().trimmed(),
            row.value(3).toString().trimmed().compare(QLatin1String("H"), Qt::CaseInsensitive) == 0};
}
} // namespace

std::vector<OfficeMapping::Office> OfficeMapping::unmappedOffices()
{
    std::vector<Office> offices;
    context_.connection().forEachRow(Sql("SELECT Pocode, POName, DBName, POCategory FROM dedaridiz.Poinfo"
                                         " WHERE Status IS NULL ORDER BY Pocode"),
                                     [&](const Row& row) { offices.push_back(officeOf(row)); });
    return offices;
}

std::optional<OfficeMapping::Office> OfficeMapping::office(const QString& pocode)
{
    const auto row = context_.connection().firstRow(
        Sql(QStringLiteral("SELECT Pocode, POName, DBName, POCategory FROM dedaridiz.Poinfo WHERE %1 ORDER BY Pocode")
                .arg(ofOffice),
            textkey::matchBinds(pocode.trimmed())));
    if (!row)
        return std::nullopt;
    return officeOf(*row);
}

bool OfficeMapping::headOfficeMapped()
{
    return context_.connection().hasRow(
        Sql("SELECT 1 FROM dedaridiz.Poinfo WHERE POCategory = 'H' AND Status IS NOT NULL LIMIT 1"));
}

std::optional<OfficeMapping::Office> OfficeMapping::choose(const QString& pocode)
{
    const auto chosen = office(pocode);
    if (!chosen)
        return std::nullopt;
    if (!chosen->headOffice && !headOfficeMapped()) {
        context_.prompter.info(QStringLiteral("First Map the HO and then map SOs..."), titles::message);
        return std::nullopt;
    }
    return chosen;
}

std::optional<QString> OfficeMapping::solIdProblem(const QString& text)
{
    const QString solId = text.trimmed();
    bool digits = !solId.isEmpty();
    for (const QChar c : solId)
        digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!digits)
        return QStringLiteral("Only Number is allowed ...");
    if (solId.size() != 8)
        return QStringLiteral("SOL ID should be Eight Characters ...");
    return std::nullopt;
}

OfficeMapping::Outcome OfficeMapping::map(const QString& pocode, const QString& solId)
{
    // Only an office still unmapped once the lock is held: another copy of
    // the tool may have mapped it since the list was read, and its credits
    // may be staged with that SOL ID already.
    QString meanwhile;
    const bool ran = runReportingErrors(context_, [&] {
        SqlConnection& db = context_.connection();
        Transaction transaction(db);
        const int mapped = db.execute(
            Sql(QStringLiteral("UPDATE dedaridiz.Poinfo SET Status = 'Y', Sol_id = ? WHERE %1 AND Status IS NULL")
                    .arg(ofOffice),
                QVariantList{solId.trimmed()} + textkey::matchBinds(pocode.trimmed())));
        if (mapped == 0) {
            meanwhile = mappedMeanwhileMessage(db, pocode);
            return;
        }
        transaction.commit();
    });
    if (!ran)
        return Outcome::Failed;
    if (meanwhile.isEmpty())
        context_.prompter.info(QStringLiteral("Updated Sucessfully.."), titles::infoData);
    else
        context_.prompter.info(meanwhile, titles::infoData);
    // The day's road opens once the head office has its SOL ID, without a restart.
    if (headOfficeMapped())
        context_.menu.setEnabled(headOfficeEntries(), true);
    return meanwhile.isEmpty() ? Outcome::Mapped : Outcome::NoLongerUnmapped;
}

} // namespace corvalis::transfer
