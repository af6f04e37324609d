#pragma once

#include <QLatin1StringView>
#include <QStringView>
#include <algorithm>
#include <array>

// The names of the main frame's menu entries, spelt as the menu holds them:
// the frame names its actions by them, the table of task windows registers
// a window under them and MenuState enables them. Code names an entry only
// through these constants, so a misspelling does not compile.
namespace corvalis::menu {

// Entries of the menu bar itself.
inline constexpr QLatin1StringView ServerInfo{"ServerInfo"};
inline constexpr QLatin1StringView exit{"exit"};

// Tools
inline constexpr QLatin1StringView cbsoffice{"cbsoffice"};
inline constexpr QLatin1StringView faccounts{"faccounts"};
inline constexpr QLatin1StringView Bakres{"Bakres"};
inline constexpr QLatin1StringView Ecbsdata{"Ecbsdata"};
inline constexpr QLatin1StringView corstatus{"corstatus"};
inline constexpr QLatin1StringView TTUMFILE{"TTUMFILE"};
inline constexpr QLatin1StringView RTransaction{"RTransaction"};
inline constexpr QLatin1StringView Pdata{"Pdata"};
inline constexpr QLatin1StringView Improcess{"Improcess"};
inline constexpr QLatin1StringView Dacc{"Dacc"};
inline constexpr QLatin1StringView HeldupManual{"HeldupManual"};
inline constexpr QLatin1StringView xmlfile{"xmlfile"};
inline constexpr QLatin1StringView ResetFTO{"ResetFTO"};

// Reports
inline constexpr QLatin1StringView Rcbs{"Rcbs"};
inline constexpr QLatin1StringView PR{"PR"};
inline constexpr QLatin1StringView PSR{"PSR"};
inline constexpr QLatin1StringView pbsnotri{"pbsnotri"};
inline constexpr QLatin1StringView Transay{"Transay"};
inline constexpr QLatin1StringView Transper{"Transper"};
inline constexpr QLatin1StringView Ledacc{"Ledacc"};
inline constexpr QLatin1StringView FTOBank{"FTOBank"};

// Report1
inline constexpr QLatin1StringView PFMS_fto{"PFMS_fto"};
inline constexpr QLatin1StringView Miss{"Miss"};
inline constexpr QLatin1StringView DoubleFTO{"DoubleFTO"};
inline constexpr QLatin1StringView DoubleRecd{"DoubleRecd"};
inline constexpr QLatin1StringView BOwise{"BOwise"};
inline constexpr QLatin1StringView FProcessed{"FProcessed"};
inline constexpr QLatin1StringView PProcessed{"PProcessed"};
inline constexpr QLatin1StringView pdazod{"pdazod"};
inline constexpr QLatin1StringView IProcessed{"IProcessed"};
inline constexpr QLatin1StringView FTOJunk{"FTOJunk"};
inline constexpr QLatin1StringView acsum{"acsum"};
inline constexpr QLatin1StringView TrackPFMS{"TrackPFMS"};
inline constexpr QLatin1StringView NIC_data{"NIC_data"};
inline constexpr QLatin1StringView Regen_FTO{"Regen_FTO"};
inline constexpr QLatin1StringView Trackre{"Trackre"};

// FTO Status By
inline constexpr QLatin1StringView FTONo{"FTONo"};
inline constexpr QLatin1StringView MsgNo{"MsgNo"};

// Every entry above, in the menu's order: MenuState refuses any other name,
// and the menu test fails while this list and the menu differ.
inline constexpr std::array entries{
    ServerInfo, cbsoffice, faccounts, Bakres, Ecbsdata, corstatus, TTUMFILE, RTransaction, Pdata, Improcess,
    Dacc, HeldupManual, xmlfile, ResetFTO, Rcbs, PR, PSR, pbsnotri, Transay, Transper, Ledacc, FTOBank,
    PFMS_fto, Miss, DoubleFTO, DoubleRecd, BOwise, FProcessed, PProcessed, pdazod, IProcessed, FTOJunk, acsum,
    TrackPFMS, NIC_data, Regen_FTO, Trackre, FTONo, MsgNo, exit,
};

// Whether the menu holds an entry of that name; case counts, as it does for
// the frame's actions.
inline bool isEntry(QStringView name)
{
    return std::any_of(entries.begin(), entries.end(), [&](QLatin1StringView entry) { return name == entry; });
}

} // namespace corvalis::menu
