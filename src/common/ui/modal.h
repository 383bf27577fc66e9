#pragma once

#include <memory>

class QEventLoopLocker;
class QWidget;

namespace ui {

// Every modal box and every other event loop of ours that waits for the
// user runs inside a ModalScope. A window can still be closed while a box
// waits (an accessibility tool presses its Exit, the program is asked to
// end), and the handler that showed the box goes on once the box returns:
// so while a scope is open a closed form is only hidden, and is deleted
// when the outermost box has returned and control is back in the event
// loop, its handler ended. Nor does the program end by itself while a box
// waits for its answer.
class ModalScope {
public:
    ModalScope();
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

    // Whether a box or loop of ours is waiting.
    static bool open();

private:
    std::unique_ptr<QEventLoopLocker> keepRunning_;
};

// Deletes the window now when no scope is open; otherwise leaves it to
// the turn of the event loop after the outermost scope has closed.
void deleteWhenNoBoxWaits(QWidget* w);

}  // namespace ui
