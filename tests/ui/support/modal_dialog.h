// Answering modal dialogs (file dialogs, questions) in headless window tests.
#pragma once

#include <QTimer>

#include <functional>

class QWidget;

namespace vorn::test {

// While alive, hands each modal dialog that opens to answer, once, and records how many came.
// answer closes the dialog (accepts or rejects it).
class ModalDialogAnswerer {
public:
    explicit ModalDialogAnswerer(std::function<void(QWidget*)> answer);
    int answered() const { return m_answered; }

private:
    QTimer m_timer;
    std::function<void(QWidget*)> m_answer;
    QWidget* m_last = nullptr;
    int m_answered = 0;
};

}  // namespace vorn::test
