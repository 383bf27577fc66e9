// The search indexes: made by every update, made again after the tables
// are rebuilt, left as they are by a rerun, and the name search answers the
// same through them as a plain LIKE would.
#include "support/schemadb.h"

#include "common/db/dataenv.h"
#include "registration/patientquery.h"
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
                                 "or name like '%!_receiptno' escape '!' or name like 'RegM%')) or name = 'RegMName' order by 1")
                : QStringLiteral("select lower(indexname) from pg_indexes where schemaname = current_schema() "
                                 "and (lower(indexname) in ('regd_icode', 'regd_rficode', 'ledgerm_receiptno', "
                                 "'ledgerm_icode', 'regspeciald_rficode') or lower(indexname) like 'regm!_%' escape '!') order by 1");
        return rowsOf(sql);
    }

    void patient(int icode, const QString& name, const QString& active = QStringLiteral("T"))
    {
        exec(QStringLiteral("insert into RegM (Active, Code, Icode, Name) values (?, 'REG', ?, ?)"), {active, icode, name});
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

TEST_P(SearchIndexes, EveryUpdateLeavesTheIndexesAndARerunChangesNothing)
{
    const QStringList made = indexNames();
    // The numbers; in the patient register one index per order of the
    // search (ties by number), and the trigram index on the name.
    const QStringList numbers{"ledgerm_icode", "ledgerm_receiptno", "regd_icode", "regd_rficode"};
    const QStringList orders{"regm_add1", "regm_city", "regm_company", "regm_doa", "regm_dob", "regm_icode", "regm_name"};
    if (engine() == Engine::SQLite) {
        EXPECT_EQ(made, numbers + orders +
                            QStringList({"regm_phone", "regmname", "regmname_ad", "regmname_ai", "regmname_au", "regspeciald_rficode"}));
    } else {
        EXPECT_EQ(made, numbers + orders + QStringList({"regm_name_trgm", "regm_phone", "regspeciald_rficode"}));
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
    EXPECT_EQ(indexNames().size(), engine() == Engine::SQLite ? 17 : 14);
    // Only what the rebuilt register holds is found: nothing of the dropped rows.
    EXPECT_TRUE(namesContaining(QStringLiteral("Menon")).isEmpty());
    patient(1002, QStringLiteral("Leela Menon"));
    EXPECT_EQ(namesContaining(QStringLiteral("Menon")), QStringList{"1002 Leela Menon"});
}

}  // namespace

TEST_ON_BOTH_ENGINES(SearchIndexes);
