// What Update finds in a database that is not as its version says, on both
// engines: an object of another kind under the name of a table it is to make
// (which an administrator's stored text could once make or rename), named
// with what to run; and seeds that are there already, which it never adds
// again, whatever version the database says it has reached.
#include "support/schemadb.h"

#include "common/clock.h"
#include "common/db/dataenv.h"
#include "schema/maintenance.h"
#include "schema/statements.h"

using tst::rowsOf;
using tst::scalar;

namespace {

std::vector<schema::Statement> programList()
{
    db::OpenScope r(db::D().R());
    schema::SeedValues s;
    s.today = Clock::today();
    s.now = Clock::time();
    s.currentUser = QStringLiteral("admin");
    s.masterPasswordHash = tst::digestOf(QStringLiteral("master"));
    s.suPasswordHash = tst::digestOf(QStringLiteral("Su#1"));
    return schema::statementList(r->dialect(), s);
}

schema::UpdateResult update(const std::vector<schema::Statement>& list)
{
    db::OpenScope r(db::D().R());
    return schema::updateDatabase(*r, list);
}

int version()
{
    db::OpenScope r(db::D().R());
    return schema::storedVersion(*r);
}

class UpdateFinds : public tst::DbTest {};

// An index, a view, a sequence or a type under the name LabM1, the first
// table a database at version 94 is given: Update stops there, changes
// nothing and says which object it is and what to run; run, Update goes
// through. (Before, it stopped with the engine's "already exists".)
TEST_P(UpdateFinds, AnObjectUnderAProgramTablesNameIsNamedWithWhatToRun)
{
    const std::vector<schema::Statement> list = programList();
    ASSERT_TRUE(update(std::vector<schema::Statement>(list.begin(), list.begin() + 94)).ok);
    ASSERT_EQ(list[94].createsTable, QStringLiteral("LabM1"));
    tst::exec(QStringLiteral("create table Mine (a integer)"));
    const bool sqlite = engine() == tst::Engine::SQLite;
    const QString then = QStringLiteral(", then run Update again.");
    struct Case {
        QStringList made;  // how the object came to be there
        QString found;     // what Update says it found
        QString run;       // what it says to run (and what the test runs)
        QString alsoRun;   // the other statement it names, if any
    };
    const QString held = QStringLiteral("The database holds %1 where the program's table LabM1 belongs; the program "
                                        "did not make it. Nothing was changed. ");
    std::vector<Case> cases;
    if (sqlite) {
        cases = {
            {{QStringLiteral("create index LabM1 on Mine (a)")}, held.arg(QStringLiteral("an index named LabM1")),
             QStringLiteral("drop index LabM1"), {}},
            {{QStringLiteral("create view labm1 as select a from Mine")}, held.arg(QStringLiteral("a view named labm1")),
             QStringLiteral("drop view labm1"), {}},
        };
    } else {
        cases = {
            {{QStringLiteral("create index LabM1 on Mine (a)")}, held.arg(QStringLiteral("an index named labm1")),
             QStringLiteral("drop index labm1"), QStringLiteral("alter index labm1 rename to labm1_old")},
            {{QStringLiteral("create view LabM1 as select a from Mine")}, held.arg(QStringLiteral("a view named labm1")),
             QStringLiteral("drop view labm1"), QStringLiteral("alter view labm1 rename to labm1_old")},
            {{QStringLiteral("create sequence LabM1")}, held.arg(QStringLiteral("a sequence named labm1")),
             QStringLiteral("drop sequence labm1"), QStringLiteral("alter sequence labm1 rename to labm1_old")},
            {{QStringLiteral("create type LabM1 as enum ('a')")}, held.arg(QStringLiteral("a type named labm1")),
             QStringLiteral("drop type labm1"), QStringLiteral("alter type labm1 rename to labm1_old")},
            {{QStringLiteral("create type LabM1 as (a integer)")}, held.arg(QStringLiteral("a type named labm1")),
             QStringLiteral("drop type labm1"), QStringLiteral("alter type labm1 rename to labm1_old")},
            {{QStringLiteral("create materialized view LabM1 as select a from Mine")},
             held.arg(QStringLiteral("a materialized view named labm1")), QStringLiteral("drop materialized view labm1"),
             QStringLiteral("alter materialized view labm1 rename to labm1_old")},
            // An index of the table's own key, renamed: it cannot be dropped
            // alone, but renamed.
            {{QStringLiteral("alter table Mine add constraint MineKey primary key (a)"),
              QStringLiteral("alter index MineKey rename to LabM1")},
             held.arg(QStringLiteral("an index named labm1")), QStringLiteral("alter index labm1 rename to labm1_old"),
             QStringLiteral("drop index labm1")},
            // An identity column's sequence, renamed; the new name it is
            // given is one that nothing holds yet.
            {{QStringLiteral("create table Counted (n integer generated always as identity)"),
              QStringLiteral("alter sequence counted_n_seq rename to LabM1")},
             held.arg(QStringLiteral("a sequence named labm1")),
             QStringLiteral("alter sequence labm1 rename to labm1_old2"), QStringLiteral("drop sequence labm1")},
        };
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.made.join(QStringLiteral("; ")).toStdString());
        for (const QString& sql : c.made)
            tst::exec(sql);
        const schema::UpdateResult res = update(list);
        EXPECT_FALSE(res.ok);
        EXPECT_EQ(res.failedPosition, 95);
        const QString what = c.alsoRun.isEmpty() ? QStringLiteral("Drop it (%1)").arg(c.run)
                             : c.run.startsWith(QLatin1String("drop"))
                                 ? QStringLiteral("Drop it (%1) or rename it (%2)").arg(c.run, c.alsoRun)
                                 : QStringLiteral("Drop it (%1) or rename it (%2)").arg(c.alsoRun, c.run);
        EXPECT_EQ(res.error, c.found + what + then);
        EXPECT_EQ(version(), 94);
        // What it says to run clears the way.
        tst::exec(c.run);
        const schema::UpdateResult after = update(list);
        EXPECT_TRUE(after.ok) << after.error.toStdString();
        EXPECT_EQ(version(), 112);
        // Back to 94 for the next case: the tables that Update made go (its
        // seeds that stay are not added again).
        for (auto it = list.begin() + 94; it != list.end(); ++it)
            if (!it->createsTable.isEmpty())
                tst::exec(QStringLiteral("drop table %1").arg(it->createsTable));
        tst::exec(QStringLiteral("update HospitalM set Security = '94' where Name = 'Zem Security Setup'"));
        ASSERT_EQ(version(), 94);
    }
}

// A version row that says less than the database holds (set back by hand,
// or by a stored statement before the guard refused it): Update runs the
// statements from there, makes no table twice and adds no seed that is
// there already: one su, su's rights once, one master password, one seed
// of each starting number, each right name and print switch once.
TEST_P(UpdateFinds, AVersionThatSaysLessAddsNoSeedTwice)
{
    const std::vector<schema::Statement> list = programList();
    ASSERT_TRUE(update(list).ok);
    const auto everything = [] {
        QStringList all;
        for (const char* table : {"SUPwdM", "VisitM", "LedgerM", "RegM", "MenuM", "UserMaster", "UserMenuM",
                                  "LabsTypeM", "HospitalM", "ReportQryM", "SectionM"})
            all << QString::fromLatin1(table) + QLatin1Char(':') +
                       QString::number(scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))).toInt());
        return all;
    };
    const QStringList seeded = everything();
    EXPECT_EQ(seeded, (QStringList{"SUPwdM:1", "VisitM:5", "LedgerM:1", "RegM:1", "MenuM:32", "UserMaster:1",
                                   "UserMenuM:3", "LabsTypeM:3", "HospitalM:3", "ReportQryM:1", "SectionM:1"}));
    const QString su = scalar(QStringLiteral("select Password from UserMaster where Name = 'su'")).toString();
    for (const char* stored : {"83", "49", "0", ""}) {
        SCOPED_TRACE(stored);
        tst::exec(QStringLiteral("update HospitalM set Security = ? where Name = 'Zem Security Setup'"),
                  {QString::fromLatin1(stored)});
        const schema::UpdateResult res = update(programList());
        ASSERT_TRUE(res.ok) << res.failedPosition << ": " << res.error.toStdString();
        EXPECT_EQ(version(), 112);
        EXPECT_EQ(everything(), seeded);
        EXPECT_TRUE(res.present.contains(schema::SuSeedPosition));
        EXPECT_EQ(rowsOf(QStringLiteral("select trim(UserName), trim(Name) from UserMenuM order by Name")),
                  (QStringList{"su|Hospital Details", "su|Initial Setup", "su|User Master"}));
        // su keeps the password of the first seed, not the one of this run.
        EXPECT_EQ(scalar(QStringLiteral("select Password from UserMaster where Name = 'su'")).toString(), su);
    }
    // A retired su is still su: no second one is seeded beside it.
    tst::exec(QStringLiteral("update UserMaster set Active = 'F' where Name = 'su'"));
    tst::exec(QStringLiteral("update HospitalM set Security = '83' where Name = 'Zem Security Setup'"));
    ASSERT_TRUE(update(programList()).ok);
    EXPECT_EQ(rowsOf(QStringLiteral("select Active from UserMaster where Name = 'su'")), QStringList{"F"});
}

TEST_ON_BOTH_ENGINES(UpdateFinds);

}  // namespace
