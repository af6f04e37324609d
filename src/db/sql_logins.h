#pragma once

#include "platform/server_catalog.h"

#include <QString>

namespace corvalis {

struct AppContext;

// The branch of the login set-up a server's product version takes, from the
// first two characters of the version text: "10" 100, "9." 90, "8." 80,
// "7." 70, anything else (11 and later among them) 80.
int sqlServerVersionBranch(const QString& productVersion);

// Makes sure the server has the login dazod and dedaridiz the users dazod
// and DAV with owner rights, re-linking users whose login link was lost when
// the database came from another server. Runs on the set-up connection of
// ConnectSQL as sa; a database it cannot open (post, dedaridiz) ends the
// program. Meridal's login DAV must exist: the tool never creates it, and a
// missing one fails the set-up. No error handling of its own: a failing step
// throws to the caller and the steps before it stay done.
//
// An existing login dazod is never created again, so its password stays. The
// password of a new one comes from the settings and is stored only as a
// hash of the given cost.
void CreateSqlLogins(AppContext& context, HashCost cost = HashCost::Interactive);

} // namespace corvalis
