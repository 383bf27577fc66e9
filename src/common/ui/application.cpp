#include "common/ui/application.h"

#include "common/ui/msgbox.h"
#include "common/ui/steps.h"

namespace ui {

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        msgBox(failureText(e));
        return false;
    }
}

}  // namespace ui
