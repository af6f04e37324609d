#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace corvalis {

// The enabled state of the main frame's menu entries, by entry name
// (`Ecbsdata`, `TTUMFILE`, ...). The start-up sequence and the office
// mapping window change it; the frame shows it.
class MenuState {
public:
    void setEnabled(const QString& entry, bool enabled)
    {
        if (enabled)
            disabled_.remove(entry);
        else
            disabled_.insert(entry);
    }
    void setEnabled(const QStringList& entries, bool enabled)
    {
        for (const QString& e : entries)
            setEnabled(e, enabled);
    }
    bool isEnabled(const QString& entry) const { return !disabled_.contains(entry); }

private:
    QSet<QString> disabled_;
};

// The six Tools entries that need a mapped head office.
inline QStringList headOfficeEntries()
{
    return {QStringLiteral("faccounts"), QStringLiteral("Ecbsdata"), QStringLiteral("TTUMFILE"),
            QStringLiteral("RTransaction"), QStringLiteral("Pdata"), QStringLiteral("corstatus")};
}

} // namespace corvalis
