// The program's own objects are out of an administrator's stored statement's
// reach, on the engines where each could be reached: no table or index under
// the name of one of the program's indexes (on a database whose indexes are
// not made yet, the index step would then fail at every start, or pass over
// the index unseen); no column of a program table's row type, nor anything
// else of a stored statement's that uses such a table (PostgreSQL would keep
// the program from changing or dropping it); no write into the search's
// index (SQLite: 'delete-all' emptied it, and patients were no longer found)
// and no REINDEX. What a statement list is for still runs.
#include "support/schemadb.h"
#include "support/seeds.h"

#include "common/db/dataenv.h"
#include "common/db/transaction.h"
#include "guard/storedsql.h"
#include "registration/psearch_data.h"
#include "schema/indexes.h"

#include <string>

using tst::Engine;
using tst::rowsOf;

namespace {

class StoredObjects : public tst::SchemaDbTest {
protected:
    // Runs `sql` as a report's statement line runs, or as a bed-charge
    // statement inside a save's transaction; the message it fails with, or
    // empty when it ran.
    QString run(const QString& sql, bool inSave = false)
    {
        db::OpenScope r(R());
        try {
            if (inSave) {
                db::SaveTransaction tx(*r);
                db::executeStoredChange(*r, sql);
                tx.commit();
            } else {
                db::executeStoredChange(*r, sql);
                db::endStrayTransaction(*r);
            }
        } catch (const db::DbError& e) {
            return e.description();
        }
        return {};
    }

    QStringList namesContaining(const QString& text)
    {
        registration::PatientFilter f;
        f.byRange = false;
        f.byName = true;
        f.name = text;
        db::OpenScope r(R());
        QStringList out;
        for (const auto& p : registration::searchPatients(*r, f, QDate(2026, 12, 14)).patients)
            out << p.icode + QLatin1Char(' ') + p.name;
        return out;
    }
};

// On a database whose indexes are not made yet: no stored statement makes a
// table or an index under the name of one of them (the login's, the
// rights', the receipts', the patient search's, on either engine's list),
// anew or by a rename; the program then makes every index.
TEST_P(StoredObjects, NothingIsMadeUnderTheNameOfAProgramIndex)
{
    const QStringList names{QStringLiteral("UserMasterD_Name"), QStringLiteral("UserMenuM_UserName"),
                            QStringLiteral("LedgerM_ReceiptNo"), QStringLiteral("RegM_Name_trgm"),
                            QStringLiteral("RegMName_ai")};
    {
        db::OpenScope r(R());
        for (const QString& name : names.mid(0, 3))
            r->execute(QStringLiteral("drop index %1").arg(name));
        r->execute(engine() == Engine::SQLite ? QStringLiteral("drop trigger RegMName_ai")
                                              : QStringLiteral("drop index RegM_Name_trgm"));
    }
    ASSERT_EQ(run(QStringLiteral("create table Mine (a integer)")), QString());
    const QString taken = engine() == Engine::SQLite ? QStringLiteral("is the name of one of the program's own indexes")
                                                     : QStringLiteral("it is the name of one of the program's indexes");
    for (const QString& name : names) {
        for (const QString& sql : {QStringLiteral("create table %1 (x integer)"),
                                   QStringLiteral("create table %1 as select 1 as x"),
                                   QStringLiteral("create index %1 on Mine (a)"),
                                   QStringLiteral("alter table Mine rename to %1")}) {
            for (const bool inSave : {false, true}) {
                const QString text = sql.arg(name);
                const QString message = run(text, inSave);
                SCOPED_TRACE(text.toStdString() + ": " + message.toStdString());
                EXPECT_TRUE(message.contains(taken));
            }
        }
    }
    EXPECT_EQ(rowsOf(QStringLiteral("select count(*) from Mine")), QStringList{"0"});
    db::OpenScope r(R());
    EXPECT_EQ(schema::ensureIndexes(*r), QStringList());
    EXPECT_EQ(schema::missingIndexes(*r), QStringList());
}

// PostgreSQL: no table of a stored statement's has a column of a program
// table's row type, nor a default, check or index that names one; the
// program's Update then still changes and drops the program's tables.
TEST_P(StoredObjects, NoStoredTableUsesAProgramTablesRowType)
{
    if (engine() != Engine::PostgreSQL)
        GTEST_SKIP() << "SQLite knows no row types";
    ASSERT_EQ(run(QStringLiteral("create table Mine (a integer)")), QString());
    const char* const texts[] = {
        "create table RowOfRegM (r RegM)",
        "create table RowsOfLedgerM (r LedgerM[])",
        "alter table Mine add column r RegM",
        "create table Copied as select r from RegM r",
        "create table Defaulted (a boolean default ((null::RegM) is null))",
        "create table Checked (a integer check ((null::LedgerM) is null))",
        "create index MineRow on Mine (((null::RegM) is null))",
    };
    for (const char* text : texts) {
        for (const bool inSave : {false, true}) {
            const QString message = run(QString::fromLatin1(text), inSave);
            SCOPED_TRACE(std::string(text) + ": " + message.toStdString());
            EXPECT_TRUE(message.contains(QStringLiteral("A stored statement may not make"))) << message.toStdString();
            EXPECT_TRUE(message.contains(QStringLiteral("a table of its own may use no table or type of the program's")));
        }
    }
    EXPECT_EQ(rowsOf(QStringLiteral("select count(*) from pg_class where relname in ('rowofregm', 'rowsofledgerm', "
                                    "'copied', 'defaulted', 'checked', 'minerow')")),
              QStringList{"0"});
    // What a report's statement list makes of its own stays its own.
    EXPECT_EQ(run(QStringLiteral("create table Totals as select Icode, Name from RegM")), QString());
    db::OpenScope r(R());
    r->execute(QStringLiteral("alter table RegM add column Zz integer"));
    r->execute(QStringLiteral("alter table RegM drop column Zz"));
    r->execute(QStringLiteral("drop table LedgerM"));
}

// SQLite: the search's index follows the register through the program's
// own triggers alone. No stored statement writes into it (a 'delete-all'
// emptied it, a 'rebuild' reads the whole register), nor rebuilds an index;
// a patient renamed by a stored statement is found by the new name.
TEST_P(StoredObjects, NoStoredStatementWritesTheSearchIndexOrRebuildsAnIndex)
{
    if (engine() != Engine::SQLite)
        GTEST_SKIP() << "PostgreSQL keeps the search index in the register's own indexes";
    tst::patient({.icode = 1002, .name = QStringLiteral("Asha Rao")});
    tst::patient({.icode = 1003, .name = QStringLiteral("Ravi Rao")});
    const struct {
        const char* text;
        const char* refused;
    } cases[] = {
        {"insert into RegMName(RegMName) values ('delete-all')", "write into RegMName, a table of the program's search index"},
        {"insert into RegMPhone(RegMPhone) values ('delete-all')", "write into RegMPhone, a table of the program's search index"},
        {"insert into RegMName(RegMName) values ('rebuild')", "write into RegMName, a table of the program's search index"},
        {"insert into RegMAdd1(RegMAdd1, rank) values ('rank', 'bm25(10.0)')", "write into RegMAdd1"},
        {"insert into RegMName(rowid, Name) values (99, 'Ghost Rao')", "write into RegMName"},
        {"delete from RegMName", "write into RegMName"},
        {"update RegMName set Name = 'Nobody'", "write into RegMName"},
        {"delete from RegMName_data", "may not"},
        {"reindex", "rebuild an index (REINDEX)"},
        {"reindex RegM", "rebuild an index (REINDEX)"},
        {"reindex RegM_Icode", "rebuild an index (REINDEX)"},
        {"reindex main.RegM_Name", "rebuild an index (REINDEX)"},
    };
    for (const auto& c : cases) {
        for (const bool inSave : {false, true}) {
            const QString message = run(QString::fromLatin1(c.text), inSave);
            SCOPED_TRACE(std::string(c.text) + ": " + message.toStdString());
            EXPECT_TRUE(message.contains(QString::fromLatin1(c.refused)));
        }
    }
    EXPECT_EQ(namesContaining(QStringLiteral("Rao")), (QStringList{"1002 Asha Rao", "1003 Ravi Rao"}));
    EXPECT_EQ(namesContaining(QStringLiteral("Ghost")), QStringList());
    // What a statement list may do with the register and its own tables.
    EXPECT_EQ(run(QStringLiteral("update RegM set Name = 'Asha Devi' where Icode = 1002")), QString());
    EXPECT_EQ(run(QStringLiteral("create table Mine (a integer)")), QString());
    EXPECT_EQ(run(QStringLiteral("create index MineA on Mine (a)"), true), QString());
    EXPECT_EQ(namesContaining(QStringLiteral("Devi")), QStringList{"1002 Asha Devi"});
    EXPECT_EQ(namesContaining(QStringLiteral("Rao")), QStringList{"1003 Ravi Rao"});
}

TEST_ON_BOTH_ENGINES(StoredObjects);

}  // namespace
