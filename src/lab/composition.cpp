#include "lab/composition.h"

#include "common/clock.h"
#include "common/db/dataenv.h"
#include "common/db/names.h"
#include "common/db/rows.h"
#include "common/db/transaction.h"
#include "common/runtime.h"
#include "common/session.h"
#include "masters/tariffs.h"
#include "schema/tables.h"

namespace lab {

namespace {

// The first column of a select's rows, as texts.
QStringList namesFrom(const QString& sql)
{
    db::OpenScope r(db::D().R());
    return db::firstColumn(r->execute(sql));
}

}  // namespace

QStringList chargeNames()
{
    db::OpenScope r(db::D().R());
    return masters::tariffs::currentNames(*r, masters::tariffs::Tariff::Lab);
}

QStringList labDepartments()
{
    return namesFrom(QStringLiteral("select Name from LabsTypeM where Active = 'T' order by Name"));
}

std::vector<CompositionRow> loadComposition(const QString& charge)
{
    db::OpenScope r(db::D().R());
    db::Recordset rs = r->execute(
        QStringLiteral("select Type, Name, LabType, NormalValue, NormalResult from LabGroupM "
                       "where Active = 'T' and trim(Charge) = ? order by priority"),
        {rt::trimBlanks(charge)});
    std::vector<CompositionRow> rows;
    for (; !rs.eof(); rs.next())
        rows.push_back({rs.textOr(0), rs.textOr(1), rs.textOr(2), rs.textOr(3), rs.textOr(4)});
    return rows;
}

void saveComposition(const QString& charge, const std::vector<CompositionRow>& rows)
{
    const db::TableDef& table = schema::table(QStringLiteral("LabGroupM"));
    const QDate today = Clock::today();
    const QString time = rt::timeText(Clock::time());
    db::RowReplacement rep;
    rep.table = &table;
    rep.variant = db::Replace::MarkFInsert;
    rep.where = QStringLiteral("trim(Charge) = ?");
    rep.whereParams = {rt::trimBlanks(charge)};
    int i = 0;
    for (const CompositionRow& row : rows) {
        ++i;
        rep.rows << QVariantList{QStringLiteral("T"), QStringLiteral("Zem"), i,          row.labType,
                                 row.type,            charge,               row.name,   row.name,
                                 row.normalValue,     row.normalResult,     i,          Session::userId(),
                                 today,               time};
    }
    db::OpenScope r(db::D().R());
    db::SaveTransaction tx(*r, {table.name});
    db::replaceRows(*r, rep);
    tx.commit();
}

std::vector<ComponentTest> componentTests(const QString& charge)
{
    db::OpenScope r(db::D().R());
    db::Recordset rs = r->execute(
        QStringLiteral("select LabType, Type, Name, NormalValue, NormalResult, priority from LabGroupM "
                       "where Active = 'T' and trim(Charge) = ? and trim(Test) <> '' order by priority"),
        {rt::trimBlanks(charge)});
    std::vector<ComponentTest> tests;
    for (; !rs.eof(); rs.next())
        tests.push_back({rs.textOr(0), rs.textOr(1), rs.textOr(2), rs.textOr(3), rs.textOr(4), rt::valueText(rs.value(5))});
    return tests;
}

}  // namespace lab
