#pragma once

#include <QString>

namespace corvalis {

// Turns a typed password into the form in which Meridal stores
// person_password, so the comparison can be made in the database: each of the
// 95 printable characters maps through Meridal's fixed permutation of them;
// other characters pass unchanged.
QString storedPasswordForm(const QString& password);

} // namespace corvalis
