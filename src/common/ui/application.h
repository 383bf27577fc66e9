#pragma once

#include <QApplication>
#include <QString>

namespace ui {

// The program's application object. Every handler reports its own failures;
// should one slip through all the same, it is reported in a message box and
// the program goes on instead of ending. The screens are drawn in the fonts
// they were designed for (see useDesignFonts in twips.h), and their flex
// grids are read by assistive tools as the grids show them
// (readGridsByText in accessiblegrid.h). SIGTERM, SIGINT and SIGHUP end it
// as when its user leaves it, with no box left waiting (ui::endOnSignal).
// No text box keeps half of a character (ui::keepTypedTextWhole).
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    // Shows the form that the program starts with and runs the event loop
    // until the program ends; its exit code.
    int start(const QString& form);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace ui
