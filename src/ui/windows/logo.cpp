/*
 * Paints the windows' mark at run time: a transparent 48 by 32 pixmap holding a filled, outlined
 * box whose two top corners are joined by lines meeting inside it.
 */
#include "ui/windows/logo.h"

#include <QPainter>

namespace corvalis {

QPixmap logoPixmap()
{
    QPixmap pixmap(48, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(160, 20, 20), 2));
    painter.setBrush(QColor(255, 230, 120));
    painter.drawRect(QRectF(2, 4, 44, 24));
    painter.drawLine(QPointF(2, 4), QPointF(24, 18));
    painter.drawLine(QPointF(46, 4), QPointF(24, 18));
    return pixmap;
}

} // namespace corvalis
