// What no administrator's stored text reaches, on both engines and on every
// path a stored text takes: a stored change writes neither the journal, whose
// highest numbers every money document continues, nor the hospital's rows,
// among them the schema's version that decides what Update runs, nor a
// report definition or any other table that keeps a password; a stored query
// reads no password or digest, the reports' included; and no stored change
// moves a number that the program continues from the highest in use. What
// the program's own tables are for stays open to them.
#include "storedpaths_fixture.h"
#include "support/schemadb.h"

#include "common/db/dataenv.h"
#include "schema/maintenance.h"

#include <utility>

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

// The highest number of every series the program continues, one line each.
QStringList highestNumbers()
{
    QStringList all;
    for (const auto& [table, column] : {std::pair{"RegM", "Icode"}, {"RegD", "ICode"}, {"IPPatientD", "ICode"},
                                        {"LabReportM", "ICode"}, {"LabReportD", "ICode"}, {"PrescripM", "icode"},
                                        {"BedM", "ICode"}})
        all << QStringLiteral("%1: %2").arg(QLatin1String(table), rowsOf(QStringLiteral("select coalesce(max(%1), 0) from %2")
                                                                             .arg(QLatin1String(column), QLatin1String(table)))
                                                                      .join(QString()));
    return all;
}

// No stored change moves a series that the program continues from its
// highest number: a row at 2147483647 would make every later visit, stay,
// lab report, prescription or bed list wrap round to -2147483648 (or, since
// the series now refuses at its top, stop them all). So no stored statement
// inserts a row into such a table or changes such a number; the rest of
// those rows stays theirs to change.
TEST_P(StoredSecrets, NoStoredChangeWritesANumberTheProgramContinues)
{
    tst::exec(QStringLiteral("insert into RegD (Active, code, ICode, RFIcode) values ('T', 'REG', 7, 1002)"));
    const QStringList before = highestNumbers();
    const struct {
        const char* sql;
        const char* sqliteWords;
    } cases[] = {
        {"insert into RegD (Active, ICode) values ('F', 2147483647)",
         "insert into RegD, whose numbers the program continues"},
        {"insert into RegD (Active) values ('F')", "insert into RegD, whose numbers the program continues"},
        {"update RegD set ICode = 2147483647 where ICode = 7", "change RegD.ICode, a number the program continues"},
        {"insert into RegM (Active, Icode) select 'F', 2147483647", "insert into RegM, whose numbers the program continues"},
        {"update RegM set Icode = Icode + 2147480000", "change RegM.Icode, a number the program continues"},
        {"insert into IPPatientD (Active, ICode) values ('F', 2147483647)",
         "insert into IPPatientD, whose numbers the program continues"},
        {"update IPPatientD set ICode = 2147483647", "change IPPatientD.ICode, a number the program continues"},
        {"insert into LabReportM (Active, ICode) values ('F', 2147483647)",
         "insert into LabReportM, whose numbers the program continues"},
        {"insert into LabReportD (Active, ICode) values ('F', 2147483647)",
         "insert into LabReportD, whose numbers the program continues"},
        {"update LabReportD set ICode = 2147483647", "change LabReportD.ICode, a number the program continues"},
        {"insert into PrescripM (Active, icode) values ('F', 2147483647)",
         "insert into PrescripM, whose numbers the program continues"},
        {"update PrescripM set icode = 2147483647", "change PrescripM.icode, a number the program continues"},
        {"insert into BedM (Active, ICode) values ('F', 2147483647)", "insert into BedM, whose numbers the program continues"},
        {"update BedM set ICode = 2147483647", "change BedM.ICode, a number the program continues"},
    };
    for (const StoredPath path : {StoredPath::StatementLine, StoredPath::BedStatement}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.sql);
            const QString message = tst::runStored(db::D().R(), path, QString::fromLatin1(c.sql));
            EXPECT_TRUE(message.contains(refusal(c.sqliteWords))) << message.toStdString();
        }
    }
    EXPECT_EQ(highestNumbers(), before);
    // The other columns of those rows are theirs: a bed-charge statement
    // counts the days of a stay.
    for (const char* sql : {"update RegD set Ailgment = 'Fever' where ICode = 7", "update IPPatientD set NoofDays = 2",
                            "delete from PrescripM where Active = 'F'"})
        EXPECT_EQ(tst::runStored(db::D().R(), StoredPath::BedStatement, QString::fromLatin1(sql)), QString()) << sql;
    EXPECT_EQ(rowsOf(QStringLiteral("select trim(Ailgment) from RegD where ICode = 7")), QStringList{"Fever"});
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
