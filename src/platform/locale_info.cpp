/*
 * Reads the short date format and the host name from the running system through Qt.
 */
#include "platform/locale_info.h"

#include <QSysInfo>

namespace corvalis {

QString SystemLocaleInfo::shortDateFormat() const
{
    return QLocale::system().dateFormat(QLocale::ShortFormat);
}

QString SystemLocaleInfo::computerName() const { return QSysInfo::machineHostName(); }

} // namespace corvalis
