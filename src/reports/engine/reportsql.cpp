/*
 * Runs report SQL on a database connection, or answers it from memory with the rows or errors
 * registered for each exact text. On the connection, queries and changes alike are wrapped as
 * closures and handed to through().
 */
#include "reports/engine/reportsql.h"

#include "common/db/connection.h"
#include "guard/storedsql.h"

namespace reports {

void ConnectionSql::open() { c_.open(); }

db::Recordset ConnectionSql::read(const QString& sql, const QVariantList& values)
{
    // Captures by reference, so a runner must finish the statement before it returns, even when it
    // uses another thread.
    return through([&] { return db::executeReadOnly(c_, sql, values, db::TimeLimit::Report); });
}

db::Recordset ConnectionSql::execute(const QString& sql, const QVariantList& values)
{
    // A report's text may open a transaction ("begin", "savepoint"): rolled
    // back at once, so that no lock of it outlives the statement.
    return through([&] {
        try {
            db::executeStoredChange(c_, sql, values);
            db::endStrayTransaction(c_);
            return db::Recordset();
        } catch (...) {
            // A failed statement may also leave a transaction open; it is ended before the same
            // error goes on to the caller.
            db::endStrayTransaction(c_);
            throw;
        }
    });
}

void ConnectionSql::close()
{
    // Allows a close after an open that failed.
    if (c_.isOpen())
        c_.close();
}

void MemorySql::open()
{
    if (!openError_.isEmpty())
        throw db::DbError(QStringLiteral("-1"), openError_);
    open_ = true;
}

db::Recordset MemorySql::execute(const QString& sql, const QVariantList&)
{
    if (!open_)
        throw db::DbError(db::errors::ObjectClosed,
                          QStringLiteral("Operation is not allowed when the object is closed."));
    // Recorded before the lookup, so a failing text is listed too, while one refused as closed is
    // not.
    executed_.append(sql);
    // An error wins over rows registered for the same text.
    if (const auto e = errors_.constFind(sql); e != errors_.constEnd())
        throw db::DbError(QStringLiteral("-1"), e.value());
    if (const auto a = answers_.constFind(sql); a != answers_.constEnd())
        return a.value();
    return {};
}

void MemorySql::close() { open_ = false; }

}  // namespace reports
