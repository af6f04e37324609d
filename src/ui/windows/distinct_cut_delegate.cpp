/*
 * Draws the cells of one view column with their text cut to fit, using what all the column's texts
 * share (textcut::sharedEnds) so rows that differ still read apart. paint and shownText each build
 * a style option and pass it to cutText, which takes the width the style leaves for text and hands
 * it, with the shared ends, to textcut::cutToWidth. The shared ends are worked out lazily from
 * every row and cached in shared_ until any model change clears them.
 */
#include "ui/windows/distinct_cut_delegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetricsF>
#include <QStyle>
#include <cmath>

namespace corvalis {

DistinctCutDelegate::DistinctCutDelegate(QAbstractItemView* view, int column)
    : QStyledItemDelegate(view), view_(view), column_(column)
{
    // The model is read once here, so the view must hold its model before the delegate is made;
    // the signals below follow that model.
    QAbstractItemModel* model = view->model();
    // Any change to rows, data or layout clears the cache, so the next sharedEnds call rescans the
    // column.
    const auto forget = [this] { shared_.reset(); };
    connect(model, &QAbstractItemModel::rowsInserted, this, forget);
    connect(model, &QAbstractItemModel::rowsRemoved, this, forget);
    connect(model, &QAbstractItemModel::dataChanged, this, forget);
    connect(model, &QAbstractItemModel::modelReset, this, forget);
    connect(model, &QAbstractItemModel::layoutChanged, this, forget);
}

void DistinctCutDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem cut = option;
    initStyleOption(&cut, index);
    // The cut replaces only the text; icon, font and rect stay as initStyleOption set them.
    cut.text = cutText(cut);
    // Should the style still find it a pixel too wide, it takes the end.
    cut.textElideMode = Qt::ElideRight;
    const QWidget* widget = cut.widget;
    (widget ? widget->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &cut, painter, widget);
}

QString DistinctCutDelegate::shownText(const QModelIndex& index) const
{
    // Builds the same option paint would get, so the text returned matches what is drawn at the
    // cell's present rect.
    QStyleOptionViewItem option;
    option.initFrom(view_);
    option.widget = view_;
    option.font = view_->font();
    option.rect = view_->visualRect(index);
    const int icon = view_->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, view_);
    option.decorationSize = view_->iconSize().isValid() ? view_->iconSize() : QSize(icon, icon);
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    initStyleOption(&option, index);
    return cutText(option);
}

QString DistinctCutDelegate::cutText(const QStyleOptionViewItem& option) const
{
    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    // The style draws the text inside its rectangle less a margin each side.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    // For example, a text rect 120 px wide with a focus margin of 2 gives margin 3 and width 120 -
    // 6 = 114.
    const int width = style->subElementRect(QStyle::SE_ItemViewItemText, &option, widget).width() - 2 * margin;
    const QFontMetricsF metrics(option.font);
    // Advances are rounded up so the cut text never overshoots the width by a fraction of a pixel.
    return textcut::cutToWidth(option.text, sharedEnds(), width,
                               [&](const QString& text) { return int(std::ceil(metrics.horizontalAdvance(text))); });
}

textcut::SharedEnds DistinctCutDelegate::sharedEnds() const
{
    // The first call after a change reads every row of the column.
    if (!shared_) {
        const QAbstractItemModel& model = *view_->model();
        QStringList texts;
        for (int row = 0; row < model.rowCount(); ++row)
            texts << model.index(row, column_).data(Qt::DisplayRole).toString();
        shared_ = textcut::sharedEnds(texts);
    }
    return *shared_;
}

} // namespace corvalis
