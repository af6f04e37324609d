#pragma once

#include "ui/text_cut.h"

#include <QStyledItemDelegate>
#include <optional>

class QAbstractItemView;

namespace corvalis {

// Shows the texts of one column of a list cut where the rows share them
// (ui/text_cut.h), so that rows which differ still read apart in a column too
// narrow for them.
class DistinctCutDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Serves `column` of `view`, which it is set on.
    DistinctCutDelegate(QAbstractItemView* view, int column);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The text a cell shows at its present width.
    QString shownText(const QModelIndex& index) const;

private:
    QString cutText(const QStyleOptionViewItem& option) const;
    textcut::SharedEnds sharedEnds() const;

    QAbstractItemView* view_;
    int column_;
    // What the column's texts share, until they change.
    mutable std::optional<textcut::SharedEnds> shared_;
};

} // namespace corvalis
