// A stored query is fetched whole into the workstation: one that returns
// more rows than the program takes from one, or takes more memory (its
// result, or SQLite's own while it runs), is stopped with a message that
// says so, on either engine, and the connection goes on as before.
#include "support/schemadb.h"
#include "storedpaths_fixture.h"

#include "common/db/dataenv.h"
#include "common/db/storedsql.h"

#include <string>

namespace {

using tst::StoredPath;

class StoredSize : public tst::SchemaDbTest {};

// A query of `rows` numbered rows, each with a text of `width` characters
// when `width` is not zero; the same text on both engines.
QString numbered(int rows, int width = 0)
{
    const QString text = width ? QStringLiteral(", format('%") + QString::number(width) + QStringLiteral("s', 'x')")
                               : QString();
    return QStringLiteral("with recursive r(i) as (select 1 union all select i + 1 from r where i < %1) select i%2 from r")
        .arg(QString::number(rows), text);
}

TEST_P(StoredSize, AQueryThatReturnsMoreRowsThanTheBoundIsStoppedAndSaysSo)
{
    const QString tooMany = numbered(db::StoredResultRows + 1);
    EXPECT_EQ(tst::runStored(db::D().R(), StoredPath::ReportQuery, tooMany).toStdString(),
              "The stored query returned more than 1000000 rows, the most the program takes from one, and was "
              "stopped: " + tooMany.toStdString());
    // As many as the bound: the report gets them all.
    db::OpenScope r(db::D().R());
    EXPECT_EQ(db::executeReadOnly(*r, numbered(db::StoredResultRows), {}, db::TimeLimit::Report).rowCount(),
              db::StoredResultRows);
}

// 14,000 rows of 20,000 characters: some 280 MB, which SQLite would hold
// before the first row is fetched, and the workstation again as the result.
TEST_P(StoredSize, AQueryThatTakesMoreMemoryThanTheBoundIsStoppedAndSaysSo)
{
    const QString large = numbered(14000, 20000);
    EXPECT_EQ(tst::runStored(db::D().R(), StoredPath::ReportQuery, large).toStdString(),
              "The stored query took more than 256 MB of the workstation's memory, the most one may take, and was "
              "stopped: " + large.toStdString());
    // The connection is as before: it reads and writes.
    db::OpenScope r(db::D().R());
    EXPECT_EQ(db::executeStoredSelect(*r, numbered(100, 20000)).rowCount(), 100);
    r->execute(QStringLiteral("update HospitalM set Active = Active"));
}

TEST_ON_BOTH_ENGINES(StoredSize);

}  // namespace
