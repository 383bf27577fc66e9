// Shows a screen of the program on a throw-away database and saves a
// picture of the whole display: the main window after su has logged in
// with every right, a group opened, and the named form on top.
//   corvalenta_screenshot OUT.png [FORM] [GROUP]
// FORM "ReportDesigner" opens the report window's designer with the master
// report password; "ReportFormat" also shows its page-format frame.
#include "common/clock.h"
#include "common/db/dataenv.h"
#include "common/ui/msgbox.h"
#include "common/settings.h"
#include "common/ui/registry.h"
#include "reports/engine/reportwriter.h"
#include "schema/maintenance.h"
#include "shell/form1.h"
#include "shell/formlist.h"
#include "shell/menus.h"

#include "common/ui/application.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QTemporaryDir dir;
    qputenv("CORVALENTA_SETTINGS", dir.filePath(QStringLiteral("corvalenta.ini")).toUtf8());
    ui::Application app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT.png [FORM] [GROUP]\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString form = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const int group = argc > 3 ? std::atoi(argv[3]) : -1;

    db::D().configure(QStringLiteral("Driver=SQLite3;Database=%1;").arg(dir.filePath(QStringLiteral("shot.db"))));
    {
        db::OpenScope r(db::D().R());
        if (!schema::updateDatabase(*r, schema::statementList(r->dialect(), schema::currentSeeds())).ok)
            return 1;
        r->execute(QStringLiteral("insert into HospitalM (Active, Name, CRC) values ('T', 'St. Mary''s Hospital', 11)"));
        for (const menus::SubMenu& m : menus::subMenus())
            if (*m.caption)
                r->execute(QStringLiteral("insert into UserMenuM values ('T', 'USR', 0, 'su', ?, ?, 'T', 'T', ?)"),
                           {QString::fromLatin1(m.caption), QString::fromLatin1(m.caption), Clock::today()});
    }
    registerForms();
    ui::script::begin();  // answer any message box with its first button
    auto* main = dynamic_cast<shell::Form1*>(ui::forms().show(QStringLiteral("Form1")));
    main->showMaximized();
    main->MBLogin->click();
    main->Login->setText(QStringLiteral("su"));
    main->FrameLogin->click();
    if (group >= 0 && group < menus::groupCount)
        main->topBar[size_t(group + 1)]->click();
    if (form == QStringLiteral("ReportDesigner") || form == QStringLiteral("ReportFormat")) {
        InstallSettings::setValue(QStringLiteral("MasterReportPassword"), QStringLiteral("shot-master"));
        auto* w = dynamic_cast<reports::ReportWriter*>(ui::forms().show(QStringLiteral("ReportWriter")));
        w->UPassword->setText(QStringLiteral("shot-master"));
        w->passwordKey(Qt::Key_F2);
        w->MBEdit->click();
        if (form == QStringLiteral("ReportFormat"))
            w->BRFormat->click();
    } else if (!form.isEmpty() && !ui::forms().show(form)) {
        std::fprintf(stderr, "no form %s\n", qPrintable(form));
        return 1;
    }
    QTimer::singleShot(1500, [&] {
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
        const bool ok = shot.save(out);
        ui::forms().unloadAll();
        app.exit(ok ? 0 : 1);
    });
    return app.exec();
}
