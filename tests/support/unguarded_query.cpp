// A program that registers the program's tables but forgets the guard of
// stored texts, and then runs an administrator's stored query:
//   unguarded_query CONNECTION-STRING QUERY
// Prints what came of it on standard error; exits 0 when the query ran,
// 3 when it was refused, 2 on wrong arguments.
#include "common/db/connection.h"
#include "common/db/dberror.h"
#include "guard/storedsql.h"
#include "schema/maintenance.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    schema::registerTables();
    if (argc != 3)
        return 2;
    db::Connection c(QStringLiteral("R"));
    c.setDataSource(QString::fromLocal8Bit(argv[1]));
    try {
        c.open();
        const db::Recordset rs = db::executeStoredSelect(c, QString::fromLocal8Bit(argv[2]));
        std::fprintf(stderr, "ran: %d rows\n", rs.rowCount());
        return 0;
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.description()));
        return 3;
    }
}
