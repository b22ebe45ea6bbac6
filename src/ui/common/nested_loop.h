// Keeping a window alive while one of its handlers waits in a nested event loop.
#pragma once

#include <QObject>

namespace vorn {

// Counts, for the life of a scope, one nested event loop (a pause, a modal dialog) that a
// window's handler runs: while any runs, the window must not be freed, since the handler is
// still on the stack. The last one to end frees the window if it was closed for good meanwhile
// (closed becomes true).
class NestedLoop {
public:
    NestedLoop(QObject& window, int& count, const bool& closed)
        : m_window(window), m_count(count), m_closed(closed)
    {
        ++m_count;
    }
    ~NestedLoop()
    {
        if (--m_count == 0 && m_closed) {
            m_window.deleteLater();
        }
    }
    NestedLoop(const NestedLoop&) = delete;
    NestedLoop& operator=(const NestedLoop&) = delete;

private:
    QObject& m_window;
    int& m_count;
    const bool& m_closed;
};

}  // namespace vorn
