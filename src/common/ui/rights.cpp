#include "common/ui/rights.h"

#include "common/session.h"
#include "common/ui/msgbox.h"

#include <QWidget>

namespace ui {

bool rightAssigned(const QString& right)
{
    if (!Session::userId().isEmpty() && Session::hasRight(right))
        return true;
    msgBox(QStringLiteral("Right Not Assigned: ") + right);
    return false;
}

void closeOnUserChange(QWidget* window)
{
    QObject::connect(Session::events(), &SessionEvents::userChanged, window, [window] { window->close(); });
}

}  // namespace ui
