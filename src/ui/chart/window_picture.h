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

class ChartCanvas;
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

// The surface's part of a window's picture: its drawing through draw on a canvas over painter,
// at the surface's place in the window, or its image as it is when draw is empty.
void paintSurface(QPainter& painter, const ChartSurface& surface,
                  const std::function<void(ChartCanvas&)>& draw);

// "Save Chart As…": asks where (a PNG image, one at twice the size, an SVG drawing; the
// dialog's folder remembered under "folders/chart", the name proposed from name) and saves
// there, images through image(scale), the drawing through svg(path). The message for the user
// when saving fails, or when the saved file's folder cannot be remembered; nothing when it
// worked or the user cancelled. closed is read after the
// dialog: a window closed for good meanwhile saves nothing.
std::optional<QString> askAndSaveChart(
    QWidget* parent, const QString& name, const std::function<QImage(int)>& image,
    const std::function<std::optional<QString>(const QString&)>& svg, const bool& closed);

}  // namespace vorn
