#include "trays/manual_pay_file.h"
#include "trays/trays_fixture.h"
#include "trays/windows/backup_restore_window.h"
#include "trays/windows/manual_pay_file_window.h"
#include "trays/xml_file_trays.h"

#include "support/windows/places.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

namespace corvalis::test {
namespace {

const QString longNumber = QStringLiteral("Sign_KA2707003_GP0016_121226FTO_%1_8741_p2w.xml");

// The tray windows open with every column of both trays in sight and the
// trays taking the height the other controls leave; an FTO number too long
// for its column is cut, and shown whole when the window is wide enough.
class TrayLayout : public TraysTest {
protected:
    TrayLayout()
    {
        // More rows than the trays hold, with large amounts.
        for (int i = 0; i < 50; ++i) {
            seed::FtoSpec spec;
            spec.ftoNumber = longNumber.arg(i, 6, 10, QLatin1Char('0')).mid(5);
            spec.tdate = QDateTime(QDate(2016, 3, 2), QTime(8, 0));
            addFto(spec, {TrayPay{QString(), 9999999999}});
            addTransmitted(longNumber.arg(500 + i, 6, 10, QLatin1Char('0')),
                           {{QString(), 9999999999, QStringLiteral("P"), trayStamp(2016, 3, 7), {}}});
        }
        moveTo(env.server().connection().scalar(Sql("SELECT MsgSerial FROM dedaridiz.FilesReceived"
                                                     " WHERE MsgSerial2 IS NULL LIMIT 1")).toString(),
               QStringLiteral("FilesReceivedback"), QStringLiteral("WorkerRecordsback"));
        manualpay::prepareTables(db());
        xmlfile::choose(context(), xmlfile::search(context(), QStringLiteral("000501")).found);
    }

    static void open(TrayWindow& window)
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.layout()->activate();
    }

    // Every column lies inside the tray's viewport, nothing scrolls sideways.
    static void expectEveryColumnInSight(const QTreeWidget& list)
    {
        SCOPED_TRACE(list.objectName().toStdString());
        ASSERT_GT(list.topLevelItemCount(), 0);
        const int width = list.viewport()->width();
        for (int column = 0; column < list.columnCount(); ++column) {
            const int left = list.header()->sectionViewportPosition(column);
            const int size = list.header()->sectionSize(column);
            EXPECT_GE(left, 0) << "column " << column;
            EXPECT_LE(left + size, width) << "column " << column;
            // The widest value of the column is not cut.
            if (column > 0) {
                EXPECT_GE(size, list.fontMetrics().horizontalAdvance(list.topLevelItem(0)->text(column)));
            }
        }
        EXPECT_EQ(list.horizontalScrollBar()->maximum(), 0);
        for (int i = 0; i < list.topLevelItemCount(); ++i)
            EXPECT_EQ(list.topLevelItem(i)->toolTip(0), list.topLevelItem(i)->text(0)) << "the whole number on hover";
    }

    static bool wholeNameShown(const QTreeWidget& list)
    {
        int needed = 0;
        for (int i = 0; i < list.topLevelItemCount(); ++i)
            needed = std::max(needed, list.fontMetrics().horizontalAdvance(list.topLevelItem(i)->text(0)));
        return list.topLevelItemCount() > 0 && list.visualItemRect(list.topLevelItem(0)).isValid()
            && list.header()->sectionSize(0) > needed;
    }

    // No row of controls but the trays' is given more height than it asks
    // for; the band that opened above the trays was such height.
    static void expectOnlyTheTraysStretch(TrayWindow& window)
    {
        const auto preferred = [](QLayoutItem* item) {
            return item->hasHeightForWidth() ? item->heightForWidth(item->geometry().width()) : item->sizeHint().height();
        };
        QLayout& rows = *window.layout();
        QGridLayout* trays = nullptr;
        for (int i = 0; i < rows.count(); ++i) {
            QLayoutItem* row = rows.itemAt(i);
            if (row->layout() && row->layout()->indexOf(window.LvMasterList) >= 0) {
                trays = qobject_cast<QGridLayout*>(row->layout());
                continue;
            }
            if (!row->isEmpty()) {
                EXPECT_LE(row->geometry().height(), preferred(row)) << "row " << i;
            }
        }
        ASSERT_NE(trays, nullptr);
        // Within the trays' grid: the captions above, the buttons below.
        for (int gridRow : {0, trays->rowCount() - 1})
            EXPECT_LE(trays->cellRect(gridRow, 0).height(), preferred(trays->itemAtPosition(gridRow, 0)))
                << "grid row " << gridRow;
        // Height added to the window goes to the trays, all of it.
        const int before = window.LvMasterList->height();
        window.resize(window.width(), window.height() + 120);
        window.layout()->activate();
        EXPECT_EQ(window.LvMasterList->height(), before + 120);
        EXPECT_EQ(window.LvBackupList->height(), before + 120);
    }

    // What each row of a tray shows of its FTO number, as painted, the tray
    // scrolled to bring the row into sight: rows that read alike paint alike.
    static std::vector<QImage> paintedNumbers(QTreeWidget& list)
    {
        list.setCurrentItem(nullptr);
        std::vector<QImage> painted;
        for (int i = 0; i < list.topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = list.topLevelItem(i);
            list.scrollToItem(item);
            const QRect row = list.visualItemRect(item);
            const QRect cell(list.header()->sectionViewportPosition(0), row.top(), list.header()->sectionSize(0),
                             row.height());
            painted.push_back(list.viewport()->grab(cell).toImage());
        }
        return painted;
    }

    // Every row of the tray shows a number no other row shows.
    static void expectEveryRowReadsApart(QTreeWidget& list)
    {
        SCOPED_TRACE(list.objectName().toStdString());
        ASSERT_GT(list.topLevelItemCount(), 1);
        const std::vector<QImage> painted = paintedNumbers(list);
        for (size_t i = 0; i < painted.size(); ++i)
            for (size_t j = i + 1; j < painted.size(); ++j)
                EXPECT_NE(painted[i], painted[j]) << list.topLevelItem(int(i))->text(0).toStdString() << " and "
                                                  << list.topLevelItem(int(j))->text(0).toStdString() << " read alike";
    }

    static void expectOnScreen(const QWidget& window)
    {
        EXPECT_TRUE(window.screen()->availableGeometry().contains(window.frameGeometry()))
            << window.frameGeometry().width() << " wide";
    }
};

TEST_F(TrayLayout, BackupRestoreOpensWithEveryColumnInSightAndTallTrays)
{
    FrmTransfer window(context());
    window.Form_Load();
    open(window);
    expectOnScreen(window);
    expectEveryColumnInSight(*window.LvMasterList);
    expectEveryColumnInSight(*window.LvBackupList);
    expectOnlyTheTraysStretch(window);
}

TEST_F(TrayLayout, XmlFileCreationOpensWithEveryColumnInSightAndTallTrays)
{
    Frmxmlfile window(context());
    window.Form_Load();
    window.DTPFrom->setDate(QDate(2016, 3, 1));
    open(window);
    expectOnScreen(window);
    expectEveryColumnInSight(*window.LvMasterList);
    QTest::mouseClick(window.CmdFetch, Qt::LeftButton);
    expectEveryColumnInSight(*window.LvMasterList);
    expectEveryColumnInSight(*window.LvBackupList);
    expectOnlyTheTraysStretch(window);
}

TEST_F(TrayLayout, GivenRoomTheFtoNumbersShowWholeInEitherTrayBeforeAndAfterAMove)
{
    FrmTransfer window(context());
    window.Form_Load();
    open(window);
    ASSERT_FALSE(wholeNameShown(*window.LvMasterList)) << "the test screen is narrower than the numbers";
    // Never wider than the room there is.
    EXPECT_EQ(window.widthForWholeNumbers(window.width() + 10), window.width() + 10);

    window.resize(window.widthForWholeNumbers(4000), window.height());
    window.layout()->activate();
    EXPECT_TRUE(wholeNameShown(*window.LvMasterList));
    EXPECT_TRUE(wholeNameShown(*window.LvBackupList));
    expectEveryColumnInSight(*window.LvMasterList);

    window.LvMasterList->topLevelItem(0)->setCheckState(0, Qt::Checked);
    QTest::mouseClick(window.CmdSend, Qt::LeftButton);
    ASSERT_EQ(window.LvBackupList->topLevelItemCount(), 2);
    EXPECT_TRUE(wholeNameShown(*window.LvBackupList));
    expectEveryColumnInSight(*window.LvBackupList);
}

// Fetch fills the trays of the open window without moving anything a
// clerk's pointer aims at: the window keeps its size and every control its
// place. The numbers of one office and day differ only in their middle
// digits: what must be cut is cut where the rows are alike.
TEST_F(TrayLayout, XmlFileCreationFetchMovesNoControlAndEveryRowReadsApart)
{
    Frmxmlfile window(context());
    window.Form_Load();
    window.DTPFrom->setDate(QDate(2016, 3, 1));
    open(window);
    // Narrower than the numbers, as on a small screen or by the clerk's hand.
    window.resize(760, window.height());
    window.layout()->activate();
    QApplication::processEvents();
    const QRect frame = window.frameGeometry();
    const Places before = placesIn(window);

    QTest::mouseClick(window.CmdFetch, Qt::LeftButton);
    QApplication::processEvents();

    ASSERT_EQ(window.LvBackupList->topLevelItemCount(), 49);
    EXPECT_EQ(window.frameGeometry(), frame);
    QStringList movedControls;
    for (const QString& moved : movedBetween(before, placesIn(window)))
        if (!moved.startsWith(QLatin1Char('Q')) && !moved.startsWith(QLatin1String("qt_")))
            movedControls << moved;
    EXPECT_EQ(movedControls.join(QLatin1Char('\n')).toStdString(), "");
    ASSERT_FALSE(wholeNameShown(*window.LvBackupList));
    expectOnScreen(window);
    expectEveryRowReadsApart(*window.LvBackupList);
    expectEveryColumnInSight(*window.LvBackupList);
}

TEST_F(TrayLayout, BackupRestoreRowsReadApartInAScrolledTray)
{
    FrmTransfer window(context());
    window.Form_Load();
    open(window);
    QApplication::processEvents();
    ASSERT_FALSE(wholeNameShown(*window.LvMasterList)) << "the test screen is narrower than the numbers";
    ASSERT_GT(window.LvMasterList->verticalScrollBar()->maximum(), 0) << "the tray does not scroll";
    expectEveryRowReadsApart(*window.LvMasterList);

    window.LvMasterList->topLevelItem(0)->setCheckState(0, Qt::Checked);
    window.LvMasterList->topLevelItem(1)->setCheckState(0, Qt::Checked);
    QTest::mouseClick(window.CmdSend, Qt::LeftButton);
    expectEveryRowReadsApart(*window.LvBackupList);
}

TEST_F(TrayLayout, TheLoginStepWithItsTraysHiddenIsNotWidened)
{
    db().execute(Sql("DROP TABLE dedaridiz.FilesReceivedback"));
    FrmTransfer window(context());
    window.Form_Load();
    open(window);
    ASSERT_TRUE(window.LvMasterList->isHidden());
    EXPECT_EQ(window.widthForWholeNumbers(4000), window.width());
}

} // namespace
} // namespace corvalis::test
