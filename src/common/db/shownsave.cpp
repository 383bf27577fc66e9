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

// A number as a screen shows it: none stored as 0, a text of digits as the
// number it holds ("1500.00" as 1500).
QString numberText(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("0");
    const QString text = cellText(v);
    if (text.isEmpty())
        return QStringLiteral("0");
    if (v.typeId() != QMetaType::QString)
        return text;
    bool ok = false;
    const double d = text.toDouble(&ok);
    return ok ? rt::plainNumber(d) : text;
}

// Whether two texts of a date column show the same value: a screen that
// shows a date only (the date of birth) shows a date stored with a time of
// day as that date.
bool sameDay(const QString& a, const QString& b)
{
    if (a == b)
        return true;
    const auto dayOf = [](const QString& longer, const QString& day) {
        return day.size() == 10 && longer.size() > 10 && longer.startsWith(day) && longer[10] == QLatin1Char(' ');
    };
    return dayOf(a, b) || dayOf(b, a);
}

}  // namespace

ValueReading::ValueReading(const ListRules& rules) : ValueReading(rules.table, rules.key + rules.compared + rules.counted)
{
}

ValueReading::ValueReading(const TableDef* table, const QStringList& columns)
{
    if (!table)
        return;
    for (const QString& c : columns) {
        const int i = table->columnIndex(c);
        if (i < 0)
            continue;
        const ColumnType type = table->columns[std::size_t(i)].type;
        const Kind kind = type == ColumnType::Char ? Kind::Text : type == ColumnType::DateTime ? Kind::Date : Kind::Number;
        // As the save names the column (looked up for every value of every
        // row, without making a text), and in lower case for any other spelling.
        kinds_.insert(c, kind);
        kinds_.insert(c.toLower(), kind);
    }
}

ValueReading::Kind ValueReading::kindOf(const QString& column) const
{
    if (kinds_.isEmpty())
        return Kind::Plain;
    if (const auto it = kinds_.constFind(column); it != kinds_.cend())
        return *it;
    return kinds_.value(column.toLower(), Kind::Plain);
}

QString ValueReading::text(const QString& column, const QVariant& v) const
{
    return kindOf(column) == Kind::Number ? numberText(v) : cellText(v);
}

bool ValueReading::same(const QString& column, const QVariant& a, const QVariant& b) const
{
    const QString x = text(column, a), y = text(column, b);
    return kindOf(column) == Kind::Date ? sameDay(x, y) : x == y;
}

QString ValueReading::hashText(const QString& column, const QVariant& v) const
{
    const QString t = text(column, v);
    return kindOf(column) == Kind::Date ? t.left(10) : t;
}

namespace {

// The groups of compared columns that move together: those the table
// declares (TableDef::meanings) and those the save adds, each cut to the
// columns the save compares (a column it does not read is no part of what
// either desk changed).
QList<QStringList> groupsOf(const ListRules& rules)
{
    QList<QStringList> declared = rules.together;
    if (rules.table)
        for (const ValueMeaning& m : rules.table->meanings)
            if (m.together)
                declared << m.columns;
    QList<QStringList> out;
    QSet<QString> seen;
    for (const QStringList& group : declared) {
        QStringList compared;
        for (const QString& c : group)
            if (rules.compared.contains(c, Qt::CaseInsensitive))
                compared << c;
        // A group the save declares again as its table does is one group.
        const QString name = compared.join(Between).toLower();
        if (compared.isEmpty() || seen.contains(name) || (compared.size() == 1 && group.size() > 1))
            continue;
        seen.insert(name);
        out << compared;
    }
    return out;
}

// The reading of the rules' columns, with the key and identity of a row as
// texts to look rows up by (a date by its day: rows found so are compared
// value by value before they are taken as one).
struct Reader {
    const ListRules& rules;
    ValueReading reading;
    QList<QStringList> together;
    explicit Reader(const ListRules& r) : rules(r), reading(r), together(groupsOf(r)) {}

    QString joined(const Row& row, const QStringList& columns) const
    {
        QStringList parts;
        for (const QString& c : columns)
            parts << reading.hashText(c, row.value(c));
        return parts.join(Between);
    }
    QString keyOf(const Row& row) const { return joined(row, rules.key); }
    QString identityOf(const Row& row) const { return keyOf(row) + QChar(0x1e) + joined(row, rules.compared); }
    bool same(const Row& a, const Row& b, const QStringList& columns) const
    {
        for (const QString& c : columns)
            if (!reading.same(c, a.value(c), b.value(c)))
                return false;
        return true;
    }
    bool sameIdentity(const Row& a, const Row& b) const { return same(a, b, rules.key) && same(a, b, rules.compared); }
};

QString plainJoined(const Row& row, const QStringList& columns, const QString& separator)
{
    QStringList parts;
    for (const QString& c : columns)
        parts << cellText(row.value(c));
    return parts.join(separator);
}

QString nameOf(const ListRules& rules, const Row& row)
{
    return rules.nameOf ? rules.nameOf(row) : plainJoined(row, rules.key, QStringLiteral(" / "));
}

QString valueOf(const ListRules& rules, const Row& row)
{
    return rules.valueOf ? rules.valueOf(row) : plainJoined(row, rules.compared, QStringLiteral(", "));
}

// Which columns the user may change, key first.
QStringList changeable(const ListRules& rules) { return rules.key + rules.compared; }

// What the rows hold now of a shown row.
enum class Theirs { Stands, Changed, Removed };

// `base` (a row as it is now) with the user's values over it: every
// changeable column that `mine` holds otherwise than `shown`, and each
// count as it is now plus what the user added to it.
Row laidOver(const Reader& r, Row base, const Row& shown, const Row& mine)
{
    for (const QString& c : changeable(r.rules))
        if (!r.reading.same(c, mine.value(c), shown.value(c)))
            base.set(c, mine.value(c));
    for (const QString& c : r.rules.counted)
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

bool sameAsShown(const Reader& r, const Row& shown, const Row& mine)
{
    return r.sameIdentity(shown, mine) && r.same(shown, mine, r.rules.counted);
}

// The columns of a row changed on both desks that refuse a merge: a value
// changed to different texts, or a part of a value that belongs together
// (the table's groups and ListRules::together) changed on one desk while
// another part of it, or the same, changed on the other, unless both left
// it alike. Such a value is said by the parts both changed differently, or,
// where the desks changed different parts, by those the other desk changed.
QStringList clashes(const Reader& r, const Row& shown, const Row& mine, const Row& current)
{
    const auto changed = [&](const Row& row, const QString& c) { return !r.reading.same(c, shown.value(c), row.value(c)); };
    const auto both = [&](const QString& c) {
        return changed(mine, c) && changed(current, c) && !r.reading.same(c, mine.value(c), current.value(c));
    };
    QStringList out;
    QSet<QString> grouped;
    for (const QStringList& group : r.together) {
        bool here = false, there = false, alike = true;
        QStringList differently, theirs;
        for (const QString& c : group) {
            grouped.insert(c.toLower());
            here = here || changed(mine, c);
            there = there || changed(current, c);
            alike = alike && r.reading.same(c, mine.value(c), current.value(c));
            if (both(c))
                differently << c;
            if (changed(current, c))
                theirs << c;
        }
        if (here && there && !alike)
            out << (differently.isEmpty() ? theirs : differently);
    }
    for (const QString& c : changeable(r.rules))
        if (!grouped.contains(c.toLower()) && both(c))
            out << c;
    return out;
}

}  // namespace

QList<EditedRow> withOrigins(const ListRules& rules, const QList<ShownRow>& shown, const QList<Row>& edited)
{
    const Reader r(rules);
    QList<EditedRow> out;
    QList<bool> used(shown.size(), false);
    for (const Row& row : edited)
        out << EditedRow{row, -1};
    // Rows as shown first, then rows of a shown one's key.
    for (const bool exact : {true, false})
        for (EditedRow& e : out) {
            if (e.origin >= 0)
                continue;
            for (qsizetype i = 0; i < shown.size(); ++i)
                if (!used[i] && (exact ? r.sameIdentity(shown[i].row, e.row) : r.same(shown[i].row, e.row, rules.key))) {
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
    const Reader r(rules);
    // Each row now is looked up by its identity and its key, never by a
    // search through all of them: a list may hold thousands (every rate).
    QList<bool> taken(now.size(), false);
    QHash<QString, QList<int>> byIdentity, byKey;
    for (qsizetype j = 0; j < now.size(); ++j) {
        byIdentity[r.identityOf(now[j])] << int(j);
        byKey[r.keyOf(now[j])] << int(j);
    }
    // The first row now not yet taken that is `row` in its identity (or,
    // `byItsKey`, in its key); -1 none. A row the user added is never one
    // the save retires (a placeholder no screen shows).
    const auto take = [&](const Row& row, bool byItsKey, bool added = false) {
        QHash<QString, QList<int>>& index = byItsKey ? byKey : byIdentity;
        const auto it = index.find(byItsKey ? r.keyOf(row) : r.identityOf(row));
        if (it == index.end())
            return -1;
        for (const int j : *it)
            if (!taken[j] && !(added && retired && retired(now[j])) &&
                (byItsKey ? r.same(row, now[j], rules.key) : r.sameIdentity(row, now[j]))) {
                taken[j] = true;
                return j;
            }
        return -1;
    };

    QList<int> editedOf(shown.size(), -1);
    for (qsizetype e = 0; e < edited.size(); ++e) {
        const int o = edited[e].origin;
        if (o >= 0 && o < shown.size() && editedOf[o] < 0)
            editedOf[o] = int(e);
    }
    // What the user did with each shown row: changed it, removed it, or left it.
    enum Did { Changed, Removed, Left };
    QList<Did> did(shown.size(), Left);
    for (qsizetype i = 0; i < shown.size(); ++i)
        did[i] = editedOf[i] < 0 ? Removed : sameAsShown(r, shown[i].row, edited[editedOf[i]].row) ? Left : Changed;

    // The shown rows found again in the rows now: as shown first, then by
    // their key (changed since), so that rows of one key pair off by value.
    // Among rows alike, those the user changed or removed take the rows
    // still as shown first, and those the user left take the rows changed
    // since: each desk's change of one of three twins stands.
    QList<int> nowOf(shown.size(), -1);
    QList<Theirs> theirs(shown.size(), Theirs::Removed);
    for (const Did first : {Changed, Removed, Left})
        for (qsizetype i = 0; i < shown.size(); ++i)
            if (did[i] == first && (nowOf[i] = take(shown[i].row, false)) >= 0)
                theirs[i] = Theirs::Stands;
    for (const Did first : {Left, Changed, Removed})
        for (qsizetype i = 0; i < shown.size(); ++i) {
            if (did[i] != first || nowOf[i] >= 0)
                continue;
            if ((nowOf[i] = take(shown[i].row, true)) >= 0)
                theirs[i] = Theirs::Changed;
            // A row shown without a stored row still has none: as shown.
            else if (!shown[i].stored)
                theirs[i] = Theirs::Stands;
        }

    QList<MergedRow> out;
    QStringList conflicts, notLoaded;
    const auto conflict = [&](const Row& named, const Row& before, const std::optional<Row>& current) {
        conflicts << changeText(nameOf(rules, named), valueOf(rules, before),
                                current ? valueOf(rules, *current) : QString());
    };
    // The rows the user added, as another desk may have added them
    // meanwhile: one equal in key and values is that row, written once.
    QList<int> addedAs(edited.size(), -1);
    for (qsizetype e = 0; e < edited.size(); ++e) {
        const int i = edited[e].origin;
        if (!(i >= 0 && i < shown.size() && editedOf[i] == e))
            addedAs[e] = take(edited[e].row, false, true);
    }
    for (qsizetype e = 0; e < edited.size(); ++e) {
        const Row& mine = edited[e].row;
        const int i = edited[e].origin;
        if (i >= 0 && i < shown.size() && editedOf[i] == e) {
            const ShownRow& s = shown[i];
            const bool changed = did[i] == Changed;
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
                const QStringList both = clashes(r, s.row, mine, current);
                if (!both.isEmpty() && !rules.captions.isEmpty()) {
                    for (const QString& c : both) {
                        const auto text = [&](const Row& row) {
                            return rules.valueText ? rules.valueText(c, row.value(c)) : cellText(row.value(c));
                        };
                        conflicts << changeText(rules.captions.value(c.toLower(), c), text(s.row), text(current));
                    }
                } else if (!both.isEmpty())
                    conflict(s.row, s.row, current);
                else
                    out << MergedRow{laidOver(r, current, s.row, mine), int(e), true, true};
                break;
            }
            case Theirs::Removed:
                if (changed)
                    conflict(s.row, s.row, std::nullopt);
                break;
            }
            continue;
        }
        if (addedAs[e] >= 0) {
            out << MergedRow{now[addedAs[e]], int(e), false};
            continue;
        }
        // A row the user added under a key another row stored now holds
        // that the screen did not load: under a unique key that row is the
        // one the user typed; under any key it came since a loaded list was
        // read, and only the user or the other desk can say which stays.
        // A screen that replaces a record it did not load replaces only one
        // that stood when it was loaded: one stored since came from another
        // desk, which this screen never knew of.
        if (const int j = take(mine, true, true); j >= 0) {
            const bool replaces = rules.uniqueKey && rules.unloaded == ListRules::Unloaded::Replace;
            if (replaces && (!rules.stoodAtLoad || rules.stoodAtLoad(now[j])))
                out << MergedRow{replaced(rules, now[j], mine), int(e), true, true};
            else if (loaded || replaces)  // the row came since the screen was loaded
                conflicts << changeText(nameOf(rules, mine), QString(), valueOf(rules, now[j]));
            else
                notLoaded << (rules.notLoaded ? rules.notLoaded(mine)
                                              : QStringLiteral("%1 is stored: load it first. Nothing was saved.")
                                                    .arg(nameOf(rules, mine)));
            continue;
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
    // The rows another workstation added meanwhile stay, whether the list
    // was loaded with rows or empty: only a row added here under a key one
    // of them holds (above) clashes with them.
    QList<int> elsewhere;
    for (qsizetype j = 0; j < now.size(); ++j)
        if (!taken[j] && !(retired && retired(now[j])))
            elsewhere << int(j);
    if (!notLoaded.isEmpty())
        throw NotLoaded(notLoaded.first());
    if (!conflicts.isEmpty())
        throw ChangedElsewhere(what, conflicts, reload);
    for (const int j : elsewhere)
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
    const Row current = now.isEmpty() ? *r.none : now.first();
    const ValueReading reading(r.table, r.rules.compared);
    QStringList changed;
    for (const QString& column : r.rules.compared)
        if (!reading.same(column, r.shown.value(column), current.value(column)))
            changed << column;
    if (changed.isEmpty())
        return;
    // Without captions the record is one thing to the user: said whole.
    if (r.rules.captions.isEmpty())
        throw ChangedElsewhere(r.what, {changeText(nameOf(r.rules, r.shown), valueOf(r.rules, r.shown), valueOf(r.rules, current))},
                               r.reload);
    QStringList changes;
    for (const QString& column : changed) {
        const auto text = [&](const Row& row) {
            return r.rules.valueText ? r.rules.valueText(column, row.value(column)) : cellText(row.value(column));
        };
        changes << changeText(r.rules.captions.value(column.toLower(), column), text(r.shown), text(current));
    }
    throw ChangedElsewhere(r.what, changes, r.reload);
}

namespace {

// Every value a save merges from two desks is one whose table says what it
// means (together with others, or on its own): a column compared without
// it would be merged by a rule nobody chose.
void requireMeanings(const TableDef& table, const ListRules& rules)
{
    for (const QString& c : rules.compared + rules.counted)
        if (!table.meaningOf(c))
            throw DbError(errors::BadArgument,
                          QStringLiteral("Table %1 does not say what its column %2 means to a save").arg(table.name, c));
}

// The rows of a save that writes only what the user changed: each in place
// of the stored row of its key, a hundred rows to a statement.
void writeChanged(Connection& c, const ShownSave& s, const ListRules& rules, const QList<MergedRow>& merged,
                  const QList<Row>& now)
{
    const Reader r(rules);
    QHash<QString, QList<int>> standing;
    for (qsizetype j = 0; j < now.size(); ++j)
        standing[r.identityOf(now[j])] << int(j);
    const auto stands = [&](const Row& row) {
        for (const int j : standing.value(r.identityOf(row)))
            if (r.sameIdentity(row, now[j]))
                return true;
        return false;
    };
    QList<Row> rows;
    for (qsizetype i = 0; i < merged.size(); ++i) {
        if (!merged[i].mine || !merged[i].changed || stands(merged[i].row))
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
    const QList<Row> now = readRows(c, *s.table, current, s.whereParams);
    // The rows now are compared as the table's columns show on a screen,
    // and merged as the table says its values belong together.
    ListRules rules = s.rules;
    rules.table = s.table;
    requireMeanings(*s.table, rules);
    if (!s.loaded && !now.isEmpty() && s.rules.unloaded == ListRules::Unloaded::Refuse)
        throw NotLoaded(s.rules.notLoaded ? s.rules.notLoaded(now.first())
                                          : QStringLiteral("%1 is stored: load it first. Nothing was saved.").arg(s.what));
    const QList<MergedRow> merged = mergeList(rules, s.what, s.reload, s.shown, s.edited, now, s.retired, s.loaded);
    if (s.check)
        if (const QString refusal = s.check(c, merged, now); !refusal.isEmpty())
            return refusal;
    if (s.changedOnly) {
        writeChanged(c, s, rules, merged, now);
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
