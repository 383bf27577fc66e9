// What no administrator's stored text reaches, on both engines and on every
// path a stored text takes: a stored change writes neither the journal, whose
// highest numbers every money document continues, nor the hospital's rows,
// among them the schema's version that decides what Update runs, nor a
// report definition or any other table that keeps a password; a stored query
// reads no password or digest, the reports' included. What the program's own
// tables are for stays open to them.
#include "support/schemadb.h"
#include "storedpaths_fixture.h"

#include "common/db/dataenv.h"
#include "schema/maintenance.h"

namespace {

using tst::rowsOf;
using tst::StoredPath;

class StoredSecrets : public tst::SchemaDbTest {
protected:
    void SetUp() override
    {
        tst::SchemaDbTest::SetUp();
        if (IsSkipped())
            return;
        tst::exec(QStringLiteral("insert into ReportM (Active, Code, Icode, Section, Name, pwd, SUPwd) "
                                 "values ('T', 'R', 1, 'SYSTEM', 'OP Receipt', ?, ?)"),
                  {tst::digestOf(QStringLiteral("Owner1")), tst::digestOf(QStringLiteral("Owner2"))});
        tst::exec(QStringLiteral("insert into MasterM (Active, code, icode, ScreenPwd) values ('T', 'M', 1, 'Screen1')"));
    }

    // Every row of the tables that no stored change may write.
    static QStringList guarded()
    {
        QStringList all;
        for (const char* table : {"LedgerM", "HospitalM", "ReportM", "MasterM", "SUPwdM", "UserMaster", "UserMenuM"})
            all << QString::fromLatin1(table) + QLatin1Char(':') +
                       rowsOf(QStringLiteral("select * from %1").arg(QLatin1String(table))).join(QLatin1Char(';'));
        return all;
    }

    // What the engine's refusal says: SQLite's guard names what was
    // refused; PostgreSQL's grants refuse the table.
    QString refusal(const char* sqliteWords) const
    {
        return engine() == tst::Engine::SQLite ? QString::fromLatin1(sqliteWords) : QStringLiteral("permission denied");
    }
};

TEST_P(StoredSecrets, NoStoredChangeWritesTheJournalTheVersionOrAPassword)
{
    const QStringList before = guarded();
    const struct {
        const char* sql;
        const char* sqliteWords;
    } cases[] = {
        // The journal: a receipt number at the series' end would stop every
        // workstation's next save.
        {"insert into LedgerM (Active, Code, Icode, ReceiptNo) values ('F', 'X', 0, 2147483647)",
         "insert into the table LedgerM"},
        {"update LedgerM set ReceiptNo = 2147483647 where Code = 'SETUP'", "update the table LedgerM"},
        {"delete from LedgerM", "delete from the table LedgerM"},
        // The version: a lower one would make Update run its seeds again.
        {"update HospitalM set Security = '83' where Name = 'Zem Security Setup'", "update the table HospitalM"},
        {"insert into HospitalM (Active, Name, Security) values ('1', 'Zem Security Setup', '0')",
         "insert into the table HospitalM"},
        {"delete from HospitalM where Name = 'Zem Security Setup'", "delete from the table HospitalM"},
        // The reports' passwords: a plain one was once taken as typed.
        {"update ReportM set pwd = 'mine'", "update the table ReportM"},
        {"update ReportM set SUPwd = 'mine'", "update the table ReportM"},
        {"insert into ReportM (Active, Name, pwd) values ('T', 'Mine', 'mine')", "insert into the table ReportM"},
        {"update MasterM set ScreenPwd = 'mine'", "update the table MasterM"},
        {"update SUPwdM set pwd = 'mine'", "update the table SUPwdM"},
    };
    for (const StoredPath path : {StoredPath::StatementLine, StoredPath::BedStatement}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.sql);
            const QString message = tst::runStored(db::D().R(), path, QString::fromLatin1(c.sql));
            EXPECT_TRUE(message.contains(refusal(c.sqliteWords))) << message.toStdString();
        }
    }
    EXPECT_EQ(guarded(), before);

    // What a statement list or a bed-charge statement is for still runs.
    for (const char* sql : {"update VisitM set Name = Name", "update IPPatientD set NoofDays = 0",
                            "insert into SectionM (Active, Code, Icode, Name, Type) values ('T', 'X', 2, 'Bank', 'ALL')"})
        EXPECT_EQ(tst::runStored(db::D().R(), StoredPath::StatementLine, QString::fromLatin1(sql)), QString()) << sql;
}

TEST_P(StoredSecrets, NoStoredQueryReadsAReportsPassword)
{
    const struct {
        const char* sql;
        const char* sqliteWords;
    } refused[] = {
        {"select pwd from ReportM", "read ReportM.pwd"},
        {"select SUPwd from ReportM", "read ReportM.SUPwd"},
        {"select * from ReportM", "read ReportM.pwd"},
        {"select Name from ReportM where pwd <> ''", "read ReportM.pwd"},
        {"select Name from ReportM order by length(SUPwd)", "read ReportM.SUPwd"},
        {"select ScreenPwd from MasterM", "read MasterM.ScreenPwd"},
    };
    for (const StoredPath path : {StoredPath::Lookup, StoredPath::ReportQuery, StoredPath::Unchecked,
                                  StoredPath::StatementLine}) {
        for (const auto& c : refused) {
            // A change statement reads into a table of its own.
            const QString sql = path == StoredPath::StatementLine
                                    ? QStringLiteral("create table Leak as %1").arg(QLatin1String(c.sql))
                                    : QString::fromLatin1(c.sql);
            SCOPED_TRACE(sql.toStdString());
            const QString message = tst::runStored(db::D().R(), path, sql);
            EXPECT_TRUE(message.contains(refusal(c.sqliteWords))) << message.toStdString();
        }
    }
    {
        db::OpenScope r(db::D().R());
        EXPECT_FALSE(schema::tableExists(*r, QStringLiteral("Leak")));
    }
    // The rest of a definition, the version and the journal stay readable.
    for (const char* sql : {"select Section, Name from ReportM",
                            "select Security from HospitalM where Name = 'Zem Security Setup'",
                            "select max(ReceiptNo) from LedgerM"})
        EXPECT_EQ(tst::runStored(db::D().R(), StoredPath::ReportQuery, QString::fromLatin1(sql)), QString()) << sql;
}

TEST_ON_BOTH_ENGINES(StoredSecrets);

}  // namespace
