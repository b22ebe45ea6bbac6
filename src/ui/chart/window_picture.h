// Pictures of a chart window: its image at a scale, a PNG or SVG file of it, and the save
// dialog's choice between them.
#pragma once

#include "ui/common/save_file.h"

#include <QImage>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

class QPainter;
class QWidget;

namespace vorn {

class ChartSurface;

// Paints a window's picture through a painter, in the window's pixels.
using PicturePainter = std::function<void(QPainter&)>;

// The picture at scale times the window's size, at the surface's resolution (96 dots per inch)
// so that text sizes in points take as many of the window's pixels as on the screen.
QImage windowPicture(const QWidget& window, const ChartSurface& surface, int scale,
                     const PicturePainter& paint);

// A PNG file of image, or an SVG drawing of the window whose lines and texts are vectors;
// whole or not at all. The message for the user when it fails.
std::optional<QString> savePng(const QString& path, const QImage& image);
std::optional<QString> saveSvg(const QString& path, const QWidget& window,
                               const ChartSurface& surface, const QString& title,
                               const QString& description, const PicturePainter& paint);

// What "Save Chart As…" offers: a PNG image, one at twice the size, an SVG drawing.
QVector<FileType> chartFileTypes();
// Saves the chosen type of chartFileTypes(): images through image(scale), SVG through svg().
std::optional<QString> saveChart(const SaveTarget& target, const std::function<QImage(int)>& image,
                                 const std::function<std::optional<QString>()>& svg);

}  // namespace vorn
