#include "platform/xls_reader.h"

#include "platform/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <freexl.h>

namespace corvalis {

namespace {

quint16 le16(const QByteArray& bytes, qsizetype at)
{
    return quint16(quint8(bytes[at]) | (quint8(bytes[at + 1]) << 8));
}

quint32 le32(const QByteArray& bytes, qsizetype at) { return le16(bytes, at) | (quint32(le16(bytes, at + 2)) << 16); }

// Whether the workbook needs a password to open. Its data is enciphered from
// the record after the first BOF on, where the record that says so (FILEPASS)
// stands in clear. FreeXL flags it only when it gets through the enciphered
// records, which it mostly does not: it then gives up as on a damaged file.
// Read here from the compound file's first directory sector, as FreeXL
// reads it, when the Workbook stream lies in regular sectors.
bool needsPasswordToOpen(const QString& path)
{
    constexpr quint16 filePass = 0x002F;
    constexpr quint16 bof = 0x0809;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(512);
    if (header.size() < 512 || !header.startsWith(QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")))
        return false;
    const quint16 sectorShift = le16(header, 0x1E);
    if (sectorShift != 9 && sectorShift != 12)
        return false;
    const qint64 sectorSize = qint64(1) << sectorShift;
    const auto sectorAt = [&](quint32 sector) { return (qint64(sector) + 1) * sectorSize; };
    const quint32 miniCutoff = le32(header, 0x38);
    if (!file.seek(sectorAt(le32(header, 0x30))))
        return false;
    const QByteArray directory = file.read(sectorSize);
    for (qsizetype entry = 0; entry + 128 <= directory.size(); entry += 128) {
        const int nameLength = (std::clamp<int>(le16(directory, entry + 64), 2, 64) - 2) / 2;
        QString name;
        for (int i = 0; i < nameLength; ++i)
            name.append(QChar(le16(directory, entry + 2 * i)));
        if (name != QLatin1String("Workbook") && name != QLatin1String("Book"))
            continue;
        if (le32(directory, entry + 120) < miniCutoff || !file.seek(sectorAt(le32(directory, entry + 116))))
            return false;
        const QByteArray start = file.read(64);
        if (start.size() < 8 || le16(start, 0) != bof)
            return false;
        const qsizetype next = 4 + le16(start, 2);
        return next + 2 <= start.size() && le16(start, next) == filePass;
    }
    return false;
}

class Workbook {
public:
    explicit Workbook(const QString& file) : file_(file)
    {
        if (!QFileInfo(file).isFile())
            throw Error(QStringLiteral("The Excel file %1 does not exist.").arg(QDir::toNativeSeparators(file)));
        const int rc = freexl_open(QFile::encodeName(file).constData(), &handle_);
        // FreeXL may give up on a file without naming an error: no workbook
        // then is a failure too.
        if (rc != FREEXL_OK || !handle_) {
            handle_ = nullptr;
            if (rc == FREEXL_INSUFFICIENT_MEMORY)
                throw Error(QStringLiteral("Not enough memory to read the Excel file %1.").arg(nativeName()));
            if (needsPasswordToOpen(file))
                throw passwordProtected();
            throw Error(QStringLiteral("The file %1 is not an Excel 97-2003 workbook (.xls) or it is damaged.")
                            .arg(nativeName()));
        }
        unsigned int password = FREEXL_BIFF_PLAIN;
        if (freexl_get_info(handle_, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK
            && password == FREEXL_BIFF_OBFUSCATED) {
            freexl_close(handle_);
            handle_ = nullptr;
            throw passwordProtected();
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

    Error passwordProtected() const
    {
        return Error(QStringLiteral("The Excel file %1 is protected by a password. Save it again in Excel without "
                                    "the password to open it, then choose it again.")
                         .arg(nativeName()));
    }

    QString file_;
    const void* handle_ = nullptr;
};

} // namespace

XlsSheet readXlsSheet(const QString& file, const QString& sheetName) { return Workbook(file).read(sheetName); }

QStringList xlsSheetNames(const QString& file) { return Workbook(file).sheetNames(); }

} // namespace corvalis
