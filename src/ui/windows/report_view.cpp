/*
 * Shows a report file through ReportText, a line-indexed text, by painting only the lines and
 * columns in sight on a viewport that never wraps. The vertical scroll bar counts whole lines and
 * its value is the top line; the horizontal one counts pixels. updateScrollBars sets both ranges
 * from the line count, the longest line and the viewport size, so open, a resize and a font change
 * each call it before the next paint. Each paint also passes the byte span of the painted lines to
 * the text's releaseOutside. Column positions rest on one fixed character width, which evenAdvance
 * lets callers check for a font.
 */
#include "ui/windows/report_view.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <limits>

namespace corvalis {

namespace {
// The blank edge a text box leaves around its text.
constexpr int margin = 4;
} // namespace

// Measures the blank first and then compares every character from '!' to '~' against it exactly; a
// blank of zero or negative width makes the font unusable, and one differing advance rejects it.
bool evenAdvance(const QFont& font)
{
    const QFontMetricsF metrics(font);
    const qreal blank = metrics.horizontalAdvance(QLatin1Char(' '));
    if (blank <= 0)
        return false;
    for (char c = '!'; c <= '~'; ++c)
        if (metrics.horizontalAdvance(QLatin1Char(c)) != blank)
            return false;
    return true;
}

ReportView::ReportView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

bool ReportView::open(const QString& path, QString* error)
{
    const bool opened = text_.open(path, error);
    // Back to the top and the left edge even when opening fails, so a new report never opens
    // partway down or across.
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    updateScrollBars();
    viewport()->update();
    return opened;
}

QString ReportView::toPlainText() const
{
    QStringList lines;
    for (qint64 line = 0; line < text_.lineCount(); ++line)
        lines.append(text_.line(line));
    return lines.join(QLatin1Char('\n'));
}

qint64 ReportView::firstVisibleLine() const { return verticalScrollBar()->value(); }

int ReportView::lineHeight() const { return std::max(1, fontMetrics().lineSpacing()); }

int ReportView::charWidth() const { return std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('x'))); }

// The margin is taken off the top only: a viewport 404 pixels high with a line spacing of 16 gives
// (404 - 4) / 16 = 25 lines, and never fewer than 1.
int ReportView::visibleLines() const { return std::max(1, (viewport()->height() - margin) / lineHeight()); }

void ReportView::updateScrollBars()
{
    const int page = visibleLines();
    // The scroll bars count lines and pixels in int: a report never comes
    // near two thousand million lines.
    const qint64 lastTop = std::max<qint64>(0, text_.lineCount() - page);
    verticalScrollBar()->setRange(0, int(std::min<qint64>(lastTop, std::numeric_limits<int>::max())));
    verticalScrollBar()->setPageStep(page);
    verticalScrollBar()->setSingleStep(1);

    // Pixels the widest line overflows by: 200 characters 8 pixels wide need 8 + 1600 = 1608
    // pixels, so an 800-pixel viewport scrolls 0 to 808.
    const qint64 width = 2 * margin + text_.longestLine() * charWidth();
    const qint64 hidden = std::max<qint64>(0, width - viewport()->width());
    horizontalScrollBar()->setRange(0, int(std::min<qint64>(hidden, std::numeric_limits<int>::max())));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(charWidth());
}

void ReportView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::Text));
    const int height = lineHeight();
    const int width = charWidth();
    const int ascent = fontMetrics().ascent();
    const int shift = horizontalScrollBar()->value();
    // Only the characters in sight are decoded: a line of megabytes costs
    // no more than a short one.
    const qint64 firstColumn = shift / width;
    // With a shift of 100 pixels and 8-pixel characters, drawing starts at column 12 and x = 4 +
    // 96 - 100 = 0. The 2 extra columns cover the partly shown characters at both edges.
    const qint64 columns = viewport()->width() / width + 2;
    const int x = margin + int(firstColumn * width) - shift;
    const qint64 first = firstVisibleLine();
    // One line beyond the page, for the partly shown line at the bottom; the line count caps it
    // near the end of the report.
    const qint64 last = std::min(text_.lineCount(), first + visibleLines() + 1);
    for (qint64 line = first; line < last; ++line) {
        const int y = margin + int(line - first) * height;
        painter.drawText(x, y + ascent, text_.line(line, firstColumn, columns));
    }
    const auto [from, to] = text_.byteRange(first, last - 1);
    text_.releaseOutside(from, to);
    // Counts paints so that framesPainted can report how many frames the view has drawn.
    ++framesPainted_;
}

void ReportView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void ReportView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateScrollBars();
        viewport()->update();
    }
}

void ReportView::keyPressEvent(QKeyEvent* event)
{
    QScrollBar* lines = verticalScrollBar();
    QScrollBar* across = horizontalScrollBar();
    // Home and End go along the line; with Ctrl held they go to the first or last line instead.
    const bool control = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_Home:
        (control ? lines : across)->setValue(0);
        break;
    case Qt::Key_End:
        (control ? lines : across)->setValue(control ? lines->maximum() : across->maximum());
        break;
    default:
        // Arrows and pages; everything else (Enter among them) goes on to
        // the window, whose key rules decide.
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // Only Home and End reach this point; they are accepted so they stop here instead of going on
    // to the window.
    event->accept();
}

} // namespace corvalis
