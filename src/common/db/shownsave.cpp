#include "common/db/shownsave.h"

#include "common/db/connection.h"
#include "common/db/dberror.h"
#include "common/db/transaction.h"
#include "common/runtime.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSet>

#include <optional>

namespace db {

namespace {

// A date as QDate::toString(Qt::ISODate) writes it, without its printf:
// a save compares every date of the rows it shows, twice.
QString isoDate(const QDate& d)
{
    int y = 0, m = 0, day = 0;
    d.getDate(&y, &m, &day);
    if (!d.isValid() || y < 1 || y > 9999)
        return d.toString(Qt::ISODate);
    const auto digit = [](int n) { return QChar(char16_t(u'0' + n % 10)); };
    const QChar text[10] = {digit(y / 1000), digit(y / 100), digit(y / 10), digit(y), QLatin1Char('-'),
                            digit(m / 10),   digit(m),       QLatin1Char('-'), digit(day / 10), digit(day)};
    return QString(text, 10);
}

}  // namespace

QString cellText(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return rt::plainNumber(v.toDouble());
    case QMetaType::QDate:
        return isoDate(v.toDate());
    case QMetaType::QDateTime: {
        // A date kept in a date-and-time column reads back at midnight.
        const QDateTime t = v.toDateTime();
        return t.time() == QTime(0, 0) ? isoDate(t.date()) : t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    default:
        break;
    }
    QString text = rt::trimBlanks(v.toString());
    // SQLite hands a date back as the text it stores.
    if (text.size() == 19 && text.endsWith(QLatin1String(" 00:00:00")) && QDate::fromString(text.left(10), Qt::ISODate).isValid())
        text.truncate(10);
    return text;
}

namespace {

const QChar Between(0x1f);

QString joined(const Row& row, const QStringList& columns, const QString& separator = QString(Between))
{
    QStringList parts;
    for (const QString& c : columns)
        parts << cellText(row.value(c));
    return parts.join(separator);
}

QString keyOf(const ListRules& rules, const Row& row) { return joined(row, rules.key); }
QString identityOf(const ListRules& rules, const Row& row)
{
    return joined(row, rules.key) + QChar(0x1e) + joined(row, rules.compared);
}

QString nameOf(const ListRules& rules, const Row& row)
{
    return rules.nameOf ? rules.nameOf(row) : joined(row, rules.key, QStringLiteral(" / "));
}

QString valueOf(const ListRules& rules, const Row& row)
{
    return rules.valueOf ? rules.valueOf(row) : joined(row, rules.compared, QStringLiteral(", "));
}

// Which columns the user may change, key first.
QStringList changeable(const ListRules& rules) { return rules.key + rules.compared; }

// What the rows hold now of a shown row.
enum class Theirs { Stands, Changed, Removed };

// `base` (a row as it is now) with the user's values over it: every
// changeable column that `mine` holds otherwise than `shown`, and each
// count as it is now plus what the user added to it.
Row laidOver(const ListRules& rules, Row base, const Row& shown, const Row& mine)
{
    for (const QString& c : changeable(rules))
        if (cellText(mine.value(c)) != cellText(shown.value(c)))
            base.set(c, mine.value(c));
    for (const QString& c : rules.counted)
        base.set(c, base.value(c).toDouble() + (mine.value(c).toDouble() - shown.value(c).toDouble()));
    return base;
}

// A stored row the screen did not load, written over with what the screen
// holds: every changeable value the screen's, each count as it is now plus
// what the screen counted.
Row replaced(const ListRules& rules, Row base, const Row& mine)
{
    for (const QString& c : changeable(rules))
        base.set(c, mine.value(c));
    for (const QString& c : rules.counted)
        base.set(c, base.value(c).toDouble() + mine.value(c).toDouble());
    return base;
}

// `base` (a row as it is now, as the screen showed it) with every
// changeable value the screen's, and each count as it is now plus what the
// user added to it.
Row asScreen(const ListRules& rules, Row base, const Row& shown, const Row& mine)
{
    for (const QString& c : changeable(rules))
        base.set(c, mine.value(c));
    for (const QString& c : rules.counted)
        base.set(c, base.value(c).toDouble() + (mine.value(c).toDouble() - shown.value(c).toDouble()));
    return base;
}

bool sameAsShown(const ListRules& rules, const Row& shown, const Row& mine)
{
    if (identityOf(rules, shown) != identityOf(rules, mine))
        return false;
    for (const QString& c : rules.counted)
        if (cellText(shown.value(c)) != cellText(mine.value(c)))
            return false;
    return true;
}

}  // namespace

QList<EditedRow> withOrigins(const ListRules& rules, const QList<ShownRow>& shown, const QList<Row>& edited)
{
    QList<EditedRow> out;
    QList<bool> used(shown.size(), false);
    for (const Row& r : edited)
        out << EditedRow{r, -1};
    // Rows as shown first, then rows of a shown one's key.
    for (const bool exact : {true, false})
        for (EditedRow& e : out) {
            if (e.origin >= 0)
                continue;
            for (qsizetype i = 0; i < shown.size(); ++i)
                if (!used[i] && (exact ? identityOf(rules, shown[i].row) == identityOf(rules, e.row)
                                       : keyOf(rules, shown[i].row) == keyOf(rules, e.row))) {
                    used[i] = true;
                    e.origin = int(i);
                    break;
                }
        }
    return out;
}

QList<MergedRow> mergeList(const ListRules& rules, const QString& what, const QString& reload,
                           const QList<ShownRow>& shown, const QList<EditedRow>& edited, const QList<Row>& now,
                           const std::function<bool(const Row&)>& retired, bool loaded)
{
    // The shown rows found again in the rows now: as shown first, then by
    // their key (changed since), so that rows of one key pair off by value.
    // Each row now is looked up by its identity and its key, never by a
    // search through all of them: a list may hold thousands (every rate).
    QList<bool> taken(now.size(), false);
    QHash<QString, QList<int>> byIdentity, byKey;
    for (qsizetype j = 0; j < now.size(); ++j) {
        byIdentity[identityOf(rules, now[j])] << int(j);
        byKey[keyOf(rules, now[j])] << int(j);
    }
    // The first row now of `index`'s entry `value` not yet taken; -1 none.
    const auto take = [&](QHash<QString, QList<int>>& index, const QString& value) {
        const auto it = index.find(value);
        if (it == index.end())
            return -1;
        for (const int j : *it)
            if (!taken[j]) {
                taken[j] = true;
                return j;
            }
        return -1;
    };
    QList<int> nowOf(shown.size(), -1);
    QList<Theirs> theirs(shown.size(), Theirs::Removed);
    for (qsizetype i = 0; i < shown.size(); ++i)
        if ((nowOf[i] = take(byIdentity, identityOf(rules, shown[i].row))) >= 0)
            theirs[i] = Theirs::Stands;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (nowOf[i] >= 0)
            continue;
        if ((nowOf[i] = take(byKey, keyOf(rules, shown[i].row))) >= 0)
            theirs[i] = Theirs::Changed;
        // A row shown without a stored row still has none: as shown.
        else if (!shown[i].stored)
            theirs[i] = Theirs::Stands;
    }

    QList<int> editedOf(shown.size(), -1);
    for (qsizetype e = 0; e < edited.size(); ++e) {
        const int o = edited[e].origin;
        if (o >= 0 && o < shown.size() && editedOf[o] < 0)
            editedOf[o] = int(e);
    }

    QList<MergedRow> out;
    QStringList conflicts, notLoaded;
    const auto conflict = [&](const Row& named, const Row& before, const std::optional<Row>& current) {
        conflicts << changeText(nameOf(rules, named), valueOf(rules, before),
                                current ? valueOf(rules, *current) : QString());
    };
    for (qsizetype e = 0; e < edited.size(); ++e) {
        const Row& mine = edited[e].row;
        const int i = edited[e].origin;
        if (i >= 0 && i < shown.size() && editedOf[i] == e) {
            const ShownRow& s = shown[i];
            const bool changed = !sameAsShown(rules, s.row, mine);
            switch (theirs[i]) {
            case Theirs::Stands:
                // (A row shown without a stored one may stand now as it
                // was shown, stored meanwhile with the same values.)
                // Nobody else changed it: the screen's values are the row's
                // (what it never showed and each count as they are now).
                // A row shown without a stored one is written, as shown or
                // changed: the table gains it.
                if (nowOf[i] < 0)
                    out << MergedRow{mine, int(e), true, true};
                else
                    out << MergedRow{asScreen(rules, now[nowOf[i]], s.row, mine), int(e), true, changed};
                break;
            case Theirs::Changed: {
                const Row& current = now[nowOf[i]];
                if (!changed) {
                    out << MergedRow{current, int(e), false};
                    break;
                }
                QStringList clashes;
                for (const QString& c : changeable(rules)) {
                    const QString before = cellText(s.row.value(c)), m = cellText(mine.value(c)),
                                  t = cellText(current.value(c));
                    if (m != before && t != before && m != t)
                        clashes << c;
                }
                if (!clashes.isEmpty() && !rules.captions.isEmpty()) {
                    for (const QString& c : clashes) {
                        const auto text = [&](const Row& r) {
                            return rules.valueText ? rules.valueText(c, r.value(c)) : cellText(r.value(c));
                        };
                        conflicts << changeText(rules.captions.value(c.toLower(), c), text(s.row), text(current));
                    }
                } else if (!clashes.isEmpty())
                    conflict(s.row, s.row, current);
                else
                    out << MergedRow{laidOver(rules, current, s.row, mine), int(e), true, true};
                break;
            }
            case Theirs::Removed:
                if (changed)
                    conflict(s.row, s.row, std::nullopt);
                break;
            }
            continue;
        }
        // A row the user added: under a unique key, a stored row of that
        // key that the screen did not load decides.
        if (rules.uniqueKey) {
            if (const int j = take(byKey, keyOf(rules, mine)); j >= 0) {
                if (identityOf(rules, now[j]) == identityOf(rules, mine))
                    out << MergedRow{now[j], int(e), false};
                else if (rules.unloaded == ListRules::Unloaded::Replace)
                    out << MergedRow{replaced(rules, now[j], mine), int(e), true, true};
                else if (loaded)  // the list was loaded: the row came since
                    conflicts << changeText(nameOf(rules, mine), QString(), valueOf(rules, now[j]));
                else
                    notLoaded << (rules.notLoaded ? rules.notLoaded(mine)
                                                  : QStringLiteral("%1 is stored: load it first. Nothing was saved.")
                                                        .arg(nameOf(rules, mine)));
                continue;
            }
        }
        out << MergedRow{mine, int(e), true, true};
    }
    // The shown rows the user removed.
    for (qsizetype i = 0; i < shown.size(); ++i)
        if (editedOf[i] < 0 && theirs[i] == Theirs::Changed) {
            if (shown[i].stored)
                conflict(shown[i].row, shown[i].row, now[nowOf[i]]);
            else
                out << MergedRow{now[nowOf[i]], -1, false};  // a row shown without one, added elsewhere meanwhile
        }
    if (!notLoaded.isEmpty())
        throw NotLoaded(notLoaded.first());
    if (!conflicts.isEmpty())
        throw ChangedElsewhere(what, conflicts, reload);
    // The rows another workstation added meanwhile.
    for (qsizetype j = 0; j < now.size(); ++j)
        if (!taken[j] && !(retired && retired(now[j])))
            out << MergedRow{now[j], -1, false};
    return out;
}

void requireAsShown(Connection& c, const NamedRecord& r)
{
    QString where = r.where.isEmpty() ? QStringLiteral("Active = 'T'") : QStringLiteral("Active = 'T' and (%1)").arg(r.where);
    if (!r.order.isEmpty())
        where += QStringLiteral(" order by ") + r.order;
    // Only what is compared is read: the save names the record, it does
    // not write it, and a re-read inside every save should cost no more.
    QStringList columns = r.rules.compared;
    if (columns.isEmpty())
        columns << r.table->columns.front().name;
    QList<Row> now = readRows(c, *r.table, columns, where, r.whereParams);
    if (now.isEmpty() && !r.none)
        throw ChangedElsewhere(r.what, {changeText(nameOf(r.rules, r.shown), valueOf(r.rules, r.shown), QString())},
                               r.reload);
    Row current = now.isEmpty() ? *r.none : now.first();
    if (r.shownAs)
        r.shownAs(current);
    // Without captions the record is one thing to the user: said whole.
    if (r.rules.captions.isEmpty()) {
        if (joined(r.shown, r.rules.compared) != joined(current, r.rules.compared))
            throw ChangedElsewhere(r.what, {changeText(nameOf(r.rules, r.shown), valueOf(r.rules, r.shown), valueOf(r.rules, current))},
                                   r.reload);
        return;
    }
    QStringList changes;
    for (const QString& column : r.rules.compared) {
        if (cellText(r.shown.value(column)) == cellText(current.value(column)))
            continue;
        const auto text = [&](const Row& row) {
            return r.rules.valueText ? r.rules.valueText(column, row.value(column)) : cellText(row.value(column));
        };
        changes << changeText(r.rules.captions.value(column.toLower(), column), text(r.shown), text(current));
    }
    if (!changes.isEmpty())
        throw ChangedElsewhere(r.what, changes, r.reload);
}

namespace {

// The rows of a save that writes only what the user changed: each in place
// of the stored row of its key, a hundred rows to a statement.
void writeChanged(Connection& c, const ShownSave& s, const QList<MergedRow>& merged, const QList<Row>& now)
{
    QSet<QString> standing;
    for (const Row& r : now)
        standing.insert(identityOf(s.rules, r));
    QList<Row> rows;
    for (qsizetype i = 0; i < merged.size(); ++i) {
        if (!merged[i].mine || !merged[i].changed || standing.contains(identityOf(s.rules, merged[i].row)))
            continue;
        Row row = merged[i].row;
        if (s.complete)
            s.complete(row, merged[i], int(i));
        rows << row;
    }
    constexpr qsizetype PerStatement = 100;
    for (qsizetype from = 0; from < rows.size(); from += PerStatement) {
        RowReplacement rep;
        rep.table = s.table;
        rep.variant = s.variant;
        rep.whereParams = s.whereParams;
        QStringList keys;
        for (const Row& row : rows.mid(from, PerStatement)) {
            QStringList parts;
            for (const QString& k : s.rules.key) {
                parts << QStringLiteral("trim(%1) = ?").arg(k);
                rep.whereParams << cellText(row.value(k));
            }
            keys << QStringLiteral("(%1)").arg(parts.join(QStringLiteral(" and ")));
            rep.rows << row;
        }
        rep.where = (s.where.isEmpty() ? QString() : QStringLiteral("(%1) and ").arg(s.where)) +
                    QStringLiteral("(%1)").arg(keys.join(QStringLiteral(" or ")));
        replaceRows(c, rep);
    }
}

}  // namespace

QString writeAsShown(Connection& c, const ShownSave& s)
{
    if (!s.table)
        throw DbError(errors::BadArgument, QStringLiteral("No table to save rows in"));
    if (s.before)
        s.before(c);
    const QString current = s.where.isEmpty() ? QStringLiteral("Active = 'T'")
                                              : QStringLiteral("Active = 'T' and (%1)").arg(s.where);
    QList<Row> now = readRows(c, *s.table, current, s.whereParams);
    if (s.shownAs)
        for (Row& r : now)
            s.shownAs(r);
    if (!s.loaded && !now.isEmpty() && s.rules.unloaded == ListRules::Unloaded::Refuse)
        throw NotLoaded(s.rules.notLoaded ? s.rules.notLoaded(now.first())
                                          : QStringLiteral("%1 is stored: load it first. Nothing was saved.").arg(s.what));
    const QList<MergedRow> merged = mergeList(s.rules, s.what, s.reload, s.shown, s.edited, now, s.retired, s.loaded);
    if (s.check)
        if (const QString refusal = s.check(c, merged, now); !refusal.isEmpty())
            return refusal;
    if (s.changedOnly) {
        writeChanged(c, s, merged, now);
        return {};
    }
    RowReplacement rep;
    rep.table = s.table;
    rep.variant = s.variant;
    rep.where = s.where;
    rep.whereParams = s.whereParams;
    for (qsizetype i = 0; i < merged.size(); ++i) {
        Row row = merged[i].row;
        if (s.complete)
            s.complete(row, merged[i], int(i));
        rep.rows << row;
    }
    replaceRows(c, rep);
    return {};
}

QString saveAsShown(Connection& c, const ShownSave& s)
{
    if (!s.table)
        throw DbError(errors::BadArgument, QStringLiteral("No table to save rows in"));
    QStringList locks = s.locks;
    if (!locks.contains(s.table->name, Qt::CaseInsensitive))
        locks << s.table->name;
    SaveTransaction tx(c, locks);
    const QString refusal = writeAsShown(c, s);
    if (refusal.isEmpty())
        tx.commit();
    return refusal;
}

}  // namespace db
