#pragma once

#include "platform/sql_connection.h"

#include <QString>
#include <QVariant>
#include <initializer_list>
#include <vector>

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
class BulkInsert {
public:
    // `fixed` are bound once, to the statement's last placeholders.
    BulkInsert(SqlConnection& connection, const QString& text, const QVariantList& fixed = {});
    ~BulkInsert();
    BulkInsert(const BulkInsert&) = delete;
    BulkInsert& operator=(const BulkInsert&) = delete;

    void add(std::initializer_list<Bound> values);
    void add(const QVariantList& values);
    int count() const { return count_; }

private:
    void bind(int index, const Bound& value);
    void bindVariant(int index, const QVariant& value);
    void bindText(int index, const QString& text);
    void step();

    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
    QString text_;
    int count_ = 0;
    std::vector<QByteArray> texts_; // one per placeholder, reused from row to row
};

} // namespace corvalis::seed
