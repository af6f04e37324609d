#pragma once

#include <QtGlobal>

namespace corvalis::test {

// One BO's name as its accounts may spell it, in case and trailing blanks,
// and another BO whose name only starts the same: both BO reports must take
// the first four as one BO "CHIKHLI BO" of 105 rupees, the last as its own.
struct BoSpelling {
    const char* account;
    const char* name;
    qint64 paise;
};
inline constexpr BoSpelling chikhliSpellings[] = {
    {"C1", "Chikhli BO", 1000},
    {"C2", "CHIKHLI BO", 2000},     // case
    {"C3", "Chikhli BO   ", 3000},  // trailing blanks
    {"C4", "chikhli bo  ", 4500},   // both
    {"D1", "Chikhli BOX", 700},     // another BO
};

} // namespace corvalis::test
