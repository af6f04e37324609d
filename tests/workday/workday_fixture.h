#pragma once

#include "db/server_connection.h"
#include "context/settings.h"
#include "platform/sql_values.h"
#include "seed/xls_writer.h"
#include "support/fixtures.h"
#include "support/fto_builders.h"
#include "support/seal_check.h"
#include "support/ttum_reader.h"
#include "transfer/account_import.h"
#include "transfer/office_mapping.h"

#include <QDir>
#include <filesystem>
#include <gtest/gtest.h>

namespace corvalis::test {

// A copy of a program folder, its server's databases and all, in place of
// what `to` held.
inline void copyFolder(const QString& from, const QString& to)
{
    std::filesystem::remove_all(to.toStdString());
    std::filesystem::copy(from.toStdString(), to.toStdString(), std::filesystem::copy_options::recursive);
}

// A head office with two sub offices, none of them mapped yet (SO2 never
// gets a SOL ID), dedaridiz with the money-order and the tool's tables, and
// the shared connection open. The clock reads 12/12/2026 10:30.
class WorkdayTest : public ::testing::Test {
public:
    static constexpr const char* hoSol = "38800100";
    static constexpr const char* soSol = "38812000";

    WorkdayTest()
    {
        env.server().createMoneyOrderTables();
        env.server().createToolTables();
        db().execute(Sql("INSERT INTO dedaridiz.Poinfo (Pocode, POName, DBName, POCategory) VALUES"
                         " ('HO1', 'Anand HO', 'POST', 'H'), ('SO1', 'Vidyanagar SO', 'so1', 'S'),"
                         " ('SO2', 'Karamsad SO', 'so2', 'S')"));
        env.clock().set(QDateTime(QDate(2026, 12, 12), QTime(10, 30)));
        // As the login leaves it: the server's name and password stored.
        storeSettings(context(), QString::fromLatin1(ProgramFolderFixture::serverName),
                      QString::fromLatin1(ProgramFolderFixture::saPassword));
        env.connect();
        context().loggedInUser = QStringLiteral("Ravi Kumar");
    }

    AppContext& context() { return env.context(); }
    SqlConnection& db() { return env.server().connection(); }
    ScriptedPrompter& prompter() { return env.prompter(); }
    QString salt() { return context().setting(setting::sealSalt); }

    // An FTO of the master tray: one payment per (office, account, paise).
    struct Pay {
        QString pocode;
        QString account;
        qint64 paise;
    };
    QString addFto(const std::vector<Pay>& payments)
    {
        std::vector<test::Pay> pays;
        for (const Pay& p : payments)
            pays.push_back({.paise = p.paise, .account = p.account, .pocode = p.pocode});
        return builder.addFto({}, pays);
    }

    // The bank's sheet for SO1: old account (composite) to Finacle account.
    QString workbook(const QString& file, const std::vector<std::pair<QString, QString>>& accounts)
    {
        const QStringList columns = {"meridal_account_number", "Finacle_Account_number", "Cif_id", "Product_name",
                                     "product_type", "sol_id", "name"};
        seed::XlsWorkbook book;
        auto& sheet = book.addSheet(QStringLiteral("Sheet1"));
        for (int c = 0; c < columns.size(); ++c)
            sheet.setCell(0, c, columns[c]);
        int row = 1;
        for (const auto& [composite, finacle] : accounts) {
            const QVariantList values{composite, finacle, QStringLiteral("C") + finacle.right(2), QStringLiteral("SB"),
                                      QStringLiteral("SBGEN"), 38812000.0, QStringLiteral("Holder")};
            for (int c = 0; c < values.size(); ++c)
                sheet.setCell(row, c, values[c]);
            ++row;
        }
        const QString path = env.path(file);
        book.save(path);
        return path;
    }

    // The morning: the head office and SO1 mapped, and the bank's first
    // sheet of SO1's accounts imported (0000001 to 0000003).
    void mapOfficesAndImportFirstSheet()
    {
        ASSERT_EQ(transfer::OfficeMapping(context()).map(QStringLiteral("HO1"), QString::fromLatin1(hoSol)),
                  transfer::OfficeMapping::Outcome::Mapped);
        ASSERT_EQ(transfer::OfficeMapping(context()).map(QStringLiteral("SO1"), QString::fromLatin1(soSol)),
                  transfer::OfficeMapping::Outcome::Mapped);
        ASSERT_EQ(transfer::AccountImport(context()).run({QStringLiteral("SO1"), QStringLiteral("Vidyanagar SO"),
                                                          workbook(QStringLiteral("so1.xls"),
                                                                   {{"38812000SB0000001", "1000000001"},
                                                                    {"38812000SB0000002", "1000000002"},
                                                                    {"38812000SB0000003", "1000000003"}}),
                                                          false}),
                  transfer::AccountImport::Outcome::Imported);
    }

    QStringList rows(const QString& query, const QVariantList& binds = {})
    {
        QStringList out;
        for (const Row& row : db().rows(Sql(query, binds)))
            out << texts(row).join(QLatin1Char('|'));
        return out;
    }
    int count(const QString& query, const QVariantList& binds = {})
    {
        return db().scalar(Sql(query, binds)).toInt();
    }

    // The messages shown since the last call, as "title: text".
    QStringList takeMessages()
    {
        QStringList out;
        for (const Message& m : prompter().messages())
            out << m.title + QStringLiteral(": ") + m.text;
        prompter().clear();
        return out;
    }

    // Seals recomputed over the stored columns of every sealed row.
    int staleFtoSeals()
    {
        return sealcheck::count(db(), sealcheck::fto(), salt(), QStringLiteral("UpdChk IS NOT NULL")).stale();
    }
    int stalePaymentSeals()
    {
        return sealcheck::count(db(), sealcheck::payment(), salt(), QStringLiteral("UpdateChk IS NOT NULL")).stale();
    }

    QStringList ttumFiles() const
    {
        return QDir(env.folder()).entryList({QStringLiteral("*_dazod_*.txt")}, QDir::Files, QDir::Name);
    }
    // "account|sol|amount" of each credit, then "debit:account|sol|amount|narration".
    QStringList ttumLines(const QString& name)
    {
        const TtumContent content = readTtumFile(env.path(name));
        QStringList out;
        for (const TtumLine& c : content.credits)
            out << c.account + '|' + c.solId + '|' + c.mark + '|' + c.amount + '|' + c.narration;
        const TtumLine& d = content.debit;
        out << QStringLiteral("debit:") + d.account + '|' + d.solId + '|' + d.mark + '|' + d.amount + '|' + d.narration;
        return out;
    }

    ProgramFolderFixture env;

private:
    FtoBuilder builder{env.server(), env.context().setting(setting::sealSalt),
                       {.ftoNumber = QStringLiteral("GJ3806001_0112261FTO%1"), .poname = QStringLiteral("Office"),
                        .account = {}}};
};

} // namespace corvalis::test
