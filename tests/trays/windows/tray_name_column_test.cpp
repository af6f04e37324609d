#include "trays/trays_fixture.h"
#include "trays/windows/frm_transfer.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTreeWidget>

namespace corvalis::test {
namespace {

// The FTO number is what the clerk picks the rows by: both trays show it
// whole, before and after a move.
class TrayNameColumn : public TraysTest {
protected:
    bool wholeNameShown(const QTreeWidget& list)
    {
        const int needed = list.fontMetrics().horizontalAdvance(longNumber);
        return list.header()->sectionSize(0) > needed;
    }
    const QString longNumber = QStringLiteral("KA2707003_GP0016_121226FTO_000051_8741_p2w.xml");
};

TEST_F(TrayNameColumn, ALongFtoNumberIsShownWholeInEitherTray)
{
    seed::FtoSpec spec;
    spec.ftoNumber = longNumber;
    spec.tdate = QDateTime(QDate(2016, 3, 2), QTime(8, 0));
    addFto(spec, {TrayPay{QString(), 150000}});
    FrmTransfer window(context());
    window.Form_Load();
    prompter().clear();
    ASSERT_EQ(window.LvMasterList->topLevelItemCount(), 1);
    EXPECT_TRUE(wholeNameShown(*window.LvMasterList));

    window.LvMasterList->topLevelItem(0)->setCheckState(0, Qt::Checked);
    window.CmdSend_Click();
    ASSERT_EQ(window.LvBackupList->topLevelItemCount(), 1);
    EXPECT_TRUE(wholeNameShown(*window.LvBackupList));
}

} // namespace
} // namespace corvalis::test
