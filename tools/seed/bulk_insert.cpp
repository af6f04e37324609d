/*
 * Implements a prepared INSERT that stores rows in batches, the texts of its statements, a guard
 * that turns journaling and syncs off for a load, and a plain statement runner. A BulkInsert
 * prepares one statement whose VALUES group repeats rowsPerStep times, copies each added row into
 * reusable slots, and binds and steps them once a step's slots are full. flush() prepares a second
 * statement sized to the rows left over. Fixed values are bound once, to the last placeholders,
 * when a statement is prepared, so store() binds only the row placeholders. UnjournaledLoad saves
 * each database's journal mode and synchronous setting when it is made and puts them back when it
 * goes.
 */
#include "seed/bulk_insert.h"

#include "platform/errors.h"

#include <sqlite3.h>

#include <algorithm>
#include <exception>

namespace corvalis::seed {

// uncaught_ lets the destructor tell whether it runs during unwinding from an exception.
BulkInsert::BulkInsert(SqlConnection& connection, const QString& text, const QVariantList& fixed, int rowsPerStep)
    : db_(connection.handle()), text_(text), fixed_(fixed), rowsPerStep_(std::max(1, rowsPerStep)),
      uncaught_(std::uncaught_exceptions())
{
    statement_ = prepare(rowsPerStep_);
    // The row's placeholders come first, the fixed ones last.
    columns_ = (sqlite3_bind_parameter_count(statement_) - int(fixed_.size())) / rowsPerStep_;
    if (columns_ * rowsPerStep_ + fixed_.size() != sqlite3_bind_parameter_count(statement_)) {
        // A throwing constructor never reaches the destructor, so the statement is finalized here.
        sqlite3_finalize(statement_);
        throw SqlError(QStringLiteral("The statement's placeholders are not rows of one VALUES group and the fixed values."),
                       text_);
    }
    // One step's worth of slots; row n of the pending rows uses slots n * columns_ to n * columns_
    // + columns_ - 1.
    slots_.resize(std::size_t(columns_) * std::size_t(rowsPerStep_));
}

BulkInsert::~BulkInsert()
{
    sqlite3_finalize(statement_);
    // Rows left behind without an error on its way would be lost silently.
    if (pending_ > 0 && std::uncaught_exceptions() == uncaught_)
        qFatal("BulkInsert: %d row(s) added and never stored (flush() was not called): %s", pending_,
               qPrintable(text_.left(60)));
}

QString BulkInsert::textFor(int rows) const
{
    if (rows == 1)
        return text_;
    const qsizetype values = text_.indexOf(QLatin1String("VALUES ("));
    // "VALUES " is 7 characters, so open is the group's '(' and the group taken below keeps both
    // parentheses.
    const qsizetype open = values + 7;
    const qsizetype close = values < 0 ? -1 : text_.indexOf(QLatin1Char(')'), open);
    if (close < 0)
        throw SqlError(QStringLiteral("A statement of several rows at a step needs a VALUES group."), text_);
    const QString group = text_.mid(open, close - open + 1);
    QStringList groups;
    for (int row = 0; row < rows; ++row)
        groups.append(group);
    // Example: "INSERT INTO t (a, b) VALUES (?, ?)" at 3 rows becomes "... VALUES (?, ?), (?, ?),
    // (?, ?)". For sealedInsertText's "AS (VALUES (?, ?))" the text after the group starts with
    // ")", so the CTE's own parenthesis stays.
    return text_.left(open) + groups.join(QStringLiteral(", ")) + text_.mid(close + 1);
}

sqlite3_stmt* BulkInsert::prepare(int rows)
{
    const QString text = textFor(rows);
    const QByteArray utf8 = text.toUtf8();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, utf8.constData(), int(utf8.size()), &statement, nullptr) != SQLITE_OK)
        throw SqlError(QString::fromUtf8(sqlite3_errmsg(db_)), text_);
    const int placeholders = sqlite3_bind_parameter_count(statement);
    // Placeholders are numbered from 1: 49 placeholders and 1 fixed value put it at 49.
    const int first = placeholders - int(fixed_.size()) + 1;
    for (int i = 0; i < fixed_.size(); ++i) {
        Slot slot;
        setVariant(slot, fixed_[i]);
        switch (slot.kind) {
        case Slot::Kind::Null: sqlite3_bind_null(statement, first + i); break;
        case Slot::Kind::Integer: sqlite3_bind_int64(statement, first + i, slot.integer); break;
        case Slot::Kind::Real: sqlite3_bind_double(statement, first + i, slot.real); break;
        case Slot::Kind::Text:
            // SQLITE_TRANSIENT makes SQLite copy the text, since this slot is gone once the loop
            // moves on; sqlite3_reset keeps these bindings for every later step.
            sqlite3_bind_text(statement, first + i, slot.text.constData(), int(slot.text.size()), SQLITE_TRANSIENT);
            break;
        }
    }
    return statement;
}

void BulkInsert::checkRow(std::size_t values) const
{
    // Throws before any slot is written, so a rejected row leaves pending_ and count_ as they
    // were.
    if (values != std::size_t(columns_))
        throw SqlError(QStringLiteral("%1 values for a row of %2.").arg(values).arg(columns_), text_);
}

void BulkInsert::add(std::initializer_list<Bound> values)
{
    checkRow(values.size());
    Slot* slot = &slots_[std::size_t(pending_) * std::size_t(columns_)];
    for (const Bound& value : values)
        setSlot(*slot++, value);
    rowAdded();
}

void BulkInsert::add(const QVariantList& values) { add(std::span<const QVariant>(values.constData(), values.size())); }

void BulkInsert::add(std::span<const QVariant> values)
{
    checkRow(values.size());
    Slot* slot = &slots_[std::size_t(pending_) * std::size_t(columns_)];
    for (const QVariant& value : values)
        setVariant(*slot++, value);
    rowAdded();
}

void BulkInsert::rowAdded()
{
    // count_ counts rows added, raised before the step that stores them.
    ++count_;
    if (++pending_ == rowsPerStep_)
        store(statement_, pending_);
}

void BulkInsert::flush()
{
    if (pending_ == 0)
        return;
    // Example: 37 rows at 16 per step store two full steps during add(), and here a statement of 5
    // groups stores the last 5; each call prepares such a statement anew.
    sqlite3_stmt* rest = prepare(pending_);
    struct Finalize {
        sqlite3_stmt* statement;
        // Finalizes the short statement even when store() throws.
        ~Finalize() { sqlite3_finalize(statement); }
    } finalize{rest};
    store(rest, pending_);
}

void BulkInsert::store(sqlite3_stmt* statement, int rows)
{
    // Cleared first, so that rows whose step fails are no longer pending and the slots are
    // refilled from the start.
    pending_ = 0;
    const int values = rows * columns_;
    for (int i = 0; i < values; ++i) {
        const Slot& slot = slots_[std::size_t(i)];
        switch (slot.kind) {
        case Slot::Kind::Null: sqlite3_bind_null(statement, i + 1); break;
        case Slot::Kind::Integer: sqlite3_bind_int64(statement, i + 1, slot.integer); break;
        case Slot::Kind::Real: sqlite3_bind_double(statement, i + 1, slot.real); break;
        case Slot::Kind::Text:
            // A text SQLite knows to end in a NUL is read as it is; without
            // that a function reading it (the seal) copies it first.
            sqlite3_bind_text(statement, i + 1, slot.text.constData(), slot.nulFree ? -1 : int(slot.text.size()),
                              SQLITE_STATIC);
            break;
        }
    }
    const int result = sqlite3_step(statement);
    // Reset whatever the result, so the statement can run again at the next step.
    sqlite3_reset(statement);
    if (result != SQLITE_DONE)
        throw SqlError(QString::fromUtf8(sqlite3_errmsg(db_)), text_);
}

void BulkInsert::setSlot(Slot& slot, const Bound& value)
{
    switch (value.kind_) {
    case Bound::Kind::Text:
        setText(slot, *value.text_);
        return;
    case Bound::Kind::Integer:
        slot.kind = Slot::Kind::Integer;
        slot.integer = value.integer_;
        return;
    case Bound::Kind::Variant:
        setVariant(slot, *value.variant_);
        return;
    }
}

void BulkInsert::setVariant(Slot& slot, const QVariant& value)
{
    switch (value.typeId()) {
    // An empty QVariant becomes NULL; a null QString inside a QVariant becomes NULL too, through
    // setText.
    case QMetaType::UnknownType:
        slot.kind = Slot::Kind::Null;
        return;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    // A bool is stored as 0 or 1.
    case QMetaType::Bool:
        slot.kind = Slot::Kind::Integer;
        slot.integer = value.toLongLong();
        return;
    case QMetaType::Double:
        slot.kind = Slot::Kind::Real;
        slot.real = value.toDouble();
        return;
    case QMetaType::QString:
        setText(slot, *static_cast<const QString*>(value.constData()));
        return;
    default:
        // Any other type is stored as its QVariant text.
        setText(slot, value.toString());
        return;
    }
}

void BulkInsert::setText(Slot& slot, const QString& text)
{
    if (text.isNull()) {
        slot.kind = Slot::Kind::Null;
        return;
    }
    // An empty but not null text stays Text with size 0, so it is stored as ''.
    slot.kind = Slot::Kind::Text;
    QByteArray& utf8 = slot.text;
    const qsizetype size = text.size();
    utf8.resize(size);
    const ushort* in = text.utf16();
    char* out = utf8.data();
    bool nulFree = true;
    for (qsizetype i = 0; i < size; ++i) {
        // The first character at or above 0x80 drops the byte copy and converts the whole text to
        // UTF-8; an ASCII text is copied into the buffer's kept capacity.
        if (in[i] >= 0x80) {
            utf8 = text.toUtf8();
            slot.nulFree = !utf8.contains('\0');
            return;
        }
        nulFree = nulFree && in[i] != 0;
        out[i] = char(in[i]);
    }
    slot.nulFree = nulFree;
}

QString insertText(const QString& table, const QString& columns)
{
    QStringList marks;
    // One mark more than the commas: "a, b, c" gives three.
    for (qsizetype n = columns.count(QLatin1Char(',')) + 1; n > 0; --n)
        marks.append(QStringLiteral("?"));
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns, marks.join(QStringLiteral(", ")));
}

QString sealedInsertText(const QString& table, const QString& columns, const QString& sealColumn,
                         const QString& sealExpression, const QString& sealed)
{
    // Columns must be separated by exactly ", " for the names and the seal column to match.
    const QStringList names = columns.split(QStringLiteral(", "));
    QStringList marks;
    QStringList values;
    for (const QString& name : names) {
        marks.append(QStringLiteral("?"));
        values.append(name == sealColumn
                          ? QStringLiteral("CASE WHEN %1 THEN %2 ELSE v.%3 END").arg(sealed, sealExpression, name)
                          : QStringLiteral("v.") + name);
    }
    // The seal expression's '?' comes after every VALUES placeholder, so it is the statement's
    // last one, which BulkInsert binds as its fixed value.
    return QStringLiteral("WITH v (%1) AS (VALUES (%2)) INSERT INTO %3 (%1) SELECT %4 FROM v")
        .arg(columns, marks.join(QStringLiteral(", ")), table, values.join(QStringLiteral(", ")));
}

UnjournaledLoad::UnjournaledLoad(SqlConnection& connection, const QStringList& databases) : connection_(connection)
{
    for (const QString& database : databases) {
        const QString schema = quoteIdentifier(database);
        // The settings are read before they are changed, so the destructor restores the database's
        // own.
        Saved saved{database, connection.scalar(Sql(QStringLiteral("PRAGMA %1.journal_mode").arg(schema))).toString(),
                    connection.scalar(Sql(QStringLiteral("PRAGMA %1.synchronous").arg(schema))).toInt()};
        // journal_mode answers with a row, so it goes through scalar().
        connection.scalar(Sql(QStringLiteral("PRAGMA %1.journal_mode = OFF").arg(schema)));
        connection.execute(Sql(QStringLiteral("PRAGMA %1.synchronous = OFF").arg(schema)));
        saved_.push_back(saved);
    }
}

UnjournaledLoad::~UnjournaledLoad()
{
    // A pragma takes no bound values: only the modes SQLite names go back in.
    static const QStringList modes = {QStringLiteral("delete"), QStringLiteral("truncate"), QStringLiteral("persist"),
                                      QStringLiteral("memory"), QStringLiteral("wal"), QStringLiteral("off")};
    for (const Saved& saved : saved_) {
        const QString schema = quoteIdentifier(saved.database);
        // Lower-cased so the comparison with the list below holds whatever case SQLite reports; a
        // mode not in the list is left as it is.
        const QString mode = saved.journalMode.toLower();
        try {
            if (modes.contains(mode))
                connection_.scalar(Sql(QStringLiteral("PRAGMA %1.journal_mode = %2").arg(schema, mode)));
            connection_.execute(Sql(QStringLiteral("PRAGMA %1.synchronous = %2").arg(schema).arg(saved.synchronous)));
        } catch (const Error&) {
            // Only after a failed seeding, whose files are thrown away.
        }
    }
}

void runStatement(sqlite3* db, const QString& text)
{
    char* message = nullptr;
    // sqlite3_exec runs every statement in the text, one after another.
    if (sqlite3_exec(db, text.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        // SQLite's own message is preferred; without one, the connection's last error is used.
        const QString description = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
        sqlite3_free(message);
        throw SqlError(description, text);
    }
}

} // namespace corvalis::seed
