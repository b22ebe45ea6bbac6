// The chart surface: drawing in chart units into a persistent image, and the crosshair over it.
#include "ui/chart/chart_surface.h"

#include "ui/chart/line_shape.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPaintEvent>

#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

// 96 dots per inch, so that point sizes of the drawing's texts become the same pixel sizes as
// on the screen the layout was made for (15 twips per pixel).
constexpr int kImageDotsPerMeter = 3780;

constexpr int kRowsPerCopy = 64;

// toPixel, held within a range that every later step can take: a table value that is not
// above zero gives an infinite or undefined chart position (its logarithm), which then lands
// far outside the surface instead of overflowing the integer pixel arithmetic.
constexpr double kPixelLimit = 1e6;

PixelPoint boundedPixel(ChartPoint point)
{
    const auto bounded = [](double value) {
        return value > -kPixelLimit ? std::min(value, kPixelLimit) : -kPixelLimit;
    };
    const PixelPoint pixel = toPixel(point);
    return {bounded(pixel.x), bounded(pixel.y)};
}

// Where a line of the given width runs for a position inside a pixel (see ChartCanvas).
QPointF lineCoordinate(PixelPoint pixel, int widthPixels)
{
    const double offset = widthPixels % 2 == 1 ? 0.5 : 0.0;
    return {std::floor(pixel.x) + offset, std::floor(pixel.y) + offset};
}

QPen linePen(QColor color, int widthPixels)
{
    QPen pen(color, widthPixels, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    pen.setCosmetic(widthPixels == 1);
    return pen;
}

// The pixel a line shape's end point stands in.
QPoint shapePixel(ChartPoint point)
{
    const PixelPoint pixel = boundedPixel(point);
    return {crosshairPixel(pixel.x), crosshairPixel(pixel.y)};
}

void paintLine(QPainter& painter, const LineShape& line)
{
    const int width = line.widthPixels();
    // As lineCoordinate places it, from the pixel the end point stands in.
    const double offset = width % 2 == 1 ? 0.5 : 0.0;
    const QPointF shift(offset, offset);
    painter.setPen(linePen(line.color(), width));
    painter.drawLine(QPointF(shapePixel({line.x1(), line.y1()})) + shift,
                     QPointF(shapePixel({line.x2(), line.y2()})) + shift);
}

}  // namespace

QPoint surfacePixel(ChartPoint point)
{
    const PixelPoint pixel = boundedPixel(point);
    return {static_cast<int>(std::floor(pixel.x)), static_cast<int>(std::floor(pixel.y))};
}

ChartSurface::ChartSurface(QWidget* parent)
    : QWidget(parent),
      m_image(kSurfaceWidthPixels, kSurfaceHeightPixels, QImage::Format_RGB32),
      m_backgroundColor(0, 0, 128),
      m_foregroundColor(255, 255, 255)
{
    setFixedSize(kSurfaceWidthPixels, kSurfaceHeightPixels);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    m_image.setDotsPerMeterX(kImageDotsPerMeter);
    m_image.setDotsPerMeterY(kImageDotsPerMeter);
    m_image.fill(m_backgroundColor);
}

void ChartSurface::trackLine(LineShape* line)
{
    m_lines.push_back({line, coveredPixels(*line)});
    connect(line, &LineShape::changed, this, [this, line] { lineChanged(line); });
    update(m_lines.back().covered);
}

QRect ChartSurface::coveredPixels(const LineShape& line)
{
    if (!line.isVisible()) {
        return {};
    }
    // A pixel of margin beyond the pen's half width on every side, for the square caps.
    const int margin = line.widthPixels() / 2 + 1;
    const QRect ends(shapePixel({line.x1(), line.y1()}), shapePixel({line.x2(), line.y2()}));
    return ends.normalized().adjusted(-margin, -margin, margin, margin);
}

void ChartSurface::lineChanged(LineShape* line)
{
    for (TrackedLine& tracked : m_lines) {
        if (tracked.line == line) {
            const QRect covered = coveredPixels(*line);
            if (covered != tracked.covered) {
                update(tracked.covered);
                tracked.covered = covered;
            }
            update(covered);
            return;
        }
    }
}

void ChartSurface::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    for (const QRect& rect : event->region()) {
        // In bands of fewer rows than Qt's raster engine hands to its thread pool (it splits
        // copies of more than about 96 rows): for the crosshair's tall, narrow strips waking
        // the pool costs far more than copying the few pixels.
        for (int top = rect.top(); top <= rect.bottom(); top += kRowsPerCopy) {
            const QRect band(rect.left(), top, rect.width(),
                             qMin(kRowsPerCopy, rect.bottom() + 1 - top));
            painter.drawImage(band.topLeft(), m_image, band);
        }
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const TrackedLine& tracked : m_lines) {
        if (tracked.line != nullptr && tracked.line->isVisible() &&
            event->region().intersects(tracked.covered)) {
            paintLine(painter, *tracked.line);
        }
    }
}

void ChartSurface::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF position = event->position();
    emit mouseMoved(event->buttons(), event->modifiers(), fromPixel({position.x(), position.y()}));
}

void ChartSurface::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    emit pointerLeft();
}

ChartCanvas::ChartCanvas(ChartSurface& surface)
    : m_painter(m_ownPainter),
      m_repainted(&surface),
      m_backgroundColor(surface.backgroundColor()),
      m_foregroundColor(surface.foregroundColor()),
      m_font(surface.font())
{
    m_ownPainter.begin(&surface.m_image);
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setFont(m_font);
}

ChartCanvas::ChartCanvas(QPainter& painter, const ChartSurface& surface)
    : m_painter(painter),
      m_repainted(nullptr),
      m_backgroundColor(surface.backgroundColor()),
      m_foregroundColor(surface.foregroundColor()),
      m_font(surface.font())
{
    m_painter.save();
    m_painter.setClipRect(QRect(0, 0, kSurfaceWidthPixels, kSurfaceHeightPixels),
                          Qt::IntersectClip);
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setFont(m_font);
}

ChartCanvas::~ChartCanvas()
{
    if (m_repainted != nullptr) {
        m_ownPainter.end();
        m_repainted->update();
    } else {
        m_painter.restore();
    }
}

void ChartCanvas::clear()
{
    m_painter.fillRect(QRect(0, 0, kSurfaceWidthPixels, kSurfaceHeightPixels), m_backgroundColor);
}

void ChartCanvas::setLineWidth(int pixels)
{
    m_lineWidth = pixels;
}

void ChartCanvas::line(ChartPoint from, ChartPoint to, QColor color)
{
    m_current = boundedPixel(from);
    strokeTo(boundedPixel(to), color);
}

void ChartCanvas::lineTo(ChartPoint to, QColor color)
{
    strokeTo(boundedPixel(to), color);
}

void ChartCanvas::strokeTo(PixelPoint to, QColor color)
{
    m_painter.setPen(linePen(color, m_lineWidth));
    m_painter.drawLine(lineCoordinate(m_current, m_lineWidth), lineCoordinate(to, m_lineWidth));
    m_current = to;
}

void ChartCanvas::box(ChartPoint corner1, ChartPoint corner2, QColor color)
{
    m_painter.setPen(linePen(color, m_lineWidth));
    m_painter.setBrush(Qt::NoBrush);
    m_current = boundedPixel(corner2);
    m_painter.drawRect(QRectF(lineCoordinate(boundedPixel(corner1), m_lineWidth),
                              lineCoordinate(m_current, m_lineWidth))
                           .normalized());
}

void ChartCanvas::filledBox(ChartPoint corner1, ChartPoint corner2, QColor color)
{
    m_painter.fillRect(QRect(surfacePixel(corner1), surfacePixel(corner2)).normalized(), color);
    m_current = boundedPixel(corner2);
}

void ChartCanvas::point(ChartPoint position)
{
    m_current = boundedPixel(position);
    const QPoint pixel = surfacePixel(position);
    const int half = m_lineWidth / 2;
    m_painter.fillRect(QRect(pixel.x() - half, pixel.y() - half, m_lineWidth, m_lineWidth),
                       m_foregroundColor);
}

void ChartCanvas::setTextPosition(ChartPoint position)
{
    m_current = boundedPixel(position);
}

void ChartCanvas::setFontSize(double points)
{
    m_font.setPointSizeF(points);
    m_painter.setFont(m_font);
}

void ChartCanvas::drawText(const QString& text, TextEnd end)
{
    const QFontMetricsF metrics(m_font, m_painter.device());
    m_painter.setPen(m_foregroundColor);
    m_painter.drawText(QPointF(m_current.x, m_current.y + metrics.ascent()), text);
    if (end == TextEnd::LineContinues) {
        m_current.x += metrics.horizontalAdvance(text);
    } else {
        m_current = {0, m_current.y + metrics.height()};
    }
}

float ChartCanvas::textWidth(const QString& text) const
{
    const QFontMetricsF metrics(m_font, m_painter.device());
    // The surface's pixels per chart unit across: the same at every scale of drawing.
    return static_cast<float>(metrics.horizontalAdvance(text) * kSurfaceWidth /
                              kSurfaceWidthPixels);
}

}  // namespace vorn
