#include "reports/windows/report_window_kit.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace corvalis {

QGroupBox* orderFrame(QWidget* parent, std::initializer_list<QRadioButton**> options, const QStringList& captions)
{
    auto* frame = new QGroupBox(QStringLiteral("Order By"), parent);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* layout = new QVBoxLayout(frame);
    int n = 0;
    for (QRadioButton** option : options) {
        *option = new QRadioButton(captions.value(n), frame);
        (*option)->setObjectName(QStringLiteral("Option%1").arg(n + 1));
        layout->addWidget(*option);
        ++n;
    }
    if (options.size() > 0)
        (**options.begin())->setChecked(true);
    return frame;
}

} // namespace corvalis
