#include "schema/settingsform_data.h"

#include "common/clock.h"
#include "common/db/asshown.h"
#include "common/db/dberror.h"
#include "common/db/rows.h"
#include "common/db/shownsave.h"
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
    db::Row row;
    QString refusal;
};

CheckedRow checkedRow(db::Connection& c, const SettingLine& l, int line)
{
    // Checked as the fee query's run checks it, on this database's engine.
    if (!l.query.trimmed().isEmpty() && !db::sql::isSingleQuery(l.query, c.dialect().engine))
        return {{}, QStringLiteral("Line %1: a query must be one SELECT statement. Nothing was saved.").arg(line)};
    try {
        db::Row row{{QStringLiteral("Active"), QStringLiteral("T")},
                    {QStringLiteral("Code"), QStringLiteral("INS")},
                    {QStringLiteral("Icode"), line},
                    // A key is read without blanks around it, as the grid
                    // shows it and as PostgreSQL compares a padded one.
                    {QStringLiteral("SCKey"), rt::trimBlanks(l.key)},
                    {QStringLiteral("SCType"), l.type},
                    {QStringLiteral("SCNumeric"), rt::val(l.numeric)},
                    {QStringLiteral("SCString"), l.text},
                    {QStringLiteral("SCQuery"), l.query},
                    {QStringLiteral("UserID"), Session::userId()},
                    {QStringLiteral("DateUp"), Clock::today()},
                    {QStringLiteral("TimeUp"), rt::timeText(Clock::time())}};
        // Named by the headings of the grid's columns.
        db::checkRow(schema::table(SystemC), row,
                     {{QStringLiteral("SCKey"), QStringLiteral("Key")},
                      {QStringLiteral("SCType"), QStringLiteral("Type")},
                      {QStringLiteral("SCString"), QStringLiteral("S")},
                      {QStringLiteral("SCQuery"), QStringLiteral("Q.Query")}});
        return {row, {}};
    } catch (const db::DbError& e) {
        return {{}, QStringLiteral("Line %1: %2. Nothing was saved.").arg(line).arg(e.description())};
    } catch (const rt::OverflowError&) {
        return {{}, QStringLiteral("Line %1: the number is too large. Nothing was saved.").arg(line)};
    }
}

// A line's values as compared: what the row keeps of them, read back, in
// the words of a refusal ("S | 0 | Reg Card"). A "|" in a value is written
// twice and empty values at the end are left out, so that two lines read
// alike only when their values are alike.
QString lineValue(const db::Row& r)
{
    QStringList parts{db::cellText(r.value(QStringLiteral("SCType"))), db::cellText(r.value(QStringLiteral("SCNumeric"))),
                      db::cellText(r.value(QStringLiteral("SCString"))), db::cellText(r.value(QStringLiteral("SCQuery")))};
    if (parts[1].isEmpty())
        parts[1] = QStringLiteral("0");
    for (QString& p : parts)
        p.replace(QLatin1Char('|'), QStringLiteral("||"));
    while (parts.size() > 2 && parts.last().isEmpty())
        parts.removeLast();
    return parts.join(QStringLiteral(" | "));
}

// The lines are told apart by their key and, where a key stands on
// several lines (the queries of one key, in order), by their values.
db::ListRules lineRules()
{
    db::ListRules rules;
    rules.key = {QStringLiteral("SCKey")};
    rules.uniqueKey = false;
    rules.compared = {QStringLiteral("SCType"), QStringLiteral("SCNumeric"), QStringLiteral("SCString"),
                      QStringLiteral("SCQuery")};
    rules.nameOf = [](const db::Row& r) {
        const QString key = db::cellText(r.value(QStringLiteral("SCKey")));
        return key.isEmpty() ? QStringLiteral("a blank line") : QStringLiteral("the key %1").arg(key);
    };
    rules.valueOf = lineValue;
    return rules;
}

db::Row lineRow(const std::array<QString, 5>& l)
{
    return {{QStringLiteral("SCKey"), l[0]},
            {QStringLiteral("SCType"), l[1]},
            {QStringLiteral("SCNumeric"), l[2].isEmpty() ? QVariant(0.0) : QVariant(rt::val(l[2]))},
            {QStringLiteral("SCString"), l[3]},
            {QStringLiteral("SCQuery"), l[4]}};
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

QString saveSettingLines(db::Connection& c, const std::vector<std::array<QString, 5>>& shown,
                         const std::vector<SettingLine>& lines)
{
    // Every line of the grid is checked before anything is read or written.
    QList<db::Row> edited;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        CheckedRow checked = checkedRow(c, lines[i], int(i) + 1);
        if (!checked.refusal.isEmpty())
            return checked.refusal;
        edited << checked.row;
    }
    db::ShownSave save;
    save.table = &schema::table(SystemC);
    save.variant = db::Replace::MarkPInsertKeepP;
    save.rules = lineRules();
    save.what = QStringLiteral("the system settings");
    save.reload = QStringLiteral("close System Settings and open it again");
    for (const auto& l : shown)
        save.shown << db::ShownRow{lineRow(l)};
    // The blank line below the stored ones, which a save stores as it stands.
    save.shown << db::ShownRow{lineRow({}), false};
    save.edited = db::withOrigins(save.rules, save.shown, edited);
    // Each stored line's Icode is its position; this desk's lines bear this
    // save's stamps, another desk's keep that desk's.
    save.complete = [&](db::Row& row, const db::MergedRow& m, int position) {
        row.set(QStringLiteral("Active"), QStringLiteral("T"));
        row.set(QStringLiteral("Icode"), position + 1);
        if (!m.mine)
            return;
        row.set(QStringLiteral("Code"), QStringLiteral("INS"));
        row.set(QStringLiteral("UserID"), Session::userId());
        row.set(QStringLiteral("DateUp"), Clock::today());
        row.set(QStringLiteral("TimeUp"), rt::timeText(Clock::time()));
    };
    return db::saveAsShown(c, save);
}

}  // namespace schema
