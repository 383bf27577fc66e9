#include "schema/settingsform_data.h"

#include "common/clock.h"
#include "common/db/dberror.h"
#include "common/db/rows.h"
#include "common/db/storedsql.h"
#include "common/db/transaction.h"
#include "common/runtime.h"
#include "common/session.h"
#include "schema/tables.h"

namespace schema {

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
    const db::TableDef& systemC = schema::table(QStringLiteral("SystemC"));
    QList<QVariantList> rows;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const SettingLine& l = lines[i];
        const int line = int(i) + 1;
        // Checked as the fee query's run checks it, on this database's engine.
        if (!l.query.trimmed().isEmpty() && !db::isSingleQuery(l.query, c.dialect().engine))
            return QStringLiteral("Line %1: a query must be one SELECT statement. Nothing was saved.").arg(line);
        QVariantList row;
        try {
            row = {QStringLiteral("T"), QStringLiteral("INS"), int(rt::val(l.number)), l.key, l.type, rt::val(l.numeric),
                   l.text, l.query, Session::userId(), Clock::today(), rt::timeText(Clock::time())};
            db::checkRow(systemC, row);
        } catch (const db::DbError& e) {
            return QStringLiteral("Line %1: %2. Nothing was saved.").arg(line).arg(e.description());
        } catch (const rt::OverflowError&) {
            return QStringLiteral("Line %1: the number is too large. Nothing was saved.").arg(line);
        }
        rows << row;
    }
    db::SaveTransaction tx(c);
    db::RowReplacement rep;
    rep.table = &systemC;
    rep.variant = db::Replace::MarkPInsertKeepP;
    rep.rows = rows;
    db::replaceRows(c, rep);
    tx.commit();
    return {};
}

}  // namespace schema
