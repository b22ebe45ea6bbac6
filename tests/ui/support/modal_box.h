// Closing modal message boxes in headless window tests, recording what they showed.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <QVector>

namespace vorn::test {

struct ShownBox {
    QMessageBox::Icon icon;
    QString text;
    QString caption;
};

// While alive, presses OK on every modal message box that opens and records it.
class ModalBoxCloser {
public:
    ModalBoxCloser();
    const QVector<ShownBox>& boxes() const { return m_boxes; }

private:
    QTimer m_timer;
    QVector<ShownBox> m_boxes;
};

}  // namespace vorn::test
