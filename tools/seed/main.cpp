// corvalis-seed: fills a server of the stand-in with a head office's data
// for the demo and the benchmarks.

#include "admin/secret_input.h"
#include "platform/errors.h"
#include "platform/local_store.h"
#include "platform/server_catalog.h"
#include "platform/server_folder.h"
#include "seed/demo_seeder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>
#include <memory>
#include <unistd.h>

using namespace corvalis;

namespace {

// Returns fallback when the option is absent. Otherwise it accepts any whole number from zero up,
// and throws for negative or non-numeric text, quoting what was given.
int positiveNumber(const QCommandLineParser& parser, const QString& name, int fallback)
{
    if (!parser.isSet(name))
        return fallback;
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    if (!ok || value < 0)
        throw Error(QStringLiteral("--%1 needs a whole number, not \"%2\".").arg(name, parser.value(name)));
    return value;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("corvalis-seed"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Fills a server of the stand-in with a head office, its sub offices, Meridal's users and "
                       "ledgers, and FTOs in every state, as an up-to-date installation has them.\n"
                       "The demo persons log in with the password \"%1\".")
            .arg(seed::demoPassword));
    parser.addHelpOption();
    parser.addOptions({
        {QStringLiteral("program-folder"), QStringLiteral("The program folder that holds servers/."), QStringLiteral("dir")},
        {QStringLiteral("server"), QStringLiteral("The server's name."), QStringLiteral("name")},
        {QStringLiteral("date"), QStringLiteral("The working day, YYYY-MM-DD."), QStringLiteral("date")},
        {QStringLiteral("payments"), QStringLiteral("Worker payments of the open work over all FTOs (default 2000)."),
         QStringLiteral("n")},
        {QStringLiteral("history"),
         QStringLiteral("Credit rows (FinacleTransactions) of transmitted FTOs of earlier days, over two financial years "
                        "(default 0); the open work stays the same."),
         QStringLiteral("n")},
        {QStringLiteral("offices"), QStringLiteral("Sub offices besides the head office (default 6)."), QStringLiteral("n")},
        {QStringLiteral("ftos"), QStringLiteral("FTOs (default: one per 50 payments)."), QStringLiteral("n")},
        {QStringLiteral("workbook"), QStringLiteral("Also write the bank's account-mapping workbook (.xls) here."),
         QStringLiteral("file")},
        {QStringLiteral("web-site-exports"),
         QStringLiteral("Also write the two web sites' lists of pending FTOs (%1, %2) into this folder.")
             .arg(seed::ovraExportName, seed::dazodExportName),
         QStringLiteral("dir")},
        {QStringLiteral("seed"), QStringLiteral("Random seed; the same seed gives the same data (default 1)."),
         QStringLiteral("n")},
        {QStringLiteral("sa-password"),
         QStringLiteral("The sa password of a server created here, where every user of this computer can see it. "
                        "Without it the password is asked for (not shown as it is typed), or read from the first "
                        "line of standard input."),
         QStringLiteral("password")},
        {QStringLiteral("with-repairs"), QStringLiteral("Add one FTO or mapping for each repair the start-up makes.")},
        {QStringLiteral("with-partly-processed"),
         QStringLiteral("Add an FTO whose payments at offices without a SOL ID are still open for Meridal.")},
        {QStringLiteral("with-unposted"), QStringLiteral("Add credits of yesterday that were never posted.")},
        {QStringLiteral("with-nic-data"), QStringLiteral("Add the scheme's own data (database dazod_nic) to compare with.")},
        {QStringLiteral("demo"),
         QStringLiteral("The README's demo: 3000 payments (unless --payments says otherwise), nothing extracted today, "
                        "and the cases some reports need (FTOs delivered or paid twice, one short of a payment, "
                        "payments of 2014-15).")},
    });
    // Handles --help and unknown options by ending the program before the try block runs.
    parser.process(app);

    try {
        // Each of these three options must be given; the first one missing names itself in the
        // error.
        for (const char* required : {"program-folder", "server", "date"})
            if (!parser.isSet(QString::fromLatin1(required)))
                throw Error(QStringLiteral("--%1 is required (see --help).").arg(QString::fromLatin1(required)));
        const QString folder = parser.value(QStringLiteral("program-folder"));
        const QString serverName = parser.value(QStringLiteral("server"));
        // The folder must already exist as a directory; a new server is created inside it further
        // down.
        if (!QFileInfo(folder).isDir())
            throw Error(QStringLiteral("The program folder %1 does not exist.").arg(folder));

        // Only the exact yyyy-MM-dd form parses. Anything else gives an invalid date, and the
        // error quotes the text.
        const QDate date = QDate::fromString(parser.value(QStringLiteral("date")), QStringLiteral("yyyy-MM-dd"));
        if (!date.isValid())
            throw Error(QStringLiteral("--date needs a day written YYYY-MM-DD, not \"%1\".").arg(parser.value(QStringLiteral("date"))));
        seed::SeedOptions options;
        // --demo replaces the defaults first. Each option below falls back to the value already in
        // options, so the demo's numbers stay unless an option gives its own, while the date
        // always comes from --date.
        if (parser.isSet(QStringLiteral("demo")))
            options = seed::demoOptions(date);
        options.date = date;
        options.payments = positiveNumber(parser, QStringLiteral("payments"), options.payments);
        options.history = positiveNumber(parser, QStringLiteral("history"), options.history);
        options.offices = positiveNumber(parser, QStringLiteral("offices"), options.offices);
        options.ftos = positiveNumber(parser, QStringLiteral("ftos"), options.ftos);
        // Read through int, so a seed given on the command line is limited to int's range, and the
        // default goes through the same conversion.
        options.seed = quint32(positiveNumber(parser, QStringLiteral("seed"), int(options.seed)));
        // Empty when --workbook is absent, which skips the workbook line of the summary printed
        // below.
        options.workbook = parser.value(QStringLiteral("workbook"));
        // The three with- flags come from the command line alone and replace whatever the demo
        // options held.
        options.withRepairs = parser.isSet(QStringLiteral("with-repairs"));
        options.withPartlyProcessed = parser.isSet(QStringLiteral("with-partly-processed"));
        options.withUnpostedEarlierDay = parser.isSet(QStringLiteral("with-unposted"));

        std::unique_ptr<seed::ServerBuilder> builder;
        // An existing server is accepted only when master, compared without regard to case, is its
        // one database. Any other database stops the run before anything is written.
        if (const auto existing = ServerFolder::find(folder, serverName)) {
            const QStringList databases = existing->databases();
            for (const QString& db : databases)
                if (db.compare(QLatin1String("master"), Qt::CaseInsensitive) != 0)
                    throw Error(QStringLiteral("Server %1 holds data already (database %2): seed an empty server.")
                                    .arg(existing->name(), db));
            builder = std::make_unique<seed::ServerBuilder>(*existing);
        } else {
            // A new server needs its sa password: the option's value when given, otherwise
            // whatever admin::saPassword obtains through the standard-input descriptor, with its
            // messages going to standard error.
            const QString option = QStringLiteral("sa-password");
            admin::DescriptorInput input(STDIN_FILENO, err);
            const QString password =
                admin::saPassword(parser.isSet(option) ? std::optional<QString>(parser.value(option)) : std::nullopt,
                                  input, admin::PasswordUse::New, serverName);
            builder = std::make_unique<seed::ServerBuilder>(folder, serverName, password);
        }

        QElapsedTimer timer;
        timer.start();
        // The timer covers seedHeadOffice alone, not the exports, NIC data or local office list
        // that follow.
        const seed::SeedSummary summary = seed::seedHeadOffice(*builder, options);
        out << "Seeded server " << builder->server().name() << " in " << timer.elapsed() << " ms\n";
        out << "  head office " << summary.headOffice << ", " << options.offices << " sub offices\n";
        // One line per state with its number of FTOs, in the order summary.ftosByState keeps them.
        for (const auto& [state, count] : summary.ftosByState)
            out << "  " << state << ": " << count << " FTO(s)\n";
        out << "  payments " << summary.payments << ", Finacle accounts " << summary.finacleAccounts
            << ", ledger postings " << summary.ledgerPostings << "\n";
        if (summary.historyRows > 0)
            out << "  history: " << summary.historyRows << " credit rows\n";
        out << "  persons who may log in: " << summary.personNames.join(QStringLiteral(", ")) << "\n";
        if (!options.workbook.isEmpty())
            out << "  workbook " << options.workbook << ": " << summary.workbookRows << " rows for SOL ID "
                << summary.workbookSolId << "\n";
        // The exports, the NIC data and the local office list run after the summary against the
        // server just seeded, and each prints its own line.
        if (parser.isSet(QStringLiteral("web-site-exports"))) {
            const auto exports =
                seed::writeWebSiteExports(*builder, options.date, parser.value(QStringLiteral("web-site-exports")));
            out << "  web sites' lists: " << exports.csv << ", " << exports.workbook << "\n";
        }
        if (parser.isSet(QStringLiteral("with-nic-data")))
            out << "  dazod_nic: " << seed::addNicData(*builder) << " NIC accounts\n";
        // The local office list is filled only when the local store file already exists in the
        // program folder, and is reported only when it added offices.
        if (QFileInfo::exists(LocalStore::pathIn(folder))) {
            const int added = seed::fillLocalOfficeList(*builder, folder);
            if (added > 0)
                out << "  local office list: " << added << " offices\n";
        }
        return 0;
    } catch (const Error& e) {
        err << "corvalis-seed: " << e.description() << "\n";
        return 1;
    }
}
