// Where the windows open on the screen.
#include "ui/common/placement.h"

#include "ui/common/twips.h"

#include <QDir>
#include <QGuiApplication>
#include <QLockFile>
#include <QScreen>
#include <QStandardPaths>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace vorn {
namespace {

// A title bar's height: the step between cascaded windows.
constexpr int kCascadeStepPixels = 30;
// Instances beyond this many share the last place.
constexpr int kInstanceSlots = 8;

QRect availableArea(const QWidget& widget)
{
    const QScreen* screen = widget.screen();
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

// The frame's share of a shown window's size; the allowance where it is not shown yet.
QSize frameExtra(const QWidget& window)
{
    const QSize extra = window.frameGeometry().size() - window.geometry().size();
    return window.isVisible() ? extra : kFrameAllowance / 2;
}

}  // namespace

QSize sideBySideClientSize()
{
    // Main window 13815 and chart window 9855 twips wide, both 11445 high; the chart's client
    // area starts 13800 twips right of the main window's.
    return {twipsToPixels(13800 + 9855), twipsToPixels(11445)};
}

double fittingScaleFactor(QSize available, double devicePixelRatio)
{
    if (available.isEmpty() || !(devicePixelRatio > 0)) {
        return 1;
    }
    const QSize needed = sideBySideClientSize() + kFrameAllowance;
    const double fit = std::min({1.0, double(available.width()) / needed.width(),
                                 double(available.height()) / needed.height()});
    return std::max(fit, std::min(1.0, 1.0 / devicePixelRatio));
}

QPoint placeInside(QRect wanted, QRect available, QSize frameExtra)
{
    if (available.isEmpty()) {
        return wanted.topLeft();
    }
    QPoint place = wanted.topLeft();
    const int rightLimit = available.right() - frameExtra.width() - wanted.width() + 1;
    const int bottomLimit = available.bottom() - frameExtra.height() - wanted.height() + 1;
    place.setX(std::max(std::min(place.x(), rightLimit), available.left()));
    place.setY(std::max(std::min(place.y(), bottomLimit), available.top()));
    return place;
}

void placeBeside(QWidget& chart, const QWidget& main, QPoint layoutOffset)
{
    const QRect wanted(main.geometry().topLeft() + layoutOffset, chart.size());
    chart.move(placeInside(wanted, availableArea(main), frameExtra(main)));
}

void placeOver(QWidget& window, const QWidget& anchor, int cascade)
{
    const QPoint step(kCascadeStepPixels, kCascadeStepPixels);
    const QRect wanted(anchor.geometry().topLeft() + step * (cascade % kInstanceSlots),
                       window.size());
    window.move(placeInside(wanted, availableArea(anchor), frameExtra(anchor)));
}

int claimInstanceSlot()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        folder = QDir::tempPath();
    }
    // Held for the life of the process; a lock of a process that ended is stale and free.
    static std::unique_ptr<QLockFile> held;
    for (int slot = 0; slot < kInstanceSlots; ++slot) {
        auto lock = std::make_unique<QLockFile>(
            QDir(folder).filePath(QStringLiteral("vorn-window-%1.lock").arg(slot)));
        lock->setStaleLockTime(0);
        if (lock->tryLock()) {
            held = std::move(lock);
            return slot;
        }
    }
    return kInstanceSlots - 1;
}

QPoint instanceOffset(int slot)
{
    return {kCascadeStepPixels * slot, kCascadeStepPixels * slot};
}

}  // namespace vorn
