#include "ui/windows/busy_label.h"

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include <algorithm>

namespace corvalis {
namespace {

// The width a label needs to show `text` whole, measured here from its font,
// not from what the label itself asks for.
int widthToShow(const QLabel& label, const QString& text)
{
    const QMargins margins = label.contentsMargins();
    return QFontMetrics(label.font()).horizontalAdvance(text) + margins.left() + margins.right() + 2 * label.margin();
}

// The extraction window's shape: a long wrapped instruction above a wait
// label that is hidden until the work starts.
TEST(BusyLabelRoom, AWrappedTextKeepsEveryLineWhenTheWaitLabelAppears)
{
    QDialog window;
    auto* layout = new QGridLayout(&window);
    auto* instruction = new QLabel(
        QStringLiteral("Before using this option kindly keep the FTOs in the master tray for which fund is received "
                       "using Tools - Backup-Restore option. Till completing the process upto \"Upload processed "
                       "data\"  in this tool don't process any FTO in Meridal. Also this Option should be used Only "
                       "Once in a Day. "),
        &window);
    instruction->setWordWrap(true);
    const QString serial = QStringLiteral("F1E3B297-09A9-4ED9-BBA9-629FCD63C9EF");
    auto* wait = new WaitLabel(QStringLiteral("Label3"), processingPleaseWait,
                               {QStringLiteral("This Process will take huge time please wait...")}, &window);
    auto* progress = new WaitLabel(QStringLiteral("Label5"), {}, {serial}, &window);
    layout->addWidget(instruction, 0, 0, 1, 2);
    layout->addWidget(wait, 1, 0, 1, 2);
    layout->addWidget(progress, 2, 0, 1, 2);
    layout->addWidget(new QPushButton(QStringLiteral("Exract"), &window), 3, 0);
    layout->addWidget(new QPushButton(QStringLiteral("Exit"), &window), 3, 1);
    wait->hide();
    window.show();
    QApplication::processEvents();
    ASSERT_GE(instruction->height(), instruction->heightForWidth(instruction->width()));

    showBusy(wait, QStringLiteral("This Process will take huge time please wait..."));
    showBusy(progress, serial);

    EXPECT_GE(instruction->height(), instruction->heightForWidth(instruction->width()));
    EXPECT_GE(wait->height(), QFontMetrics(wait->font()).height());
    EXPECT_GE(progress->height(), QFontMetrics(progress->font()).height());
}

// A label, in a window of its own, above a button.
struct OneLabelWindow {
    explicit OneLabelWindow(QLabel* made)
        : label(made)
    {
        label->setParent(&window);
        auto* layout = new QGridLayout(&window);
        layout->addWidget(label, 0, 0);
        layout->addWidget(new QPushButton(QStringLiteral("Exit"), &window), 1, 0);
    }
    void show(int pointSize)
    {
        if (pointSize > 0) {
            QFont larger = window.font();
            larger.setPointSize(pointSize);
            window.setFont(larger);
        }
        window.show();
        QApplication::processEvents();
    }
    QDialog window;
    QLabel* label;
};

// A wait label is as wide as the longest text it shows, its caption or one
// of the others, in the font it has when it shows it; so is a label given
// room for its texts (in the font it has then).
TEST(BusyLabelRoom, TheRoomHoldsTheLongestTextItShows)
{
    const QString serial = QStringLiteral("F1E3B297-09A9-4ED9-BBA9-629FCD63C9EF");
    struct Case {
        const char* name;
        QString caption;
        QString text;
        QString other;
        int pointSize; // 0: the font the window gives
    };
    const Case cases[] = {
        {"the caption longest", hugeTimePleaseWait, processingPleaseWait, QStringLiteral("Wait"), 0},
        {"the first text longest", processingPleaseWait, hugeTimePleaseWait, QStringLiteral("Wait"), 0},
        {"the last text longest", processingPleaseWait, QStringLiteral("Wait"), hugeTimePleaseWait, 0},
        {"no caption", {}, serial, {}, 0},
        {"a larger font after it was made", processingPleaseWait, hugeTimePleaseWait, {}, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList shown{c.caption, c.text, c.other};
        const auto widest = [&](const QLabel& label) {
            int needed = 0;
            for (const QString& text : shown)
                needed = std::max(needed, widthToShow(label, text));
            return needed;
        };

        OneLabelWindow waiting(new WaitLabel(QStringLiteral("Label3"), c.caption, {c.text, c.other}, nullptr));
        waiting.show(c.pointSize);
        auto* wait = static_cast<WaitLabel*>(waiting.label);
        EXPECT_GE(wait->width(), widest(*wait)) << "made";
        for (const QString& text : shown) {
            showBusy(wait, text);
            QApplication::processEvents();
            EXPECT_GE(wait->width(), widest(*wait)) << text.toStdString();
        }

        if (c.pointSize > 0)
            continue;
        auto* roomy = new QLabel(c.caption);
        keepRoomFor(roomy, {c.text, c.other});
        OneLabelWindow plain(roomy);
        plain.show(0);
        EXPECT_GE(roomy->width(), widest(*roomy)) << "given room";
    }
}

} // namespace
} // namespace corvalis
