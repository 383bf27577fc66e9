#include "common/db/asshown.h"

#include <QSet>

#include <algorithm>

namespace db {

namespace {

QString quoted(const QString& value)
{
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

void requireAsShown(const QString& what, const Shown& shown, const Shown& now, const QString& reload)
{
    QStringList changes;
    const qsizetype n = std::max(shown.size(), now.size());
    for (qsizetype i = 0; i < n; ++i) {
        // A value on one side only: the record is gone, or was not there.
        if (i >= shown.size() || i >= now.size()) {
            const ShownValue& one = i < shown.size() ? shown[i] : now[i];
            changes << changeText(one.name, i < shown.size() ? one.value : QString(),
                                  i < now.size() ? one.value : QString());
            continue;
        }
        // Empty and Null read alike, as a screen shows them.
        if (shown[i].value != now[i].value)
            changes << changeText(shown[i].name, shown[i].value, now[i].value);
    }
    if (!changes.isEmpty())
        throw ChangedElsewhere(what, changes, reload);
}

QStringList changedKeys(const Keyed& loaded, const Keyed& edited)
{
    QStringList keys;
    QSet<QString> seen;
    for (const Keyed* side : {&loaded, &edited})
        for (auto it = side->cbegin(); it != side->cend(); ++it) {
            if (seen.contains(it.key()))
                continue;
            seen.insert(it.key());
            if (loaded.contains(it.key()) != edited.contains(it.key()) ||
                loaded.value(it.key()) != edited.value(it.key()))
                keys << it.key();
        }
    return keys;
}

Keyed mergeChanges(const QString& what, const Keyed& loaded, const Keyed& edited, const Keyed& now,
                   const QString& reload, const std::function<QString(const QString&)>& nameOf)
{
    Keyed merged = now;
    QStringList conflicts;
    const auto valueIn = [](const Keyed& side, const QString& key) {
        return side.contains(key) ? side.value(key) : QString();
    };
    for (const QString& key : changedKeys(loaded, edited)) {
        const QString before = valueIn(loaded, key), mine = valueIn(edited, key), theirs = valueIn(now, key);
        const bool theirsUnchanged = now.contains(key) == loaded.contains(key) && theirs == before;
        const bool sameAsMine = now.contains(key) == edited.contains(key) && theirs == mine;
        if (!theirsUnchanged && !sameAsMine) {
            const QString name = nameOf ? nameOf(key) : key;
            conflicts << changeText(name, before, theirs);
            continue;
        }
        if (edited.contains(key))
            merged.insert(key, mine);
        else
            merged.remove(key);
    }
    if (!conflicts.isEmpty())
        throw ChangedElsewhere(what, conflicts, reload);
    return merged;
}

bool isLockWait(const DbError& e)
{
    // PostgreSQL: lock_timeout ran out (lock_not_available). SQLite: the
    // busy handler gave up (SQLITE_BUSY 5, SQLITE_LOCKED 6).
    if (e.sqlState() == QLatin1String("55P03"))
        return true;
    return (e.number() == QLatin1String("5") || e.number() == QLatin1String("6")) &&
           e.description().contains(QLatin1String("locked"), Qt::CaseInsensitive);
}

DbError lockWaitError(const DbError& e)
{
    return DbError(e.number(),
                   QStringLiteral("Another workstation is saving at this moment, and this save could not wait for it "
                                  "any longer. Nothing was saved: the screen keeps what you entered; save again in a "
                                  "moment.\n%1")
                       .arg(e.description()),
                   e.sqlState());
}

}  // namespace db
