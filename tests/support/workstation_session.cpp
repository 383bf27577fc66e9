// A workstation's session from start to exit, as the program runs it and a
// clerk uses it: the main window on the data source, a login of su, a
// screen opened from its menu, then Exit. What the program says on its
// terminal meanwhile is the test's to read.
//   workstation_session CONNECTION-STRING SU-PASSWORD
#include "common/db/dataenv.h"
#include "common/ui/application.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "guard/registration.h"
#include "shell/form1.h"
#include "shell/formlist.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

int main(int argc, char** argv)
{
    ui::Application app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(true);
    if (argc != 3)
        return 2;
    registerForms();
    db::D().configure(QString::fromLocal8Bit(argv[1]));
    db::guard::registerGuard();
    ui::script::begin();  // a message box is answered with its first button
    auto* main = dynamic_cast<shell::Form1*>(ui::forms().show(QStringLiteral("Form1")));
    if (!main)
        return 3;
    QTimer::singleShot(0, main, [main, password = QString::fromLocal8Bit(argv[2])] {
        main->MBLogin->click();
        main->Login->setText(QStringLiteral("su"));
        main->Password->setText(password);
        main->FrameLogin->click();
        main->topBar[1]->click();  // the first menu group, and its first screen
        main->pressSubMenu(0);
        QTimer::singleShot(500, main, [main] { main->MBExit->click(); });
    });
    return app.exec();
}
