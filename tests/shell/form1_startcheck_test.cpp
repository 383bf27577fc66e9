// The main window and `corvalenta --check` on the same database: the notice
// the window starts with and the verdict the check ends with are one, for
// an empty database, an older, a newer and the program's own version, and
// a data source that reaches none.
#include "support/schemadb.h"

#include "common/db/dataenv.h"
#include "common/session.h"
#include "common/ui/registry.h"
#include "schema/statements.h"
#include "shell/form1.h"
#include "shell/formlist.h"
#include "shell/startcheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <functional>

#include <sys/stat.h>

namespace {

using StartState = shell::StartState;

const QString OffersInitialisation = QStringLiteral("Not ready: the start-up offers \"Initialise Database\".");

class WindowAndCheck : public tst::SqliteTest {
protected:
    void TearDown() override
    {
        ui::forms().unloadAll();
        QCoreApplication::processEvents();
        Session::logout();
        db::D().R().disconnect();
        tst::SqliteTest::TearDown();
    }
};

void storeVersion(const char* version)
{
    tst::createSchema();
    tst::exec(QStringLiteral("delete from HospitalM where Name = 'Zem Security Setup'"));
    tst::exec(QStringLiteral("insert into HospitalM (Active, Name, Security, CRC) values ('1', 'Zem Security Setup', ?, 11)"),
              {QString::fromLatin1(version)});
}

TEST_F(WindowAndCheck, TheWindowsNoticeIsTheChecksVerdict)
{
    const QString newer = QString::number(schema::SchemaVersion + 1);
    const QString same = QString::number(schema::SchemaVersion);
    const struct Case {
        const char* what;
        std::function<void()> make;
        StartState state;
        int exitCode;
        // What the check says of the start: the lines it ends with, or, for
        // a database that starts normally, none of the notice's words.
        QStringList verdict;
    } cases[] = {
        {"an empty database", [] {}, StartState::DatabaseOlder, shell::EmptyDatabaseExit,
         {shell::emptyDatabaseAdvice(), OffersInitialisation}},
        {"an older version", [] { storeVersion("94"); }, StartState::DatabaseOlder, 1,
         {shell::startwords::DatabaseOlder, OffersInitialisation}},
        {"a newer version", [&] { storeVersion(newer.toLatin1().constData()); }, StartState::DatabaseNewer, 1,
         {shell::startwords::ProgramOlder}},
        // The tables alone, as "Initialise Database" leaves them: the
        // window starts, and what a first day writes after them is missing.
        {"the program's version", [&] { storeVersion(same.toLatin1().constData()); }, StartState::Normal,
         shell::FirstDayUnfinishedExit, {}},
        {"no database reached",
         [] { db::D().configure(QStringLiteral("Driver=SQLite3;Database=/nonexistent-folder/none/x.db;")); },
         StartState::NoConnection, shell::NoDatabaseExit, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db::D().R().disconnect();
        db::D().C().disconnect();
        startDatabase(tst::Engine::SQLite);  // a new, empty one for each case
        c.make();

        QStringList said;
        EXPECT_EQ(shell::startCheck([&](const QString& line) { said << line; }), c.exitCode);
        db::D().R().disconnect();
        registerForms();
        auto* f = ui::forms().access<shell::Form1>(QStringLiteral("Form1"));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->startState(), c.state);

        const QString all = said.join(QLatin1Char('\n'));
        switch (c.state) {
        case StartState::Normal:
            EXPECT_TRUE(f->FRMRegScr->isHidden());
            for (const QString& notice :
                 {shell::startwords::ProgramOlder, shell::startwords::DatabaseOlder, shell::startwords::NotConnected})
                EXPECT_FALSE(all.contains(notice)) << all.toStdString();
            break;
        case StartState::NoConnection:
            EXPECT_EQ(f->LC2->text(), shell::startwords::NotConnected);
            EXPECT_TRUE(all.contains(shell::startwords::NotConnected)) << all.toStdString();
            break;
        case StartState::DatabaseNewer:
        case StartState::DatabaseOlder:
            EXPECT_FALSE(f->FRMRegScr->isHidden());
            // "Initialise Database" is offered where the check says it is.
            EXPECT_EQ(f->BInitDatabase->isHidden(), !c.verdict.contains(OffersInitialisation));
            if (c.state == StartState::DatabaseNewer) {
                EXPECT_EQ(f->LRemarkComment1->text(), shell::startwords::ProgramOlder);
            }
            ASSERT_GE(said.size(), c.verdict.size());
            EXPECT_EQ(said.mid(said.size() - c.verdict.size()), c.verdict) << all.toStdString();
            break;
        }
        ui::forms().unloadAll();
        QCoreApplication::processEvents();
    }
}


// A file of drivers that others could replace is refused before anything
// is connected, and the window says so where it says any connection
// refused, in the words `--check` ends with.
TEST_F(WindowAndCheck, TheWindowNamesADriversFileOthersMayChange)
{
    QTemporaryDir dir;
    const QString system = dir.filePath(QStringLiteral("system"));
    ASSERT_TRUE(QDir().mkpath(system));
    {
        QFile drivers(system + QStringLiteral("/odbcinst.ini"));
        ASSERT_TRUE(drivers.open(QIODevice::WriteOnly));
        drivers.write("[SQLite3]\nDriver=libsqlite3odbc.so\n");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(system).constData(), 0777), 0);
    const bool had = qEnvironmentVariableIsSet("ODBCSYSINI");
    const QByteArray before = qgetenv("ODBCSYSINI");
    qputenv("ODBCSYSINI", QFile::encodeName(system));
    db::D().R().disconnect();
    const QString refusal = QStringLiteral(
        "unixODBC reads the database drivers from %1/odbcinst.ini, and other users may write to the folder %1 and "
        "can replace it: whoever changes it can name any library as the database driver, which the program would "
        "load and run. The program does not connect through it. Make the folder writable by its owner only (chmod "
        "go-w %1); then start the program again.")
                                .arg(system);
    QStringList said;
    EXPECT_EQ(shell::startCheck([&](const QString& line) { said << line; }), shell::NoDatabaseExit);
    EXPECT_TRUE(said.contains(refusal)) << said.join(QLatin1Char('\n')).toStdString();
    registerForms();
    auto* f = ui::forms().access<shell::Form1>(QStringLiteral("Form1"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->startState(), StartState::NoConnection);
    EXPECT_EQ(f->LC2->text(), shell::startwords::NotConnected);
    EXPECT_EQ(f->LC4->text(), refusal);
    if (had)
        qputenv("ODBCSYSINI", before);
    else
        qunsetenv("ODBCSYSINI");
}

}  // namespace
