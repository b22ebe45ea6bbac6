// The reference window: the citation of the report the material tables follow.
#pragma once

#include <QWidget>

class QPushButton;

namespace vorn {

// A small fixed window without title-bar controls; "Close" hides it, keeping it as it was.
class Form3 : public QWidget {
    Q_OBJECT

public:
    explicit Form3(QWidget* parent = nullptr);

    void Command1_Click();

private:
    QPushButton* m_command1 = nullptr;
};

}  // namespace vorn
