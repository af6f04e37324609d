// The report viewer opening a 50 MB report, and the seeder writing a history
// of a million credit rows. Each runs in a child process of its own, so that
// the peak memory it prints belongs to that step alone and not to whatever
// the benchmark ran before it.

#include "bench/bench_support.h"
#include "context/app_context.h"
#include "platform/print_launcher.h"
#include "seed/demo_seeder.h"
#include "seed/server_builder.h"
#include "ui/windows/report_viewer_window.h"
#include "ui/windows/report_view.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScrollBar>
#include <QTemporaryDir>
#include <cstdio>

namespace corvalis {
namespace {

using bench::Registration;
using bench::RunOptions;

const char* const childVariable = "CORVALIS_BENCH_CHILD";
const QString viewerName = QStringLiteral("viewer opens 50 MB");
const QString seedName = QStringLiteral("seed 1000000 history rows");
constexpr int historyRows = 1000000;

// In the child: the step's own figures, one line the parent reads. Its
// memory is the resident peak of its own image: the kernel keeps the
// parent's peak in the usage figures across fork and exec.
void report(double seconds, double megabytes, const QString& extra = {})
{
    std::printf("child: %.3f %.1f %s\n", seconds, megabytes, qPrintable(extra));
}

// In the parent: runs this benchmark again with only `name` and the child
// marker set, and returns the child's figures.
struct ChildFigures {
    double seconds = 0;
    double megabytes = 0;
    QString extra;
    bool ok = false;
};

ChildFigures runChild(const QString& name, const QString& argument)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(childVariable), argument);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--only"), name});
    ChildFigures figures;
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return figures;
    for (const QString& line : QString::fromLocal8Bit(child.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1String("child: ")))
            continue;
        const QStringList parts = line.mid(7).split(QLatin1Char(' '));
        figures.seconds = parts.value(0).toDouble();
        figures.megabytes = parts.value(1).toDouble();
        figures.extra = parts.mid(2).join(QLatin1Char(' ')).trimmed();
        figures.ok = true;
    }
    return figures;
}

QString childArgument()
{
    return qEnvironmentVariable(childVariable);
}

// ---- the viewer ----

class NoPrinter final : public PrintLauncher {
public:
    void print(const QString&) override {}
};

// About 50 MB: 400,000 fixed-width lines of 125 characters and CR LF.
QString writeFiftyMegabytes(const QString& folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("Processed_tran_day.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    QByteArray block;
    for (int i = 0; i < 1000; ++i) {
        QByteArray line = QByteArray("27070002  3610012345  KA2707003261201") + QByteArray::number(100000 + i)
                          + "  ASHA DEVI                KA2707003_GP0012_011226FTO_000123_4567  27070002";
        line = line.leftJustified(113, ' ') + QByteArray::number(1500 + i).rightJustified(9, ' ') + ".00";
        block += line + "\r\n";
    }
    for (int i = 0; i < 400; ++i)
        file.write(block);
    return path;
}

void viewerChild(const QString& path)
{
    bench::SilentPrompter prompter;
    bench::NoWindows windows;
    FixedClock clock(QDateTime(QDate(2026, 12, 12), QTime(10, 0)));
    FixedLocaleInfo locale(QStringLiteral("dd/MM/yyyy"), QStringLiteral("bench"));
    QTemporaryDir dir;
    AppContext context(dir.path(), clock, prompter, locale, windows, QDir(dir.path()).filePath(QStringLiteral("k")));
    context.reportFilePath = path;
    NoPrinter printer;

    // From the viewer's creation to its first page on the screen.
    QElapsedTimer timer;
    timer.start();
    imtview viewer(context, printer);
    viewer.resize(960, 640);
    viewer.show();
    const QDeadlineTimer deadline(30000);
    while (viewer.rt1->framesPainted() == 0 && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    const double opened = double(timer.nsecsElapsed()) / 1e9;

    // Paging through the report: each page read from the file and painted.
    QScrollBar* lines = viewer.rt1->verticalScrollBar();
    constexpr int pages = 500;
    timer.restart();
    for (int page = 0; page < pages; ++page) {
        lines->setValue(int(qint64(lines->maximum()) * page / pages));
        viewer.rt1->viewport()->repaint();
    }
    const double perPage = double(timer.nsecsElapsed()) / 1e6 / pages;
    report(opened, bench::residentPeakMegabytes(), QString::number(perPage, 'f', 2));
}

const Registration viewer(viewerName.toUtf8().constData(), [](const RunOptions& options) {
    const QString argument = childArgument();
    if (argument.startsWith(QLatin1String("viewer:"))) {
        viewerChild(argument.mid(7));
        return;
    }
    if (!argument.isEmpty())
        return;
    QTemporaryDir dir;
    const QString folder = bench::measurementFolder(options, viewerName, dir);
    const QString path = writeFiftyMegabytes(folder);
    const ChildFigures figures = runChild(viewerName, QStringLiteral("viewer:") + path);
    if (!figures.ok) {
        bench::reportFailure(viewerName, QStringLiteral("its child process gave no figures"));
        return;
    }
    std::printf("%s: %.2f s, %.0f MB\n", qPrintable(viewerName), figures.seconds, figures.megabytes);
    std::printf("viewer pages through 50 MB: %s ms a page\n", qPrintable(figures.extra));
});

// ---- the seeder ----

void seedChild(const QString& folder)
{
    seed::ServerBuilder builder(folder, bench::serverName, bench::password, HashCost::Minimum);
    seed::SeedOptions options;
    options.date = QDate(2026, 12, 12);
    options.history = historyRows;
    const double seconds = bench::secondsOf([&] { seed::seedHeadOffice(builder, options); });
    report(seconds, bench::residentPeakMegabytes());
}

const Registration seeder(seedName.toUtf8().constData(), [](const RunOptions& options) {
    const QString argument = childArgument();
    if (argument.startsWith(QLatin1String("seed:"))) {
        seedChild(argument.mid(5));
        return;
    }
    if (!argument.isEmpty())
        return;
    QTemporaryDir dir;
    const QString folder = bench::measurementFolder(options, seedName, dir);
    const ChildFigures figures = runChild(seedName, QStringLiteral("seed:") + folder);
    if (!figures.ok) {
        bench::reportFailure(seedName, QStringLiteral("its child process gave no figures"));
        return;
    }
    std::printf("%s: %.1f s, %.0f MB\n", qPrintable(seedName), figures.seconds, figures.megabytes);
});

} // namespace
} // namespace corvalis
