// A push button that paints its own face in its palette's button colour, whatever the style.
#pragma once

#include <QPushButton>

namespace vorn {

// Styles paint push buttons their own way (Fusion as a near-white gradient, others from their
// own palettes), so a face colour set in the palette does not show in all of them. This one
// paints a flat face in QPalette::Button with a raised bevel, a sunken one while pressed, a
// dotted focus frame and grey text when disabled: the same in every style.
class PushButton : public QPushButton {
    Q_OBJECT

public:
    explicit PushButton(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace vorn
