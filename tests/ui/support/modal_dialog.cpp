// Answering modal dialogs in headless window tests.
#include "ui/support/modal_dialog.h"

#include <QApplication>
#include <QWidget>

#include <utility>

namespace vorn::test {

ModalDialogAnswerer::ModalDialogAnswerer(std::function<void(QWidget*)> answer)
    : m_answer(std::move(answer))
{
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog == nullptr || dialog == m_last || !dialog->isVisible()) {
            return;
        }
        // Set before the call because m_answer may run an event loop of its own, where the timer
        // keeps firing and would hand over this same dialog again.
        m_last = dialog;
        ++m_answered;
        m_answer(dialog);
        // Cleared because a later dialog may be allocated at the same address.
        m_last = nullptr;
    });
    m_timer.start();
}

}  // namespace vorn::test
