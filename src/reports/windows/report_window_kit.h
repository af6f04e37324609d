#pragma once

#include <QStringList>
#include <initializer_list>

class QGroupBox;
class QRadioButton;
class QWidget;

namespace corvalis {

// The "Order By" frame of the report windows: one option button per
// caption, named Option1, Option2, ... in order, the first one chosen.
QGroupBox* orderFrame(QWidget* parent, std::initializer_list<QRadioButton**> options, const QStringList& captions);

} // namespace corvalis
