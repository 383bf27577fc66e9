#pragma once

// A table of people on a fresh database of either engine, under the guard of
// stored texts as the setup's Update leaves the program's tables: the rows
// that the tests of the data environment and of stored texts read and write.
#include "support/testdb.h"

#include "common/db/dataenv.h"
#include "common/db/rows.h"
#include "common/db/tabledef.h"
#include "guard/pgguard.h"

#include <QDate>
#include <QStringList>
#include <QVariant>

namespace tst {

inline const db::TableDef People{QStringLiteral("People"),
                                 {{QStringLiteral("Active"), db::ColumnType::Char, 1},
                                  {QStringLiteral("Code"), db::ColumnType::Char, 10},
                                  {QStringLiteral("ICode"), db::ColumnType::Integer},
                                  {QStringLiteral("Name"), db::ColumnType::Char, 40},
                                  {QStringLiteral("Amount"), db::ColumnType::Float},
                                  {QStringLiteral("DateUp"), db::ColumnType::DateTime}}};

class PeopleTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        db::OpenScope r(R());
        r->execute(r->dialect().createTable(People));
        // As the setup's Update does for the program's tables.
        db::guard::prepare(*r, {People.name});
    }

    void insert(const QString& active, const QString& code, int icode, const QString& name,
                const QVariant& date = QDate(2026, 12, 14))
    {
        db::OpenScope r(R());
        db::insertRow(*r, People, tst::inColumnOrder(People, {active, code, icode, name, 1.5, date}));
    }

    // One value read on a connection of its own: what the others committed.
    QVariant elsewhere(const QString& sql)
    {
        db::Connection other(QStringLiteral("other"));
        other.setDataSource(connectionString());
        db::OpenScope o(other);
        db::Recordset rs = o->execute(sql);
        return rs.rowCount() ? rs.value(0) : QVariant();
    }

    // Active and name of every row, ordered by name and state.
    QStringList rows()
    {
        db::OpenScope r(R());
        db::Recordset rs = r->execute(QStringLiteral("select Active, Name from People order by Name, Active"));
        QStringList out;
        for (; !rs.eof(); rs.next())
            out << rs.text(0) + QLatin1Char(':') + rs.text(1);
        return out;
    }
};

}  // namespace tst
