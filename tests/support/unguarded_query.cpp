// A program that forgets to put the guard of stored texts in place at start,
// and then works as every program does: connects, saves under a lock of the
// table it saves into, and runs an administrator's stored query.
//   unguarded_query CONNECTION-STRING PUT-IN-PLACE
// PUT-IN-PLACE says what it does put in place at start: "nothing", or
// "tables" (only the order in which saves lock the tables, through
// schema::registerTables). Prints what came of it on standard error; exits
// 0 when all of it ran, 3 when the connection was refused, 4 when a step
// after the connection was refused, 2 on wrong arguments.
#include "common/db/connection.h"
#include "common/db/dberror.h"
#include "common/db/transaction.h"
#include "guard/storedsql.h"
#include "schema/maintenance.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QString putInPlace = QString::fromLocal8Bit(argv[2]);
    if (putInPlace == QLatin1String("tables"))
        schema::registerTables();
    else if (putInPlace != QLatin1String("nothing"))
        return 2;
    db::Connection c(QStringLiteral("R"));
    c.setDataSource(QString::fromLocal8Bit(argv[1]));
    try {
        c.open();
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.description()));
        return 3;
    }
    try {
        c.execute(QStringLiteral("create table if not exists Kept (N integer)"));
        {
            db::SaveTransaction tx(c, {QStringLiteral("Kept")});
            c.execute(QStringLiteral("insert into Kept values (1)"));
            tx.commit();
        }
        const db::Recordset rs = db::executeStoredSelect(c, QStringLiteral("select N from Kept"));
        std::fprintf(stderr, "saved, and the stored query ran: %d rows\n", rs.rowCount());
        return 0;
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "connected, then: %s\n", qPrintable(e.description()));
        return 4;
    }
}
