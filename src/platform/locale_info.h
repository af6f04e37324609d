#pragma once

#include <QLocale>
#include <QString>

namespace corvalis {

// The user's short-date picture and the computer's name, behind an interface
// so tests and the demo can set them.
class LocaleInfo {
public:
    virtual ~LocaleInfo() = default;
    virtual QString shortDateFormat() const = 0;
    virtual QString computerName() const = 0;
};

class SystemLocaleInfo final : public LocaleInfo {
public:
    QString shortDateFormat() const override;
    QString computerName() const override;
};

class FixedLocaleInfo final : public LocaleInfo {
public:
    FixedLocaleInfo(QString shortDate, QString computer)
        : shortDate_(std::move(shortDate)), computer_(std::move(computer)) {}
    QString shortDateFormat() const override { return shortDate_; }
    QString computerName() const override { return computer_; }

private:
    QString shortDate_;
    QString computer_;
};

} // namespace corvalis
