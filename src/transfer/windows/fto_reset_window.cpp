/*
 * Builds a dialog where the user types an FTO file name and presses Reset. fto_reset::resetFto
 * does the work and reports it, and its outcome only decides what becomes of the typed name.
 * Form_Load shows a caution through the prompter when the window opens.
 */
#include "transfer/windows/fto_reset_window.h"

#include "ui/windows/gui_support.h"
#include "context/app_context.h"
#include "transfer/fto_reset.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvalis {

FrmFTOReset::FrmFTOReset(AppContext& context, QWidget* parent) : QDialog(parent), context_(context)
{
    setObjectName(QStringLiteral("FrmFTOReset"));
    setWindowTitle(QStringLiteral("Reset  FTO for re-trasmit the data once again"));
    Label1 = new QLabel(
        QStringLiteral("                                       Enter the FTO Number                                "
                       "        Old FTO  Format       (Sign_MP1726006_260713FTO_140850_p2w.xml)                  "
                       "      New FTO Format  (Sign_MP1737007_050214FTO_677972_050214_060214_p2w.)"),
        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    TxtFilePath = new QLineEdit(this);
    TxtFilePath->setObjectName(QStringLiteral("TxtFilePath"));
    CmdUploadData = plainButton(QStringLiteral("&Reset"), QStringLiteral("CmdUploadData"), this);
    CmdExit = plainButton(QStringLiteral("Exit"), QStringLiteral("CmdExit"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(TxtFilePath);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CmdUploadData);
    buttons->addWidget(CmdExit);
    layout->addLayout(buttons);

    connect(CmdUploadData, &QPushButton::clicked, this,
            [this] { runHandler(context_, [this] { CmdUploadData_Click(); }); });
    // Exit is connected straight to close, without runHandler.
    connect(CmdExit, &QPushButton::clicked, this, &QDialog::close);
}

void FrmFTOReset::Form_Load()
{
    context_.prompter.info(QStringLiteral("This option should not be used unnecessarly..   "), titles::dataTransfer);
}

void FrmFTOReset::CmdUploadData_Click()
{
    // The typed text is passed as it stands, with no trimming here.
    switch (fto_reset::resetFto(context_, TxtFilePath->text())) {
    case fto_reset::Outcome::Blank:
        // A blank name sends the focus back to the field for typing.
        TxtFilePath->setFocus();
        break;
    case fto_reset::Outcome::Failed:
        // After a failure the typed name is kept so it can be corrected.
        break;
    default:
        // Any other outcome clears the field for the next FTO.
        TxtFilePath->clear();
    }
}

} // namespace corvalis
