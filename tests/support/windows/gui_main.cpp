#include "ui/windows/key_policy.h"

#include <QApplication>
#include <gtest/gtest.h>

// Window tests need one QApplication for the whole run.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The windows under test follow the program's key rules.
    corvalis::keys::installKeyPolicy();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
