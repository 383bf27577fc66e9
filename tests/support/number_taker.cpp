// Takes new numbers from table Numbers the way every save does: inside a
// save transaction that locks the table, one more than the largest in use.
//   number_taker CONNECTION-STRING COUNT
#include "common/db/connection.h"
#include "common/db/dberror.h"
#include "common/db/transaction.h"
#include "guard/registration.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    db::guard::registerGuard();
    if (argc != 3)
        return 2;
    db::Connection c(QStringLiteral("R"));
    c.setDataSource(QString::fromLocal8Bit(argv[1]));
    const int count = std::atoi(argv[2]);
    const qint64 pid = QCoreApplication::applicationPid();
    try {
        for (int i = 0; i < count; ++i) {
            c.open();
            {
                db::SaveTransaction tx(c, {QStringLiteral("Numbers")});
                const int n = db::nextNumber(c, QStringLiteral("Numbers"), QStringLiteral("N"));
                c.execute(QStringLiteral("insert into Numbers values (?, ?)"), {n, pid});
                tx.commit();
            }
            c.close();
        }
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(e.number()), qPrintable(e.description()));
        return 1;
    }
    return 0;
}
