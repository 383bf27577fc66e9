// Entry point of every test program: Qt on the offscreen platform, the
// installation settings in a file of the test's own.
#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settingsDir;
    qputenv("CORVALENTA_SETTINGS", settingsDir.filePath(QStringLiteral("corvalenta.ini")).toUtf8());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
