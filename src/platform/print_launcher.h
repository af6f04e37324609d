#pragma once

#include <QString>

namespace corvalis {

// Prints a report the site's way: the file is copied to the print copy in
// the program folder and the site print script there is started, without a
// shell and without waiting for it.
class PrintLauncher {
public:
    virtual ~PrintLauncher() = default;
    // Throws corvalis::Error with a message for the user when the copy or
    // the start fails (a missing script among them), or the script may be
    // changed by users other than its owner.
    virtual void print(const QString& reportFile) = 0;
};

class SitePrintLauncher final : public PrintLauncher {
public:
    explicit SitePrintLauncher(QString programFolder) : programFolder_(std::move(programFolder)) {}
    void print(const QString& reportFile) override;

    static QString printCopyName() { return QStringLiteral("sb.txt"); }
    static QString scriptName();

private:
    QString programFolder_;
};

} // namespace corvalis
