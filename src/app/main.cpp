#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "common/settings.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "shell/formlist.h"

#include "common/ui/application.h"

#include <QApplication>

int main(int argc, char** argv)
{
    ui::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvalenta"));
    QApplication::setQuitOnLastWindowClosed(true);

    registerForms();
    db::D().configure();

    if (ui::forms().has(QStringLiteral("Form1"))) {
        ui::forms().show(QStringLiteral("Form1"));
        return app.exec();
    }

    // Until the main window is there, say whether the data source answers.
    try {
        db::OpenScope r(db::D().R());
        ui::msgBox(QStringLiteral("Connected to the data source %1.").arg(InstallSettings::dataSourceName()));
    } catch (const db::DbError& e) {
        ui::msgBox(QStringLiteral("Database not connected. Check - corvalenta\nERROR No.: %1\n%2")
                       .arg(e.number(), e.description()));
    }
    return 0;
}
