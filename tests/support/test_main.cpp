// Entry point of every test program: Qt on the offscreen platform, the
// installation settings in a file of the test's own.
#include "common/ui/application.h"

#include <QApplication>

#include <cstdio>
#include <QTemporaryDir>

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
    qInstallMessageHandler(quietHandler);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settingsDir;
    qputenv("CORVALENTA_SETTINGS", settingsDir.filePath(QStringLiteral("corvalenta.ini")).toUtf8());
    ui::Application app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
