/*
 * Runs blocking work on a second thread while the calling thread spins a local event loop, so that
 * windows still repaint and timers still fire. The timer started with the object, not with a piece
 * of work, brings up the indicator, and an application-wide event filter holds back user input for
 * as long as a piece runs. One interrupt object is shared by all the pieces and by the Cancel
 * button. A failure is carried back across the threads and thrown again to the caller.
 */
#include "common/ui/busy.h"

#include "common/ui/ending.h"
#include "common/ui/modal.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <exception>
#include <thread>

namespace ui {

Busy::Busy(QWidget* over, QString text) : over_(over), text_(std::move(text)), showTimer_(new QTimer(this))
{
    showTimer_->setSingleShot(true);
    connect(showTimer_, &QTimer::timeout, this, [this] { showIndicator(); });
    // The timer can fire only while an event loop runs. With two pieces of 300 ms back to back,
    // the indicator comes up about 200 ms into the second.
    showTimer_->start(ShowAfterMs);
}

Busy::~Busy()
{
    // Null if the work ended before the timer fired, or if the window that owns the dialog has
    // already deleted it.
    delete indicator_.data();
}

void Busy::showIndicator()
{
    if (indicator_)
        return;
    auto* dialog = new QDialog(over_ ? over_->window() : nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog->setObjectName(QStringLiteral("Busy"));
    dialog->setWindowTitle(over_ ? over_->window()->windowTitle() : QString());
    dialog->setWindowModality(Qt::ApplicationModal);
    label_ = new QLabel(text_, dialog);
    label_->setObjectName(QStringLiteral("LBusy"));
    auto* bar = new QProgressBar(dialog);
    bar->setRange(0, 0);  // moves without an end: how long is not known
    bar->setTextVisible(false);
    bar->setAccessibleName(text_);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel_->setObjectName(QStringLiteral("BCancel"));
    connect(cancel_, &QPushButton::clicked, this, [this] { cancelPressed(); });
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(label_);
    layout->addWidget(bar);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);
    indicator_ = dialog;
    dialog->show();
    cancel_->setFocus();
}

void Busy::cancelPressed()
{
    // This only asks for the stop: run() goes on waiting until the work itself returns or throws.
    interrupt_.cancel();
    if (cancel_)
        cancel_->setEnabled(false);
    if (label_)
        label_->setText(QStringLiteral("Cancelling..."));
}

bool Busy::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::Close: {
        // Only the indicator takes input while the work runs.
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && indicator_ && (w == indicator_.data() || indicator_->isAncestorOf(w)))
            return false;
        if (event->type() == QEvent::Close || w || qobject_cast<QWindow*>(watched)) {
            event->ignore();
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

void Busy::run(const std::function<void()>& work)
{
    ModalScope scope;
    QEventLoop loop;
    std::exception_ptr failure;
    // A signal that ends the program stops the work as Cancel would.
    workStarted(&interrupt_);
    qApp->installEventFilter(this);
    std::thread worker([&] {
        {
            db::interrupt::Scope installed(&interrupt_);
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
        }
        // Queued, so that the exit is handled inside exec() even when the work ends before the
        // loop has begun.
        QMetaObject::invokeMethod(&loop, [&loop] { loop.exit(); }, Qt::QueuedConnection);
    });
    loop.exec();
    // After the join the worker can no longer touch the loop or the failure, so neither needs a
    // lock.
    worker.join();
    qApp->removeEventFilter(this);
    workEnded(&interrupt_);
    // Thrown last, when input is let through again, so that the caller can report it in a box.
    if (failure)
        std::rethrow_exception(failure);
}

QString cancelledText(const std::exception& e, const QString& what)
{
    const auto* d = dynamic_cast<const db::DbError*>(&e);
    if (d && db::interrupt::isCancelled(*d))
        return what + QStringLiteral(" was cancelled.");
    return {};
}

}  // namespace ui
