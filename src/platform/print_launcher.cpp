/*
 * Prints a report by copying it whole to the print copy in the program folder, then starting the
 * site script there, detached and with its output discarded. On Windows the script is started
 * directly. Elsewhere it is run through /bin/sh, and refused when group or others may write it.
 */
#include "platform/print_launcher.h"

#include "platform/errors.h"
#include "platform/file_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace corvalis {

QString SitePrintLauncher::scriptName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("IMT.BAT");
#else
    return QStringLiteral("IMT.sh");
#endif
}

void SitePrintLauncher::print(const QString& reportFile)
{
    const QDir folder(programFolder_);
    const QString copy = folder.filePath(printCopyName());
    const QString script = folder.filePath(scriptName());
    // The script is checked before the copy is written, so when the script is missing the earlier
    // copy stays.
    if (!QFileInfo(script).isFile())
        throw Error(QStringLiteral("The print script %1 is not in the program folder.").arg(scriptName()));
#ifndef Q_OS_WIN
    // Whoever may change the script would run what they like as the clerk.
    if (QFileInfo(script).permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther))
        throw Error(QStringLiteral("The print script %1 in the program folder may be changed by other users than its"
                                   " owner, so it is not run. Let only its owner write it (chmod go-w %1).")
                        .arg(scriptName()));
#endif
    // The copy is written as every other file is: whole, or the earlier one stays.
    QFile report(reportFile);
    if (!report.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Cannot read the file %1: %2").arg(reportFile, report.errorString()));
    const QByteArray bytes = report.readAll();
    // readAll returns data without a failure flag, so error() is checked before anything is
    // copied.
    if (report.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Cannot read the file %1: %2").arg(reportFile, report.errorString()));
    writeWholeFile(copy, bytes);
    QProcess process;
    process.setWorkingDirectory(programFolder_);
#ifdef Q_OS_WIN
    process.setProgram(script);
#else
    process.setProgram(QStringLiteral("/bin/sh"));
    process.setArguments({script});
#endif
    // Both streams go to the null device, so the detached script's output is discarded rather than
    // tied to this process.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // startDetached returns at once, so a failure of the script after it starts is not seen here.
    if (!process.startDetached())
        throw Error(QStringLiteral("Cannot start the print script %1.").arg(scriptName()));
}

} // namespace corvalis
