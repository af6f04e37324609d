#pragma once

#include "context/menu_entries.h"
#include "platform/errors.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

namespace corvalis {

// The enabled state of the main frame's menu entries, by entry name
// (menu::Ecbsdata, menu::TTUMFILE, ...). The start-up sequence and the task
// windows (the office mapping enables the head-office entries) change it
// through AppContext::menu; the frame listens and shows every change at once.
//
// A name the menu does not hold throws corvalis::Error and changes nothing:
// a misspelt entry would otherwise stay enabled without a word. An assert
// would be compiled out of the builds the tests and the clerks run, and
// where it is not, it ends the tool without a word; an Error is shown by
// the handler around the task window, which stays usable.
class MenuState {
public:
    void setEnabled(const QString& entry, bool enabled)
    {
        refuseUnknown(entry);
        change(entry, enabled);
        notify();
    }
    void setEnabled(const QStringList& entries, bool enabled)
    {
        for (const QString& e : entries)
            refuseUnknown(e);
        for (const QString& e : entries)
            change(e, enabled);
        notify();
    }
    bool isEnabled(const QString& entry) const
    {
        refuseUnknown(entry);
        return !disabled_.contains(entry);
    }

    // The one listener told after every change (the frame while it is shown);
    // an empty function stops the telling.
    void setListener(std::function<void()> listener) { listener_ = std::move(listener); }

private:
    static void refuseUnknown(const QString& entry)
    {
        if (!menu::isEntry(entry))
            throw Error(QStringLiteral("The menu has no entry named \"%1\".").arg(entry));
    }
    void change(const QString& entry, bool enabled)
    {
        if (enabled)
            disabled_.remove(entry);
        else
            disabled_.insert(entry);
    }
    void notify()
    {
        if (listener_)
            listener_();
    }
    QSet<QString> disabled_;
    std::function<void()> listener_;
};

// The six Tools entries that need a mapped head office.
inline QStringList headOfficeEntries()
{
    return {menu::faccounts, menu::Ecbsdata, menu::TTUMFILE, menu::RTransaction, menu::Pdata, menu::corstatus};
}

} // namespace corvalis
