// The main window's controls, made and placed from the layout tables.
#pragma once

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace vorn {

class ListBox;

// Every control the handlers use, named as in the layout. setupForm1Layout fills it, as a
// Designer form's setupUi does; the window owns the controls.
struct Form1Layout {
    ListBox* File1 = nullptr;         // element files
    ListBox* File2 = nullptr;         // compound and mixture files
    ListBox* List1 = nullptr;         // the loaded table, one row per table row
    QLineEdit* Text1 = nullptr;       // the picked material's name
    QLineEdit* Text2 = nullptr;       // its density
    QLineEdit* Text3 = nullptr;       // the energy typed or shown
    QLineEdit* Text4 = nullptr;       // total stopping power
    QLineEdit* Text5 = nullptr;       // electronic stopping power
    QLineEdit* Text6 = nullptr;       // nuclear stopping power
    QPushButton* Command1 = nullptr;  // "Exit"
    QPushButton* Command2 = nullptr;  // "OK"
    QPushButton* Command3 = nullptr;  // "Reference"
    QPushButton* Command4 = nullptr;  // "C"
    QLabel* Picture1 = nullptr;
};

// Gives form1 its caption, icon, fixed frame, every control of the layout and the focus order.
void setupForm1Layout(QWidget& form1, Form1Layout& layout);

}  // namespace vorn
