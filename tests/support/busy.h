#pragma once

// Pressing Cancel on the busy indicator of long work, as a user does: the
// indicator is waited for while the work runs, then its Cancel is clicked.
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

namespace tst {

// From now on, clicks the Cancel of the first busy indicator that shows.
// Whether it was clicked is known once the work has returned.
class CancelWhenBusy {
public:
    CancelWhenBusy() : timer_(std::make_unique<QTimer>())
    {
        timer_->setInterval(20);
        QObject::connect(timer_.get(), &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->objectName() != QLatin1String("Busy") || !w->isVisible())
                    continue;
                auto* cancel = w->findChild<QPushButton*>(QStringLiteral("BCancel"));
                if (!cancel || !cancel->isEnabled())
                    continue;
                timer_->stop();
                QTest::mouseClick(cancel, Qt::LeftButton);
                clicked_ = true;
                return;
            }
        });
        timer_->start();
    }
    bool clicked() const { return clicked_; }

private:
    std::unique_ptr<QTimer> timer_;
    bool clicked_ = false;
};

}  // namespace tst
