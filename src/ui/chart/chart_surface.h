// The chart window's drawing surface Picture1: a persistent image in chart units, and the
// line shapes painted over it.
#pragma once

#include "calc/chart_coordinates.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <vector>

namespace vorn {

class LineShape;

// The pixel of the surface that a chart position falls in: pixel (i, j) covers [i, i + 1) x
// [j, j + 1) of toPixel's positions.
QPoint surfacePixel(ChartPoint point);

// Repaints itself from its image, then paints the tracked line shapes (chart units) over it.
// Mouse moves arrive as chart positions in single precision, with or without a button held.
class ChartSurface : public QWidget {
    Q_OBJECT

public:
    explicit ChartSurface(QWidget* parent);

    const QImage& image() const { return m_image; }
    QColor backgroundColor() const { return m_backgroundColor; }
    QColor foregroundColor() const { return m_foregroundColor; }

    // Paints the line over the image from now on; each change repaints only the pixels it
    // covered and the pixels it covers now.
    void trackLine(LineShape* line);
    // The pixels a line shape covers on the surface; empty when it is hidden.
    static QRect coveredPixels(const LineShape& line);

signals:
    void mouseMoved(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, ChartPoint position);
    // The pointer has left the surface; no move event says so when it leaves fast.
    void pointerLeft();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    friend class ChartCanvas;

    struct TrackedLine {
        QPointer<LineShape> line;
        QRect covered;
    };
    void lineChanged(LineShape* line);

    QImage m_image;
    QColor m_backgroundColor;
    QColor m_foregroundColor;
    std::vector<TrackedLine> m_lines;
};

// How a text ends: the next text starts at its right end with the same top, or on a new line.
enum class TextEnd { LineEnds, LineContinues };

// One drawing session on a surface, positions in chart units (single precision).
// Lines are drawn without antialiasing on whole pixels: a line of odd width runs through the
// centres of the pixels its end points fall in, one of even width along their top-left corners,
// so that a 2-pixel line through pixel i covers pixels i - 1 and i. The surface is repainted
// when the session ends.
class ChartCanvas {
public:
    // Draws into the surface's image and repaints the surface when done.
    explicit ChartCanvas(ChartSurface& surface);
    // Draws the same through painter, whose origin stands for the surface's top-left corner
    // and whose device has the image's resolution (96 dots per inch): an image of the chart
    // at another scale, or a vector drawing. Nothing outside the surface's area is drawn.
    ChartCanvas(QPainter& painter, const ChartSurface& surface);
    ~ChartCanvas();
    ChartCanvas(const ChartCanvas&) = delete;
    ChartCanvas& operator=(const ChartCanvas&) = delete;

    // Fills the whole surface with its background colour.
    void clear();
    // Width in pixels of later lines, boxes and points.
    void setLineWidth(int pixels);
    // The end point becomes the current drawing position.
    void line(ChartPoint from, ChartPoint to, QColor color);
    void lineTo(ChartPoint to, QColor color);
    // Outline of the rectangle between two corners.
    void box(ChartPoint corner1, ChartPoint corner2, QColor color);
    // The rectangle between two corners filled, both corners' pixels included.
    void filledBox(ChartPoint corner1, ChartPoint corner2, QColor color);
    // A dot of the line width in the foreground colour; it becomes the current position.
    void point(ChartPoint position);
    // Where the next text's top-left corner goes.
    void setTextPosition(ChartPoint position);
    void setFontSize(double points);
    // In the foreground colour, the top-left corner of its line box at the text position.
    void drawText(const QString& text, TextEnd end);
    // How wide text is in the present font, in chart units: for placing it beside a mark or
    // inside the surface.
    float textWidth(const QString& text) const;

private:
    void strokeTo(PixelPoint to, QColor color);

    QPainter m_ownPainter;  // on the surface's image, when drawing there
    QPainter& m_painter;
    ChartSurface* m_repainted;  // the surface to repaint when done, if drawing into its image
    QColor m_backgroundColor;
    QColor m_foregroundColor;
    PixelPoint m_current{0, 0};
    int m_lineWidth = 1;
    QFont m_font;
};

}  // namespace vorn
