/*
 * Builds the messages for saves refused because of another workstation, and recognises lock waits.
 * changedElsewhereText puts the sentence together from the record, the changes and the reload
 * hint; ChangedElsewhere hands it to SaveRefused, and changeText words a single change for that
 * list.
 */
#include "common/db/asshown.h"

#include <QSet>

#include <algorithm>

namespace db {

namespace {

QString quoted(const QString& value)
{
    // Null is asked first because a null QString is empty too, and would be shown as "empty"
    // instead of "none".
    if (value.isNull())
        return QStringLiteral("none");
    if (value.trimmed().isEmpty())
        return QStringLiteral("empty");
    return QLatin1Char('"') + value + QLatin1Char('"');
}

}  // namespace

QString changedElsewhereText(const QString& what, const QStringList& changes, const QString& reload)
{
    QString text = QStringLiteral("Another workstation changed %1 since this screen was loaded").arg(what);
    if (!changes.isEmpty())
        text += QStringLiteral(" (%1)").arg(changes.join(QStringLiteral("; ")));
    text += QStringLiteral(". Nothing was saved: ");
    text += reload.isEmpty() ? QStringLiteral("load it again and make your change there") : reload;
    text += QLatin1Char('.');
    return text;
}

ChangedElsewhere::ChangedElsewhere(const QString& what, const QStringList& changes, const QString& reload)
    : SaveRefused(changedElsewhereText(what, changes, reload))
{
}

QString changeText(const QString& name, const QString& shown, const QString& now)
{
    return QStringLiteral("%1: %2 on this screen, %3 now").arg(name, quoted(shown), quoted(now));
}

bool isLockWait(const DbError& e)
{
    // PostgreSQL: lock_timeout ran out (lock_not_available). SQLite: the
    // busy handler gave up (SQLITE_BUSY 5, SQLITE_LOCKED 6).
    if (e.sqlState() == QLatin1String("55P03"))
        return true;
    // The numbers 5 and 6 are not enough by themselves: the driver's text must say "locked" as
    // well.
    return (e.number() == QLatin1String("5") || e.number() == QLatin1String("6")) &&
           e.description().contains(QLatin1String("locked"), Qt::CaseInsensitive);
}

DbError lockWaitError(const DbError& e)
{
    // The number, the SQLSTATE and the driver's words are kept, the three things isLockWait tests.
    return DbError(e.number(),
                   QStringLiteral("Another workstation is saving at this moment, and this save could not wait for it "
                                  "any longer. Nothing was saved: the screen keeps what you entered; save again in a "
                                  "moment.\n%1")
                       .arg(e.description()),
                   e.sqlState());
}

}  // namespace db
