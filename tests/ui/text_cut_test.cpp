/*
 * Tests textcut, which shortens a text to a width so that rows keep the part where they differ.
 * sharedEnds finds how many leading and trailing characters a list of texts share, cut back to
 * whole words. cutToWidth uses those counts to decide where the ellipses go. Width is measured by
 * a function the caller passes, here one unit per character, and each case checks that the result
 * fits.
 */
#include "ui/text_cut.h"

#include <gtest/gtest.h>

namespace corvalis {
namespace {

using namespace textcut;

// A column measured in characters.
int characters(const QString& text) { return int(text.size()); }

// FTO numbers of one office and one day: they differ only in their middle.
const QStringList numbers = {QStringLiteral("Sign_KA2707003_GP0016_121226FTO_000123_8741_p2w.xml"),
                             QStringLiteral("Sign_KA2707003_GP0016_121226FTO_000124_8741_p2w.xml"),
                             QStringLiteral("Sign_KA2707003_GP0016_121226FTO_000987_8741_p2w.xml")};

TEST(TextCut, WhatTheTextsShareIsCutBackToWholeWords)
{
    struct Case {
        const char* what;
        QStringList texts;
        SharedEnds shared;
    };
    // Each pair is the shared start and the shared end. For the FTO numbers, the start is the 32
    // characters through "FTO_" and the end is the 13 of "_8741_p2w.xml". The common "000" is only
    // part of a word, so it is left out. No text, one text, or one text twice share nothing.
    const Case cases[] = {
        {"FTO numbers of one day", numbers, {32, 13}},
        {"no text", {}, {0, 0}},
        {"one text", {"Sign_KA2707003_FTO_1_p2w.xml"}, {0, 0}},
        {"one text twice", {"FTO_1_p2w.xml", "FTO_1_p2w.xml"}, {0, 0}},
        {"a word that differs in its last letter", {"FTO_000001", "FTO_000002"}, {4, 0}},
        {"a word that differs in its first letter", {"KA2707003_FTO_1", "MP1722003_FTO_1"}, {0, 6}},
        {"one text the start of the other", {"FTO_1", "FTO_1_2"}, {4, 0}},
        {"the start and the end overlap", {"A_1_A", "A_1_1_A"}, {4, 0}},
        {"separators alone", {"A-1.x", "B-1.x"}, {0, 4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sharedEnds(c.texts), c.shared) << c.what;
}

TEST(TextCut, TheCutFallsOnWhatTheTextsShare)
{
    const QString text = numbers[0];
    const SharedEnds shared = sharedEnds(numbers);
    struct Case {
        int width;
        QString shown;
    };
    // At 51 and wider the whole text shows. Narrower widths drop the shared start first, then the
    // shared end, and at 7 the ellipsis falls inside the differing digits.
    const Case cases[] = {
        {51, text},
        {200, text},
        {50, QStringLiteral("…gn_KA2707003_GP0016_121226FTO_000123_8741_p2w.xml")},
        {30, QStringLiteral("…121226FTO_000123_8741_p2w.xml")},
        {20, QStringLiteral("…000123_8741_p2w.xml")},
        {19, QStringLiteral("…000123_8741_p2w.x…")},
        {12, QStringLiteral("…000123_874…")},
        {8, QStringLiteral("…000123…")},
        {7, QStringLiteral("…00…23…")},
    };
    for (const Case& c : cases) {
        const QString shown = cutToWidth(text, shared, c.width, characters);
        EXPECT_EQ(shown.toStdString(), c.shown.toStdString()) << c.width;
        EXPECT_LE(shown.size(), c.width);
    }
}

TEST(TextCut, RowsThatDifferReadApartAtEveryWidthTheirDifferenceFits)
{
    const SharedEnds shared = sharedEnds(numbers);
    // Every width from 8 to 60 is tried; after duplicates are removed all three cut texts must
    // remain, so no two numbers read alike.
    for (int width = 8; width <= 60; ++width) {
        QStringList shown;
        for (const QString& number : numbers)
            shown << cutToWidth(number, shared, width, characters);
        shown.removeDuplicates();
        EXPECT_EQ(shown.size(), numbers.size()) << width;
    }
}

TEST(TextCut, WithoutASharedStartTheEndIsCutAndWithNothingSharedTheMiddle)
{
    const QStringList offices = {QStringLiteral("KA2707003_FTO_1_p2w.xml"), QStringLiteral("MP1722003_FTO_1_p2w.xml")};
    // These texts share no start, so the end is cut and the differing office code in front is
    // kept.
    EXPECT_EQ(cutToWidth(offices[0], sharedEnds(offices), 14, characters), QStringLiteral("KA2707003_FTO…"));
    EXPECT_EQ(cutToWidth(offices[1], sharedEnds(offices), 10, characters), QStringLiteral("MP1722003…"));
    // An empty SharedEnds cuts the middle: at 9, four characters, the ellipsis and four more; at
    // the text's own 23 characters it shows whole.
    EXPECT_EQ(cutToWidth(offices[0], {}, 9, characters), QStringLiteral("KA27….xml"));
    EXPECT_EQ(cutToWidth(offices[0], {}, 23, characters), offices[0]);
}

} // namespace
} // namespace corvalis
