/*
 * Login dialog built from a person pick list, a masked password box and OK/CLOSE buttons, over a
 * Login object that runs the start check and the credential check. Form_Load fills the list and
 * disables OK. The two change handlers enable OK only when both fields are non-blank. OK runs
 * Command1_Click through runHandler, which accepts the dialog on a good check and otherwise clears
 * the password for another try.
 */
#include "app/windows/login_window.h"

#include "ui/windows/gui_support.h"
#include "context/app_context.h"
#include "ui/windows/input_widgets.h"
#include "ui/windows/key_policy.h"
#include "ui/windows/logo.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace corvalis {

Loginfrm::Loginfrm(AppContext& context, QWidget* parent) : QDialog(parent), context_(context), login_(context)
{
    setObjectName(QStringLiteral("Loginfrm"));
    setWindowTitle(QStringLiteral("Dazod Data for HTTUM        Version 1.0"));
    auto* layout = new QGridLayout(this);
    auto* Label3 = new QLabel(QStringLiteral("Tool for Creation of HTTUM data for DAZOD payment"), this);
    auto* Label1 = new QLabel(QStringLiteral("Meridal User Name"), this);
    auto* Label2 = new QLabel(QStringLiteral("Password"), this);
    uc1 = pickList(QStringLiteral("uc1"), this);
    uc2 = new QLineEdit(this);
    uc2->setObjectName(QStringLiteral("uc2"));
    maskPasswordBox(uc2, QLatin1Char('*'));
    Command1 = plainButton(QStringLiteral("&OK"), QStringLiteral("Command1"), this);
    Command2 = plainButton(QStringLiteral("&CLOSE"), QStringLiteral("Command2"), this);
    layout->addWidget(Label3, 0, 0, 1, 2);
    layout->addWidget(Label1, 1, 0);
    layout->addWidget(uc1, 1, 1);
    layout->addWidget(Label2, 2, 0);
    layout->addWidget(uc2, 2, 1);
    layout->addWidget(Command1, 3, 0);
    layout->addWidget(Command2, 3, 1);
    auto* Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(logoPixmap());
    layout->addWidget(Image1, 4, 0);

    connect(uc1, &QComboBox::currentTextChanged, this, [this] { uc1_Change(); });
    connect(uc2, &QLineEdit::textChanged, this, [this] { uc2_Change(); });
    // The click goes through runHandler, so an Error from the credential check ends the program
    // instead of leaving the slot.
    connect(Command1, &QPushButton::clicked, this, [this] { runHandler(context_, [this] { Command1_Click(); }); });
    connect(Command2, &QPushButton::clicked, this, [this] { reject(); });
    checkChoiceOnEnter(uc1, context_.prompter, QStringLiteral("User Name should not be blank...."), QString(), [this] {
        uc1->setEnabled(false);
        uc2->setFocus();
    });
    // Enter in the password box moves focus to OK when it is enabled, otherwise to CLOSE.
    keys::onEnter(uc2, [this] { (Command1->isEnabled() ? Command1 : Command2)->setFocus(); });
}

Login::Start Loginfrm::Form_Load()
{
    const Login::Start start = login_.start();
    uc1->clear();
    uc1->addItems(login_.persons());
    // No person is preselected, so the user must pick one.
    uc1->setCurrentIndex(-1);
    Command1->setEnabled(false);
    return start;
}

void Loginfrm::uc1_Change()
{
    Command1->setEnabled(!uc1->currentText().trimmed().isEmpty() && !uc2->text().trimmed().isEmpty());
}

void Loginfrm::uc2_Change()
{
    if (uc1->currentText().trimmed().isEmpty() || uc2->text().trimmed().isEmpty()) {
        Command1->setEnabled(false);
        return;
    }
    const QString cut = Login::significantPassword(uc2->text());
    // When significantPassword leaves the text unchanged and its trimmed length is under 8, OK
    // keeps its current state. A text it shortens is replaced, and OK is enabled.
    if (cut == uc2->text() && uc2->text().trimmed().size() < 8)
        return;
    if (cut != uc2->text())
        uc2->setText(cut);
    Command1->setEnabled(true);
}

void Loginfrm::Command1_Click()
{
    // Both buttons stay disabled while the check runs, so a second click cannot start another
    // check.
    Command1->setEnabled(false);
    Command2->setEnabled(false);
    uc2->setText(Login::significantPassword(uc2->text()));
    if (login_.check(uc1->currentText(), uc2->text())) {
        Command2->setEnabled(true);
        accept();
        return;
    }
    // Clearing the password fires uc2_Change, which disables OK before the line below enables it
    // again.
    uc2->clear();
    uc2->setFocus();
    Command1->setEnabled(true);
    Command2->setEnabled(true);
}

} // namespace corvalis
