// Entry point of every test program: Qt on the offscreen platform with a
// desktop of 1280x1024 (the smallest the program is made for), the
// installation settings in a file of the test's own and the report output
// in a folder of its own.
#include "common/db/connecting.h"
#include "common/ui/application.h"
#include "guard/registration.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

#include <gtest/gtest.h>

namespace {
// The offscreen platform cannot raise windows; the program asks it to.
void quietHandler(QtMsgType type, const QMessageLogContext& ctx, const QString& msg)
{
    if (msg.contains(QLatin1String("does not support raise()")) || msg.contains(QLatin1String("does not support grabbing")) ||
        msg.contains(QLatin1String("does not support propagateSizeHints")) ||
        msg.startsWith(QLatin1String("QODBCResult::exec: Unable to execute statement")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, ctx, msg)));
}
}  // namespace

int main(int argc, char** argv)
{
    // Its databases are scratch ones, made in folders of its own.
    db::setNewDatabaseFileAllowed(true);
    qInstallMessageHandler(quietHandler);
    QTemporaryDir settingsDir;
    // A test that needs another desktop names its own offscreen configuration.
    if (!qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(QLatin1String("offscreen:"))) {
        const QString desktop = settingsDir.filePath(QStringLiteral("desktop.json"));
        QFile f(desktop);
        if (f.open(QIODevice::WriteOnly))
            f.write(R"({"screens": [{"name": "Desktop", "x": 0, "y": 0, "width": 1280, "height": 1024,
                        "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        f.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + desktop.toUtf8());
    }
    qputenv("CORVALENTA_SETTINGS", settingsDir.filePath(QStringLiteral("corvalenta.ini")).toUtf8());
    // A private runtime folder of the program's own, which holds the report
    // output file of every test that sets no folder of its own.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(settingsDir.path()));
    ui::Application app(argc, argv);
    // As the program does at start.
    db::guard::registerGuard();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
