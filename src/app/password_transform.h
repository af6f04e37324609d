#pragma once

#include <QString>

namespace corvalis {

// Turns a typed password into the form in which Meridal stores
// person_password, so the comparison can be made in the database: each of the
// 95 printable characters maps to its own character of Meridal's fixed table
// (the 94 visible ones and '§', never a blank); other characters pass
// unchanged.
QString storedPasswordForm(const QString& password);

} // namespace corvalis
