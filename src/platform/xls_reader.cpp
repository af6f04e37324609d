#include "platform/xls_reader.h"

#include "platform/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <freexl.h>

namespace corvalis {

namespace {

class Workbook {
public:
    explicit Workbook(const QString& file) : file_(file)
    {
        if (!QFileInfo(file).isFile())
            throw Error(QStringLiteral("The Excel file %1 does not exist.").arg(QDir::toNativeSeparators(file)));
        const int rc = freexl_open(QFile::encodeName(file).constData(), &handle_);
        if (rc != FREEXL_OK) {
            handle_ = nullptr;
            if (rc == FREEXL_INSUFFICIENT_MEMORY)
                throw Error(QStringLiteral("Not enough memory to read the Excel file %1.").arg(nativeName()));
            throw Error(QStringLiteral("The file %1 is not an Excel 97-2003 workbook (.xls) or it is damaged.")
                            .arg(nativeName()));
        }
    }
    ~Workbook()
    {
        if (handle_)
            freexl_close(handle_);
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    QStringList sheetNames() const
    {
        unsigned int count = 0;
        check(freexl_get_info(handle_, FREEXL_BIFF_SHEET_COUNT, &count));
        QStringList names;
        for (unsigned int i = 0; i < count; ++i) {
            const char* name = nullptr;
            check(freexl_get_worksheet_name(handle_, static_cast<unsigned short>(i), &name));
            names.append(QString::fromUtf8(name));
        }
        return names;
    }

    XlsSheet read(const QString& sheetName) const
    {
        QString wanted = sheetName.trimmed();
        if (wanted.endsWith(QLatin1Char('$')))
            wanted.chop(1);
        const QStringList names = sheetNames();
        qsizetype index = -1;
        for (qsizetype i = 0; i < names.size() && index < 0; ++i)
            if (names.at(i).compare(wanted, Qt::CaseInsensitive) == 0)
                index = i;
        if (index < 0)
            throw Error(QStringLiteral("The Excel file %1 has no sheet named \"%2\".").arg(nativeName(), wanted));

        check(freexl_select_active_worksheet(handle_, static_cast<unsigned short>(index)));
        unsigned int rowCount = 0;
        unsigned short columnCount = 0;
        check(freexl_worksheet_dimensions(handle_, &rowCount, &columnCount));

        XlsSheet sheet;
        sheet.name = names.at(index);
        if (rowCount == 0)
            return sheet;
        for (unsigned short c = 0; c < columnCount; ++c) {
            const QString name = cell(0, c).toString().trimmed();
            // Where a heading is empty the column goes by its position, F1, F2, ...
            sheet.columns.append(name.isEmpty() ? QStringLiteral("F%1").arg(c + 1) : name);
        }
        sheet.rows.reserve(rowCount - 1);
        for (unsigned int r = 1; r < rowCount; ++r) {
            QVariantList row;
            row.reserve(columnCount);
            for (unsigned short c = 0; c < columnCount; ++c)
                row.append(cell(r, c));
            sheet.rows.push_back(std::move(row));
        }
        return sheet;
    }

private:
    QVariant cell(unsigned int row, unsigned short column) const
    {
        FreeXL_CellValue value;
        check(freexl_get_cell_value(handle_, row, column, &value));
        switch (value.type) {
        case FREEXL_CELL_INT:
            return QVariant(qint64(value.value.int_value));
        case FREEXL_CELL_DOUBLE:
            return QVariant(value.value.double_value);
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
            return QVariant(QString::fromUtf8(value.value.text_value));
        default:
            return QVariant();
        }
    }

    void check(int rc) const
    {
        if (rc != FREEXL_OK)
            throw Error(QStringLiteral("The Excel file %1 cannot be read (error %2): it is damaged.")
                            .arg(nativeName())
                            .arg(rc));
    }

    QString nativeName() const { return QDir::toNativeSeparators(file_); }

    QString file_;
    const void* handle_ = nullptr;
};

} // namespace

XlsSheet readXlsSheet(const QString& file, const QString& sheetName) { return Workbook(file).read(sheetName); }

QStringList xlsSheetNames(const QString& file) { return Workbook(file).sheetNames(); }

} // namespace corvalis
