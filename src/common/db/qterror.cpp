/*
 * Turns an error from Qt into a DbError, with -1 for a blank number and three texts tried in turn.
 */
#include "common/db/qterror.h"

#include <QSqlError>

namespace db {

DbError toDbError(const QSqlError& e)
{
    QString number = e.nativeErrorCode().trimmed();
    if (number.isEmpty())
        number = QStringLiteral("-1");
    QString text = e.databaseText().trimmed();
    if (text.isEmpty())
        text = e.driverText().trimmed();
    if (text.isEmpty())
        text = e.text().trimmed();
    return DbError(number, text);
}

}  // namespace db
