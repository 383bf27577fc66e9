// Saves one report definition again and again the way the report window
// does, each time with texts of its own; the reliability test runs two of
// these at once while it reads the current rows.
//   report_saver CONNECTION-STRING NAME COUNT TAG
// Every text of save i is "TAG-i". Exits 1 when a save does not succeed.
#include "common/db/dataenv.h"
#include "common/ui/msgbox.h"
#include "guard/registration.h"
#include "reports/designer/definitionsaves.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    db::guard::registerGuard();
    if (argc != 5)
        return 2;
    db::D().configure(QString::fromLocal8Bit(argv[1]));
    const QString name = QString::fromLocal8Bit(argv[2]);
    const int count = std::atoi(argv[3]);
    const QString tag = QString::fromLocal8Bit(argv[4]);
    ui::script::begin();  // every question answered OK
    for (int i = 0; i < count; ++i) {
        const QString text = QStringLiteral("%1-%2").arg(tag).arg(i);
        reports::ReportDefinition d;
        d.FSection = QStringLiteral("Reliability");
        d.FreportName = name;
        d.Text1 = d.Text2 = d.Text3 = d.Text4 = d.Text5 = d.Text6 = d.Text7 = d.Text8 = d.Text9 = text;
        d.f1 = {text, text, text};
        d.Q1 = QStringLiteral("select '%1' from T").arg(text);
        if (reports::SaveDefinition(d) != reports::SaveOutcome::Saved) {
            std::fprintf(stderr, "save %d: %s\n", i, qPrintable(ui::script::last()));
            return 1;
        }
    }
    return 0;
}
