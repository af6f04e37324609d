/*
 * Checks that LocalStore::open refuses a missing, empty or incomplete store file with an Error
 * that names the file and what is wrong, and that it opens a complete one. Each case builds its
 * file at LocalStore::pathIn in a fresh temporary folder. The open then either succeeds, which
 * only a case with an empty expected message allows, or throws, and its description is compared
 * with the message filled in with the native path.
 */
#include "platform/errors.h"
#include "platform/local_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace corvalis {
namespace {

// A local store that cannot serve is refused at once with the file and
// what is wrong with it, never met later as a statement that fails.
TEST(LocalStoreOpen, NamesTheFileAndWhatIsWrongWithIt)
{
    struct Case {
        const char* name;
        std::function<void(const QString& path)> make;
        QString expected; // %1: the file; empty when it opens
    };
    // Returns a maker that writes the given bytes as the whole file, so the empty QByteArray gives
    // a file of zero length.
    const auto writeBytes = [](const QByteArray& bytes) {
        return [bytes](const QString& path) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
    };
    // Returns a maker that builds a full store with LocalStore::create in the file's folder and
    // then runs one statement on it: "SELECT 1" leaves it complete, and "DROP TABLE settings"
    // takes one table away.
    const auto database = [](const char* ddl) {
        return [ddl](const QString& path) {
            LocalStore::create(QFileInfo(path).absolutePath());
            auto connection = SqlConnection::openFile(path);
            connection->execute(Sql(ddl));
        };
    };
    const Case cases[] = {
        {"missing", [](const QString&) {}, QStringLiteral("Could not find file '%1'.")},
        {"empty", writeBytes(QByteArray()),
         QStringLiteral("The local store %1 has no table serinfo: the file is empty or is not the tool's local store.")},
        {"without its settings", database("DROP TABLE settings"),
         QStringLiteral("The local store %1 has no table settings: the file is empty or is not the tool's local store.")},
        {"complete", database("SELECT 1"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = LocalStore::pathIn(dir.path());
        c.make(path);
        try {
            auto store = LocalStore::open(dir.path());
            // Reached only when open did not throw; a freshly made store must report no serinfo.
            EXPECT_TRUE(c.expected.isEmpty());
            EXPECT_FALSE(store->serinfo());
        } catch (const Error& e) {
            EXPECT_EQ(e.description(), c.expected.arg(QDir::toNativeSeparators(path)));
        }
    }
}

} // namespace
} // namespace corvalis
