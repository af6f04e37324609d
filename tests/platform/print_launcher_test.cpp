/*
 * Checks that SitePrintLauncher runs the program folder's print script only when neither its group
 * nor other users may write it. Each case writes a script that copies sb.txt to printed.txt, sets
 * the case's mode, writes a one-line report and then prints it. A permitted script must leave
 * printed.txt behind, and a refused one must throw the given message and leave no print copy.
 */
#include "platform/errors.h"
#include "platform/print_launcher.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace corvalis {
namespace {

// The site's print script runs as the clerk: one that users other than its
// owner may change is refused, before the print copy is made.
TEST(SitePrintLauncher, RunsOnlyAScriptThatNoOtherUserMayChange)
{
    using P = QFileDevice;
    // Read, write and execute for the owner; the cases add group and other bits to these.
    const QFileDevice::Permissions owner = P::ReadOwner | P::WriteOwner | P::ExeOwner;
    struct Case {
        const char* name;
        QFileDevice::Permissions mode;
        bool runs;
    };
    const Case cases[] = {
        {"owner alone writes", owner | P::ReadGroup | P::ExeGroup | P::ReadOther | P::ExeOther, true},
        {"owner alone, read and write only", P::ReadOwner | P::WriteOwner, true},
        {"the group writes", owner | P::ReadGroup | P::WriteGroup, false},
        {"every user writes", owner | P::ReadOther | P::WriteOther, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QDir folder(dir.path());
        const QString script = folder.filePath(SitePrintLauncher::scriptName());
        {
            QFile file(script);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\ncp sb.txt printed.txt\n");
        }
        // Set after the script is written and closed, so the file ends with exactly the case's
        // mode.
        ASSERT_TRUE(QFile::setPermissions(script, c.mode));
        const QString report = folder.filePath(QStringLiteral("report.txt"));
        {
            QFile file(report);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("line\r\n");
        }
        SitePrintLauncher launcher(dir.path());
        if (c.runs) {
            EXPECT_NO_THROW(launcher.print(report));
            // print may return before the script has made its copy, so the test polls for
            // printed.txt every 10 ms, up to about 10 seconds.
            for (int i = 0; i < 1000 && !QFile::exists(folder.filePath(QStringLiteral("printed.txt"))); ++i)
                QThread::msleep(10);
            EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("printed.txt"))));
            // A permitted case has nothing more to check; the refusal checks below are for the
            // others.
            continue;
        }
        try {
            launcher.print(report);
            // Reached only if print did not throw for a script that the group or other users may
            // write.
            ADD_FAILURE() << "a script others may change was run";
        } catch (const Error& e) {
            EXPECT_EQ(e.description(),
                      QStringLiteral("The print script IMT.sh in the program folder may be changed by other users than"
                                     " its owner, so it is not run. Let only its owner write it (chmod go-w IMT.sh)."));
        }
        EXPECT_FALSE(QFile::exists(folder.filePath(SitePrintLauncher::printCopyName())));
    }
}

} // namespace
} // namespace corvalis
