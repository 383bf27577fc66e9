#include "common/ui/application.h"

#include "common/ui/msgbox.h"
#include "common/ui/steps.h"
#include "common/ui/twips.h"

namespace ui {

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    useDesignFonts();
}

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
