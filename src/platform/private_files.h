#pragma once

#include <QFileDevice>
#include <QString>

namespace corvalis {

// The server's databases and the local store hold payments, accounts and
// Meridal's person passwords. They are made for their owner and the owner's
// group only (the clerks' group; see the README), whatever the umask says,
// and SQLite gives a database's journal the mode of the database.

// The mode of such a file: read and write for its owner and group only.
inline constexpr QFileDevice::Permissions ownerAndGroupOnly =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup;

// Creates `path` as a new empty file that only its owner and group may read
// and write. Throws corvalis::Error naming the file and the reason.
void createOwnerAndGroupFile(const QString& path);

// Makes the folder and any missing folder above it; each one it creates only
// its owner and group may open. Throws corvalis::Error.
void makeOwnerAndGroupFolder(const QString& path);

} // namespace corvalis
