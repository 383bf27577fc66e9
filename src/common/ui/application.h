#pragma once

#include <QApplication>

namespace ui {

// The program's application object. Every handler reports its own failures;
// should one slip through all the same, it is reported in a message box and
// the program goes on instead of ending.
class Application : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace ui
