#pragma once

#include "common/db/dberror.h"
#include "common/db/recordset.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

namespace db { class Connection; }

namespace reports {

// The one way the report engine reaches the database: the administrator's
// SQL text in, with the parameter values bound to its "?" markers, a
// recordset (empty for a statement that returns none) out, or a
// db::DbError. A run opens it at its start and closes it at its end.
class ReportSql {
public:
    virtual ~ReportSql() = default;
    virtual void open() = 0;
    // A query of the report (the main query, a SELECT statement line), with
    // `values` bound to its markers: it only reads.
    virtual db::Recordset read(const QString& sql, const QVariantList& values) = 0;
    // A change statement of the report's statement lists.
    virtual db::Recordset execute(const QString& sql, const QVariantList& values) = 0;
    db::Recordset read(const QString& sql) { return read(sql, {}); }
    db::Recordset execute(const QString& sql) { return execute(sql, {}); }
    virtual void close() = 0;
};

// Over a connection of the data environment (the report window's `C`). The
// report's SQL is text the administrator stored on purpose and runs as it
// stands: a query read-only and within the reports' time limit
// (db::executeReadOnly), a change statement as written (on SQLite it can
// neither touch a file nor load code all the same); a transaction that a
// statement leaves open is rolled back after it.
//
// Each statement runs through `runner` when one is given: the report window
// passes one that runs it on a thread of its own that the user can stop
// (ui::Busy); the statement runs wholly inside the call it is given.
class ConnectionSql : public ReportSql {
public:
    using Runner = std::function<db::Recordset(const std::function<db::Recordset()>&)>;
    explicit ConnectionSql(db::Connection& c, Runner runner = {}) : c_(c), runner_(std::move(runner)) {}
    using ReportSql::execute;
    using ReportSql::read;
    void open() override;
    db::Recordset read(const QString& sql, const QVariantList& values) override;
    db::Recordset execute(const QString& sql, const QVariantList& values) override;
    void close() override;

private:
    db::Recordset through(const std::function<db::Recordset()>& statement)
    {
        return runner_ ? runner_(statement) : statement();
    }
    db::Connection& c_;
    Runner runner_;
};

// Rows served from memory, for tests and measurements: each SQL text is
// answered by the recordset or the error given for it; any other text runs as
// a statement with no rows. Every text read or executed is kept in order.
class MemorySql : public ReportSql {
public:
    void answer(const QString& sql, db::Recordset rows) { answers_.insert(sql, std::move(rows)); }
    void fail(const QString& sql, const QString& description)
    {
        errors_.insert(sql, description);
    }
    // Makes open() fail with this description (empty: open succeeds).
    void failOpen(const QString& description) { openError_ = description; }

    using ReportSql::execute;
    using ReportSql::read;
    void open() override;
    db::Recordset read(const QString& sql, const QVariantList& values) override { return execute(sql, values); }
    db::Recordset execute(const QString& sql, const QVariantList& values) override;
    void close() override;

    const QStringList& executed() const { return executed_; }
    bool isOpen() const { return open_; }

private:
    QHash<QString, db::Recordset> answers_;
    QHash<QString, QString> errors_;
    QString openError_;
    QStringList executed_;
    bool open_ = false;
};

}  // namespace reports
