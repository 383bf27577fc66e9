#include "schema/settingsform_data.h"

#include "common/clock.h"
#include "common/db/asshown.h"
#include "common/db/dberror.h"
#include "common/db/rows.h"
#include "common/db/sqltext.h"
#include "common/db/transaction.h"
#include "common/runtime.h"
#include "common/session.h"
#include "schema/tables.h"

#include <QHash>

#include <optional>

namespace schema {

namespace {

const QString SystemC = QStringLiteral("SystemC");

// The row of one line as it is stored, its Icode the numeric value of
// `number`; a line that does not fit gives the refusal's words instead.
struct CheckedRow {
    QVariantList row;
    QString refusal;
};

CheckedRow checkedRow(db::Connection& c, const SettingLine& l, int line, const QString& number)
{
    // Checked as the fee query's run checks it, on this database's engine.
    if (!l.query.trimmed().isEmpty() && !db::sql::isSingleQuery(l.query, c.dialect().engine))
        return {{}, QStringLiteral("Line %1: a query must be one SELECT statement. Nothing was saved.").arg(line)};
    try {
        QVariantList row{QStringLiteral("T"), QStringLiteral("INS"), int(rt::val(number)), l.key, l.type, rt::val(l.numeric),
                         l.text, l.query, Session::userId(), Clock::today(), rt::timeText(Clock::time())};
        db::checkRow(schema::table(SystemC), row);
        return {row, {}};
    } catch (const db::DbError& e) {
        return {{}, QStringLiteral("Line %1: %2. Nothing was saved.").arg(line).arg(e.description())};
    } catch (const rt::OverflowError&) {
        return {{}, QStringLiteral("Line %1: the number is too large. Nothing was saved.").arg(line)};
    }
}

void writeLines(db::Connection& c, const QList<QVariantList>& rows)
{
    db::RowReplacement rep;
    rep.table = &schema::table(SystemC);
    rep.variant = db::Replace::MarkPInsertKeepP;
    rep.rows = rows;
    db::replaceRows(c, rep);
}

// A line by key: its key, and which of the lines of that key it is.
const QChar KeyMark(u'\n');

QStringList lineKeys(const QStringList& keys)
{
    QHash<QString, int> seen;
    QStringList out;
    for (const QString& k : keys) {
        const QString key = rt::trimBlanks(k);
        out << key + KeyMark + QString::number(++seen[key]);
    }
    return out;
}

// A line's values as compared: what the row keeps of them, read back, in
// the words of a refusal ("S | 0 | Reg Card"). A "|" in a value is written
// twice and empty values at the end are left out, so that two lines read
// alike only when their values are alike.
QString lineValue(const QString& type, const QString& numeric, const QString& text, const QString& query)
{
    double number = 0;
    try {
        number = rt::val(numeric);
    } catch (const rt::OverflowError&) {
        number = 0;  // refused by the check before any comparison
    }
    QStringList parts{rt::trimBlanks(type), QString::number(number, 'g', 15), rt::trimBlanks(text), rt::trimBlanks(query)};
    for (QString& p : parts)
        p.replace(QLatin1Char('|'), QStringLiteral("||"));
    while (parts.size() > 2 && parts.last().isEmpty())
        parts.removeLast();
    return parts.join(QStringLiteral(" | "));
}

using Stored = std::vector<std::array<QString, 5>>;

QStringList storedKeys(const Stored& lines)
{
    QStringList keys;
    for (const auto& l : lines)
        keys << l[0];
    return lineKeys(keys);
}

db::Keyed keyedStored(const Stored& lines)
{
    db::Keyed keyed;
    const QStringList keys = storedKeys(lines);
    for (std::size_t i = 0; i < lines.size(); ++i)
        keyed.insert(keys[int(i)], lineValue(lines[i][1], lines[i][2], lines[i][3], lines[i][4]));
    return keyed;
}

QString nameOfLine(const QString& lineKey)
{
    const QString key = lineKey.section(KeyMark, 0, 0);
    const QString nth = lineKey.section(KeyMark, 1);
    if (key.isEmpty())
        return QStringLiteral("blank line %1").arg(nth);
    return nth == QLatin1String("1") ? QStringLiteral("the key %1").arg(key)
                                     : QStringLiteral("the key %1, line %2").arg(key, nth);
}

}  // namespace

std::vector<std::array<QString, 5>> settingLines(db::Connection& c)
{
    db::Recordset rs = c.execute(QStringLiteral("select sckey, sctype, scnumeric, scstring, scquery from SystemC "
                                                "where Active = 'T' order by icode"));
    std::vector<std::array<QString, 5>> out;
    for (; !rs.eof(); rs.next())
        out.push_back({rs.textOr(0), rs.textOr(1), rs.textOr(2), rs.textOr(3), rs.textOr(4)});
    return out;
}

QString saveSettingLines(db::Connection& c, const std::vector<SettingLine>& lines)
{
    QList<QVariantList> rows;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        CheckedRow checked = checkedRow(c, lines[i], int(i) + 1, lines[i].number);
        if (!checked.refusal.isEmpty())
            return checked.refusal;
        rows << checked.row;
    }
    db::SaveTransaction tx(c, {SystemC});
    writeLines(c, rows);
    tx.commit();
    return {};
}

QString saveSettingLines(db::Connection& c, const Stored& shown, const std::vector<SettingLine>& lines)
{
    // Every line of the grid is checked before anything is read or written.
    QList<QVariantList> gridRows;
    QStringList gridKeyTexts;
    db::Keyed edited;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        CheckedRow checked = checkedRow(c, lines[i], int(i) + 1, QString::number(i + 1));
        if (!checked.refusal.isEmpty())
            return checked.refusal;
        gridRows << checked.row;
        gridKeyTexts << lines[i].key;
    }
    const QStringList gridKeys = lineKeys(gridKeyTexts);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const SettingLine& l = lines[i];
        edited.insert(gridKeys[int(i)], lineValue(l.type, l.numeric, l.text, l.query));
    }

    db::SaveTransaction tx(c, {SystemC});
    const Stored now = settingLines(c);
    const db::Keyed nowKeyed = keyedStored(now);
    const db::Keyed merged =
        db::mergeChanges(QStringLiteral("the system settings"), keyedStored(shown), edited, nowKeyed,
                         QStringLiteral("close System Settings and open it again"), nameOfLine);

    // The grid's lines in their order, each as typed unless the rows now
    // hold another workstation's values for it; then the lines added
    // elsewhere meanwhile.
    const QStringList nowKeys = storedKeys(now);
    const auto storedRow = [&](const QString& key) {
        const std::array<QString, 5>& l = now[std::size_t(nowKeys.indexOf(key))];
        return QVariantList{QStringLiteral("T"), QStringLiteral("INS"), 0, l[0], l[1], rt::val(l[2]), l[3], l[4],
                            Session::userId(), Clock::today(), rt::timeText(Clock::time())};
    };
    QList<QVariantList> rows;
    for (int i = 0; i < gridKeys.size(); ++i) {
        const QString& key = gridKeys[i];
        if (!merged.contains(key))
            continue;
        rows << (merged.value(key) == edited.value(key) ? gridRows[i] : storedRow(key));
    }
    for (const QString& key : nowKeys)
        if (merged.contains(key) && !edited.contains(key))
            rows << storedRow(key);
    for (int i = 0; i < rows.size(); ++i)
        rows[i][2] = i + 1;
    writeLines(c, rows);
    tx.commit();
    return {};
}

}  // namespace schema
