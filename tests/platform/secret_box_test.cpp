/*
 * Tests SecretBox's key file in three ways. Sealing makes the key, and any folder for it, open to
 * the user alone. Any spoiling of the key after sealing makes open throw SecretUnreadable. Sealing
 * over a damaged or exposed key puts a fresh private key in its place. writeFile plants a key with
 * the given bytes and mode, and othersAndGroup reduces a path's permissions to its group and other
 * bits, empty when only the owner has any.
 */
#include "platform/secret_box.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace corvalis {
namespace {

constexpr QFileDevice::Permissions ownerReadWrite = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Truncates any earlier content; the permissions are set last, once the bytes are written and the
// file is closed.
void writeFile(const QString& path, const QByteArray& bytes, QFileDevice::Permissions permissions)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    ASSERT_TRUE(file.setPermissions(permissions));
}

// An empty result means no one but the owner may read, write or run the path.
QFileDevice::Permissions othersAndGroup(const QString& path)
{
    return QFile(path).permissions()
           & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
              | QFileDevice::WriteOther | QFileDevice::ExeOther);
}

TEST(SecretBoxKey, TheKeyAndTheFolderMadeForItAreTheUsersAlone)
{
    QTemporaryDir dir;
    // Neither config nor config/corvalis exists yet, so sealing must make both the folders and the
    // key.
    const QString keyFile = dir.filePath(QStringLiteral("config/corvalis/serinfo.key"));
    SecretBox(keyFile).seal(QStringLiteral("x"));
    EXPECT_EQ(othersAndGroup(keyFile), QFileDevice::Permissions());
    // Checked on the innermost folder that sealing made.
    EXPECT_EQ(othersAndGroup(dir.filePath(QStringLiteral("config/corvalis"))), QFileDevice::Permissions());
}

// Every way the stored password can be out of reach is the one error the
// login turns into "enter the settings again".
TEST(SecretBoxKey, AnUnusableKeyMakesTheSecretUnreadable)
{
    struct Case {
        const char* name;
        std::function<void(const QString& keyFile)> spoil;
    };
    const Case cases[] = {
        {"missing", [](const QString& keyFile) { QFile::remove(keyFile); }},
        {"damaged", [](const QString& keyFile) { writeFile(keyFile, QByteArray("short"), ownerReadWrite); }},
        {"readable by others",
         [](const QString& keyFile) { ASSERT_TRUE(QFile::setPermissions(keyFile, ownerReadWrite | QFileDevice::ReadOther)); }},
        {"readable by the group",
         [](const QString& keyFile) { ASSERT_TRUE(QFile::setPermissions(keyFile, ownerReadWrite | QFileDevice::ReadGroup)); }},
        {"another key",
         [](const QString& keyFile) {
             QFile::remove(keyFile);
             // A new key at the same path, so open must throw even though a key file of the usual
             // kind is there.
             SecretBox(keyFile).seal(QStringLiteral("a new key is made"));
         }},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString keyFile = dir.filePath(QStringLiteral("keys/serinfo.key"));
        // The same box is used before and after the spoiling, so open must look at the key as it
        // is at that moment.
        const SecretBox box(keyFile);
        const QString sealed = box.seal(QStringLiteral("Sa#Pass 1"));
        // Asserted first, so a failure below comes from the spoiling and not from sealing.
        ASSERT_EQ(box.open(sealed), QStringLiteral("Sa#Pass 1")) << c.name;
        c.spoil(keyFile);
        EXPECT_THROW(box.open(sealed), SecretUnreadable) << c.name;
    }
}

TEST(SecretBoxKey, SealingAgainReplacesAKeyThatIsDamagedOrOpenToOthers)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QFileDevice::Permissions permissions;
    };
    const Case cases[] = {
        {"damaged", QByteArray("short"), ownerReadWrite},
        {"open to others", QByteArray(32, 'k'), ownerReadWrite | QFileDevice::ReadOther | QFileDevice::ReadGroup},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        // The keys folder is made here because the planted key is written before any box exists.
        QDir(dir.path()).mkpath(QStringLiteral("keys"));
        const QString keyFile = dir.filePath(QStringLiteral("keys/serinfo.key"));
        writeFile(keyFile, c.bytes, c.permissions);
        const SecretBox box(keyFile);
        const QString sealed = box.seal(QStringLiteral("Sa#Pass 1"));
        EXPECT_EQ(box.open(sealed), QStringLiteral("Sa#Pass 1")) << c.name;
        // Even the exposed case must end with a key that only the owner may use.
        EXPECT_EQ(othersAndGroup(keyFile), QFileDevice::Permissions()) << c.name;
        QFile file(keyFile);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Different bytes show that the bad key was replaced, not kept with its mode narrowed.
        EXPECT_NE(file.readAll(), c.bytes) << c.name;
    }
}

} // namespace
} // namespace corvalis
