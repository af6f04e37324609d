/*
 * Test fixture for the daily transfer steps. Its constructor creates the money-order and tool
 * tables on the test server, registers three offices and only then opens the shared connection.
 * Tests seed data through addFto (FTOs via the FtoBuilder), addMapping (Finaclemaster rows) and
 * stage (staging rows written straight in). They read results back as '|'-joined text rows through
 * column or snapshot, and list written reports with reportFiles. The seeding and reading helpers
 * all go through env.server().connection() via db().
 */
#pragma once

#include "context/settings.h"
#include "db/tables.h"
#include "platform/sql_values.h"
#include "support/fixtures.h"
#include "support/fto_builders.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace corvalis::test {

// Renders a calendar day as sqlvalue::dateTime does for a QDate; today() uses it for 12/12/2026.
inline QString midnightOf(int y, int m, int d) { return sqlvalue::dateTime(QDate(y, m, d)); }

// One worker payment of a seeded FTO.
struct Payment {
    QString account;
    QString pocode = QStringLiteral("SO1");
    // Default amount of 10000 paise, that is 100 rupees.
    qint64 paise = 10000;
    QString name;        // empty: "Worker <n>"
    QString reference;   // empty: the next "REF<n>"
    // Passed to the builder unchanged; an invalid QVariant by default.
    QVariant flag;
};

// A head office (HO1, SOL ID 38800100) and a sub office (SO1, 38812000),
// both mapped, and a sub office without a SOL ID (SO2); dedaridiz with the
// money-order and the tool's tables; the shared connection open. The clock
// reads 12/12/2026 10:30.
class DailyWorkTest : public ::testing::Test {
protected:
    // These match the SOL IDs given to HO1 and SO1 below; soSol is also the Sol_ID of every
    // stage() row unless the test overrides it.
    static constexpr const char* hoSol = "38800100";
    static constexpr const char* soSol = "38812000";

    // The tables must exist before addOffice inserts into Poinfo, and env.connect() comes last,
    // once the offices are in place.
    DailyWorkTest()
    {
        env.server().createMoneyOrderTables();
        env.server().createToolTables();
        addOffice(QStringLiteral("HO1"), QStringLiteral("Anand HO"), QStringLiteral("POST"), QStringLiteral("H"),
                  QString::fromLatin1(hoSol));
        addOffice(QStringLiteral("SO1"), QStringLiteral("Vidyanagar SO"), QStringLiteral("so1"), QStringLiteral("S"),
                  QString::fromLatin1(soSol));
        // SO2 is given an empty SOL ID, which addOffice writes as a NULL Sol_id and a NULL Status.
        addOffice(QStringLiteral("SO2"), QStringLiteral("Karamsad SO"), QStringLiteral("so2"), QStringLiteral("S"), {});
        env.connect();
    }

    AppContext& context() { return env.context(); }
    SqlConnection& db() { return env.server().connection(); }
    ScriptedPrompter& prompter() { return env.prompter(); }
    QString today() const { return midnightOf(2026, 12, 12); }

    void addOffice(const QString& pocode, const QString& name, const QString& dbName, const QString& category,
                   const QString& solId)
    {
        // An office with a SOL ID is stored with Status 'Y'; without one, both Sol_id and Status
        // are bound as null QVariants.
        db().execute(Sql("INSERT INTO dedaridiz.Poinfo (Pocode, POName, DBName, POCategory, Sol_id, Status)"
                         " VALUES (?, ?, ?, ?, ?, ?)",
                         {pocode, name, dbName, category, solId.isEmpty() ? QVariant() : QVariant(solId),
                          solId.isEmpty() ? QVariant() : QVariant(QStringLiteral("Y"))}));
    }

    // An FTO of the master tray with its payments. The FTO number's
    // characters 18 to 38 are "FTO<n>", n in six digits: what the staging keeps.
    QString addFto(const std::vector<Payment>& payments, seed::FtoSpec spec = {})
    {
        // Each Payment is copied field by field into the builder's Pay type; an empty name or
        // reference reaches the builder as it is.
        std::vector<Pay> pays;
        for (const Payment& p : payments)
            pays.push_back({.flag = p.flag, .paise = p.paise, .reference = p.reference, .account = p.account,
                            .pocode = p.pocode, .name = p.name});
        return builder.addFto(spec, pays);
    }

    // oldAccount and solId are QVariant so a test can store NULL. Product name, type and holder
    // name are fixed literals, while cif and F_Meridal_Account_Number default to "C1" and "F".
    void addMapping(const QVariant& oldAccount, const QString& finacle, const QVariant& solId,
                    const QString& cif = QStringLiteral("C1"), const QVariant& fMeridal = QStringLiteral("F"))
    {
        db().execute(Sql("INSERT INTO dedaridiz.Finaclemaster (Meridal_Account_Number, F_Meridal_Account_Number,"
                         " Finacle_Account_Number, CIF_ID, Product_Name, Product_Type, SOL_ID, HolderName)"
                         " VALUES (?, ?, ?, ?, 'SB', 'SBA', ?, 'Holder')",
                         {oldAccount, fMeridal, finacle, cif, solId}));
    }

    // A staging row written directly.
    void stage(const QString& table, const QString& reference, const QVariantMap& values)
    {
        // Defaults that make a complete row; values then overrides or adds columns by name, since
        // QVariantMap::insert replaces an existing key.
        QVariantMap row{{QStringLiteral("MeridalNo"), QStringLiteral("3880000001")},
                        {QStringLiteral("Sol_ID"), QString::fromLatin1(soSol)},
                        {QStringLiteral("TransDate"), QStringLiteral("01/12/2026")},
                        {QStringLiteral("Msgserial"), QStringLiteral("00000000-0000-0000-0000-000000000001")},
                        {QStringLiteral("ReferenceNo"), reference},
                        {QStringLiteral("pocode"), QStringLiteral("SO1")},
                        {QStringLiteral("Amount"), 10000},
                        {QStringLiteral("FTONumber"), QStringLiteral("FTO")},
                        {QStringLiteral("PreparedDate"), today()},
                        {QStringLiteral("Status"), QStringLiteral("E")}};
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            row.insert(it.key(), it.value());
        // One placeholder per column, so the count always equals the number of bound values.
        QStringList marks;
        for (int i = 0; i < row.size(); ++i)
            marks << QStringLiteral("?");
        // Table and column names are formatted into the text and only values are bound. keys() and
        // values() of a QVariantMap both follow key order, so each value lines up with its column.
        db().execute(Sql(QStringLiteral("INSERT INTO dedaridiz.%1 (%2) VALUES (%3)")
                             .arg(table, row.keys().join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                         row.values()));
    }

    // One string per result row, its fields joined by '|' as texts() renders them; an empty result
    // gives an empty list.
    QStringList column(const QString& query, const QVariantList& binds = {})
    {
        QStringList out;
        for (const Row& row : db().rows(Sql(query, binds)))
            out << texts(row).join(QLatin1Char('|'));
        return out;
    }

    // Every row of the tables a run may touch, for "nothing changed".
    QStringList snapshot()
    {
        QStringList out;
        // Each table's name precedes its rows, so an empty table still shows up and a row cannot
        // move between tables unnoticed. ORDER BY rowid keeps the order stable between two
        // snapshots.
        for (const char* table : {"FilesReceived", "WorkerRecords", "Poinfo", "Finaclemaster", "FinacleTrantemp",
                                  "FinacleTransactions"}) {
            out << QString::fromLatin1(table);
            for (const Row& row :
                 db().rows(Sql(QStringLiteral("SELECT * FROM dedaridiz.%1 ORDER BY rowid").arg(QString::fromLatin1(table)))))
                out << texts(row).join(QLatin1Char('|'));
        }
        return out;
    }

    QStringList reportFiles(const QString& prefix) const
    {
        // Only files named prefix*.txt in the program folder, sorted by name so comparisons do not
        // depend on directory order.
        return QDir(env.folder()).entryList({prefix + QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    }

public:
    ProgramFolderFixture env;

protected:
    // Declared after env, so env is already constructed when the builder takes its server and the
    // seal salt setting; FTO numbers follow the template given here.
    FtoBuilder builder{env.server(), env.context().setting(setting::sealSalt),
                       {.ftoNumber = QStringLiteral("GJ3806001_0112261FTO%1"), .poname = QStringLiteral("Office"),
                        .account = {}}};
};

} // namespace corvalis::test
