// The master password lives in the database: seeded from the setting of
// whoever creates the database, checked against the stored digest only, and
// replaced only through the database.
#include "support/schemadb.h"

#include "common/db/dataenv.h"
#include "common/password.h"
#include "common/session.h"
#include "common/settings.h"
#include "schema/masterpassword.h"

namespace {

using tst::exec;
using tst::rowsOf;
using tst::scalar;

// Follows the master password through its life in the database, on both engines: seeded when the
// schema is made, checked, replaced, moved on from an earlier digest, and held back after repeated
// failures. The tests fill SUPwdM by creating the schema, by storing a password or by plain
// inserts, then ask the two helpers and read the rows back. Each helper opens the connection for
// its one question and gives it up on return, so the tests end their own scope before calling one.
// The seeding setting outlives a test and is blanked afterwards.
bool isMaster(const QString& typed)
{
    db::OpenScope r(db::D().R());
    return schema::isMasterPassword(*r, typed);
}

// Asks about the stored row alone, with nothing typed, so a case can tell a database without a
// usable password from a wrong password.
bool hasMaster()
{
    db::OpenScope r(db::D().R());
    return schema::hasMasterPassword(*r);
}

// Makes no schema of its own: a test first puts its settings in place and then calls createSchema,
// because the seed takes the setting's value at that moment.
class MasterPassword : public tst::DbTest {
protected:
    void TearDown() override
    {
        // Without this, the next test's createSchema would seed the password left over from this
        // one.
        InstallSettings::setValue(QStringLiteral("MasterReportPassword"), QString());
        tst::DbTest::TearDown();
    }
};

TEST_P(MasterPassword, TheDatabaseHoldsWhatTheCreatorsSettingSaidAndAUsersOwnFileChangesNothing)
{
    // Has to come before createSchema. The same setting changed afterwards, as with Mine1 below,
    // no longer reaches the stored row.
    InstallSettings::setValue(QStringLiteral("MasterReportPassword"), QStringLiteral("Open9"));
    tst::createSchema();
    const QString stored = scalar(QStringLiteral("select pwd from SUPwdM where Active = 'T'")).toString().trimmed();
    EXPECT_TRUE(password::isDigest(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("Open9")));

    // A clerk writes a password of his own into his settings file.
    InstallSettings::setValue(QStringLiteral("MasterReportPassword"), QStringLiteral("Mine1"));
    // The typed text must match exactly: another letter case, a trailing blank or a mere beginning
    // of Open9 is refused, and so is Mine1, although it is the setting's current value.
    const struct {
        const char* typed;
        bool accepted;
    } cases[] = {{"Open9", true}, {"Mine1", false}, {"open9", false}, {"Open9 ", false}, {"Open", false}, {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(isMaster(QString::fromLatin1(c.typed)), c.accepted) << c.typed;
}

TEST_P(MasterPassword, StoredFormsAndWhatTheyAccept)
{
    tst::createSchema();
    const QString digestOfOpen9 = password::hash(QStringLiteral("Open9"));
    // The two answers are kept apart: with OPEN9 typed a password exists but is not matched, while
    // an empty or plain value counts as no password, so even the text equal to it is refused.
    const struct {
        const char* what;
        QStringList rows;  // "Active|pwd"
        bool has;
        const char* typed;
        bool accepted;
    } cases[] = {
        {"no row", {}, false, "Open9", false},
        {"an empty value", {QStringLiteral("T|")}, false, "", false},
        {"the digest of an empty text", {QStringLiteral("T|") + password::hash(QString())}, false, "", false},
        {"a digest", {QStringLiteral("T|") + digestOfOpen9}, true, "Open9", true},
        {"a digest, other letter case typed", {QStringLiteral("T|") + digestOfOpen9}, true, "OPEN9", false},
        // Whoever could read the table could read it, and whoever could write
        // it could choose it: it is no master password.
        {"a plain value of an older installation", {QStringLiteral("T|Open9")}, false, "Open9", false},
        {"a plain value, typed with a blank", {QStringLiteral("T|Open9")}, false, "Open9 ", false},
        {"only a superseded row", {QStringLiteral("F|") + digestOfOpen9}, false, "Open9", false},
        {"the seed twice (a run cut short)", {QStringLiteral("T|") + digestOfOpen9, QStringLiteral("T|") + digestOfOpen9},
         true, "Open9", true},
    };
    for (const auto& c : cases) {
        // Takes away the seeded row and those of the case before, so that each case is judged by
        // its own rows.
        exec(QStringLiteral("delete from SUPwdM"));
        // The row is cut at its first bar: "T|" gives Active T and an empty pwd, and everything
        // after that bar belongs to the value.
        for (const QString& row : c.rows)
            exec(QStringLiteral("insert into SUPwdM values (?, 'RR1', 1, 'SYSTEM', ?, '', ?)"),
                 {row.section(QLatin1Char('|'), 0, 0), row.section(QLatin1Char('|'), 1), QDate(2026, 1, 5)});
        EXPECT_EQ(hasMaster(), c.has) << c.what;
        EXPECT_EQ(isMaster(QString::fromLatin1(c.typed)), c.accepted) << c.what;
    }
}

TEST_P(MasterPassword, ANewOneRetiresTheOld)
{
    InstallSettings::setValue(QStringLiteral("MasterReportPassword"), QStringLiteral("Open9"));
    tst::createSchema();
    {
        db::OpenScope r(db::D().R());
        schema::storeMasterPassword(*r, QStringLiteral("Next#2"));
    }
    EXPECT_TRUE(isMaster(QStringLiteral("Next#2")));
    EXPECT_FALSE(isMaster(QStringLiteral("Open9")));
    // The old row is kept and only turned from T to F, so exactly one active row is left for the
    // check to use.
    const QStringList rows = rowsOf(QStringLiteral("select Active, Code, ICode, Name, Dateup from SUPwdM order by Active"));
    EXPECT_EQ(rows, (QStringList{"F|RR1|1|SYSTEM|14/12/2026", "T|RR1|1|SYSTEM|14/12/2026"}));
    const QString stored = scalar(QStringLiteral("select pwd from SUPwdM where Active = 'T'")).toString().trimmed();
    EXPECT_TRUE(password::verify(stored, QStringLiteral("Next#2")));
}

// A digest of the earlier form is accepted once, and the current digest
// takes its place wherever the row held it. (A plain value of an older
// installation opens nothing and stays as it is: StoredFormsAndWhatTheyAccept.)
TEST_P(MasterPassword, AnOlderFormIsReplacedByTheCurrentDigestAtItsFirstUse)
{
    tst::createSchema();
    const struct {
        const char* what;
        const char* stored;
    } cases[] = {{"the earlier digest", "$kQJ/4xBVtnlqGEtt5M4"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        exec(QStringLiteral("delete from SUPwdM"));
        // The same digest goes into pwd and UserId, so that the test can see both columns
        // rewritten and not just the one that is checked.
        exec(QStringLiteral("insert into SUPwdM values ('T', 'RR1', 1, 'SYSTEM', ?, ?, ?)"),
             {QString::fromLatin1(c.stored), QString::fromLatin1(c.stored), QDate(2026, 1, 5)});
        // A refused attempt must leave the stored form alone. Only a match supplies the clear text
        // from which the current digest can be made.
        EXPECT_FALSE(isMaster(QStringLiteral("open9")));
        EXPECT_EQ(scalar(QStringLiteral("select pwd from SUPwdM")).toString().trimmed(), QString::fromLatin1(c.stored));
        EXPECT_TRUE(isMaster(QStringLiteral("Open9")));
        const QStringList rows = rowsOf(QStringLiteral("select pwd, UserId from SUPwdM"));
        ASSERT_EQ(rows.size(), 1);
        const QString stored = rows.first().section(QLatin1Char('|'), 0, 0);
        EXPECT_TRUE(password::isCurrentDigest(stored)) << stored.toStdString();
        EXPECT_EQ(rows.first().section(QLatin1Char('|'), 1), stored);
        // The second use is checked against the new digest and leaves the row as it is: the
        // replacement happens once.
        EXPECT_TRUE(isMaster(QStringLiteral("Open9")));
        EXPECT_EQ(scalar(QStringLiteral("select pwd from SUPwdM")).toString().trimmed(), stored);
    }
}

// Wrong master passwords slow the user who types them, on every
// workstation, as failed logins do; another user is not held back.
TEST_P(MasterPassword, FailuresMakeTheUserWait)
{
    tst::createSchema();
    tst::setMasterPassword(QStringLiteral("Open9"));
    tst::logIn(QStringLiteral("clerk"), {});
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(isMaster(QStringLiteral("guess%1").arg(i)));
    // The right password is refused too while the user has to wait. The answer alone does not tell
    // this from a wrong password; masterPasswordWait does.
    EXPECT_FALSE(isMaster(QStringLiteral("Open9")));
    {
        db::OpenScope r(db::D().R());
        const QString wait = schema::masterPasswordWait(*r);
        EXPECT_TRUE(tst::isWaitOfAtMost(wait, 5)) << wait.toStdString();
    }
    tst::logIn(QStringLiteral("su"), {});
    EXPECT_TRUE(isMaster(QStringLiteral("Open9")));

    tst::logIn(QStringLiteral("clerk"), {});
    // Makes the recorded failures older in place of a real wait. The 5 goes with the limit of 5
    // checked above.
    tst::ageFailures(5);
    EXPECT_TRUE(isMaster(QStringLiteral("Open9")));
    {
        db::OpenScope r(db::D().R());
        EXPECT_TRUE(schema::masterPasswordWait(*r).isEmpty());
    }
    // The fixture's TearDown adds only the reset of the setting, so the test ends the session it
    // began.
    Session::logout();
}

TEST_ON_BOTH_ENGINES(MasterPassword);

}  // namespace
