#pragma once

#include "report/report_text.h"

#include <QAbstractScrollArea>

namespace corvalis {

// Whether every character a report is laid out with (the printable ASCII
// characters: letters, digits, the blank, the rules and the column bars)
// takes one and the same width in `font`. The view paints and scrolls a
// report column by column on that width.
bool evenAdvance(const QFont& font);

// A read-only view of a report file that paints only the lines in sight, so
// that a report of any size opens at once. Lines never wrap: a long line
// scrolls sideways. The keys scroll: arrows, Page Up/Down, Home/End along
// the line, Ctrl+Home/End to the first and last line.
class ReportView : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit ReportView(QWidget* parent = nullptr);

    // Shows the file; on failure shows nothing and returns false with the reason.
    bool open(const QString& path, QString* error);

    qint64 lineCount() const { return text_.lineCount(); }
    QString lineText(qint64 line) const { return text_.line(line); }
    // The whole text, lines joined by LF: for small reports and tests.
    QString toPlainText() const;

    qint64 firstVisibleLine() const;
    int framesPainted() const { return framesPainted_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateScrollBars();
    int lineHeight() const;
    int charWidth() const;
    int visibleLines() const;

    ReportText text_;
    int framesPainted_ = 0;
};

} // namespace corvalis
