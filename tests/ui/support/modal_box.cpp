// A timer that closes modal message boxes and records their icon, text and caption.
#include "ui/support/modal_box.h"

#include <QAbstractButton>
#include <QApplication>

namespace vorn::test {

ModalBoxCloser::ModalBoxCloser()
{
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        m_boxes.push_back({box->icon(), box->text(), box->windowTitle()});
        if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
            ok->click();
        } else {
            box->reject();
        }
    });
    m_timer.start();
}

}  // namespace vorn::test
