// Images and drawings of a chart window through the painter that draws it.
#include "ui/chart/window_picture.h"

#include "ui/chart/chart_surface.h"

#include <QPainter>
#include <QSvgGenerator>
#include <QWidget>

namespace vorn {

QImage windowPicture(const QWidget& window, const ChartSurface& surface, int scale,
                     const PicturePainter& paint)
{
    QImage image(window.size() * scale, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.setDotsPerMeterX(surface.image().dotsPerMeterX());
    image.setDotsPerMeterY(surface.image().dotsPerMeterY());
    QPainter painter(&image);
    paint(painter);
    return image;
}

std::optional<QString> savePng(const QString& path, const QImage& image)
{
    return writeWholeFile(path, [&image](QIODevice& file) { return image.save(&file, "PNG"); });
}

std::optional<QString> saveSvg(const QString& path, const QWidget& window,
                               const ChartSurface& surface, const QString& title,
                               const QString& description, const PicturePainter& paint)
{
    return writeWholeFile(path, [&](QIODevice& file) {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(window.size());
        svg.setViewBox(window.rect());
        // The surface's 96 dots per inch, so that text sizes in points match the window's.
        svg.setResolution(surface.image().logicalDpiX());
        svg.setTitle(title);
        svg.setDescription(description);
        QPainter painter;
        if (!painter.begin(&svg)) {
            return false;
        }
        paint(painter);
        return painter.end();
    });
}

void paintSurface(QPainter& painter, const ChartSurface& surface,
                  const std::function<void(ChartCanvas&)>& draw)
{
    painter.save();
    painter.translate(surface.pos());
    if (draw) {
        ChartCanvas canvas(painter, surface);
        draw(canvas);
    } else {
        painter.drawImage(0, 0, surface.image());
    }
    painter.restore();
}

std::optional<QString> askAndSaveChart(
    QWidget* parent, const QString& name, const std::function<QImage(int)>& image,
    const std::function<std::optional<QString>(const QString&)>& svg, const bool& closed)
{
    const QVector<FileType> types{
        {QStringLiteral("PNG image"), QStringLiteral(".png")},
        {QStringLiteral("PNG image at twice the size"), QStringLiteral(".png")},
        {QStringLiteral("SVG drawing"), QStringLiteral(".svg")}};
    const std::optional<SaveTarget> target = askSaveTarget(
        parent, QStringLiteral("Save Chart As"), QStringLiteral("folders/chart"), name, types);
    if (!target || closed) {
        return std::nullopt;
    }
    std::optional<QString> failure =
        target->type == 2 ? svg(target->path) : savePng(target->path, image(target->type + 1));
    if (!failure) {
        failure = rememberSaveFolder(QStringLiteral("folders/chart"), target->path);
    }
    return failure;
}

}  // namespace vorn
