#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

namespace corvalis {

// The enabled state of the main frame's menu entries, by entry name
// (`Ecbsdata`, `TTUMFILE`, ...). The start-up sequence and the task windows
// (the office mapping enables the head-office entries) change it through
// AppContext::menu; the frame listens and shows every change at once.
class MenuState {
public:
    void setEnabled(const QString& entry, bool enabled)
    {
        change(entry, enabled);
        notify();
    }
    void setEnabled(const QStringList& entries, bool enabled)
    {
        for (const QString& e : entries)
            change(e, enabled);
        notify();
    }
    bool isEnabled(const QString& entry) const { return !disabled_.contains(entry); }

    // The one listener told after every change (the frame while it is shown);
    // an empty function stops the telling.
    void setListener(std::function<void()> listener) { listener_ = std::move(listener); }

private:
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
    return {QStringLiteral("faccounts"), QStringLiteral("Ecbsdata"), QStringLiteral("TTUMFILE"),
            QStringLiteral("RTransaction"), QStringLiteral("Pdata"), QStringLiteral("corstatus")};
}

} // namespace corvalis
