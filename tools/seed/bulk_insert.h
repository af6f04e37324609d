#pragma once

#include "platform/sql_connection.h"

#include <QString>
#include <QVariant>
#include <initializer_list>
#include <span>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace corvalis::seed {

// One value of a row, held by reference for the length of one add(): texts
// and numbers go to SQLite without a QVariant in between.
class Bound {
public:
    Bound(const QString& text) : kind_(Kind::Text), text_(&text) {}
    Bound(int number) : kind_(Kind::Integer), integer_(number) {}
    Bound(qint64 number) : kind_(Kind::Integer), integer_(number) {}
    Bound(const QVariant& value) : kind_(Kind::Variant), variant_(&value) {}

private:
    friend class BulkInsert;
    enum class Kind { Text, Integer, Variant };
    Kind kind_;
    union {
        const QString* text_;
        qint64 integer_;
        const QVariant* variant_;
    };
};

// One prepared INSERT run many times: the statement is parsed once, and the
// values go straight to SQLite, because at a million rows the general
// statement path's cost per value is most of the seeding time. Values are
// bound as the connection binds them: a null text or an empty QVariant is
// NULL, an empty text is ''.
//
// With `rowsPerStep` above one, the statement's first "VALUES (...)" group
// is repeated so that one step stores that many rows, in the order they were
// added: SQLite's work per step (cursors, records, memory) is then shared by
// the rows. The last rows go at flush(), which must come before the end.
class BulkInsert {
public:
    // `fixed` are bound once, to the statement's last placeholders.
    BulkInsert(SqlConnection& connection, const QString& text, const QVariantList& fixed = {}, int rowsPerStep = 1);
    ~BulkInsert();
    BulkInsert(const BulkInsert&) = delete;
    BulkInsert& operator=(const BulkInsert&) = delete;

    void add(std::initializer_list<Bound> values);
    void add(const QVariantList& values);
    void add(std::span<const QVariant> values);
    // Stores the rows added and not yet stored.
    void flush();
    int count() const { return count_; }

private:
    // One value, held until its row is stored; the text keeps its capacity
    // from row to row, so a row costs no allocation.
    struct Slot {
        enum class Kind { Null, Integer, Real, Text } kind = Kind::Null;
        qint64 integer = 0;
        double real = 0;
        QByteArray text; // ends in a NUL, as every QByteArray does
        bool nulFree = true;
    };
    QString textFor(int rows) const;
    sqlite3_stmt* prepare(int rows);
    void setSlot(Slot& slot, const Bound& value);
    void setVariant(Slot& slot, const QVariant& value);
    static void setText(Slot& slot, const QString& text);
    void checkRow(std::size_t values) const;
    void rowAdded();
    void store(sqlite3_stmt* statement, int rows);

    sqlite3* db_;
    QString text_;
    QVariantList fixed_;
    int columns_ = 0;     // placeholders of one row
    int rowsPerStep_ = 1;
    sqlite3_stmt* statement_ = nullptr; // rowsPerStep_ rows
    int pending_ = 0;     // rows in slots_, not stored yet
    int count_ = 0;
    int uncaught_ = 0;
    std::vector<Slot> slots_;
};

// The text of an INSERT of `columns` ("a, b, c") into `table`, one
// placeholder each: a BulkInsert's statement.
QString insertText(const QString& table, const QString& columns);

// The text of an INSERT of `columns` into `table` through a "VALUES (...)"
// group, a BulkInsert's statement, whose `sealColumn` is computed by
// `sealExpression` over the row aliased "v" when `sealed` holds for it (the
// expression's salt is its one '?', a fixed value), else taken as given: a
// row gets its seal as it is stored, since rewriting a million rows
// afterwards costs more than writing them once.
QString sealedInsertText(const QString& table, const QString& columns, const QString& sealColumn,
                         const QString& sealExpression, const QString& sealed);

// Journal and syncs off for some databases of a connection while it loads
// them, outside any transaction. A seeding that fails leaves files that are
// thrown away anyway, and at a million rows the journal and the syncs are
// much of the writing. The databases get their own settings back at the end
// (neither setting is kept in the file), so the tool opens them as usual.
class UnjournaledLoad {
public:
    UnjournaledLoad(SqlConnection& connection, const QStringList& databases);
    ~UnjournaledLoad();
    UnjournaledLoad(const UnjournaledLoad&) = delete;
    UnjournaledLoad& operator=(const UnjournaledLoad&) = delete;

private:
    struct Saved {
        QString database;
        QString journalMode;
        int synchronous;
    };
    SqlConnection& connection_;
    std::vector<Saved> saved_;
};

// Runs one statement without values through SQLite alone, not through the
// connection's Qt side: usable on a thread other than the connection's.
void runStatement(sqlite3* db, const QString& text);

} // namespace corvalis::seed
