#include "ui/windows/busy_label.h"

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace corvalis {
namespace {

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
    EXPECT_GE(wait->height(), wait->sizeHint().height());
    EXPECT_GE(progress->height(), progress->sizeHint().height());
}

} // namespace
} // namespace corvalis
