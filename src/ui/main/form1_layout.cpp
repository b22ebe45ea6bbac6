// The main window's controls, made and placed from the layout tables: positions in twips,
// fonts by the names the layout gives, colours, tooltips and the focus order.
#include "ui/main/form1_layout.h"

#include "ui/common/fixed_window.h"
#include "ui/common/fonts.h"
#include "ui/common/images.h"
#include "ui/common/twips.h"
#include "ui/common/widgets.h"
#include "ui/main/list_box.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <limits>
#include <vector>

namespace vorn {
namespace {

const QColor kLightCyan(192, 255, 255);
const QColor kHeadingBlue(0, 0, 192);

// A label drawn on the window: transparent, in the given colour, never focused. Headings take
// the size of their text; where a stand-in face sets it larger than the layout's box (a pixel
// or three), the box grows about its centre (centred text) or to the right (left-aligned) and
// downward, so the text is not cut.
QLabel* addLabel(QWidget* parent, const char* name, const QString& text, QRect box,
                 const QFont& font, QColor colour, Qt::Alignment alignment)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(font);
    label->setAlignment(alignment | Qt::AlignTop);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    // A label sized to its text keeps its top-left corner and grows to the right and down
    // where the stand-in font's text is larger than the layout's box, so nothing is cut.
    const QSize textSize = label->sizeHint();
    box.setWidth(std::max(box.width(), textSize.width()));
    box.setHeight(std::max(box.height(), textSize.height()));
    label->setGeometry(box);
    return label;
}

QLabel* addHeading(QWidget* parent, const char* name, const char* text, QRect box,
                   double pointSize = 14.25, Qt::Alignment alignment = Qt::AlignHCenter)
{
    return addLabel(parent, name, QString::fromUtf8(text), box,
                    layoutFont(kTimesNewRoman, pointSize), kHeadingBlue, alignment);
}

// A caption or unit box of the value block: light yellow, thin border, centred text.
QLabel* addValueBox(QWidget* parent, const char* name, const char* text, QRect box)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(layoutFont(kTimesNewRoman, 14.25));
    label->setAlignment(Qt::AlignCenter);
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setLineWidth(1);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, kLightYellow);
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    label->setGeometry(box);
    return label;
}

// A value field: light cyan, centred text.
QLineEdit* addValueField(QWidget* parent, const char* name, QRect box, const char* toolTip)
{
    auto* field = addControl<QLineEdit>(parent, name, box, layoutFont(kTimesNewRoman, 14.25));
    field->setAlignment(Qt::AlignCenter);
    field->setToolTip(QString::fromUtf8(toolTip));
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, kLightCyan);
    field->setPalette(palette);
    return field;
}

}  // namespace

void setupForm1Layout(QWidget& form1, Form1Layout& layout)
{
    form1.setObjectName(QStringLiteral("Form1"));
    form1.setWindowTitle(QStringLiteral("Proton Stopping Power and Range"));
    form1.setWindowIcon(vornIcon());
    // Fixed single border: close button only, no minimise or maximise, no resizing.
    setUpFixedWindow(form1, twipsRect(150, 435, 13815, 11445),
                     Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    const QFont listFont = layoutFont(kMsPGothic, 14.25);
    const QFont buttonFont = layoutFont(kTimesNewRoman, 15.75);

    // File selection, left column.
    addLabel(&form1, "Label1", QStringLiteral("Elements"), twipsRect(600, 360, 1365, 405),
             layoutFont(kTimesNewRoman, 18), kHeadingBlue, Qt::AlignHCenter);
    addHeading(&form1, "Label3", "Mixtures", twipsRect(3120, 120, 1155, 345), 15.75);
    addHeading(&form1, "Label2", "Compounds", twipsRect(3120, 480, 1545, 345), 15.75);
    layout.File1 = addControl<ListBox>(&form1, "File1", twipsRect(240, 960, 2055, 6930), listFont);
    layout.File2 = addControl<ListBox>(&form1, "File2", twipsRect(2520, 960, 2775, 6930), listFont);
    layout.Text1 =
        addControl<QLineEdit>(&form1, "Text1", twipsRect(240, 8280, 5055, 435), listFont);
    layout.Text2 =
        addControl<QLineEdit>(&form1, "Text2", twipsRect(240, 8880, 3015, 435), listFont);
    for (QLineEdit* field : {layout.Text1, layout.Text2}) {
        field->setAlignment(Qt::AlignCenter);
        field->setCursor(Qt::ArrowCursor);
    }
    layout.Command2 =
        addButton(&form1, "Command2", "OK", twipsRect(3600, 8880, 1695, 855), buttonFont, " GO ");

    // Commands and picture, bottom left.
    layout.Command3 = addButton(&form1, "Command3", "Reference", twipsRect(240, 9600, 1575, 615),
                                buttonFont, " 出典 ");
    layout.Command1 = addButton(&form1, "Command1", "Exit", twipsRect(240, 10440, 1575, 615),
                                buttonFont, " bye ");
    layout.Picture1 = new QLabel(&form1);
    layout.Picture1->setObjectName(QStringLiteral("Picture1"));
    // The control takes the size of its picture.
    const QPixmap dog = dogPicture();
    layout.Picture1->setPixmap(dog);
    layout.Picture1->setToolTip(QStringLiteral(" さわるな ! "));
    layout.Picture1->setGeometry(QRect(twipsRect(3600, 10080, 0, 0).topLeft(), dog.size()));

    // Table list, with black text on white whatever the system colours.
    layout.List1 = addControl<ListBox>(&form1, "List1", twipsRect(5760, 1560, 7695, 7500),
                                       layoutFont(kMsGothic, 12));
    QPalette listPalette = layout.List1->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        listPalette.setColor(group, QPalette::Base, Qt::white);
        listPalette.setColor(group, QPalette::Text, Qt::black);
    }
    layout.List1->setPalette(listPalette);
    layout.List1->setUniformItemSizes(true);
    // Shift and Ctrl clicks select several rows for copying; a plain click selects one.
    layout.List1->setSelectionMode(
        QAbstractItemView::ExtendedSelection);  // 132 rows of one height and width: quick to fill

    // Column headings over List1: the six columns of a row text start 1200 twips apart.
    addHeading(&form1, "Label23", "Proton", twipsRect(6000, 120, 795, 315));
    addHeading(&form1, "Label28", "kinetic", twipsRect(6000, 405, 735, 315));
    addHeading(&form1, "Label8", "energy", twipsRect(6000, 675, 765, 315));
    addHeading(&form1, "Label7", "MeV", twipsRect(6120, 1080, 585, 315));
    addHeading(&form1, "Label9", "Stopping Power", twipsRect(7920, 240, 1845, 315));
    addHeading(&form1, "Label10", "Electronic", twipsRect(7200, 600, 1125, 315), 14.25,
               Qt::AlignLeft);
    addHeading(&form1, "Label14", "(Collision)", twipsRect(7200, 840, 1185, 315));
    addHeading(&form1, "Label20", "Nuclear    Total", twipsRect(8640, 690, 1755, 315));
    addHeading(&form1, "Label29", "MeV", twipsRect(8595, 1080, 585, 315));
    addHeading(&form1, "Label17(1)", "cm", twipsRect(9210, 1080, 375, 315));
    // The exponents stand at the same top as their neighbours, in a smaller face.
    addHeading(&form1, "Label19(1)", "2", twipsRect(9600, 1080, 105, 225), 9);
    addHeading(&form1, "Label18(1)", "/g", twipsRect(9720, 1080, 225, 315));
    addHeading(&form1, "Label16", "Range", twipsRect(11520, 240, 735, 315));
    addHeading(&form1, "Label22", "CSDA   Projected", twipsRect(10920, 720, 2055, 315));
    addHeading(&form1, "Label17(3)", "g/cm", twipsRect(11640, 1080, 585, 315));
    addHeading(&form1, "Label19(3)", "2", twipsRect(12240, 1080, 105, 225), 9.75);

    // Value block: caption box, value field, unit box; neighbours overlap by one pixel so
    // that their borders coincide. "powewr" and the tooltips " Input photon energy " and
    // " Input μ/ρ " are the texts this window has always shown, spelling included, and what
    // users and outside checks look for: keep them exactly as they are.
    addValueBox(&form1, "Label11", "Proton kinetic energy", twipsRect(5760, 9240, 3975, 405));
    addValueBox(&form1, "Label5", "Electronic stopping powewr", twipsRect(5760, 9720, 3975, 405));
    addValueBox(&form1, "Label12", "Nuclear stopping power", twipsRect(5760, 10200, 3975, 405));
    addValueBox(&form1, "Label25", "Total stopping power", twipsRect(5760, 10680, 3975, 405));
    layout.Text3 =
        addValueField(&form1, "Text3", twipsRect(9720, 9240, 1695, 405), " Input photon energy ");
    layout.Text5 = addValueField(&form1, "Text5", twipsRect(9720, 9720, 1935, 405), " Input μ/ρ ");
    layout.Text6 = addValueField(&form1, "Text6", twipsRect(9720, 10200, 1935, 405), " Input μ/ρ ");
    layout.Text4 = addValueField(&form1, "Text4", twipsRect(9720, 10680, 1935, 405), " Input μ/ρ ");
    addValueBox(&form1, "Label26", "MeV", twipsRect(11640, 9240, 1815, 405));
    addValueBox(&form1, "Label13", "MeV cm2/g", twipsRect(11640, 9720, 1815, 405));
    addValueBox(&form1, "Label15", "MeV cm2/g", twipsRect(11640, 10200, 1815, 405));
    addValueBox(&form1, "Label27", "MeV cm2/g", twipsRect(11640, 10680, 1815, 405));
    // "C" covers the left part of the "MeV" box, whose centred text stays clear of it.
    layout.Command4 = addButton(&form1, "Command4", "C", twipsRect(11400, 9240, 495, 375),
                                layoutFont(kMeiryo, 12), nullptr);
    layout.Command4->raise();

    addLabel(&form1, "Label4", QStringLiteral("Electronic"), twipsRect(0, 0, 1290, 345),
             layoutFont(kTimesNewRoman, 15.75), Qt::white, Qt::AlignLeft);

    // Text fields hold texts of any length: QLineEdit would cut them at 32767 characters, a
    // material's name (line 2 of its file) included.
    for (QLineEdit* field :
         {layout.Text1, layout.Text2, layout.Text3, layout.Text4, layout.Text5, layout.Text6}) {
        field->setMaxLength(std::numeric_limits<int>::max());
    }

    // Keyboard focus order; labels and the picture take no focus.
    const std::vector<QWidget*> focusOrder{
        layout.File1, layout.File2, layout.Command2, layout.Text1,    layout.Text2,
        layout.List1, layout.Text3, layout.Text4,    layout.Command1, layout.Command3,
        layout.Text5, layout.Text6, layout.Command4};
    for (std::size_t i = 0; i + 1 < focusOrder.size(); ++i) {
        QWidget::setTabOrder(focusOrder[i], focusOrder[i + 1]);
    }
}

}  // namespace vorn
