// The workstation's connection after an administrator's stored statements:
// a bed-charge statement runs on the connection that carries every save,
// rights check and login, so nothing it makes may stand in front of the
// program's tables there. The next visit lands in the database file under
// the next numbers, and su logs in with his own password only.
#include "opreg_fixture.h"

#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "guard/storedsql.h"
#include "inpatient/bedcharges.h"
#include "registration/opreg_data.h"
#include "shell/login.h"

using tst::exec;
using tst::scalar;

namespace {

class StoredTables : public tst::SchemaDbTest {
protected:
    void SetUp() override
    {
        tst::SchemaDbTest::SetUp();
        regtest::workedExample();
        exec(QStringLiteral("update UserMaster set Password = ? where Name = 'su'"), {tst::digestOf(SuPassword)});
    }

    static void bedCalculate(int order, const QString& text)
    {
        exec(QStringLiteral("insert into QueryM values ('T', 'SITE', ?, 'BED CALCULATE', ?, 'charges', ?)"),
             {order, text, order});
    }

    // What another workstation reads of the database: a connection of its own.
    double countElsewhere(const QString& sql)
    {
        db::Connection other(QStringLiteral("other"));
        other.setDataSource(connectionString());
        db::OpenScope o(other);
        return o->execute(sql).number(0);
    }

    static inline const QString SuPassword = QStringLiteral("Su#own1");
    static inline const QString ChosenPassword = QStringLiteral("chosen");
};

// Each case is the pair of statements that made a table of the connection's
// temporary schema and gave it the name of one of the program's tables.
TEST_P(StoredTables, NoStoredStatementPutsATemporaryTableInFrontOfTheProgramsOwn)
{
    const QString digest = tst::digestOf(ChosenPassword);
    // The connection's temporary schema as each engine names it.
    const bool sqlite = engine() == tst::Engine::SQLite;
    const QString temp = sqlite ? QStringLiteral("temp") : QStringLiteral("pg_temp");
    const QString none = sqlite ? QStringLiteral("0") : QStringLiteral("false");
    struct Case {
        QString make;
        QString rename;
    };
    const Case cases[] = {
        {QStringLiteral("create table %1.Spy as select * from LedgerM where %2").arg(temp, none),
         QStringLiteral("alter table %1.Spy rename to LedgerM").arg(temp)},
        {QStringLiteral("create table %1.Spy as select * from RegD where %2").arg(temp, none),
         QStringLiteral("alter table %1.Spy rename to RegD").arg(temp)},
        {QStringLiteral("create table %1.Spy as select 'T' as Active, 'su' as Name, '%2' as Password, '' as PPassword "
                        "from RegM limit 1")
             .arg(temp, digest),
         QStringLiteral("alter table %1.Spy rename to UserMaster").arg(temp)},
        {QStringLiteral("create table %1.UserMenuM (Name char(10), MenuName char(50))").arg(temp), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.make.toStdString());
        exec(QStringLiteral("delete from QueryM where Name = 'BED CALCULATE'"));
        bedCalculate(1, c.make);
        if (!c.rename.isEmpty())
            bedCalculate(2, c.rename);
        db::OpenScope r(R());
        const auto failure = inpatient::RunBedCalculate::run(*r);
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->order, 1);
        EXPECT_TRUE(failure->message.contains(sqlite ? QStringLiteral("may not work in the database temp")
                                                     : QStringLiteral("may not make a temporary table")))
            << failure->message.toStdString();
        EXPECT_EQ(r->execute(QStringLiteral("select count(*) from LedgerM")).number(0),
                  countElsewhere(QStringLiteral("select count(*) from LedgerM")));
    }

    // The visit after them: the next receipt and episode, in the file.
    registration::OPSaved saved;
    {
        db::OpenScope r(R());
        saved = registration::saveOPVisit(*r, regtest::workedVisit(), QDateTime(QDate(2026, 12, 14), QTime(9, 15)));
    }
    EXPECT_EQ(saved.receiptNo, 10002);
    EXPECT_EQ(saved.episode, 1);
    EXPECT_EQ(countElsewhere(QStringLiteral("select count(*) from LedgerM where ReceiptNo = 10002")), 4);
    EXPECT_EQ(countElsewhere(QStringLiteral("select count(*) from RegD where ICode = 1")), 1);

    EXPECT_EQ(login::check(QStringLiteral("su"), ChosenPassword).outcome, login::Outcome::WrongPassword);
    EXPECT_NE(login::check(QStringLiteral("su"), SuPassword).outcome, login::Outcome::WrongPassword);
}

// A row's own number under SQLite's names for it: the search index of the
// register finds a patient by RegM's rowid.
TEST_P(StoredTables, NoStoredStatementMovesARowsOwnNumber)
{
    for (const char* text : {"update RegM set rowid = -rowid where Icode = 1002", "update RegM set oid = oid + 100",
                             "update RegM set _rowid_ = 7", "update QueryM set rowid = rowid + 1"}) {
        SCOPED_TRACE(text);
        const QString before = tst::rowsOf(QStringLiteral("select Icode from RegM order by Icode")).join(QLatin1Char(','));
        try {
            db::OpenScope r(R());
            db::executeStoredChange(*r, QString::fromLatin1(text));
            ADD_FAILURE() << "ran";
        } catch (const db::DbError& e) {
            if (engine() == tst::Engine::SQLite) {
                EXPECT_TRUE(e.description().startsWith(QStringLiteral("A stored statement may not change the rowid")))
                    << e.description().toStdString();
            }
        }
        EXPECT_EQ(tst::rowsOf(QStringLiteral("select Icode from RegM order by Icode")).join(QLatin1Char(',')), before);
    }
}

// On SQLite the register's search index opens its tables on a connection
// at the first statement that names RegM's searched columns, and asks the
// data version then: a stored statement that changes a patient's name (or
// none) runs as its first statement too, and still changes no patient's
// number or row's own number.
class StoredTablesOnSqlite : public tst::SchemaTest {
protected:
    void SetUp() override
    {
        tst::SchemaTest::SetUp();
        regtest::workedExample();
    }
};

TEST_F(StoredTablesOnSqlite, ANameChangesOnAFreshConnectionWhileTheNumbersStayPut)
{
    const struct {
        const char* text;
        const char* refusal;  // how the message begins; null: it runs
    } cases[] = {
        {"update RegM set Name = Name where 0", nullptr},
        {"update RegM set Phone = trim(Phone), Add1 = Add1", nullptr},
        {"delete from RegM where 0", nullptr},
        {"update RegM set Icode = Icode where 0", "A stored statement may not change RegM.Icode"},
        {"update RegM set Name = Name, rowid = rowid where 0", "A stored statement may not change the rowid of RegM"},
    };
    const QString numbers = QStringLiteral("select rowid, Icode from RegM order by rowid");
    const QStringList before = tst::rowsOf(numbers);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        R().disconnect();  // the next statement opens a new connection
        QString message;
        try {
            db::OpenScope r(R());
            db::executeStoredChange(*r, QString::fromLatin1(c.text));
        } catch (const db::DbError& e) {
            message = e.description();
        }
        if (c.refusal)
            EXPECT_TRUE(message.startsWith(QString::fromLatin1(c.refusal))) << message.toStdString();
        else
            EXPECT_EQ(message.toStdString(), "");
        EXPECT_EQ(tst::rowsOf(numbers), before);
    }
}

}  // namespace

TEST_ON_BOTH_ENGINES(StoredTables);
