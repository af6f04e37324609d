#pragma once

#include <QString>

namespace corvalis {

class LocalStore;

// A setting of the local store with the value the tool uses when the store
// has none. Built-in secrets of the tool live here, not in the code that
// uses them.
struct SettingKey {
    const char* name;
    const char* fallback;
};

namespace setting {
inline constexpr SettingKey sealSalt{"SealSalt", "QM48TRAVL@BKZWD"};
inline constexpr SettingKey recordSalt{"RecordSalt", "HOLVDRKEN@PZQ"};
inline constexpr SettingKey dazodLoginPassword{"DazodLoginPassword", "T@58kvd93"};
inline constexpr SettingKey manualPayFileKey{"ManualPayFileKey", "wpfk@7361"};
inline constexpr SettingKey supportAddress{"SupportAddress", "dazodsupport@tarnel.brenmoor.in"};
} // namespace setting

QString readSetting(LocalStore& store, const SettingKey& key);

} // namespace corvalis
