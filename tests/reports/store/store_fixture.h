#pragma once

// A fresh database holding the two report tables and the master password's
// table, and an output folder of the test's own.
#include "support/schemadb.h"

#include "common/db/dataenv.h"
#include "common/db/rows.h"
#include "guard/pgguard.h"
#include "reports/store/outputfile.h"
#include "reports/store/reportdefinition.h"
#include "schema/tables.h"

#include <QTemporaryDir>

namespace storetest {

inline void createReportTables()
{
    db::OpenScope r(db::D().R());
    QStringList tables;
    for (const char* t : {"ReportM", "ReportD", "SUPwdM"}) {
        tables << QString::fromLatin1(t);
        r->execute(r->dialect().createTable(schema::table(tables.last())));
    }
    // A script's lines but the definitions' own run as stored statements,
    // under the guard (made by the test cluster's superuser).
    db::guard::prepare(*r, tables);
}

// One ReportD row written directly, as another installation might have.
inline void insertD(const QString& name, const QString& key, int sl, const QVariant& detail,
                    const QString& active = QStringLiteral("T"))
{
    db::OpenScope r(db::D().R());
    const db::TableDef& t = schema::table(QStringLiteral("ReportD"));
    db::insertRow(*r, t, tst::inColumnOrder(t, {active, QStringLiteral("REC"), 1, 1, name, sl, 1, key, detail}));
}

// One ReportM row with the default page format; `pwd` as stored.
inline void insertM(const QString& name, const QString& section, const QString& pwd = {},
                    const QString& active = QStringLiteral("T"), int icode = 1)
{
    QVariantList v{active, QStringLiteral("10:00:00"), icode, section, name, QStringLiteral("DB"), pwd,
                   QString(), QStringLiteral("1"), QString(), QStringLiteral("0"), QStringLiteral("72"),
                   QStringLiteral("79"), QStringLiteral("3"), QStringLiteral("3"), QString()};
    while (v.size() < 42)
        v << QStringLiteral("0");
    db::OpenScope r(db::D().R());
    const db::TableDef& t = schema::table(QStringLiteral("ReportM"));
    db::insertRow(*r, t, tst::inColumnOrder(t, v));
}

// Every row of both tables, for "nothing else changed".
inline QStringList everyRow()
{
    return tst::rowsOf(QStringLiteral("select Active, Name, FldName, Sl, Times, ICode, Detail from ReportD "
                                      "order by Name, FldName, Sl, Active")) +
           tst::rowsOf(QStringLiteral("select Active, Name, Section, Icode, pwd from ReportM order by Name, Active"));
}

class StoreTest : public tst::DbTest {
protected:
    void SetUp() override
    {
        tst::DbTest::SetUp();
        if (IsSkipped())
            return;
        createReportTables();
        reports::setOutputFolder(out_.path());
        tst::setMasterPassword(QStringLiteral("Master9"));
    }
    void TearDown() override
    {
        reports::setOutputFolder({});
        tst::DbTest::TearDown();
    }

    QTemporaryDir out_;
};

}  // namespace storetest
