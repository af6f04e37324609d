/*
 * Reads one setting from the local store by its key name, with the key's fallback used when the
 * store holds none.
 */
#include "context/settings.h"

#include "platform/local_store.h"

namespace corvalis {

QString readSetting(LocalStore& store, const SettingKey& key)
{
    return store.setting(QString::fromLatin1(key.name), QString::fromLatin1(key.fallback));
}

} // namespace corvalis
