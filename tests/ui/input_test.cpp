/*
 * Checks that input::confirmChoice refuses a choice that is empty or only blanks, and accepts any
 * other choice, with or without blanks around it and even "0". A refusal shows one Ok-only
 * information message carrying the caller's text and title; an acceptance shows none.
 */
#include "ui/input.h"

#include "support/fixtures.h"

#include <gtest/gtest.h>

namespace corvalis {
namespace {

TEST(PickListEnterCheck, RefusesABlankChoiceWithTheWindowsOwnMessage)
{
    struct Case {
        const char* choice;
        bool accepted;
    };
    const Case cases[] = {{"", false}, {"   ", false}, {"12/12/2026", true}, {" All ", true}, {"0", true}};
    for (const Case& c : cases) {
        // A fresh prompter for each case keeps the message count checked below to that case alone.
        test::ScriptedPrompter prompter;
        EXPECT_EQ(input::confirmChoice(prompter, QString::fromLatin1(c.choice),
                                       QStringLiteral("No File Name is selected..."), QStringLiteral("Message")),
                  c.accepted)
            << '"' << c.choice << '"';
        if (c.accepted) {
            EXPECT_TRUE(prompter.messages().empty()) << c.choice;
            continue;
        }
        ASSERT_EQ(prompter.messages().size(), 1u);
        const Message& m = prompter.messages().front();
        EXPECT_EQ(m.text, QStringLiteral("No File Name is selected..."));
        EXPECT_EQ(m.title, QStringLiteral("Message"));
        EXPECT_EQ(m.icon, MessageIcon::Information);
        EXPECT_EQ(m.buttons, MessageButtons::Ok);
    }
}

} // namespace
} // namespace corvalis
