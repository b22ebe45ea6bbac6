// The reference window: title, authors, report number and publisher of the cited tables.
#include "ui/reference/form3.h"

#include "ui/common/fixed_window.h"
#include "ui/common/fonts.h"
#include "ui/common/twips.h"
#include "ui/common/widgets.h"

#include <QPushButton>

namespace vorn {

Form3::Form3(QWidget* parent) : QWidget(parent)
{
    registerFontSubstitutes();
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Reference"));
    // Caption only: no icon, window menu, close, minimise or maximise button.
    setUpFixedWindow(*this, twipsRect(1290, 3390, 7320, 3840));

    const QFont font = layoutFont(kTimesNewRoman, 15.75, true);
    struct Line {
        const char* name;
        const char* text;
        int left;
        int top;
    };
    // Each label is sized to its text (the layout's boxes are those of the text in this font).
    const Line lines[] = {
        {"Label1", "Data from", 480, 240},
        {"Label3", "Stopping-Power and Range Tables for", 480, 840},
        {"Label5", "Electrons, Protons, and Helium Ions.", 1680, 1200},
        {"Label7", "M.J. Berger, J.S. Coursey, M.A. Zucker and J. Chang", 480, 1680},
        {"Label2", "NISTIR-4999", 600, 2040},
        {"Label4", "National Institute of Standards and Technology", 480, 2400},
        // The bundled tables are Vorn's own computation with the report's methods.
        {"Label6", "Bundled tables: Vorn, ICRU 49 and 90", 480, 3180},
    };
    for (const Line& line : lines) {
        addTextLabel(this, line.name, QString::fromUtf8(line.text), font,
                     QPoint(twipsToPixels(line.left), twipsToPixels(line.top)));
    }

    m_command1 = addButton(this, "Command1", "Close", twipsRect(5640, 3120, 1095, 495), font);
    setFocusProxy(m_command1);
    connect(m_command1, &QPushButton::clicked, this, &Form3::Command1_Click);
}

void Form3::Command1_Click()
{
    hide();
}

}  // namespace vorn
