#include "seed/bulk_insert.h"

#include "platform/errors.h"

#include <sqlite3.h>

namespace corvalis::seed {

BulkInsert::BulkInsert(SqlConnection& connection, const QString& text, const QVariantList& fixed)
    : db_(connection.handle()), text_(text)
{
    const QByteArray utf8 = text.toUtf8();
    if (sqlite3_prepare_v2(db_, utf8.constData(), int(utf8.size()), &statement_, nullptr) != SQLITE_OK)
        throw SqlError(QString::fromUtf8(sqlite3_errmsg(db_)), text_);
    const int placeholders = sqlite3_bind_parameter_count(statement_);
    texts_.resize(std::size_t(placeholders) + 1);
    const int first = placeholders - int(fixed.size()) + 1;
    for (int i = 0; i < fixed.size(); ++i)
        bindVariant(first + i, fixed[i]);
}

BulkInsert::~BulkInsert() { sqlite3_finalize(statement_); }

void BulkInsert::add(std::initializer_list<Bound> values)
{
    int index = 0;
    for (const Bound& value : values)
        bind(++index, value);
    step();
}

void BulkInsert::add(const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i)
        bindVariant(i + 1, values[i]);
    step();
}

void BulkInsert::step()
{
    const int result = sqlite3_step(statement_);
    sqlite3_reset(statement_);
    if (result != SQLITE_DONE)
        throw SqlError(QString::fromUtf8(sqlite3_errmsg(db_)), text_);
    ++count_;
}

void BulkInsert::bind(int index, const Bound& value)
{
    switch (value.kind_) {
    case Bound::Kind::Text:
        bindText(index, *value.text_);
        return;
    case Bound::Kind::Integer:
        sqlite3_bind_int64(statement_, index, value.integer_);
        return;
    case Bound::Kind::Variant:
        bindVariant(index, *value.variant_);
        return;
    }
}

void BulkInsert::bindVariant(int index, const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        sqlite3_bind_null(statement_, index);
        return;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Bool:
        sqlite3_bind_int64(statement_, index, value.toLongLong());
        return;
    case QMetaType::Double:
        sqlite3_bind_double(statement_, index, value.toDouble());
        return;
    case QMetaType::QString:
        bindText(index, *static_cast<const QString*>(value.constData()));
        return;
    default:
        bindText(index, value.toString());
        return;
    }
}

void BulkInsert::bindText(int index, const QString& text)
{
    if (text.isNull()) {
        sqlite3_bind_null(statement_, index);
        return;
    }
    // The placeholder's own buffer keeps its capacity, so a row costs no
    // allocation once the first rows have been written.
    QByteArray& utf8 = texts_[std::size_t(index)];
    const qsizetype size = text.size();
    utf8.resize(size);
    const ushort* in = text.utf16();
    char* out = utf8.data();
    for (qsizetype i = 0; i < size; ++i) {
        if (in[i] >= 0x80) {
            utf8 = text.toUtf8();
            break;
        }
        out[i] = char(in[i]);
    }
    sqlite3_bind_text(statement_, index, utf8.constData(), int(utf8.size()), SQLITE_STATIC);
}

} // namespace corvalis::seed
