// The search indexes: made by every update, made again after the tables
// are rebuilt, left as they are by a rerun, and the name search answers the
// same through them as a plain LIKE would.
#include "support/pgcluster.h"
#include "support/schemadb.h"
#include "support/seeds.h"

#include "common/db/dataenv.h"
#include "common/pair/standby.h"
#include "common/settings.h"
#include "registration/psearch_data.h"
#include "schema/indexes.h"
#include "schema/maintenance.h"
#include "schema/statements.h"
#include "schema/tables.h"

using namespace tst;

namespace {

class SearchIndexes : public SchemaDbTest {
protected:
    // The index names the engine knows, lower case, sorted.
    QStringList indexNames()
    {
        const QString sql =
            engine() == Engine::SQLite
                ? QStringLiteral("select lower(name) from sqlite_master where (type in ('index', 'trigger') "
                                 "and (name like '%!_icode' escape '!' or name like '%!_rficode' escape '!' "
                                 "or name like '%!_receiptno' escape '!' or name like 'RegM%')) or name in ('RegMName', 'RegMPhone', 'RegMAdd1') order by 1")
                : QStringLiteral("select lower(indexname) from pg_indexes where schemaname = current_schema() "
                                 "and (lower(indexname) in ('regd_icode', 'regd_rficode', 'ledgerm_receiptno', "
                                 "'ledgerm_icode', 'regspeciald_rficode') or lower(indexname) like 'regm!_%' escape '!') order by 1");
        return rowsOf(sql);
    }

    void patient(int icode, const QString& name, const QString& active = QStringLiteral("T"))
    {
        tst::patient({.icode = icode, .name = name, .active = active});
    }

    QStringList namesContaining(const QString& text)
    {
        registration::PatientFilter f;
        f.byRange = false;
        f.byName = true;
        f.name = text;
        return found(f);
    }

    QStringList found(const registration::PatientFilter& f)
    {
        db::OpenScope r(R());
        QStringList out;
        for (const auto& p : registration::searchPatients(*r, f, QDate(2026, 12, 14)).patients)
            out << p.icode + QLatin1Char(' ') + p.name;
        return out;
    }
};

TEST_P(SearchIndexes, EveryUpdateLeavesTheIndexesAndARerunChangesNothing)
{
    const QStringList made = indexNames();
    // The numbers; in the patient register one index per order of the
    // search (ties by number), and the trigram indexes on the name, the
    // phone and the address.
    const QStringList numbers{"ledgerm_icode", "ledgerm_receiptno", "regd_icode", "regd_rficode"};
    const QStringList orders{"regm_add1", "regm_city", "regm_company", "regm_doa", "regm_dob", "regm_icode", "regm_name"};
    if (engine() == Engine::SQLite) {
        EXPECT_EQ(made, numbers + orders +
                            QStringList({"regm_phone", "regmadd1", "regmadd1_ad", "regmadd1_ai", "regmadd1_au", "regmname", "regmname_ad",
                                         "regmname_ai", "regmname_au", "regmphone", "regmphone_ad", "regmphone_ai", "regmphone_au",
                                         "regspeciald_rficode"}));
    } else {
        EXPECT_EQ(made, numbers + QStringList({"regm_add1", "regm_add1_trgm", "regm_city", "regm_company", "regm_doa", "regm_dob",
                                               "regm_icode", "regm_name", "regm_name_trgm", "regm_phone", "regm_phone_trgm",
                                               "regspeciald_rficode"}));
    }
    patient(1002, QStringLiteral("Asha Menon"));
    {
        db::OpenScope r(R());
        schema::ensureIndexes(*r);
        schema::ensureIndexes(*r);
    }
    EXPECT_EQ(indexNames(), made);
    EXPECT_EQ(namesContaining(QStringLiteral("Meno")), QStringList{"1002 Asha Menon"});
}

// A table that stands where one of the program's indexes belongs (an earlier
// version's stored statement could make one on a database whose indexes
// were not made yet): every start says what holds the name and what to do,
// and the index counts as missing. Before, PostgreSQL passed over the index
// unseen, and SQLite failed at every start while the index counted present.
TEST_P(SearchIndexes, AnObjectUnderAnIndexsNameIsSaidAndTheIndexCountsMissing)
{
    {
        db::OpenScope r(R());
        r->execute(QStringLiteral("drop index UserMasterD_Name"));
        r->execute(QStringLiteral("create table UserMasterD_Name (x integer)"));
    }
    for (int start = 0; start < 2; ++start) {
        db::OpenScope r(R());
        const QStringList failures = schema::ensureIndexes(*r);
        EXPECT_TRUE(failures.contains(QStringLiteral(
            "The database holds a table named UserMasterD_Name where the program's index belongs; the program did "
            "not make it. Drop it or rename it, and the program makes its index at its next start.")))
            << failures.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(schema::missingIndexes(*r), QStringList{"UserMasterD_Name"});
    }
    {
        db::OpenScope r(R());
        r->execute(QStringLiteral("drop table UserMasterD_Name"));
        EXPECT_EQ(schema::ensureIndexes(*r), QStringList());
        EXPECT_EQ(schema::missingIndexes(*r), QStringList());
    }
}

TEST_P(SearchIndexes, NameSearchFollowsEveryChangeOfTheRegister)
{
    patient(1002, QStringLiteral("Asha Menon"));
    patient(1003, QStringLiteral("Ravi Nair"));
    patient(1004, QStringLiteral("O'Brien -- ; ' or '1'='1"));
    EXPECT_EQ(namesContaining(QStringLiteral("Menon")), QStringList{"1002 Asha Menon"});
    EXPECT_EQ(namesContaining(QStringLiteral("Me")), QStringList{"1002 Asha Menon"});  // shorter than a trigram
    EXPECT_EQ(namesContaining(QStringLiteral("' or '1'='1")), QStringList{"1004 O'Brien -- ; ' or '1'='1"});
    EXPECT_TRUE(namesContaining(QStringLiteral("Kurian")).isEmpty());

    // A correction: the old version is superseded, the new one is found.
    exec(QStringLiteral("update RegM set Active = 'F' where Icode = 1003"));
    patient(1003, QStringLiteral("Ravi Kurian"));
    EXPECT_EQ(namesContaining(QStringLiteral("Kurian")), QStringList{"1003 Ravi Kurian"});
    EXPECT_TRUE(namesContaining(QStringLiteral("Nair")).isEmpty());
    // A name changed in place and a purge are followed too.
    exec(QStringLiteral("update RegM set Name = 'Asha Pillai' where Icode = 1002"));
    EXPECT_TRUE(namesContaining(QStringLiteral("Menon")).isEmpty());
    EXPECT_EQ(namesContaining(QStringLiteral("Pillai")), QStringList{"1002 Asha Pillai"});
    {
        db::OpenScope r(R());
        schema::purgeTable(*r, QStringLiteral("RegM"));
    }
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from RegM where Active <> 'S'")).toInt(), 3);
    EXPECT_EQ(namesContaining(QStringLiteral("Ravi")), QStringList{"1003 Ravi Kurian"});
}

TEST_P(SearchIndexes, TablesRebuiltAfterADropGetTheirIndexesBack)
{
    patient(1002, QStringLiteral("Asha Menon"));
    {
        db::OpenScope r(R());
        for (const QString& t : {QStringLiteral("RegM"), QStringLiteral("RegD"), QStringLiteral("LedgerM"),
                                 QStringLiteral("RegSpecialD"), QStringLiteral("HospitalM")})
            r->execute(QStringLiteral("drop table ") + t);
        const schema::UpdateResult res =
            schema::updateDatabase(*r, schema::statementList(r->dialect(), schema::currentSeeds()));
        ASSERT_TRUE(res.ok) << res.error.toStdString();
    }
    SCOPED_TRACE("after the rebuild");
    EXPECT_EQ(indexNames().size(), engine() == Engine::SQLite ? 25 : 16);
    // Only what the rebuilt register holds is found: nothing of the dropped rows.
    EXPECT_TRUE(namesContaining(QStringLiteral("Menon")).isEmpty());
    patient(1002, QStringLiteral("Leela Menon"));
    EXPECT_EQ(namesContaining(QStringLiteral("Menon")), QStringList{"1002 Leela Menon"});
}

// A register made before the phone and address had their indexes: the next
// update (or start) makes them and fills them with the patients it holds,
// and the search finds those patients through them.
TEST_P(SearchIndexes, IndexesAddedToAFilledRegisterHoldItsPatients)
{
    const QStringList made = indexNames();
    {
        db::OpenScope r(R());
        if (engine() == Engine::SQLite) {
            for (const char* t : {"RegMPhone", "RegMAdd1"}) {
                for (const char* suffix : {"_ai", "_ad", "_au"})
                    r->execute(QStringLiteral("drop trigger %1%2").arg(QLatin1String(t), QLatin1String(suffix)));
                r->execute(QStringLiteral("drop table %1").arg(QLatin1String(t)));
            }
        } else {
            r->execute(QStringLiteral("drop index RegM_phone_trgm"));
            r->execute(QStringLiteral("drop index RegM_Add1_trgm"));
        }
    }
    tst::patient({.icode = 1002, .name = QStringLiteral("Asha Menon"), .add1 = QStringLiteral("Kallada House"),
                  .phone = QStringLiteral("0484 221133")});
    tst::patient({.icode = 1003, .name = QStringLiteral("Ravi Nair"), .add1 = QStringLiteral("Thekkedath"),
                  .phone = QStringLiteral("0471 556677")});
    {
        db::OpenScope r(R());
        schema::ensureIndexes(*r);
        if (engine() == Engine::SQLite) {  // counted there; PostgreSQL's planner only estimates
            EXPECT_EQ(schema::lookUpText(*r, QStringLiteral("phone"), QStringLiteral("221133"), 10).value().matches, 1);
            EXPECT_EQ(schema::lookUpText(*r, QStringLiteral("Add1"), QStringLiteral("kkedat"), 10).value().matches, 1);
        }
    }
    EXPECT_EQ(indexNames(), made);
    registration::PatientFilter f;
    f.byRange = false;
    f.byPhone = true;
    f.phone = QStringLiteral("221133");
    EXPECT_EQ(found(f), QStringList{"1002 Asha Menon"});
    f.byPhone = false;
    f.byAddress = true;
    f.address = QStringLiteral("kkedat");
    EXPECT_EQ(found(f), QStringList{"1003 Ravi Nair"});
    // A changed phone is followed by its index.
    exec(QStringLiteral("update RegM set phone = '0471 998877' where Icode = 1003"));
    f.byAddress = false;
    f.byPhone = true;
    f.phone = QStringLiteral("998877");
    EXPECT_EQ(found(f), QStringList{"1003 Ravi Nair"});
    f.phone = QStringLiteral("556677");
    EXPECT_TRUE(found(f).isEmpty());
    if (engine() == Engine::SQLite) {
        db::OpenScope r(R());
        EXPECT_EQ(schema::lookUpText(*r, QStringLiteral("phone"), QStringLiteral("556677"), 10).value().matches, 0);
    }
}

// On a primary whose commits wait for a synchronous standby, the search
// indexes are built to their end however long each takes: StandbyWaitLimit
// (one second here) stops a save's commit and a stamp, not the building of
// an index over a large register.
class IndexesOnAPair : public ::testing::Test {
protected:
    void SetUp() override { pair_.start(); }
    void TearDown() override
    {
        InstallSettings::setValue(QStringLiteral("StandbyWaitLimit"), QString());
        pair_.stop();
    }
    tst::StandbyPair pair_;
};

TEST_F(IndexesOnAPair, ARegisterThatOutlastsTheLimitGetsEveryIndex)
{
    createSchema();
    {
        db::OpenScope r(db::D().R());
        db::WholeWork whole;  // filling the register is no save either
        r->execute(QStringLiteral("insert into RegM (Active, Icode, Name, phone, Add1) "
                                  "select 'T', i, 'Patient ' || md5(i::text), md5((i * 7)::text), md5((i * 13)::text) "
                                  "from generate_series(2000, 201999) as i"));
        for (const QString& column : schema::trigramColumns())
            r->execute(QStringLiteral("drop index RegM_%1_trgm").arg(column));
        EXPECT_EQ(schema::missingIndexes(*r).size(), 3);
    }
    InstallSettings::setValue(QStringLiteral("StandbyWaitLimit"), QStringLiteral("1"));
    db::OpenScope r(db::D().R());
    EXPECT_EQ(schema::ensureIndexes(*r), QStringList());
    EXPECT_EQ(schema::missingIndexes(*r), QStringList());
    EXPECT_EQ(schema::lookUpText(*r, QStringLiteral("Name"), QStringLiteral("Patient"), 10).has_value(), true);
}

}  // namespace

// A rate master keeps every replaced rate as history, so its table grows with
// each save; the save and the bills must find a name's current rows through
// an index instead of reading the history.
TEST_P(SearchIndexes, TariffsAreFoundByNameThroughAnIndex)
{
    for (const char* table : {"ServiceM", "LabM1"}) {
        const QString t = QString::fromLatin1(table);
        const QStringList statements = {
            // a save marks the name's rows of some pairs, then turns its marks into history
            QStringLiteral("update %1 set Active = 'M' where Active = 'T' and (trim(Name) = ? and "
                           "((trim(Company) = ? and trim(Ward) = ?)))").arg(t),
            QStringLiteral("update %1 set Active = 'F' where Active = 'M'").arg(t),
            // a bill's rate of a name for a category and ward
            QStringLiteral("select PrintName, Rate from %1 where Active = 'T' and trim(Name) = ? and trim(Company) = ? "
                           "and trim(Ward) = ?").arg(t),
        };
        for (const QString& sql : statements) {
            SCOPED_TRACE(sql.toStdString());
            db::OpenScope r(R());
            const QVariantList params = sql.count(QLatin1Char('?')) ? QVariantList{"X-Ray", "GENERAL", "OPD"} : QVariantList{};
            QString plan;
            if (engine() == Engine::SQLite) {
                for (db::Recordset rs = r->execute(QStringLiteral("explain query plan ") + sql, params); !rs.eof(); rs.next())
                    plan += rs.textOr(3) + QLatin1Char('\n');
            } else {
                // An empty table is read whole whatever its indexes: ask whether one could serve.
                r->execute(QStringLiteral("set enable_seqscan = off"));
                for (db::Recordset rs = r->execute(QStringLiteral("explain ") + sql, params); !rs.eof(); rs.next())
                    plan += rs.textOr(0) + QLatin1Char('\n');
                r->execute(QStringLiteral("reset enable_seqscan"));
            }
            EXPECT_TRUE(plan.contains(t + QStringLiteral("_Name"), Qt::CaseInsensitive)) << plan.toStdString();
        }
    }
}

TEST_ON_BOTH_ENGINES(SearchIndexes);
