#include "seed/demo_seeder.h"

#include "db/meridal_tables.h"
#include "db/seals.h"
#include "db/states.h"
#include "db/tables.h"
#include "platform/errors.h"
#include "platform/local_store.h"
#include "platform/sql_values.h"
#include "platform/text_file.h"
#include "seed/bulk_insert.h"
#include "seed/row_columns.h"
#include "seed/insert_thread.h"
#include "seed/xls_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <algorithm>
#include <functional>
#include <optional>
#include <random>
#include <vector>

namespace corvalis::seed {

namespace {

// ---- the data model of one seeding run, built in memory first ----

struct Office {
    QString pocode;
    QString poname;
    QString pincode;
    QString dbname; // "POST" for the head office
    QString solId;  // empty while not mapped
    bool head = false;
    bool mapped() const { return !solId.isEmpty(); }
};

enum class AccountKind {
    Mapped,        // old account mapped to a Finacle account
    LeadingZeros,  // mapped, but the payment carries the old account with leading zeros
    FinacleNumber, // the payment already carries the Finacle account
    Unmatched,     // no mapping yet: the workbook brings some of these
    Closed,        // the mapping was deleted: Finacle_delete has it
    OffFinacle,    // at an office without a SOL ID
};

struct Account {
    int office = 0;
    QString oldAccount;
    QString finacle; // also for unmatched and closed ones: the account the bank will give or gave
    QString cif;
    QString name;
    QString bo; // the branch office Meridal lists the account under; empty: none
    AccountKind kind = AccountKind::Mapped;
    QString workerAccount() const
    {
        if (kind == AccountKind::LeadingZeros)
            return QStringLiteral("00") + oldAccount;
        if (kind == AccountKind::FinacleNumber)
            return finacle;
        return oldAccount;
    }
    bool matches() const
    {
        return kind == AccountKind::Mapped || kind == AccountKind::LeadingZeros || kind == AccountKind::FinacleNumber;
    }
};

enum class State { Transmitted, Processed, PartlyProcessed, Extracted, InBackupTray, Pending, Unposted };

enum class Repair {
    None,
    BackTrayWithOutcome,  // payments in the backup tray already have an outcome
    MissingExtractMark,   // unposted credits of today, the FTO's mark lost
    PartNumbered,         // closed FTO, one payment without its form number
    TransmittedUnnumbered,// transmitted FTO whose sealed payments lack form numbers
    TransmittedNoOutcome, // transmitted FTO without its closing flag
    CompleteNotClosed,    // every payment has an outcome, the header is open
    ClosedUnsealed,       // closed FTO without its seal
    PaymentSealsMissing,  // closed FTO whose payments lost their seals
    HeaderSealOnly,       // header sealed but not closed
    OpenPaymentSealed,    // an open payment carrying a seal
    HeldUp,               // an extraction left the 1900 marker
};

QString repairName(Repair r)
{
    switch (r) {
    case Repair::BackTrayWithOutcome: return QStringLiteral("BackTrayWithOutcome");
    case Repair::MissingExtractMark: return QStringLiteral("MissingExtractMark");
    case Repair::PartNumbered: return QStringLiteral("PartNumbered");
    case Repair::TransmittedUnnumbered: return QStringLiteral("TransmittedUnnumbered");
    case Repair::TransmittedNoOutcome: return QStringLiteral("TransmittedNoOutcome");
    case Repair::CompleteNotClosed: return QStringLiteral("CompleteNotClosed");
    case Repair::ClosedUnsealed: return QStringLiteral("ClosedUnsealed");
    case Repair::PaymentSealsMissing: return QStringLiteral("PaymentSealsMissing");
    case Repair::HeaderSealOnly: return QStringLiteral("HeaderSealOnly");
    case Repair::OpenPaymentSealed: return QStringLiteral("OpenPaymentSealed");
    case Repair::HeldUp: return QStringLiteral("HeldUp");
    case Repair::None: break;
    }
    return {};
}

QString stateName(State s)
{
    switch (s) {
    case State::Transmitted: return seedstate::transmitted;
    case State::Processed: return seedstate::processed;
    case State::PartlyProcessed: return seedstate::partlyProcessed;
    case State::Extracted: return seedstate::extracted;
    case State::InBackupTray: return seedstate::inBackupTray;
    case State::Pending: return seedstate::pending;
    case State::Unposted: return seedstate::unposted;
    }
    return {};
}

struct PlannedFto {
    State state = State::Pending;
    Repair repair = Repair::None;
    int payments = 0;
    QDate historyDay; // an FTO of the history: the day Finacle's results were posted
};

// History FTOs are numbered apart from the open work's, so that the open work
// is the same whatever the size of the history.
constexpr int historySeqStart = 500000;
// The FTOs the web sites list that never reached the office are numbered
// apart from both.
constexpr int notDeliveredSeqStart = 300000;
// The history ends before the open work's oldest transmitted FTO arrived.
constexpr int historyGapDays = 16;
// Only the first rejected credits are paid again in a re-generated FTO.
constexpr std::size_t rejectedKept = 5000;
// Accounts of one office: the same workers are paid week after week, so the
// registers do not grow with the number of payments.
constexpr int accountsPerOfficeLimit = 4000;

// April to March.
QDate financialYearStart(const QDate& day)
{
    return QDate(day.month() >= 4 ? day.year() : day.year() - 1, 4, 1);
}

const char* const placeNames[] = {"Varunapur", "Ambali", "Belagola", "Chikkur", "Dodderi", "Gowdanahalli",
                                  "Hosakote", "Kallur", "Madhugiri", "Nidagal", "Ramapura", "Sasalu",
                                  "Tavarekere", "Yadavanahalli", "Honnavalli", "Kodihalli", "Malur", "Nagalapura"};
const char* const firstNames[] = {"Ramesh", "Lakshmi", "Manjunath", "Savitha", "Basavaraj", "Gowramma", "Nagaraj",
                                  "Shanthamma", "Venkatesh", "Kamala", "Siddappa", "Parvathi", "Honnappa", "Jayamma",
                                  "Krishnappa", "Yashoda", "Mallesh", "Rukmini", "Thimmaiah", "Sarojamma"};
const char* const surnames[] = {"K", "B", "Gowda", "Naik", "H", "Shetty", "M", "Reddy", "S", "Patil", "T", "Hegde"};
const char* const finacleReasons[] = {"Account Closed", "Account Trf Out", "Silent AC", "Invalid AC Number"};
const char* const junkAccounts[] = {"NA", "SB-A/C", "ABCDEFG", "123456789012345", "0000 000"};
const QString invalidAccount = QStringLiteral("Invalid AC Number");
const QString invalidPoCode = QStringLiteral("Invalid PO Code");
// The stored empty text of a paid payment's or closed FTO's reason: not null,
// which would seal differently.
const QString emptyText = QStringLiteral("");

struct DemoPerson {
    const char* name;
    const char* user;
    const char* userClass;
    bool disabled;
};
const DemoPerson demoPersons[] = {
    {"ANITA", "cntr1", "counter", false},
    {"RAMESH KUMAR", "cntr2", "counter", false},
    {"MANJUNATH S", "reports1", "REPORTS", false},
    {"GOPAL RAO", "cntr4", "counter", true},
    {"PREMA D", "supvr1", "supervisor", false},
};
// Also mapped to a second qualifying user.
const DemoPerson secondMapping = {"MANJUNATH S", "cntr3", "counter", false};
const QString clerks[] = {QStringLiteral("ANITA"), QStringLiteral("RAMESH KUMAR")};

QVariant textOrNull(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }
// Digits with leading zeros, without the general formatting machinery: the
// seeder makes several such texts for every one of a million rows.
void appendPadded(QString& text, int value, int width)
{
    char16_t digits[12];
    for (int i = width - 1; i >= 0; --i, value /= 10)
        digits[i] = char16_t(u'0' + value % 10);
    text.append(QStringView(digits, width));
}

QString padded(int value, int width)
{
    QString text;
    appendPadded(text, value, width);
    return text;
}

// The stored datetime form, made from the parts: the general conversion
// consults the time zone on every call.
QString stamp(const QDate& day, const QTime& time)
{
    QString text;
    text.reserve(19);
    appendPadded(text, day.year(), 4);
    text.append(u'-');
    appendPadded(text, day.month(), 2);
    text.append(u'-');
    appendPadded(text, day.day(), 2);
    text.append(u' ');
    appendPadded(text, time.hour(), 2);
    text.append(u':');
    appendPadded(text, time.minute(), 2);
    text.append(u':');
    appendPadded(text, time.second(), 2);
    return text;
}
QString stamp(const QDateTime& at) { return stamp(at.date(), at.time()); }
QString midnight(const QDate& day) { return stamp(day, QTime(0, 0)); }

// The electronic channel's number: "Sign_", the issuing office, the day,
// the FTO's own number between "FTO_" and the dates, 50 characters in all.
QString electronicFtoNumber(const QDate& sent, int seq)
{
    return QStringLiteral("Sign_KA2707003_%1FTO_%2_%1_%3_p2w.")
        .arg(sent.toString(QStringLiteral("ddMMyy")))
        .arg(100000 + seq)
        .arg(sent.addDays(1).toString(QStringLiteral("ddMMyy")));
}

// ---- one FTO as it is drawn, before it is stored ----

// How a closed payment ended; an open payment has none.
struct Outcome {
    QString flag;
    QString reason = emptyText;
    bool staged = false; // a credit row of this tool
    bool inTtum = false; // numbered into an upload file
};

// Who a payment pays, and how much.
struct Payee {
    int office = 0;                   // where it is paid
    const Account* account = nullptr; // the account credited
    const Account* worker = nullptr;  // whose beneficiary ID the reference number carries
    QString workerAccount;
    QString workerName;
    qint64 amount = 0;
    QString oldFto; // paid again: the FTO and reference number it failed in
    QString oldReference;
};

struct DrawnPayment {
    QVariantList row; // in the order of the payment tables' columns
    const Account* account = nullptr;
    Outcome outcome;

    QVariant transDate() const { return row[1]; }
    QString referenceNo() const { return row[2].toString(); }
    QString pocode() const { return row[4].toString(); }
    qint64 amount() const { return row[7].toLongLong(); }
    QString workerAccount() const { return row[13].toString(); }
    QVariant finacle() const { return account->matches() ? QVariant(account->finacle) : QVariant(); }
    QVariant cif() const { return account->matches() ? QVariant(account->cif) : QVariant(); }
};

// The header's columns that say how far the FTO has come; all null while it waits.
struct HeaderState {
    QVariant dateUpd, msgSerial2, flag, reason, cntrname, clerkname, formno;
};

// One FTO. Its values are drawn from the seeded generator in a fixed order
// (days; times and names; offices; payments; header; postings): a draw moved
// changes every FTO seeded after it, so the demo and the benchmarks' data.
struct DrawnFto {
    const PlannedFto* plan = nullptr;
    int seq = 0;
    bool history = false;
    QDate processDay; // a worked FTO: the day Finacle's results were posted
    QDateTime tdate;
    QDateTime tdate2;
    QString serial;
    QString ftoNumber;
    QString ftoKey;
    bool pfms = false;
    QString agencyName;
    QString clerk;
    QString transDate;
    QString processedAt;
    QString processedOn;
    int primary = 0;
    int secondary = -1; // none
    std::vector<DrawnPayment> payments;
    qint64 total = 0;
    HeaderState header;
};

class Seeder {
public:
    Seeder(ServerBuilder& builder, const SeedOptions& options)
        : b_(builder), c_(builder.connection()), o_(options), rng_(options.seed), historyRng_(options.seed ^ 0x4157u)
    {
    }

    SeedSummary run();

private:
    // GUIDs from the seeded generator, so one seed always gives the same data.
    QString guid()
    {
        QByteArray bytes(16, '\0');
        for (char& byte : bytes)
            byte = char(uniform(0, 255));
        bytes[6] = char((bytes[6] & 0x0F) | 0x40);
        bytes[8] = char((bytes[8] & 0x3F) | 0x80);
        return QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces).toUpper();
    }
    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(rng_) < p; }
    template <typename T, std::size_t N> const T& pick(const T (&list)[N]) { return list[std::size_t(uniform(0, int(N) - 1))]; }

    void checkOptions() const;
    void makeOffices();
    void makeAccounts();
    std::vector<PlannedFto> plan() const;
    void writeMeridal();
    void writeAccountRegisters();
    void writeToolTables();
    void writeFtos(const std::vector<PlannedFto>& ftos);
    void writeHistory();
    void writeFto(const PlannedFto& fto, int seq);
    void writeTransmitted(const PlannedFto& fto, int seq);
    void writeProcessed(const PlannedFto& fto, int seq);
    void writePartlyProcessed(const PlannedFto& fto, int seq);
    void writeExtracted(const PlannedFto& fto, int seq);
    void writeInBackupTray(const PlannedFto& fto, int seq);
    void writePending(const PlannedFto& fto, int seq);
    void writeUnposted(const PlannedFto& fto, int seq);
    DrawnFto drawFto(const PlannedFto& fto, int seq, const QDate& arrival, const QDate& processDay);
    void pickOffices(DrawnFto& d, bool primaryMapped, bool secondMapped);
    Payee drawPayee(const DrawnFto& d, int i);
    struct Rejected;
    void payAgain(Payee& payee, const Rejected& rejected);
    Outcome finacleOutcome(const Account& account);
    void addPayment(DrawnFto& d, const Payee& payee, int i, const std::optional<Outcome>& outcome,
                    const QVariant& formno = QVariant());
    void addOpenPayments(DrawnFto& d);
    void closeByTool(DrawnFto& d, const QString& counter) const;
    void keepRejected(const DrawnFto& d);
    // Adds a state's own rows for one payment, before its postings.
    using StateRows = std::function<void(const DrawnPayment&, const Office&)>;
    void storeFto(const DrawnFto& d, const StateRows& stateRows = {});
    void storeHeader(const DrawnFto& d);
    void storeClosedCredit(const DrawnFto& d, const DrawnPayment& p, const Office& office);
    void addPosting(int office, const QString& acctno, qint64 amount, const QString& lotdate, const QString& remarks,
                    const QString& transtype);
    void writeReportCases();
    QString copyFto(const QString& serial, const QString& headerTable, const QString& paymentTable,
                    const std::map<QString, QString>& headerValues, const std::map<QString, QString>& paymentValues);
    void writeSeals();
    void applyRepairs();
    void openHistoryFile();
    void indexHistoryFile();
    void copyHistoryFile();
    void openLedgers();
    void writeLedgers();
    void writeWorkbook();

    int pickOffice(bool mappedOnly, bool unmappedOnly);
    const Account& pickAccount(int office, bool allowUnmatched);
    QString ftoSubstring(const QString& ftoNumber) const { return ftoNumber.mid(17, 21); }

    ServerBuilder& b_;
    SqlConnection& c_;
    SeedOptions o_;
    std::mt19937 rng_;
    std::mt19937 historyRng_; // the history's own, so the open work does not depend on its size
    SeedSummary summary_;

    std::vector<Office> offices_;
    std::vector<Account> accounts_;
    std::vector<std::vector<int>> accountsByOffice_;
    int workbookOffice_ = -1;
    int nextAccountSeq_ = 1;

    // The statements every FTO is written with; rows go to the database as
    // they are made, so memory does not grow with the number of payments.
    struct Statements;
    std::unique_ptr<Statements> statements_;
    // The credit rows (FinacleTransactions, as large as the payments) go to
    // a database file of their own on a thread of their own while the
    // payments are written, and are copied into dedaridiz at the end.
    struct HistoryFile;
    std::unique_ptr<HistoryFile> historyFile_;
    struct Ledger {
        std::unique_ptr<SqlConnection> connection; // none for the head office's, in post
        std::unique_ptr<UnjournaledLoad> load;
        std::unique_ptr<Transaction> transaction;
        std::unique_ptr<BulkInsert> insert;
    };
    std::vector<std::unique_ptr<Ledger>> ledgers_; // one per office, in the order of offices_
    // The sub offices' ledgers are files of their own: their postings are
    // written on a thread of their own. The head office's go through post.
    std::unique_ptr<InsertThread> ledgerThread_;
    int transmittedSeen_ = 0;
    int pendingSeen_ = 0;
    int pendingTotal_ = 0;
    bool invalidPoCodeWritten_ = false;
    bool junkWritten_ = false;

    struct Rejected {
        QString ftoNumber;
        QString referenceNo;
        int account;
        qint64 amount;
    };
    std::vector<Rejected> rejected_;
    std::vector<std::pair<QString, Repair>> repairFtos_; // serial, case
    std::map<QDate, int> ttumRowsOfDay_;
};

void Seeder::checkOptions() const
{
    if (!o_.date.isValid())
        throw Error(QStringLiteral("A working day is needed."));
    if (o_.offices < 2 || o_.offices > 200)
        throw Error(QStringLiteral("The number of sub offices must be between 2 and 200 (one of them stays unmapped)."));
    const int need = minimumFtos(o_);
    const int ftos = o_.ftos > 0 ? o_.ftos : std::max(need, o_.payments / 50);
    if (ftos < need)
        throw Error(QStringLiteral("At least %1 FTOs are needed for one of each state; %2 were asked for.").arg(need).arg(ftos));
    if (o_.history < 0)
        throw Error(QStringLiteral("The number of history rows cannot be negative."));
    if (o_.payments < 2 * ftos)
        throw Error(QStringLiteral("At least two payments per FTO are needed: %1 payments for %2 FTOs.")
                        .arg(o_.payments)
                        .arg(ftos));
}

void Seeder::makeOffices()
{
    const int unmapped = o_.offices >= 4 ? 2 : 1;
    Office head;
    head.pocode = QStringLiteral("1270700");
    head.poname = QStringLiteral("%1 H.O").arg(QLatin1String(placeNames[0]));
    head.pincode = QStringLiteral("571401");
    head.dbname = QStringLiteral("POST");
    head.solId = QStringLiteral("27070001");
    head.head = true;
    offices_.push_back(head);
    constexpr int placeCount = int(std::size(placeNames));
    for (int i = 0; i < o_.offices; ++i) {
        Office so;
        so.pocode = QStringLiteral("12707%1").arg(i + 1, 3, 10, QLatin1Char('0'));
        const QString place = QLatin1String(placeNames[1 + i % (placeCount - 1)]);
        so.poname = i < placeCount - 1 ? place + QStringLiteral(" S.O")
                                       : place.left(12) + QStringLiteral(" S.O %1").arg(i / (placeCount - 1));
        so.pincode = QString::number(571402 + i);
        so.dbname = QStringLiteral("so%1").arg(so.pocode);
        if (i < o_.offices - unmapped)
            so.solId = QStringLiteral("2707%1").arg(i + 2, 4, 10, QLatin1Char('0'));
        offices_.push_back(so);
    }
    summary_.headOffice = head.pocode;
    workbookOffice_ = offices_.size() > 1 && offices_[1].mapped() ? 1 : 0;
    summary_.workbookSolId = offices_[std::size_t(workbookOffice_)].solId;
}

void Seeder::makeAccounts()
{
    const int perOffice =
        std::min(accountsPerOfficeLimit, std::max(8, int(qint64(o_.payments) * 2 / (3 * qint64(offices_.size())))));
    accountsByOffice_.resize(offices_.size());
    for (int office = 0; office < int(offices_.size()); ++office) {
        for (int i = 0; i < perOffice; ++i) {
            Account a;
            a.office = office;
            const int seq = nextAccountSeq_++;
            a.oldAccount = QString::number(4000000 + seq);
            a.finacle = QStringLiteral("36%1").arg(10000000 + seq);
            a.cif = QStringLiteral("7%1").arg(10000000 + seq);
            a.name = QStringLiteral("%1 %2").arg(QLatin1String(pick(firstNames)), QLatin1String(pick(surnames)));
            if (!offices_[std::size_t(office)].mapped()) {
                a.kind = AccountKind::OffFinacle;
            } else if (office == workbookOffice_ && i < 4) {
                // The workbook's office has each kind the daily road meets.
                static const AccountKind firstKinds[] = {AccountKind::Unmatched, AccountKind::Closed,
                                                         AccountKind::LeadingZeros, AccountKind::FinacleNumber};
                a.kind = firstKinds[i];
            } else {
                const double r = std::uniform_real_distribution<double>(0.0, 1.0)(rng_);
                a.kind = r < 0.86   ? AccountKind::Mapped
                         : r < 0.90 ? AccountKind::LeadingZeros
                         : r < 0.93 ? AccountKind::FinacleNumber
                         : r < 0.97 ? AccountKind::Unmatched
                                    : AccountKind::Closed;
            }
            accountsByOffice_[std::size_t(office)].push_back(int(accounts_.size()));
            accounts_.push_back(a);
        }
    }
}

int minimumFtosImpl(const SeedOptions& options)
{
    // Transmitted, Processed, Extracted, InBackupTray, Pending, and one more
    // Transmitted for the counter-settled kind.
    return 6 + (options.withPartlyProcessed ? 1 : 0);
}

std::vector<PlannedFto> Seeder::plan() const
{
    const int total = o_.ftos > 0 ? o_.ftos : std::max(minimumFtos(o_), o_.payments / 50);
    struct Share {
        State state;
        double fraction;
        int minimum;
    };
    // Without today's extraction its share waits untouched.
    const State extracted = o_.extractedToday ? State::Extracted : State::Pending;
    std::vector<Share> shares = {{State::Transmitted, 0.30, 2}, {State::Processed, 0.15, 1},
                                 {extracted, 0.15, 1},          {State::InBackupTray, 0.05, 1}};
    if (o_.withPartlyProcessed)
        shares.push_back({State::PartlyProcessed, 0.05, 1});
    std::vector<int> counts;
    int used = 0;
    for (const Share& s : shares) {
        counts.push_back(std::max(s.minimum, int(total * s.fraction)));
        used += counts.back();
    }
    // Pending takes the rest; shrink the largest share while it has none.
    while (total - used < 1) {
        auto largest = std::max_element(counts.begin(), counts.end());
        --*largest;
        --used;
    }
    std::vector<PlannedFto> ftos;
    for (std::size_t i = 0; i < shares.size(); ++i)
        for (int n = 0; n < counts[i]; ++n)
            ftos.push_back({shares[i].state, Repair::None, 0});
    for (int n = 0; n < total - used; ++n)
        ftos.push_back({State::Pending, Repair::None, 0});

    // Payments: two each, the rest shared by weight.
    std::mt19937 rng(o_.seed ^ 0x5EEDu);
    std::vector<double> weights;
    double sum = 0;
    for (std::size_t i = 0; i < ftos.size(); ++i) {
        weights.push_back(std::uniform_real_distribution<double>(1.0, 3.0)(rng));
        sum += weights.back();
    }
    const int rest = o_.payments - 2 * int(ftos.size());
    int given = 0;
    for (std::size_t i = 0; i < ftos.size(); ++i) {
        const int extra = int(rest * weights[i] / sum);
        ftos[i].payments = 2 + extra;
        given += extra;
    }
    for (std::size_t i = 0; given < rest; i = (i + 1) % ftos.size(), ++given)
        ++ftos[i].payments;

    // Extra FTOs outside the asked-for count, with a handful of payments each.
    if (o_.withReportCases)
        for (const QDate& paid : {QDate(2014, 6, 17), QDate(2014, 9, 23), QDate(2014, 12, 9), QDate(2015, 2, 24)})
            ftos.push_back({State::Transmitted, Repair::None, 24, paid});
    if (o_.withUnpostedEarlierDay)
        ftos.push_back({State::Unposted, Repair::None, 4});
    if (o_.withRepairs) {
        const std::pair<State, Repair> cases[] = {
            {State::InBackupTray, Repair::BackTrayWithOutcome}, {State::Pending, Repair::MissingExtractMark},
            {State::Processed, Repair::PartNumbered},           {State::Transmitted, Repair::TransmittedUnnumbered},
            {State::Transmitted, Repair::TransmittedNoOutcome}, {State::Processed, Repair::CompleteNotClosed},
            {State::Processed, Repair::ClosedUnsealed},         {State::Processed, Repair::PaymentSealsMissing},
            {State::Processed, Repair::HeaderSealOnly},         {State::Pending, Repair::OpenPaymentSealed},
            {State::Pending, Repair::HeldUp},
        };
        for (const auto& [state, repair] : cases)
            ftos.push_back({state, repair, 3});
    }
    return ftos;
}

int Seeder::pickOffice(bool mappedOnly, bool unmappedOnly)
{
    std::vector<int> candidates;
    for (int i = 0; i < int(offices_.size()); ++i) {
        const bool mapped = offices_[std::size_t(i)].mapped();
        if ((mappedOnly && !mapped) || (unmappedOnly && mapped))
            continue;
        candidates.push_back(i);
    }
    return candidates[std::size_t(uniform(0, int(candidates.size()) - 1))];
}

const Account& Seeder::pickAccount(int office, bool allowUnmatched)
{
    const auto& pool = accountsByOffice_[std::size_t(office)];
    for (int tries = 0; tries < 20; ++tries) {
        const Account& a = accounts_[std::size_t(pool[std::size_t(uniform(0, int(pool.size()) - 1))])];
        if (allowUnmatched || a.matches() || a.kind == AccountKind::OffFinacle)
            return a;
    }
    for (int index : pool)
        if (accounts_[std::size_t(index)].matches() || accounts_[std::size_t(index)].kind == AccountKind::OffFinacle)
            return accounts_[std::size_t(index)];
    return accounts_[std::size_t(pool.front())];
}

void Seeder::writeMeridal()
{
    b_.createMeridal();
    for (const Office& office : offices_)
        b_.addOffice({office.pocode, office.poname, office.pincode, office.head ? QStringLiteral("H") : QStringLiteral("S"),
                      office.dbname});
    b_.setOwnOffice(offices_.front().pocode);
    b_.setWorkingDay(QDateTime(o_.date, QTime(0, 0)), true);
    for (const DemoPerson& p : demoPersons) {
        b_.addPerson({QString::fromLatin1(p.name), demoPassword, QString::fromLatin1(p.user),
                      QString::fromLatin1(p.userClass), p.disabled});
        const QString userClass = QString::fromLatin1(p.userClass);
        if (!p.disabled && (userClass == QLatin1String("counter") || userClass == QLatin1String("REPORTS")))
            summary_.personNames.append(QString::fromLatin1(p.name));
    }
    b_.addUserMapping(QString::fromLatin1(secondMapping.name), QString::fromLatin1(secondMapping.user),
                      QString::fromLatin1(secondMapping.userClass));
}

void Seeder::writeAccountRegisters()
{
    BulkInsert indexreg(c_, QStringLiteral("INSERT INTO post.indexreg (acctno, name1) VALUES (?, ?)"));
    BulkInsert boDetails(c_, QStringLiteral("INSERT INTO post.bo_details (acctno, branch_name, scheme) VALUES (?, ?, ?)"));
    for (Account& a : accounts_) {
        indexreg.add({a.oldAccount, a.name});
        const Office& office = offices_[std::size_t(a.office)];
        if (!office.head && chance(0.5)) {
            a.bo = office.poname.section(QLatin1Char(' '), 0, 0) + QStringLiteral(" B.O");
            boDetails.add({a.oldAccount, a.bo, QStringLiteral("SB")});
        }
    }
}

void Seeder::writeToolTables()
{
    const Office& head = offices_.front();
    c_.execute(Sql("INSERT INTO dedaridiz.Environment (Poname, Pocode, Computername, ovrapath, pocode1, flag)"
                   " VALUES (?, ?, '', '', ?, 3)",
                   {head.poname, head.pincode.toInt(), head.pocode}));
    BulkInsert poinfo(c_, QStringLiteral("INSERT INTO dedaridiz.Poinfo (Pocode, POName, DBName, POCategory, Sol_id, Status)"
                                         " VALUES (?, ?, ?, ?, ?, ?)"));
    BulkInsert pos(c_, QStringLiteral("INSERT INTO dedaridiz.pos (pocode, poname, dbname, ob) VALUES (?, ?, ?, 1)"));
    for (const Office& office : offices_) {
        poinfo.add({office.pocode, office.poname, office.dbname, office.head ? QStringLiteral("H") : QStringLiteral("S"),
                    textOrNull(office.solId), office.mapped() ? QVariant(QStringLiteral("Y")) : QVariant()});
        pos.add({office.pocode, office.poname, office.dbname});
    }

    const QString mappingColumns = QStringLiteral(
        "Meridal_Account_Number, F_Meridal_Account_Number, Finacle_Account_Number, CIF_ID, Product_Name, Product_Type,"
        " SOL_ID, HolderName");
    BulkInsert master(c_, QStringLiteral("INSERT INTO dedaridiz.Finaclemaster (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                              .arg(mappingColumns));
    BulkInsert deleted(c_, QStringLiteral("INSERT INTO dedaridiz.Finacle_delete (%1, remarks)"
                                          " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
                               .arg(mappingColumns));
    for (const Account& a : accounts_) {
        const QString sol = offices_[std::size_t(a.office)].solId;
        const QVariantList row{a.oldAccount, sol + QStringLiteral("SB") + a.oldAccount, a.finacle, a.cif,
                               QStringLiteral("SBGEN"), QStringLiteral("SB"), sol, a.name};
        if (a.matches())
            master.add(row);
        else if (a.kind == AccountKind::Closed)
            deleted.add(QVariantList(row) << (chance(0.7) ? QStringLiteral("Account Closed")
                                                          : QStringLiteral("Closed - Death of holder")));
    }
    summary_.finacleAccounts = master.count();
}

struct Seeder::Statements {
    Statements(SqlConnection& c, const QString& sealSalt)
        : headers(c, insertText(QStringLiteral("dedaridiz.FilesReceived"), rowcolumns::header(true))),
          backHeaders(c, insertText(QStringLiteral("dedaridiz.FilesReceivedback"), rowcolumns::header(false))),
          payments(c, sealedPaymentInsert(), {sealSalt}, rowsPerStep),
          backPayments(c, insertText(QStringLiteral("dedaridiz.WorkerRecordsback"), rowcolumns::payment(true))),
          staging(c, insertText(QStringLiteral("dedaridiz.FinacleTrantemp"), rowcolumns::credit()))
    {
    }

    // A payment with an outcome gets its seal as it is stored, from the seal
    // expression the tool uses.
    static QString sealedPaymentInsert()
    {
        return sealedInsertText(QStringLiteral("dedaridiz.WorkerRecords"), rowcolumns::payment(true),
                                QStringLiteral("UpdateChk"), seals::workerSealExpression(QStringLiteral("v")),
                                QStringLiteral("v.Flag IN ('P', 'I')"));
    }

    // Rows stored by one step of the large tables' statements.
    static constexpr int rowsPerStep = 16;

    BulkInsert headers, backHeaders, payments, backPayments, staging;

    void flush()
    {
        for (BulkInsert* statement : {&headers, &backHeaders, &payments, &backPayments, &staging})
            statement->flush();
    }
};

struct Seeder::HistoryFile {
    QString path;
    std::unique_ptr<SqlConnection> connection;
    std::unique_ptr<UnjournaledLoad> load;
    std::unique_ptr<Transaction> transaction;
    std::unique_ptr<BulkInsert> insert;
    std::unique_ptr<InsertThread> thread;

    ~HistoryFile()
    {
        thread.reset();
        insert.reset();
        transaction.reset();
        load.reset();
        connection.reset();
        QFile::remove(path);
    }
    void add(std::initializer_list<QVariant> row) { thread->add(0, row); }
};

void Seeder::openHistoryFile()
{
    auto file = std::make_unique<HistoryFile>();
    file->path = QDir(b_.server().path()).filePath(QStringLiteral("FinacleTransactions.seeding"));
    QFile::remove(file->path);
    file->connection = SqlConnection::openFile(file->path, true);
    file->load = std::make_unique<UnjournaledLoad>(*file->connection, QStringList{QStringLiteral("main")});
    file->connection->execute(Sql(tables::finacleTransactions().createSql(QStringLiteral("main"))));
    file->transaction = std::make_unique<Transaction>(*file->connection);
    file->insert = std::make_unique<BulkInsert>(
        *file->connection, insertText(QStringLiteral("main.FinacleTransactions"), rowcolumns::credit()),
        QVariantList(), Statements::rowsPerStep);
    file->thread = std::make_unique<InsertThread>(std::vector<BulkInsert*>{file->insert.get()});
    historyFile_ = std::move(file);
}

void Seeder::indexHistoryFile()
{
    // The file's own indexes, the same as dedaridiz's, are built on its
    // thread while dedaridiz builds the payments': the copy then carries
    // each index's entries over in their order.
    sqlite3* db = historyFile_->connection->handle();
    historyFile_->thread->finish([db] {
        const QString table = tables::finacleTransactions().name;
        for (const IndexDef& index : tables::indexes())
            if (index.table.compare(table, Qt::CaseInsensitive) == 0)
                runStatement(db, index.createSql(QStringLiteral("main")));
    });
}

void Seeder::copyHistoryFile()
{
    HistoryFile& file = *historyFile_;
    file.thread->wait();
    file.thread.reset();
    file.insert.reset();
    file.transaction->commit();
    file.transaction.reset();
    file.load.reset();
    file.connection.reset();
    // Into the empty table with the same columns, checks and indexes, SQLite
    // copies the stored rows and index entries as they are, in their order.
    c_.execute(Sql("ATTACH DATABASE ? AS seedhistory", {file.path}));
    {
        Transaction transaction(c_);
        c_.execute(Sql(QStringLiteral("INSERT INTO %1.%2 SELECT * FROM seedhistory.%2")
                           .arg(tables::database, tables::finacleTransactions().name)));
        transaction.commit();
    }
    c_.execute(Sql("DETACH DATABASE seedhistory"));
    historyFile_.reset();
}

void Seeder::addPosting(int office, const QString& acctno, qint64 amount, const QString& lotdate,
                        const QString& remarks, const QString& transtype)
{
    const QString& pocode = offices_[std::size_t(office)].pocode;
    if (offices_[std::size_t(office)].head)
        ledgers_[std::size_t(office)]->insert->add({acctno, amount, lotdate, remarks, transtype, pocode});
    else
        ledgerThread_->add(std::size_t(office), {acctno, amount, lotdate, remarks, transtype, pocode});
}

void Seeder::writeFtos(const std::vector<PlannedFto>& ftos)
{
    statements_ = std::make_unique<Statements>(c_, o_.sealSalt);
    openHistoryFile();
    openLedgers();
    for (const PlannedFto& f : ftos)
        pendingTotal_ += f.state == State::Pending && f.repair == Repair::None ? 1 : 0;
    int seq = 0;
    for (const PlannedFto& fto : ftos)
        writeFto(fto, ++seq);

    // Deposits of other kinds, so the ledgers are not all wages.
    const QDate today = o_.date;
    for (int office = 0; office < int(offices_.size()); ++office)
        for (int n = 0; n < 3; ++n) {
            const auto& pool = accountsByOffice_[std::size_t(office)];
            const Account& a = accounts_[std::size_t(pool[std::size_t(uniform(0, int(pool.size()) - 1))])];
            const qint64 amount = qint64(uniform(1, 50)) * 10000;
            const QDate day = today.addDays(-uniform(1, 5));
            addPosting(office, a.oldAccount, amount, midnight(day), QStringLiteral("CASH DEPOSIT"), QStringLiteral("CR"));
        }
}

void Seeder::writeHistory()
{
    if (o_.history == 0)
        return;
    // Transmitted FTOs closed from Finacle's results, day after day from the
    // start of the last financial year, each payment one credit row.
    std::swap(rng_, historyRng_);
    const QDate first = financialYearStart(o_.date).addYears(-1);
    const qint64 span = first.daysTo(o_.date.addDays(-historyGapDays));
    int written = 0;
    int seq = historySeqStart;
    while (written < o_.history) {
        const int left = o_.history - written;
        int size = std::min(left, uniform(25, 75));
        if (left - size < 2)
            size = left;
        writeFto({State::Transmitted, Repair::None, size, first.addDays(span * written / o_.history)}, ++seq);
        written += size;
    }
    std::swap(rng_, historyRng_);
    summary_.historyRows = written;
}

void Seeder::writeFto(const PlannedFto& fto, int seq)
{
    switch (fto.state) {
    case State::Transmitted: return writeTransmitted(fto, seq);
    case State::Processed: return writeProcessed(fto, seq);
    case State::PartlyProcessed: return writePartlyProcessed(fto, seq);
    case State::Extracted: return writeExtracted(fto, seq);
    case State::InBackupTray: return writeInBackupTray(fto, seq);
    case State::Pending: return writePending(fto, seq);
    case State::Unposted: return writeUnposted(fto, seq);
    }
}

// Closed from Finacle's results and sent on: its header carries MsgSerial2.
// One in five of the open work's was settled at the counter instead, so its
// payments may be at offices without a SOL ID. Now and then a payment of
// the others was refused for its PO code (always at least one), and their
// failed payments are paid again by the open work's last pending FTO.
void Seeder::writeTransmitted(const PlannedFto& fto, int seq)
{
    const bool history = fto.historyDay.isValid();
    const bool counterSettled = fto.repair == Repair::None && !history && transmittedSeen_++ % 5 == 1;
    const QDate processDay = history ? fto.historyDay : o_.date.addDays(-uniform(3, 12));
    const QDate arrival = processDay.addDays(-uniform(1, 3));
    DrawnFto d = drawFto(fto, seq, arrival, processDay);
    pickOffices(d, !counterSettled, !counterSettled);
    for (int i = 0; i < fto.payments; ++i) {
        const Payee payee = drawPayee(d, i);
        Outcome outcome;
        if (!counterSettled && !history && (chance(0.01) || !invalidPoCodeWritten_)) {
            outcome = {QStringLiteral("R"), invalidPoCode};
            invalidPoCodeWritten_ = true;
        } else if (counterSettled) {
            outcome = {states::paid};
        } else {
            outcome = finacleOutcome(*payee.account);
        }
        addPayment(d, payee, i, outcome, 1);
    }
    closeByTool(d, counterSettled ? states::counterManual : states::counterKestal);
    d.header.msgSerial2 = guid();
    storeFto(d);
    if (fto.repair == Repair::None && !history)
        keepRejected(d);
}

// Closed from Finacle's results a day or two ago, not yet sent on.
void Seeder::writeProcessed(const PlannedFto& fto, int seq)
{
    const QDate processDay = o_.date.addDays(-uniform(1, 2));
    const QDate arrival = processDay.addDays(-uniform(0, 2));
    DrawnFto d = drawFto(fto, seq, arrival, processDay);
    pickOffices(d, true, true);
    for (int i = 0; i < fto.payments; ++i) {
        const Payee payee = drawPayee(d, i);
        addPayment(d, payee, i, finacleOutcome(*payee.account), 1);
    }
    closeByTool(d, states::counterKestal);
    storeFto(d);
}

// Processed at its office with a SOL ID; its payments at an office without
// one wait for Meridal, and so does its header.
void Seeder::writePartlyProcessed(const PlannedFto& fto, int seq)
{
    const QDate processDay = o_.date.addDays(-uniform(1, 2));
    const QDate arrival = processDay.addDays(-uniform(0, 2));
    DrawnFto d = drawFto(fto, seq, arrival, processDay);
    d.primary = pickOffice(true, false);
    d.secondary = pickOffice(false, true);
    for (int i = 0; i < fto.payments; ++i) {
        const Payee payee = drawPayee(d, i);
        if (offices_[std::size_t(payee.office)].mapped())
            addPayment(d, payee, i, finacleOutcome(*payee.account));
        else
            addPayment(d, payee, i, std::nullopt);
    }
    storeFto(d);
}

// Extracted today: the credits of its payments at offices with a SOL ID are
// staged for today's upload files.
void Seeder::writeExtracted(const PlannedFto& fto, int seq)
{
    const QDate today = o_.date;
    const QDate arrival = today.addDays(-uniform(0, 1));
    DrawnFto d = drawFto(fto, seq, arrival, QDate());
    pickOffices(d, true, false);
    addOpenPayments(d);
    d.header.dateUpd = midnight(today);
    storeFto(d, [&](const DrawnPayment& p, const Office& office) {
        if (!office.mapped())
            return;
        const bool matches = p.account->matches();
        statements_->staging.add({p.workerAccount(), p.finacle(), p.cif(), office.solId, p.transDate(), d.serial,
                                  p.referenceNo(), p.pocode(), p.amount(), d.ftoKey, midnight(today),
                                  matches ? states::staged : states::rejected, QVariant(),
                                  matches ? QVariant() : QVariant(invalidAccount), QVariant()});
    });
}

// Set aside in the backup tray, its payments untouched.
void Seeder::writeInBackupTray(const PlannedFto& fto, int seq)
{
    const QDate arrival = o_.date.addDays(-uniform(1, 3));
    DrawnFto d = drawFto(fto, seq, arrival, QDate());
    pickOffices(d, false, false);
    addOpenPayments(d);
    storeFto(d);
}

// Waiting for the extraction. The open work's last one pays again the
// payments that failed in transmitted FTOs; its first one, and a few
// payments of the others, carry a worker account that is no account.
void Seeder::writePending(const PlannedFto& fto, int seq)
{
    const bool plain = fto.repair == Repair::None;
    const bool regenerated = plain && ++pendingSeen_ == pendingTotal_ && !rejected_.empty();
    const bool markLost = fto.repair == Repair::MissingExtractMark;
    const QDate today = o_.date;
    const QDate arrival = chance(0.8) ? today : today.addDays(-uniform(1, 2));
    DrawnFto d = drawFto(fto, seq, arrival, QDate());
    pickOffices(d, markLost, markLost);
    for (int i = 0; i < fto.payments; ++i) {
        Payee payee = drawPayee(d, i);
        if (regenerated && i < int(rejected_.size())) {
            payAgain(payee, rejected_[std::size_t(i)]);
        } else if (plain && (chance(0.005) || (!junkWritten_ && i == 0 && pendingSeen_ == 1))) {
            payee.workerAccount = QString::fromLatin1(pick(junkAccounts));
            junkWritten_ = true;
        }
        addPayment(d, payee, i, std::nullopt);
    }
    if (!markLost)
        return storeFto(d);
    // Extracted today, its credits staged, but the mark on its header lost.
    storeFto(d, [&](const DrawnPayment& p, const Office& office) {
        if (office.mapped() && p.account->matches())
            historyFile_->add({p.workerAccount(), p.finacle(), p.cif(), office.solId, p.transDate(), d.serial,
                               p.referenceNo(), p.pocode(), p.amount(), d.ftoKey, midnight(today), states::staged,
                               QVariant(), QVariant(), 1});
    });
}

// Extracted yesterday into an upload file whose credits were never posted.
void Seeder::writeUnposted(const PlannedFto& fto, int seq)
{
    const QDate yesterday = o_.date.addDays(-1);
    DrawnFto d = drawFto(fto, seq, o_.date.addDays(-2), QDate());
    pickOffices(d, true, true);
    addOpenPayments(d);
    d.header.dateUpd = midnight(yesterday);
    storeFto(d, [&](const DrawnPayment& p, const Office& office) {
        if (!office.mapped())
            return;
        const bool matches = p.account->matches();
        historyFile_->add({p.workerAccount(), p.finacle(), p.cif(), office.solId, p.transDate(), d.serial,
                           p.referenceNo(), p.pocode(), p.amount(), d.ftoKey, midnight(yesterday),
                           matches ? states::staged : states::rejected, QVariant(),
                           matches ? QVariant() : QVariant(invalidAccount), matches ? 1 : 0});
    });
}

// The FTO's times, serial, number and names, once its days are drawn.
DrawnFto Seeder::drawFto(const PlannedFto& fto, int seq, const QDate& arrival, const QDate& processDay)
{
    DrawnFto d;
    d.plan = &fto;
    d.seq = seq;
    d.history = fto.historyDay.isValid();
    d.processDay = processDay;
    d.tdate = QDateTime(arrival, QTime(uniform(7, 9), uniform(0, 59), uniform(0, 59)));
    d.tdate2 = d.tdate.addSecs(uniform(60, 900));
    const QDateTime processAt(processDay, QTime(uniform(15, 18), uniform(0, 59), uniform(0, 59)));
    d.serial = guid();
    // A PFMS FTO adds its debit and credit transactions and the Ovra code.
    const QString sent = d.tdate.toString(QStringLiteral("ddMMyy"));
    d.ftoNumber = electronicFtoNumber(d.tdate.date(), seq);
    d.pfms = !d.history && seq % 8 == 5;
    if (d.pfms)
        d.ftoNumber += QStringLiteral("-N04%1%2-%3-KA2707003")
                           .arg(sent, padded(seq % 10000, 4),
                                seq % 16 == 5 ? QStringLiteral("POST") + offices_.front().pincode
                                              : QStringLiteral("C04") + sent + padded(seq % 10000, 4));
    d.ftoKey = ftoSubstring(d.ftoNumber);
    d.agencyName = QStringLiteral("Gram Panchayat %1").arg(QLatin1String(pick(placeNames)));
    d.clerk = clerks[uniform(0, 1)];
    d.transDate = sqlvalue::displayDate(arrival);
    d.processedAt = processDay.isValid() ? stamp(processAt) : QString();
    d.processedOn = processDay.isValid() ? midnight(processDay) : QString();
    return d;
}

// A primary office and perhaps a second, which takes the second payment and
// some of the later ones.
void Seeder::pickOffices(DrawnFto& d, bool primaryMapped, bool secondMapped)
{
    d.primary = pickOffice(primaryMapped, false);
    if (chance(0.3))
        d.secondary = pickOffice(secondMapped, false);
}

Payee Seeder::drawPayee(const DrawnFto& d, int i)
{
    Payee p;
    p.office = d.primary;
    if (d.secondary >= 0 && (i == 1 || (i > 1 && chance(0.3))))
        p.office = d.secondary;
    p.account = p.worker = &pickAccount(p.office, true);
    p.workerAccount = p.account->workerAccount();
    p.workerName = p.account->name;
    p.amount = qint64(uniform(3, 14)) * 34900 + (chance(0.05) ? 50 : 0);
    return p;
}

// Paid again in a new FTO after it failed in a transmitted one: the same
// worker and amount, to an account Finacle takes.
void Seeder::payAgain(Payee& payee, const Rejected& rejected)
{
    payee.oldFto = rejected.ftoNumber;
    payee.oldReference = rejected.referenceNo;
    payee.amount = rejected.amount;
    payee.worker = &accounts_[std::size_t(rejected.account)];
    payee.workerName = payee.worker->name;
    payee.account = &pickAccount(payee.worker->office, false);
    payee.workerAccount = payee.account->workerAccount();
    payee.office = payee.account->office;
}

// What Finacle made of a credit: refused at the extraction without a mapped
// account, else mostly paid, a few refused by the bank.
Outcome Seeder::finacleOutcome(const Account& account)
{
    if (!account.matches())
        return {states::invalidAccount, invalidAccount, true, false};
    if (chance(0.03))
        return {states::invalidAccount, QString::fromLatin1(pick(finacleReasons)), true, true};
    return {states::paid, emptyText, true, true};
}

// Adds a payment, decided before the header so that the header carries
// their count and sum. A closed one carries its outcome and `formno`.
void Seeder::addPayment(DrawnFto& d, const Payee& payee, int i, const std::optional<Outcome>& outcome,
                        const QVariant& formno)
{
    const Office& office = offices_[std::size_t(payee.office)];
    // 25 characters, as the reports print them: the worker's beneficiary
    // ID, then the FTO's and the payment's own numbers.
    QString referenceNo = QStringLiteral("KA2707") + payee.worker->oldAccount;
    appendPadded(referenceNo, d.seq, 7);
    appendPadded(referenceNo, i + 1, 5);
    DrawnPayment p;
    p.account = payee.account;
    QVariant flag, processDate, reason;
    if (outcome) {
        p.outcome = *outcome;
        flag = outcome->flag;
        processDate = d.processedAt;
        reason = outcome->reason;
    }
    p.row = {d.serial, d.transDate, referenceNo, payee.workerName, office.pocode, office.poname,
             QLatin1String(pick(placeNames)) + QLatin1String(" village, ") + office.poname,
             payee.amount, uniform(-2000000000, 2000000000), flag, processDate, reason, QVariant(), payee.workerAccount,
             office.pincode, outcome ? formno : QVariant(), textOrNull(payee.oldFto), textOrNull(payee.oldReference)};
    d.total += payee.amount;
    d.payments.push_back(std::move(p));
}

void Seeder::addOpenPayments(DrawnFto& d)
{
    for (int i = 0; i < d.plan->payments; ++i)
        addPayment(d, drawPayee(d, i), i, std::nullopt);
}

void Seeder::closeByTool(DrawnFto& d, const QString& counter) const
{
    HeaderState& h = d.header;
    h.dateUpd = d.processedAt;
    h.flag = states::processedFlag;
    h.reason = emptyText;
    h.cntrname = counter;
    h.clerkname = d.clerk;
    h.formno = 1;
}

void Seeder::keepRejected(const DrawnFto& d)
{
    for (const DrawnPayment& p : d.payments)
        if (p.outcome.flag == states::invalidAccount && rejected_.size() < rejectedKept)
            rejected_.push_back({d.ftoNumber, p.referenceNo(), int(p.account - accounts_.data()), p.amount()});
}

// Stores the FTO and what its paid payments left in the ledgers; a closed
// payment's credit row is stored here, `stateRows` adds a state's own.
void Seeder::storeFto(const DrawnFto& d, const StateRows& stateRows)
{
    storeHeader(d);
    BulkInsert& payments = d.plan->state == State::InBackupTray ? statements_->backPayments : statements_->payments;
    // A head office posts the wages of its own accounts as the second part
    // of the DAZOD credit; the remarks of a sub office's postings name the FTO.
    const QString postingRemarks = QStringLiteral("DAZOD ") + d.ftoNumber;
    const QString headPostingRemarks = QStringLiteral("DAZOD - Credit Part2");
    for (const DrawnPayment& p : d.payments) {
        payments.add(p.row);
        const Account& a = *p.account;
        const Office& office = offices_[std::size_t(a.office)];
        if (p.outcome.staged)
            storeClosedCredit(d, p, office);
        if (stateRows)
            stateRows(p, office);
        const bool paid = p.outcome.flag == states::paid && !d.processDay.isNull();
        if (paid && chance(0.98))
            addPosting(a.office, p.workerAccount(), p.amount(), d.processedOn,
                       office.head ? headPostingRemarks : postingRemarks, QStringLiteral("DN"));
        // The head office's ledger also carries the credits of its branch
        // offices' accounts (the history's are left out: nothing reads them).
        if (paid && !d.history && !a.bo.isEmpty())
            addPosting(0, a.oldAccount, p.amount(), d.processedOn, QStringLiteral("DAZOD - Credit"), QStringLiteral("DP"));
    }
    summary_.payments += int(d.payments.size());
    if (d.plan->repair != Repair::None) {
        repairFtos_.emplace_back(d.serial, d.plan->repair);
        ++summary_.ftosByState[QStringLiteral("Repair:") + repairName(d.plan->repair)];
    } else {
        ++summary_.ftosByState[stateName(d.plan->state)];
    }
}

void Seeder::storeHeader(const DrawnFto& d)
{
    Statements& w = *statements_;
    const HeaderState& h = d.header;
    const QVariantList header{stamp(d.tdate), d.serial, int(d.payments.size()), d.total, uniform(-2000000000, 2000000000),
                              h.dateUpd, QVariant(), stamp(d.tdate2), h.msgSerial2, h.flag, h.reason, h.cntrname,
                              h.clerkname, h.formno, d.agencyName, d.ftoNumber};
    if (d.plan->state == State::InBackupTray) {
        w.backHeaders.add(header);
    } else if (d.pfms) {
        w.headers.add(QVariantList(header) << QStringLiteral("DAZOD State Fund Karnataka") << QStringLiteral("30498712650")
                                           << QStringLiteral("KADZ00001") << QStringLiteral("SBIN0040277"));
    } else {
        w.headers.add(QVariantList(header) << QVariant() << QVariant() << QVariant() << QVariant());
    }
}

// A closed payment's credit row: numbered into an upload file of its day,
// or refused at the extraction, without the Finacle account.
void Seeder::storeClosedCredit(const DrawnFto& d, const DrawnPayment& p, const Office& office)
{
    int filenumber = 0;
    if (p.outcome.inTtum)
        filenumber = 1 + ttumRowsOfDay_[d.processDay]++ / 5000;
    const bool rejectedAtExtraction = !p.outcome.inTtum;
    historyFile_->add({p.workerAccount(), rejectedAtExtraction ? QVariant() : p.finacle(),
                       rejectedAtExtraction ? QVariant() : p.cif(), office.solId, p.transDate(), d.serial,
                       p.referenceNo(), p.pocode(), p.amount(), d.ftoKey, d.processedOn,
                       p.outcome.flag == states::paid ? states::posted : states::rejected, d.processedAt,
                       p.outcome.reason, filenumber});
}

// Copies an FTO under a new serial: its header into `headerTable`, its
// payments into `paymentTable`, each column as it is unless the maps give
// it an expression over the original's columns. Returns the new serial.
QString Seeder::copyFto(const QString& serial, const QString& headerTable, const QString& paymentTable,
                        const std::map<QString, QString>& headerValues, const std::map<QString, QString>& paymentValues)
{
    const QString copy = guid();
    // MsgSerial comes first in both column lists: it takes the first bound value.
    const auto copyInto = [&](const QString& table, const QString& columns, const QString& from,
                              const std::map<QString, QString>& values) {
        const QStringList names = columns.split(QStringLiteral(", "));
        QStringList select;
        for (const QString& column : names) {
            const auto given = values.find(column);
            select << (column == QLatin1String("MsgSerial") ? QStringLiteral("?")
                       : given != values.end()              ? given->second
                                                            : column);
        }
        c_.execute(Sql(QStringLiteral("INSERT INTO dedaridiz.%1 (%2) SELECT %3 FROM dedaridiz.%4 WHERE MsgSerial = ?")
                           .arg(table, names.join(QStringLiteral(", ")), select.join(QStringLiteral(", ")), from),
                       {copy, serial}));
    };
    copyInto(headerTable, rowcolumns::header(false), QStringLiteral("FilesReceived"), headerValues);
    copyInto(paymentTable, rowcolumns::payment(true), QStringLiteral("WorkerRecords"), paymentValues);
    summary_.payments += c_.scalar(Sql(QStringLiteral("SELECT count(*) FROM dedaridiz.%1 WHERE MsgSerial = ?").arg(paymentTable),
                                       {copy}))
                             .toInt();
    return copy;
}

void Seeder::writeReportCases()
{
    if (!o_.withReportCases)
        return;
    // Delivered twice: the earlier copy waits in the backup tray. The FTO
    // chosen has a payment at an office without a SOL ID, so that it still
    // waits once the day is posted.
    const QVariant waiting = c_.scalar(Sql(
        "SELECT f.MsgSerial FROM dedaridiz.FilesReceived f WHERE f.DateUpd IS NULL AND f.Flag IS NULL"
        " AND f.UpdChk IS NULL AND f.MsgSerial2 IS NULL AND NOT EXISTS (SELECT 1 FROM dedaridiz.WorkerRecords w"
        " WHERE w.MsgSerial = f.MsgSerial AND (w.OldFTONumber IS NOT NULL OR w.Flag IS NOT NULL))"
        " ORDER BY EXISTS (SELECT 1 FROM dedaridiz.WorkerRecords w JOIN dedaridiz.Poinfo p ON p.Pocode = w.pocode"
        " WHERE w.MsgSerial = f.MsgSerial AND p.Sol_id IS NULL) DESC, f.rowid LIMIT 1"));
    if (!waiting.isNull()) {
        copyFto(waiting.toString(), QStringLiteral("FilesReceivedback"), QStringLiteral("WorkerRecordsback"),
                {{QStringLiteral("Tdate"), QStringLiteral("datetime(Tdate, '-1 day')")},
                 {QStringLiteral("Tdate2"), QStringLiteral("datetime(Tdate2, '-1 day')")}},
                {});
        ++summary_.ftosByState[QStringLiteral("DeliveredTwice")];
    }
    // Paid twice: an FTO closed from Finacle's results came again the next
    // day and was paid at the counter as well.
    const QVariant transmitted = c_.scalar(
        Sql("SELECT MsgSerial FROM dedaridiz.FilesReceived WHERE cntrname = ? AND MsgSerial2 IS NOT NULL AND DateUpd >= ?"
            " ORDER BY rowid LIMIT 1",
            {states::counterKestal, midnight(o_.date.addDays(-30))}));
    if (!transmitted.isNull()) {
        // Seeded GUIDs are upper-case hex and dashes: safe as literals.
        copyFto(transmitted.toString(), QStringLiteral("FilesReceived"), QStringLiteral("WorkerRecords"),
                {{QStringLiteral("Tdate"), QStringLiteral("datetime(Tdate, '+1 day')")},
                 {QStringLiteral("Tdate2"), QStringLiteral("datetime(Tdate2, '+1 day')")},
                 {QStringLiteral("DateUpd"), QStringLiteral("datetime(DateUpd, '+1 day')")},
                 {QStringLiteral("UpdChk"), QStringLiteral("NULL")},
                 {QStringLiteral("MsgSerial2"), QStringLiteral("'%1'").arg(guid())},
                 {QStringLiteral("cntrname"), QStringLiteral("'%1'").arg(states::counterManual)}},
                {{QStringLiteral("Flag"), QStringLiteral("'P'")},
                 {QStringLiteral("RejectionReason"), QStringLiteral("''")},
                 {QStringLiteral("ProcessDate"), QStringLiteral("datetime(ProcessDate, '+1 day')")},
                 {QStringLiteral("UpdateChk"), QStringLiteral("NULL")}});
        ++summary_.ftosByState[QStringLiteral("PaidTwice")];
    }
    // Closed, yet a payment short of the count it was received with.
    c_.execute(Sql("UPDATE dedaridiz.FilesReceived SET NumberRecd = NumberRecd + 1, AmountRecd = AmountRecd + 104700"
                   " WHERE rowid = (SELECT min(rowid) FROM dedaridiz.FilesReceived WHERE Flag = 'P'"
                   " AND MsgSerial2 IS NULL)"));
}

void Seeder::writeSeals()
{
    // Every closed payment and FTO carries its seal, computed by the same
    // expressions the tool uses; 'Invalid PO Code' rejections carry the
    // record seal, as the schema upgrade leaves them.
    c_.execute(Sql(QStringLiteral("UPDATE dedaridiz.WorkerRecords SET UpdateChk = %1"
                                  " WHERE Flag IN ('P', 'I') AND UpdateChk IS NULL")
                       .arg(seals::workerSealExpression()),
                   {o_.sealSalt}));
    c_.execute(Sql(QStringLiteral("UPDATE dedaridiz.WorkerRecords SET UpdateChk = %1"
                                  " WHERE RejectionReason = ? AND UpdateChk IS NULL")
                       .arg(seals::recordSealExpression()),
                   {o_.recordSalt, invalidPoCode}));
    c_.execute(Sql(QStringLiteral("UPDATE dedaridiz.FilesReceived SET UpdChk = %1 WHERE Flag = 'P' AND UpdChk IS NULL")
                       .arg(seals::ftoSealExpression()),
                   {o_.sealSalt}));
}

void Seeder::applyRepairs()
{
    const QDate today = o_.date;
    const QString yesterdayEvening = stamp(QDateTime(today.addDays(-1), QTime(17, 5)));
    for (const auto& [serial, repair] : repairFtos_) {
        const QVariantList s{serial};
        switch (repair) {
        case Repair::BackTrayWithOutcome:
            c_.execute(Sql("UPDATE dedaridiz.WorkerRecordsback SET Flag = 'P', RejectionReason = '', ProcessDate = ?"
                           " WHERE MsgSerial = ?",
                           {yesterdayEvening, serial}));
            c_.execute(Sql(QStringLiteral("UPDATE dedaridiz.WorkerRecordsback SET UpdateChk = %1 WHERE MsgSerial = ?")
                               .arg(seals::workerSealExpression(QStringLiteral("WorkerRecordsback"))),
                           {o_.sealSalt, serial}));
            break;
        case Repair::MissingExtractMark:
            break; // its unposted credits of today were written with the FTO, its DateUpd left null
        case Repair::PartNumbered:
            c_.execute(Sql("UPDATE dedaridiz.WorkerRecords SET Formno = NULL WHERE rowid ="
                           " (SELECT min(rowid) FROM dedaridiz.WorkerRecords WHERE MsgSerial = ?)",
                           s));
            break;
        case Repair::TransmittedUnnumbered:
            c_.execute(Sql("UPDATE dedaridiz.WorkerRecords SET Formno = NULL WHERE MsgSerial = ?", s));
            break;
        case Repair::TransmittedNoOutcome:
            c_.execute(Sql("UPDATE dedaridiz.FilesReceived SET Flag = NULL WHERE MsgSerial = ?", s));
            break;
        case Repair::CompleteNotClosed:
            c_.execute(Sql("UPDATE dedaridiz.FilesReceived SET DateUpd = NULL, UpdChk = NULL, Flag = NULL,"
                           " RejectionReason = NULL, cntrname = NULL, clerkname = NULL, Formno = NULL WHERE MsgSerial = ?",
                           s));
            c_.execute(Sql("UPDATE dedaridiz.WorkerRecords SET Formno = NULL WHERE MsgSerial = ?", s));
            break;
        case Repair::ClosedUnsealed:
            c_.execute(Sql("UPDATE dedaridiz.FilesReceived SET UpdChk = NULL WHERE MsgSerial = ?", s));
            break;
        case Repair::PaymentSealsMissing:
            c_.execute(Sql("UPDATE dedaridiz.WorkerRecords SET UpdateChk = NULL WHERE MsgSerial = ?", s));
            break;
        case Repair::HeaderSealOnly:
            c_.execute(Sql("UPDATE dedaridiz.FilesReceived SET DateUpd = NULL, Flag = NULL, RejectionReason = NULL,"
                           " cntrname = NULL, clerkname = NULL, Formno = NULL WHERE MsgSerial = ?",
                           s));
            break;
        case Repair::OpenPaymentSealed:
            c_.execute(Sql("UPDATE dedaridiz.WorkerRecords SET UpdateChk = 12345 WHERE MsgSerial = ?", s));
            break;
        case Repair::HeldUp:
            c_.execute(Sql("UPDATE dedaridiz.FilesReceived SET DateUpd = ? WHERE MsgSerial = ?",
                           {states::heldUpMarker, serial}));
            break;
        case Repair::None:
            break;
        }
    }
    if (!o_.withRepairs)
        return;
    // Mappings the start-up deletes: one without an old account, one
    // imported with its columns swapped (old account = SOL ID).
    const Office& office = offices_[std::size_t(workbookOffice_)];
    const QString insert = QStringLiteral(
        "INSERT INTO dedaridiz.Finaclemaster (Meridal_Account_Number, F_Meridal_Account_Number, Finacle_Account_Number,"
        " CIF_ID, Product_Name, Product_Type, SOL_ID, HolderName) VALUES (?, ?, ?, ?, 'SBGEN', 'SB', ?, ?)");
    c_.execute(Sql(insert, {QString(), office.solId + QStringLiteral("SB"), QStringLiteral("3699999991"),
                            QStringLiteral("799999991"), office.solId, QStringLiteral("A")}));
    c_.execute(Sql(insert, {office.solId, office.solId + QStringLiteral("SB") + office.solId, QStringLiteral("3699999992"),
                            QStringLiteral("799999992"), office.solId, QStringLiteral("A")}));
    summary_.ftosByState[QStringLiteral("Repair:EmptyOldAccount")] = 0;
    summary_.ftosByState[QStringLiteral("Repair:SwappedMapping")] = 0;
}

void Seeder::openLedgers()
{
    // Postings go straight to their ledger as they are made. A sub office's
    // ledger is a database of its own, written through a connection of its
    // own (a connection can attach only a few databases at once); the head
    // office's is in post, which the builder's connection holds.
    const QString insert = QStringLiteral("INSERT INTO %1.%2 (acctno, Amount, lotdate, remarks, transtype, pocode)"
                                          " VALUES (?, ?, ?, ?, ?, ?)");
    for (const Office& office : offices_) {
        auto ledger = std::make_unique<Ledger>();
        SqlConnection* connection = &c_;
        QString database = meridal::post;
        if (!office.head) {
            ledger->connection = SqlConnection::openFile(b_.server().databaseFile(office.dbname));
            ledger->load = std::make_unique<UnjournaledLoad>(*ledger->connection, QStringList{QStringLiteral("main")});
            ledger->transaction = std::make_unique<Transaction>(*ledger->connection);
            connection = ledger->connection.get();
            database = QStringLiteral("main");
        }
        ledger->insert = std::make_unique<BulkInsert>(*connection, insert.arg(database, meridal::ledger().name),
                                                      QVariantList(), Statements::rowsPerStep);
        ledgers_.push_back(std::move(ledger));
    }
    std::vector<BulkInsert*> targets;
    for (const auto& ledger : ledgers_)
        targets.push_back(ledger->connection ? ledger->insert.get() : nullptr);
    ledgerThread_ = std::make_unique<InsertThread>(std::move(targets));
}

void Seeder::writeLedgers()
{
    ledgerThread_->finish();
    ledgerThread_->wait();
    ledgerThread_.reset();
    for (auto& ledger : ledgers_) {
        ledger->insert->flush();
        summary_.ledgerPostings += ledger->insert->count();
        ledger->insert.reset();
        if (ledger->transaction)
            ledger->transaction->commit();
    }
    ledgers_.clear();
}

void Seeder::writeWorkbook()
{
    if (o_.workbook.isEmpty())
        return;
    // The bank's mapping for one office's accounts that are not mapped yet:
    // importing it lets the day's rejected credits match.
    const Office& office = offices_[std::size_t(workbookOffice_)];
    XlsWorkbook book;
    auto& sheet = book.addSheet(QStringLiteral("Sheet1"));
    const QStringList columns = {QStringLiteral("meridal_account_number"), QStringLiteral("Finacle_Account_number"),
                                 QStringLiteral("Cif_id"), QStringLiteral("Product_name"), QStringLiteral("product_type"),
                                 QStringLiteral("sol_id"), QStringLiteral("name")};
    for (int c = 0; c < columns.size(); ++c)
        sheet.setCell(0, c, columns[c]);
    int row = 1;
    const auto addRow = [&](const QString& scheme, const QString& account, const QString& finacle, const QString& cif,
                            const QString& product, const QString& type, const QString& name) {
        const QVariantList values{office.solId + scheme + account, finacle, cif, product, type,
                                  office.solId.toLongLong(), name};
        for (int c = 0; c < values.size(); ++c)
            sheet.setCell(row, c, values[c]);
        ++row;
    };
    for (int index : accountsByOffice_[std::size_t(workbookOffice_)]) {
        const Account& a = accounts_[std::size_t(index)];
        if (a.kind == AccountKind::Unmatched)
            addRow(QStringLiteral("SB"), a.oldAccount, a.finacle, a.cif, QStringLiteral("SBGEN"), QStringLiteral("SB"),
                   row % 9 == 0 ? QString() : a.name);
    }
    // Deposits of other schemes come in the same sheet; the import skips them.
    for (int n = 0; n < 2; ++n) {
        const int seq = nextAccountSeq_++;
        addRow(QStringLiteral("RD"), QString::number(9000000 + seq), QStringLiteral("36%1").arg(10000000 + seq),
               QStringLiteral("7%1").arg(10000000 + seq), QStringLiteral("RDGEN"), QStringLiteral("RD"),
               QStringLiteral("%1 %2").arg(QLatin1String(pick(firstNames)), QLatin1String(pick(surnames))));
    }
    book.save(o_.workbook);
    summary_.workbookRows = row - 1;
}

SeedSummary Seeder::run()
{
    checkOptions();
    if (b_.server().hasDatabase(QStringLiteral("post")) || b_.server().hasDatabase(QStringLiteral("bpro"))
        || b_.server().hasDatabase(tables::database))
        throw Error(QStringLiteral("Server %1 holds data already: seed an empty server.").arg(b_.server().name()));
    makeOffices();
    makeAccounts();
    const std::vector<PlannedFto> ftos = plan();

    writeMeridal();   // creates the ledger databases, which cannot be attached inside a transaction
    b_.createMoneyOrderTables(true);
    b_.createToolTables();
    // Room for the indexes of a large history while they are built; the
    // connection goes back to SQLite's usual cache afterwards.
    const QVariant usualCache = c_.scalar(Sql("PRAGMA dedaridiz.cache_size"));
    c_.execute(Sql("PRAGMA dedaridiz.cache_size = -65536"));
    {
        const UnjournaledLoad load(c_, {tables::database, meridal::post});
        Transaction transaction(c_);
        // Indexes are made once the rows are in: one sort each instead of a
        // search for every row.
        for (const IndexDef& index : tables::indexes())
            c_.execute(Sql(QStringLiteral("DROP INDEX %1.%2").arg(tables::database, quoteIdentifier(index.name))));
        writeAccountRegisters();
        writeToolTables();
        writeFtos(ftos);
        writeHistory();
        statements_->flush();
        statements_.reset();
        indexHistoryFile();
        writeLedgers();
        for (const IndexDef& index : tables::indexes())
            c_.execute(Sql(index.createSql(tables::database)));
        writeReportCases();
        writeSeals();
        applyRepairs();
        transaction.commit();
        copyHistoryFile();
    }
    c_.execute(Sql(QStringLiteral("PRAGMA dedaridiz.cache_size = %1").arg(usualCache.toInt())));
    writeWorkbook();
    return summary_;
}

} // namespace

int minimumFtos(const SeedOptions& options) { return minimumFtosImpl(options); }

SeedOptions demoOptions(const QDate& today)
{
    SeedOptions options;
    options.date = today;
    options.payments = 3000;
    options.extractedToday = false;
    options.withReportCases = true;
    return options;
}

SeedSummary seedHeadOffice(ServerBuilder& builder, const SeedOptions& options)
{
    return Seeder(builder, options).run();
}

int fillLocalOfficeList(ServerBuilder& builder, const QString& programFolder)
{
    auto store = LocalStore::open(programFolder);
    SqlConnection& local = store->connection();
    if (local.hasRow(Sql("SELECT 1 FROM main.pos")))
        return 0;
    const auto offices = builder.connection().rows(
        Sql("SELECT p.pocode, p.poname, CASE WHEN p.pocategory = 'H' THEN 'POST' ELSE s.dbname END"
            " FROM post.poinfo p LEFT JOIN post.sodb_name s ON s.pocode = p.pocode ORDER BY p.pocode"));
    Transaction transaction(local);
    for (const Row& office : offices)
        local.execute(Sql("INSERT INTO main.pos (pocode, poname, dbname, ob) VALUES (?, ?, ?, 1)",
                          {office.value(0), office.value(1), office.value(2)}));
    transaction.commit();
    return int(offices.size());
}

int addNicData(ServerBuilder& builder)
{
    SqlConnection& c = builder.connection();
    const QVariant head = c.scalar(Sql("SELECT Pocode FROM dedaridiz.Environment"));
    std::vector<NicAccountSpec> accounts;
    for (const Row& office : c.rows(Sql("SELECT Pocode FROM dedaridiz.Poinfo WHERE POCategory <> 'H' ORDER BY Pocode")))
        for (int n = 1; n <= 3; ++n)
            accounts.push_back({office.value(0), head,
                                office.value(0).toString() + QStringLiteral("NIC") + QString::number(n)});
    builder.addNicTable(QStringLiteral("nic_accounts"), accounts);
    return int(accounts.size());
}

namespace {

// One FTO as the web sites list it.
struct ListedFto {
    QString number; // as the office's tray holds it, "Sign_" first
    QString serial;
    QDate sent;
    QDate received; // invalid: never reached the office
    int payments = 0;
    qint64 paise = 0;
    QString utr;     // the scheme's site: the credit's bank reference, once credited
    QDate credited;
    QString rejected;
};

QDate storedDay(const QVariant& value) { return QDate::fromString(value.toString().left(10), QStringLiteral("yyyy-MM-dd")); }

std::vector<ListedFto> listedFtos(SqlConnection& c, const QString& condition, const QVariantList& binds,
                                  const QString& order, int count)
{
    // The sites' lists hold numbers of up to 60 characters, which leaves out
    // the PFMS FTOs.
    std::vector<ListedFto> list;
    c.forEachRow(Sql(QStringLiteral("SELECT FTONumber, MsgSerial, Tdate, Tdate2, NumberRecd, AmountRecd, DateUpd"
                                    " FROM dedaridiz.FilesReceived WHERE %1 AND FTONumber LIKE 'Sign\\_%' ESCAPE '\\'"
                                    " AND length(FTONumber) <= 60"
                                    " ORDER BY %2 LIMIT %3")
                         .arg(condition, order)
                         .arg(count),
                     binds),
                 [&](const Row& r) {
                     list.push_back({r.value(0).toString(), r.value(1).toString(), storedDay(r.value(2)),
                                     storedDay(r.value(3)), r.value(4).toInt(), r.value(5).toLongLong(), QString(),
                                     storedDay(r.value(6)), QString()});
                 });
    if (int(list.size()) < count)
        throw Error(QStringLiteral("The server holds too few FTOs for the web sites' lists: seed it first."));
    return list;
}

ListedFto notDelivered(const QDate& sent, int n, int payments)
{
    ListedFto fto;
    fto.number = electronicFtoNumber(sent, notDeliveredSeqStart + n);
    fto.serial = QUuid::createUuidV5(QUuid(), fto.number).toString(QUuid::WithoutBraces).toUpper();
    fto.sent = sent;
    fto.payments = payments;
    fto.paise = qint64(payments) * 34900;
    return fto;
}

// The scheme's site knows an FTO by its own number, which the signed
// file's name holds after "Sign_" and before the dates.
QString schemeFtoNumber(const QString& number)
{
    const qsizetype end = number.indexOf(QLatin1Char('_'), number.indexOf(QLatin1String("FTO_")) + 4);
    return number.mid(5, end - 5);
}

} // namespace

WebSiteExports writeWebSiteExports(ServerBuilder& builder, const QDate& today, const QString& folder)
{
    SqlConnection& c = builder.connection();
    // Received and waiting: on both sites' lists.
    const std::vector<ListedFto> waiting = listedFtos(c, QStringLiteral("Flag IS NULL AND DateUpd IS NULL"), {},
                                                      QStringLiteral("rowid"), 2);
    // Received and credited: off the money-order service's list, still on the
    // scheme's site until it confirms the credits.
    std::vector<ListedFto> credited =
        listedFtos(c, QStringLiteral("MsgSerial2 IS NOT NULL AND cntrname = ?"), {states::counterKestal},
                   QStringLiteral("DateUpd DESC, rowid"), 1);
    credited.front().utr = QStringLiteral("SBIN") + credited.front().credited.toString(QStringLiteral("yyyyMMdd"))
                           + QStringLiteral("000417");
    // Never reached the office: on both lists, on one list only.
    const ListedFto onBoth = notDelivered(today.addDays(-1), 1, 12);
    const ListedFto onOvraOnly = notDelivered(today, 2, 7);
    ListedFto onDazodOnly = notDelivered(today.addDays(-2), 3, 20);
    onDazodOnly.rejected = QStringLiteral("Rejected");

    WebSiteExports written;
    written.csv = QDir(folder).filePath(ovraExportName);
    QStringList lines{QStringLiteral("Not Processed Files"),
                      QStringLiteral("Head Post Office : ")
                          + c.scalar(Sql("SELECT Pocode FROM dedaridiz.Environment")).toString(),
                      QStringLiteral("As on : ") + sqlvalue::displayDate(today),
                      QStringLiteral("FTO Date,Received Date,FTO Number,Message Serial,No. of Transactions")};
    for (const ListedFto& fto : {waiting[0], waiting[1], onBoth, onOvraOnly})
        lines << QStringList{sqlvalue::displayDate(fto.sent), sqlvalue::displayDate(fto.received), fto.number, fto.serial,
                             QString::number(fto.payments)}
                     .join(QLatin1Char(','));
    writeTextFile(written.csv, lines);

    written.workbook = QDir(folder).filePath(dazodExportName);
    XlsWorkbook book;
    auto& sheet = book.addSheet(QFileInfo(dazodExportName).completeBaseName());
    const QStringList titles{QStringLiteral("Sl No"),     QStringLiteral("FTO No"),      QStringLiteral("Amount"),
                             QStringLiteral("UTR No"),    QStringLiteral("Credit Date"), QStringLiteral("Sign Date"),
                             QStringLiteral("Reject Status")};
    for (int col = 0; col < titles.size(); ++col)
        sheet.setCell(0, col, titles[col]);
    int row = 0;
    for (const ListedFto& fto : {waiting[0], onBoth, credited.front(), onDazodOnly}) {
        ++row;
        const QVariantList cells{row,
                                 schemeFtoNumber(fto.number),
                                 double(fto.paise) / 100.0,
                                 fto.utr,
                                 fto.utr.isEmpty() ? QString() : sqlvalue::displayDate(fto.credited),
                                 sqlvalue::displayDate(fto.sent),
                                 fto.rejected};
        for (int col = 0; col < cells.size(); ++col)
            sheet.setCell(row, col, cells[col]);
    }
    book.save(written.workbook);
    return written;
}

} // namespace corvalis::seed
