#include "common/ui/modal.h"

#include <QCoreApplication>
#include <QEventLoopLocker>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace ui {

namespace {

int depth = 0;
QList<QPointer<QWidget>> waiting;

// Runs from the event loop, so no handler of a waiting window is on the
// stack; a box opened again in the meantime puts the deletion off once more.
void deleteWaiting()
{
    if (depth > 0)
        return;
    const QList<QPointer<QWidget>> now = std::exchange(waiting, {});
    for (const QPointer<QWidget>& w : now)
        delete w.data();
}

}  // namespace

ModalScope::ModalScope() : keepRunning_(std::make_unique<QEventLoopLocker>())
{
    ++depth;
}

ModalScope::~ModalScope()
{
    if (--depth == 0 && !waiting.isEmpty())
        QMetaObject::invokeMethod(QCoreApplication::instance(), &deleteWaiting, Qt::QueuedConnection);
}

bool ModalScope::open()
{
    return depth > 0;
}

void deleteWhenNoBoxWaits(QWidget* w)
{
    if (depth == 0) {
        delete w;
        return;
    }
    if (!waiting.contains(w))
        waiting << w;
}

}  // namespace ui
