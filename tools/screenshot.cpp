// Shows a screen of the program on a throw-away database and saves a
// picture of the whole display: the main window after su has logged in
// with every right, a group opened, and the named form on top.
//   corvalenta_screenshot OUT.png [FORM] [GROUP]
//   corvalenta_screenshot DIR all
// "all" saves every registered screen, and the report designer, its page
// format, the parameter panel, the viewer and the print preview, one after
// another as DIR/FORM.png, for a person to look over.
// With a GROUP, a FORM of that group is opened by its sub-menu button.
// FORM "ReportDesigner" opens the report window's designer with the master
// report password; "ReportFormat" also shows its page-format frame.
// "ReportPanel" picks a small report of the visit types (saved here, the
// database has none) and shows its parameter panel; "ReportViewer" also
// runs it and shows the report in the viewer, "ReportPreview" also its
// printed pages in the preview window.
#include "common/clock.h"
#include "common/db/connecting.h"
#include "common/db/dataenv.h"
#include "common/settings.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "guard/registration.h"
#include "reports/designer/definitionsaves.h"
#include "reports/store/reportdefinition.h"
#include "reports/window/reportwriter.h"
#include "schema/maintenance.h"
#include "shell/form1.h"
#include "shell/formlist.h"
#include "shell/menus.h"

#include "common/ui/application.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

// A report of the seeded visit types with one parameter, the start of the
// name, which has a lookup list behind its "?".
reports::ReportDefinition visitReport()
{
    reports::ReportDefinition d;
    d.FSection = QStringLiteral("Front Office");
    d.FreportName = QStringLiteral("Visit Types");
    d.Q2 = QStringLiteral("select ICode, Name from VisitM where Name like '[Name :]%' order by ICode");
    d.Q1 = d.Q2;
    for (const auto& [column, width] : {std::pair{"ICode", "6"}, std::pair{"Name", "30"}}) {
        d.f1 << QString::fromLatin1(column);
        d.f2 << QString::fromLatin1(column);
        d.LWidth << QString::fromLatin1(width);
        d.LSpace << QStringLiteral("1");
        d.LTotal << QStringLiteral("N");
        d.LGroup << QStringLiteral("N");
        d.LFormat << QString();
    }
    d.Lpara << QStringLiteral("Name :");
    d.LparaFmt << QStringLiteral("String");
    d.LparaState << QStringLiteral("select Name from VisitM order by ICode");
    d.LparaDisp << QStringLiteral("N");
    d.DispReportName = 1;
    d.DispPageDate = 1;
    return d;
}

// Shows the named screen on top of the main window; false when there is none.
bool showScreen(const QString& form)
{
    if (form == QStringLiteral("ReportDesigner") || form == QStringLiteral("ReportFormat")) {
        auto* w = dynamic_cast<reports::ReportWriter*>(ui::forms().show(QStringLiteral("ReportWriter")));
        w->UPassword->setText(QStringLiteral("shot-master"));
        w->passwordKey(Qt::Key_F2);
        w->MBEdit->click();
        if (form == QStringLiteral("ReportFormat"))
            w->Frame1->BRFormat->click();
    } else if (form == QStringLiteral("ReportPanel") || form == QStringLiteral("ReportViewer")
               || form == QStringLiteral("ReportPreview")) {
        if (reports::SaveDefinition(visitReport()) != reports::SaveOutcome::Saved)
            return false;
        auto* w = dynamic_cast<reports::ReportWriter*>(ui::forms().show(QStringLiteral("ReportWriter")));
        w->UPassword->setText(QStringLiteral("shot-master"));
        w->Section->setCurrentIndex(w->Section->findText(QStringLiteral("Front Office")));
        emit w->Section->activated(w->Section->currentIndex());
        w->ReportName->setCurrentIndex(w->ReportName->findText(QStringLiteral("Visit Types")));
        emit w->ReportName->activated(w->ReportName->currentIndex());
        w->MBView->click();
        w->TA[0]->setText(QStringLiteral("Night"));
        if (form != QStringLiteral("ReportPanel")) {
            w->TA[0]->clear();
            w->BView->click();
        }
        if (form == QStringLiteral("ReportPreview"))
            w->RBPreview->click();
    } else if (!form.isEmpty() && !ui::forms().show(form)) {
        std::fprintf(stderr, "no form %s\n", qPrintable(form));
        return false;
    }
    return true;
}

bool grab(const QString& out)
{
    return QGuiApplication::primaryScreen()->grabWindow(0).save(out);
}

// Each screen in turn, closed again before the next, so that every picture
// shows one screen over the main window.
int everyScreen(QApplication& app, const QString& dir, QWidget* main)
{
    QStringList screens = ui::forms().names();
    screens.removeAll(QStringLiteral("Form1"));
    screens.sort();
    // The report window's own views, which no menu opens by a name.
    screens << QStringLiteral("ReportDesigner") << QStringLiteral("ReportFormat") << QStringLiteral("ReportPanel")
            << QStringLiteral("ReportViewer") << QStringLiteral("ReportPreview");
    if (!QDir().mkpath(dir))
        return 1;
    int failed = 0;
    for (const QString& screen : screens) {
        if (!showScreen(screen)) {
            ++failed;
            continue;
        }
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 700)
            app.processEvents(QEventLoop::AllEvents, 50);
        if (!grab(QDir(dir).filePath(screen + QStringLiteral(".png"))))
            ++failed;
        for (const QString& name : ui::forms().names())
            if (ui::Form* f = ui::forms().find(name); f && f != main) {
                f->close();
                delete f;
            }
    }
    ui::forms().unloadAll();
    std::printf("%lld screens saved in %s\n", static_cast<long long>(screens.size() - failed), qPrintable(dir));
    return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Its databases are scratch ones, made in folders of its own.
    db::setNewDatabaseFileAllowed(true);
    QTemporaryDir dir;
    qputenv("CORVALENTA_SETTINGS", dir.filePath(QStringLiteral("corvalenta.ini")).toUtf8());
    ui::Application app(argc, argv);
    db::guard::registerGuard();
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT.png [FORM] [GROUP]\n       %s DIR all\n", argv[0], argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString form = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const int group = argc > 3 ? std::atoi(argv[3]) : -1;

    // The new database takes its master password from the settings.
    InstallSettings::setValue(QStringLiteral("MasterReportPassword"), QStringLiteral("shot-master"));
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
    if (form == QStringLiteral("all")) {
        if (group >= 0 && group < menus::groupCount)
            main->topBar[size_t(group + 1)]->click();
        return everyScreen(app, out, main);
    }
    // A form of the group is opened by its button, as a user opens it; a
    // form of another group is opened first, and the group's column then
    // opens over it, as when a user goes on to another menu.
    int button = -1;
    for (int i = 10 * std::max(group, 0); group >= 0 && i < 10 * group + 10; ++i)
        if (form == QString::fromLatin1(menus::subMenus()[size_t(i)].form))
            button = i;
    if (button < 0 && !form.isEmpty() && !showScreen(form))
        return 1;
    if (group >= 0 && group < menus::groupCount)
        main->topBar[size_t(group + 1)]->click();
    if (button >= 0)
        main->pressSubMenu(button);
    QTimer::singleShot(1500, [&] {
        const bool ok = grab(out);
        ui::forms().unloadAll();
        app.exit(ok ? 0 : 1);
    });
    return app.exec();
}
