// Opens every window of the menu on a seeded head office the way the clerk
// does, through the frame's menu entry, and closes it again: no window may
// fail while it loads. Then the controls every window shares with others:
// its wait labels and its date fields.

#include "app/main_menu.h"
#include "app/windows/main_frame.h"
#include "app/windows/task_windows.h"
#include "db/server_connection.h"
#include "seed/demo_seeder.h"
#include "support/fixtures.h"
#include "support/windows/keys.h"
#include "support/windows/mouse.h"
#include "support/windows/places.h"
#include "ui/windows/busy_label.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace corvalis {
namespace {

using test::ProgramFolderFixture;

// What a window says as it opens on the seeded office, by menu entry; every
// other entry opens without a word.
const std::map<QString, QStringList>& messagesOnOpening()
{
    static const std::map<QString, QStringList> messages = {
        {QStringLiteral("Bakres"),
         {QStringLiteral("Before using this option stop the ovra communication to avoid processing of fresh FTOs for "
                         "which fund not received..")}},
        {QStringLiteral("xmlfile"),
         {QStringLiteral("This option should be used only when the status shown updated in ovra but not updated in "
                         "Dazod website (ie.Not partial in Dazod website)...")}},
        {QStringLiteral("ResetFTO"), {QStringLiteral("This option should not be used unnecessarly..   ")}},
        {QStringLiteral("DoubleRecd"), {QStringLiteral("No Duplicate FTO received for processing...")}},
    };
    return messages;
}

class EveryMenuWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        seed::SeedOptions options;
        options.date = fx.clock().today();
        options.offices = 3;
        options.ftos = 12;
        options.payments = 240;
        options.workbook = fx.path(QStringLiteral("account_mapping.xls"));
        const seed::SeedSummary seeded = seed::seedHeadOffice(fx.server(), options);
        seed::fillLocalOfficeList(fx.server(), fx.folder());
        seed::addNicData(fx.server());
        storeSettings(fx.context(), QString::fromLatin1(ProgramFolderFixture::serverName),
                      QString::fromLatin1(ProgramFolderFixture::saPassword));
        fx.connect();
        fx.context().loggedInUser = seeded.personNames.value(0);
        fx.prompter().clear();
    }

    // Every entry of the menu that a window answers, the frame's own Exit
    // aside.
    static QStringList entriesWithAWindow()
    {
        QStringList entries;
        for (const MenuItem& item : mainMenu()) {
            if (item.entries.empty() && taskWindowFor(item.name))
                entries << item.name;
            for (const MenuEntry& entry : item.entries)
                if (taskWindowFor(entry.name))
                    entries << entry.name;
        }
        return entries;
    }

    // Every window the menu opens, loaded and shown as the clerk sees it; a
    // window whose Load decided against it is not there.
    std::vector<std::pair<QString, std::unique_ptr<QDialog>>> openEveryWindow()
    {
        std::vector<std::pair<QString, std::unique_ptr<QDialog>>> windows;
        for (const QString& entry : entriesWithAWindow()) {
            std::unique_ptr<QDialog> window = taskWindowFor(entry)(fx.context(), nullptr);
            if (window)
                windows.emplace_back(entry, std::move(window));
        }
        return windows;
    }

    // Visits every date field of every window, the window shown and active.
    // A field the window keeps disabled or hidden for now takes its keys as
    // it will once it is offered.
    void forEveryDateField(const std::function<void(const QString& entry, QDateEdit* field)>& visit)
    {
        for (auto& [entry, window] : openEveryWindow()) {
            SCOPED_TRACE(entry.toStdString());
            test::showActive(window.get());
            for (QDateEdit* field : window->findChildren<QDateEdit*>()) {
                field->setEnabled(true);
                field->setVisible(true);
                visit(entry, field);
            }
            window->close();
        }
    }

    // Puts the focus in a field for `reason`; the field left for it may send
    // the focus on as it goes, so it is tried twice.
    static bool arrivedIn(QWidget* field, Qt::FocusReason reason)
    {
        for (int tries = 0; tries < 2 && QApplication::focusWidget() != field; ++tries)
            field->setFocus(reason);
        return QApplication::focusWidget() == field;
    }

    ProgramFolderFixture fx;
};

// The reasons a widget lost the focus for, in order.
class FocusOutReasons final : public QObject {
public:
    explicit FocusOutReasons(QWidget* widget) : widget_(widget) { widget->installEventFilter(this); }
    ~FocusOutReasons() override { widget_->removeEventFilter(this); }
    std::vector<Qt::FocusReason> reasons;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut)
            reasons.push_back(static_cast<QFocusEvent*>(event)->reason());
        return false;
    }

private:
    QWidget* widget_;
};

TEST_F(EveryMenuWindow, OpensLoadsAndClosesWithoutAFailure)
{
    LodgeMain frame(fx.context());
    frame.show();
    // Closes whatever window the entry shows modally as soon as it waits for
    // the clerk.
    int closed = 0;
    QTimer closer;
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [&closed] {
        if (QWidget* window = QApplication::activeModalWidget()) {
            window->close();
            ++closed;
        }
    });
    closer.start();

    const QStringList entries = entriesWithAWindow();
    ASSERT_FALSE(entries.isEmpty());
    for (const QString& entry : entries) {
        SCOPED_TRACE(entry.toStdString());
        fx.prompter().clear();
        closed = 0;
        QAction* action = frame.action(entry);
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
        QCoreApplication::processEvents();
        const auto expected = messagesOnOpening().find(entry);
        const QStringList said = expected == messagesOnOpening().end() ? QStringList{} : expected->second;
        EXPECT_EQ(fx.prompter().texts().join(QLatin1Char('\n')).toStdString(), said.join(QLatin1Char('\n')).toStdString());
        EXPECT_FALSE(fx.context().quitRequested);
        EXPECT_EQ(closed, 1) << "the entry showed no window, or more than one";
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        fx.context().quitRequested = false;
    }
}

// A wait label keeps its place in its window whatever it shows: no control
// moves, and the window keeps its size, while it shows, changes, empties or
// hides, so a click aimed at a button lands on it.
TEST_F(EveryMenuWindow, NoControlMovesWhenAWaitLabelShowsChangesOrHides)
{
    const QString serial = QStringLiteral("F1E3B297-09A9-4ED9-BBA9-629FCD63C9EF");
    const std::pair<const char*, std::function<void(WaitLabel*)>> steps[] = {
        {"shown", [](WaitLabel* label) { showBusy(label); }},
        {"hidden", [](WaitLabel* label) { label->hide(); }},
        {"shown with the long text", [](WaitLabel* label) { showBusy(label, hugeTimePleaseWait); }},
        {"emptied", [](WaitLabel* label) { label->clear(); }},
        {"shown with a serial", [&](WaitLabel* label) { showBusy(label, serial); }},
        {"given a text longer than any", [](WaitLabel* label) { showBusy(label, hugeTimePleaseWait.repeated(3)); }},
        {"hidden again", [](WaitLabel* label) { label->hide(); }},
    };
    QStringList withWaitLabels;
    for (auto& [entry, window] : openEveryWindow()) {
        SCOPED_TRACE(entry.toStdString());
        window->show();
        QApplication::processEvents();
        const test::Places before = test::placesIn(*window);
        const QList<WaitLabel*> labels = window->findChildren<WaitLabel*>();
        if (!labels.isEmpty())
            withWaitLabels << entry;
        for (WaitLabel* label : labels)
            for (const auto& [step, change] : steps) {
                change(label);
                QApplication::processEvents();
                EXPECT_EQ(test::movedBetween(before, test::placesIn(*window)).join(QLatin1Char('\n')).toStdString(), "")
                    << label->objectName().toStdString() << " " << step;
            }
        window->close();
    }
    withWaitLabels.sort();
    EXPECT_EQ(withWaitLabels.join(QLatin1Char(' ')).toStdString(),
              "Ecbsdata HeldupManual Improcess Rcbs ServerInfo corstatus faccounts xmlfile");
}

// In every date field of every window one Tab moves to the next control and
// one Shift+Tab to the previous one, from whichever of day, month and year
// the cursor is in.
TEST_F(EveryMenuWindow, TabAndShiftTabLeaveEveryDateFieldAtOnce)
{
    const std::pair<Qt::KeyboardModifiers, Qt::FocusReason> moves[] = {{Qt::NoModifier, Qt::TabFocusReason},
                                                                        {Qt::ShiftModifier, Qt::BacktabFocusReason}};
    QStringList withDateFields;
    forEveryDateField([&](const QString& entry, QDateEdit* field) {
        withDateFields << entry + QLatin1Char('.') + field->objectName();
        for (const auto& [modifiers, reason] : moves)
            for (const QDateTimeEdit::Section section : {QDateTimeEdit::DaySection, QDateTimeEdit::YearSection}) {
                ASSERT_TRUE(arrivedIn(field, Qt::OtherFocusReason)) << field->objectName().toStdString();
                field->setCurrentSection(section);
                FocusOutReasons left(field);
                test::press(Qt::Key_Tab, {}, modifiers);
                EXPECT_EQ(left.reasons, std::vector<Qt::FocusReason>{reason})
                    << field->objectName().toStdString() << " left from section " << section;
                QApplication::processEvents();
            }
    });
    withDateFields.sort();
    EXPECT_EQ(withDateFields.join(QLatin1Char(' ')).toStdString(),
              "BOwise.DTPFrom FProcessed.DTPFrom FProcessed.DTPTo FTOJunk.DTPFrom HeldupManual.DTPFrom "
              "IProcessed.DTPFrom Ledacc.DTPFrom Miss.DTPFrom NIC_data.DTPFrom PFMS_fto.DTPFrom PFMS_fto.DTPTo "
              "PProcessed.DTPFrom PR.DTPFrom PSR.DTPFrom Regen_FTO.DTPFrom Transay.DTPFrom Transper.DTPFrom "
              "Transper.DTPTo acsum.DTPFrom pbsnotri.DTPFrom xmlfile.DTPFrom xmlfile.DTPTo xmlfile.DTPxml");
}

// Every date field of every window takes a date as the clerk types it, with
// the separators or without, then Tab.
TEST_F(EveryMenuWindow, EveryDateFieldTakesTheDateTyped)
{
    const std::pair<const char*, QDate> typings[] = {{"05/11/2025", QDate(2025, 11, 5)},
                                                     {"30112025", QDate(2025, 11, 30)}};
    forEveryDateField([&](const QString&, QDateEdit* field) {
        for (const auto& [typed, date] : typings) {
            ASSERT_TRUE(arrivedIn(field, Qt::TabFocusReason)) << field->objectName().toStdString();
            test::type(QString::fromLatin1(typed));
            test::press(Qt::Key_Tab);
            EXPECT_EQ(field->date().toString(Qt::ISODate).toStdString(), date.toString(Qt::ISODate).toStdString())
                << field->objectName().toStdString() << " typed " << typed;
            QApplication::processEvents();
        }
    });
}

// An editable pick list holds the focus itself and hands the keys typed in
// it to its line edit: Enter typed where the focus is reaches the window's
// check of every such list, which refuses a blank box.
TEST_F(EveryMenuWindow, EnterInEveryEditablePickListReachesItsCheck)
{
    QStringList said;
    for (auto& [entry, window] : openEveryWindow()) {
        SCOPED_TRACE(entry.toStdString());
        test::showActive(window.get());
        for (QComboBox* list : window->findChildren<QComboBox*>()) {
            if (!list->isEditable())
                continue;
            list->setEnabled(true);
            list->setVisible(true);
            fx.prompter().clear();
            test::focusOn(list);
            list->setEditText(QString());
            test::pressEnter();
            QApplication::processEvents();
            said << entry + QLatin1Char('.') + list->objectName() + QStringLiteral(": ")
                        + fx.prompter().texts().join(QLatin1Char('|'));
        }
        window->close();
    }
    said.sort();
    EXPECT_EQ(said.join(QLatin1Char('\n')).toStdString(),
              "DoubleRecd.cc4: FTO Details should not be blank...\n"
              "HeldupManual.CCFTO: FTO Number should not be blank...");
}

} // namespace
} // namespace corvalis
