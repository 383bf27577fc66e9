/*
 * Replaces a record's rows by updating the Active letter of the old ones and inserting the new
 * ones as 'T'. replaceRows checks its input, then runs the updates and inserts in the order its
 * variant sets. That order matters, since each update finds its rows by the letter the step before
 * left.
 */
#include "common/db/rows.h"

#include "common/db/dberror.h"

namespace db {

namespace {

QString recordWhere(const RowReplacement& r, const char* active)
{
    // The brackets keep an `or` inside `where` from escaping the condition on Active.
    QString w = QStringLiteral("Active = '%1'").arg(QLatin1String(active));
    if (!r.where.isEmpty())
        w += QStringLiteral(" and (%1)").arg(r.where);
    return w;
}

void mark(Connection& c, const RowReplacement& r, const char* from, const char* to, bool ownOnly)
{
    const QString where = ownOnly ? recordWhere(r, from) : QStringLiteral("Active = '%1'").arg(QLatin1String(from));
    // Without ownOnly the update reaches every row of the table in state `from`, and its text has
    // no placeholders, so no parameters go along.
    c.execute(QStringLiteral("update %1 set Active = '%2' where %3").arg(r.table->name, QLatin1String(to), where),
              ownOnly ? r.whereParams : QVariantList());
}

void insertAll(Connection& c, const RowReplacement& r, const char* active)
{
    // A copy, so that setting Active leaves the caller's rows as they were.
    for (Row row : r.rows) {
        row.set(QStringLiteral("Active"), QString::fromLatin1(active));
        insertRow(c, *r.table, row);
    }
}

}  // namespace

void replaceRows(Connection& c, const RowReplacement& r)
{
    if (!r.table)
        throw DbError(errors::BadArgument, QStringLiteral("No table to replace rows in"));
    for (const Row& row : r.rows)
        checkRow(*r.table, row);

    switch (r.variant) {
    case Replace::MarkPInsertTurnPToF:
        mark(c, r, "T", "P", true);
        insertAll(c, r, "T");
        mark(c, r, "P", "F", false);
        break;
    case Replace::MarkPInsertTurnOwnPToF:
        mark(c, r, "T", "P", true);
        insertAll(c, r, "T");
        mark(c, r, "P", "F", true);
        break;
    case Replace::MarkMInsertTurnMToF:
        mark(c, r, "T", "M", true);
        insertAll(c, r, "T");
        mark(c, r, "M", "F", false);
        break;
    case Replace::MarkPInsertKeepP:
        mark(c, r, "T", "P", true);
        insertAll(c, r, "T");
        break;
    case Replace::MarkMInsertKeepM:
        mark(c, r, "T", "M", true);
        insertAll(c, r, "T");
        break;
    case Replace::MarkFInsert:
        mark(c, r, "T", "F", true);
        insertAll(c, r, "T");
        break;
    case Replace::InsertMarkF:
        insertAll(c, r, "T");
        // The new rows are 'T' already, so a `where` that matched them would turn them 'F' too.
        mark(c, r, "T", "F", true);
        break;
    }
}

}  // namespace db
