// A workstation's session ends quietly on every engine: from the start of
// the main window, through a login and a screen, to Exit, the program says
// nothing on its terminal (no statement of a connection is left unfinished
// when Qt's database driver goes).
#include "support/schemadb.h"

#include "common/db/dataenv.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ProgramExit : public tst::SchemaDbTest {};

TEST_P(ProgramExit, SaysNothingOnItsTerminal)
{
    const QString password = QStringLiteral("Su#quiet1");
    tst::exec(QStringLiteral("update UserMaster set Password = ? where Name = 'su'"), {tst::digestOf(password)});
    tst::exec(QStringLiteral("insert into HospitalM (Active, Name, CRC) values ('T', 'City Hospital', 11)"));
    db::D().R().disconnect();
    QTemporaryDir home;
    QDir(home.path()).mkdir(QStringLiteral("run"));
    QFile::setPermissions(home.filePath(QStringLiteral("run")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("CORVALENTA_SETTINGS"), home.filePath(QStringLiteral("corvalenta.ini")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(WORKSTATION_SESSION), {connectionString(), password});
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0);
    QStringList said = QString::fromLocal8Bit(p.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The virtual screen of the tests cannot raise a window; a desktop can.
    said.removeIf([](const QString& line) { return line.startsWith(QLatin1String("This plugin does not support")); });
    EXPECT_EQ(said.join(QLatin1Char('\n')).toStdString(), "");
    // The session ran: su's login and logout are on his row.
    EXPECT_EQ(tst::scalar(QStringLiteral("select Icode from UserMaster where Name = 'su'")).toInt(), 0);
    EXPECT_FALSE(tst::scalar(QStringLiteral("select DateLogin from UserMaster where Name = 'su'")).isNull());
}

TEST_ON_BOTH_ENGINES(ProgramExit);

}  // namespace
