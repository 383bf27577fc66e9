#pragma once

#include "common/db/interrupt.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <type_traits>

class QDialog;
class QLabel;
class QPushButton;
class QTimer;
class QWidget;

namespace ui {

// Long database work that the user can stop. Each piece of work given to
// run() executes on a thread of its own while this thread keeps every
// window painted; user input reaches nothing but the indicator meanwhile,
// so nothing else can be done on the screen. Once the work has taken
// longer than half a second (counted from the Busy's making, across all
// its pieces), a busy indicator (`Busy`, its text and a Cancel button
// `BCancel`) shows over the window and stays until the Busy ends; Cancel
// stops the running statement at the driver (db::Interrupt), and every
// later piece fails at its first statement with the cancelled error.
//
// The work must only run statements: no widget, no message box, nothing
// that belongs to this thread. A failure of the work is thrown again by
// run() on this thread.
class Busy : public QObject {
public:
    Busy(QWidget* over, QString text);
    ~Busy() override;

    void run(const std::function<void()>& work);

    template <class Work>
    auto call(Work work) -> std::invoke_result_t<Work>
    {
        std::optional<std::invoke_result_t<Work>> result;
        run([&] { result.emplace(work()); });
        return std::move(*result);
    }

    // Whether the user pressed Cancel.
    bool cancelled() const { return interrupt_.cancelled(); }

    // How long the work waits before the indicator shows.
    static constexpr int ShowAfterMs = 500;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showIndicator();
    void cancelPressed();

    QPointer<QWidget> over_;
    QString text_;
    db::Interrupt interrupt_;
    QTimer* showTimer_;
    QPointer<QDialog> indicator_;
    QLabel* label_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// The text a cancelled operation is reported with, for a failure that is
// the user's cancel ("<what> was cancelled."); an empty text for any other.
QString cancelledText(const std::exception& e, const QString& what);

}  // namespace ui
