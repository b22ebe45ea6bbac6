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

QVector<FileType> chartFileTypes()
{
    return {{QStringLiteral("PNG image"), QStringLiteral(".png")},
            {QStringLiteral("PNG image at twice the size"), QStringLiteral(".png")},
            {QStringLiteral("SVG drawing"), QStringLiteral(".svg")}};
}

std::optional<QString> saveChart(const SaveTarget& target, const std::function<QImage(int)>& image,
                                 const std::function<std::optional<QString>()>& svg)
{
    return target.type == 2 ? svg() : savePng(target.path, image(target.type + 1));
}

}  // namespace vorn
