#include "masters/doctortype_data.h"

#include "common/clock.h"
#include "common/db/asshown.h"
#include "common/db/dberror.h"
#include "common/db/rows.h"
#include "common/db/shownsave.h"
#include "common/db/transaction.h"
#include "common/runtime.h"
#include "common/session.h"
#include "common/typednumber.h"
#include "masters/numbers.h"
#include "schema/tables.h"

#include <QSet>

#include <array>

namespace masters {

namespace {

using Amounts = std::array<double, 3>;
using PairKey = QPair<QString, QString>;

// A fee row's three amounts as the grid shows them: a missing row or amount
// as 0, a stored one as the text the grid wrote, read back as typed.
Amounts shownAmounts(const DoctorTypeFees& f)
{
    const std::optional<double> stored[3] = {f.regAmt, f.amount, f.share};
    Amounts out{};
    for (int k = 0; k < 3; ++k)
        out[k] = stored[k] ? rt::typedNumber(rt::plainNumber(*stored[k])).value_or(*stored[k]) : 0.0;
    return out;
}

// Fees in the words of a refusal: "Regn Amt 50, Amount 300, Doc Share 200".
QString feesText(const Amounts& a)
{
    QStringList parts;
    for (int k = 0; k < 3; ++k)
        parts << DoctorTypeFeeHeadings[k] + QLatin1Char(' ') + rt::plainNumber(a[k]);
    return parts.join(QStringLiteral(", "));
}

}  // namespace

std::vector<WardPair> wardPairs(db::Connection& c)
{
    db::Recordset rs = c.execute(QStringLiteral("select company, name from wardM where active = 'T' order by company,name"));
    std::vector<WardPair> out;
    for (; !rs.eof(); rs.next())
        out.push_back({rs.textOr(0), rs.textOr(1)});
    return out;
}

QString saveDoctorTypeFees(db::Connection& c, const QString& typedType, const QString& typedVisit,
                           const std::vector<DoctorTypeFeeRow>& rows, const std::optional<LoadedFees>& loaded)
{
    // A slice is known by its doctor type and visit type without blanks
    // around them, as the fee lookups of the visits find it on either engine.
    const QString type = rt::trimBlanks(typedType), visit = rt::trimBlanks(typedVisit);
    const db::TableDef& table = schema::table(QStringLiteral("DoctorTypeM"));
    QList<db::Row> values;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const DoctorTypeFeeRow& r = rows[i];
        // A fee is the number typed, never the number a text begins with
        // ("1.2.3" is refused, not stored as 1.2). A minus stays possible:
        // the cells take one on purpose.
        QString refusal;
        std::optional<double> amounts[3];
        const QString* texts[3] = {&r.regAmt, &r.amount, &r.share};
        for (int k = 0; k < 3; ++k) {
            amounts[k] = typedAmount(DoctorTypeFeeHeadings[k], *texts[k], Sign::Any, refusal);
            if (!amounts[k])
                return QStringLiteral("Row %1: %2. Nothing was saved.").arg(QString::number(i + 1), refusal);
        }
        const db::Row row{{QStringLiteral("Active"), QStringLiteral("T")},
                          {QStringLiteral("Code"), QStringLiteral("R")},
                          {QStringLiteral("ICode"), 1},
                          {QStringLiteral("Name"), type},
                          {QStringLiteral("Company"), r.pair.category},
                          {QStringLiteral("ward"), r.pair.ward},
                          {QStringLiteral("visittype"), visit},
                          {QStringLiteral("RegAmt"), *amounts[0]},
                          {QStringLiteral("Amount"), *amounts[1]},
                          {QStringLiteral("share"), *amounts[2]},
                          {QStringLiteral("Userid"), Session::userId()},
                          {QStringLiteral("DateUp"), Clock::today()}};
        try {
            db::checkRow(table, row);
        } catch (const db::DbError& e) {
            return e.description() + QStringLiteral(". Nothing was saved.");
        }
        values << row;
    }
    db::ShownSave save;
    save.table = &table;
    save.variant = db::Replace::MarkFInsert;
    save.where = QStringLiteral("trim(Name) = ? and trim(visittype) = ?");
    save.whereParams = {type, visit};
    // A slice's fees are told apart by their pair, and compared as the grid
    // shows them (an amount without a value as 0, a stored one read back as typed).
    save.rules.key = {QStringLiteral("Company"), QStringLiteral("ward")};
    save.rules.compared = {QStringLiteral("RegAmt"), QStringLiteral("Amount"), QStringLiteral("share")};
    // A visit's fee and the doctor's share of it move together, as the
    // table says (DoctorTypeM).
    save.rules.nameOf = [](const db::Row& r) {
        return db::cellText(r.value(QStringLiteral("Company"))) + QStringLiteral(" / ") + db::cellText(r.value(QStringLiteral("ward")));
    };
    save.rules.valueOf = [](const db::Row& r) {
        return feesText({r.value(QStringLiteral("RegAmt")).toDouble(), r.value(QStringLiteral("Amount")).toDouble(),
                         r.value(QStringLiteral("share")).toDouble()});
    };
    save.rules.notLoaded = [&](const db::Row&) {
        return QStringLiteral("The fees of %1 for %2 are stored: choose the doctor type and the visit type to load them "
                              "first. Nothing was saved.")
            .arg(type, visit);
    };
    save.what = QStringLiteral("the fees of %1 for %2").arg(type, visit);
    save.reload = QStringLiteral("press Clear, then choose the doctor type and the visit type again");
    // Amounts shown for another slice were loaded by no screen.
    save.loaded = loaded && loaded->type == type && loaded->visit == visit;
    const auto amountsRow = [](const WardPair& p, const Amounts& a) {
        return db::Row{{QStringLiteral("Company"), p.category}, {QStringLiteral("ward"), p.ward},
                       {QStringLiteral("RegAmt"), a[0]},        {QStringLiteral("Amount"), a[1]},
                       {QStringLiteral("share"), a[2]}};
    };
    QSet<PairKey> decided;
    QList<db::Row> edited;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const WardPair& p = rows[i].pair;
        // A pair held twice is one pair: its first row decides.
        if (decided.contains({p.category, p.ward}))
            continue;
        decided.insert({p.category, p.ward});
        if (save.loaded) {
            const DoctorTypeFees before = loaded->pairs.value({p.category, p.ward});
            save.shown << db::ShownRow{amountsRow(p, shownAmounts(before)), before.found};
        }
        edited << values[qsizetype(i)];
    }
    save.edited = db::withOrigins(save.rules, save.shown, edited);
    // The fees of a pair that the ward master no longer holds become
    // history; those of a pair it took on since the grid was loaded stay.
    QSet<PairKey> held;
    save.before = [&](db::Connection& conn) {
        for (const WardPair& p : wardPairs(conn))
            held.insert({db::cellText(p.category), db::cellText(p.ward)});
    };
    save.retired = [&](const db::Row& r) {
        return !held.contains({db::cellText(r.value(QStringLiteral("Company"))), db::cellText(r.value(QStringLiteral("ward")))});
    };
    save.complete = [&](db::Row& row, const db::MergedRow& m, int) {
        if (m.mine) {
            row.set(QStringLiteral("Userid"), Session::userId());
            row.set(QStringLiteral("DateUp"), Clock::today());
        }
    };
    return db::saveAsShown(c, save);
}

}  // namespace masters
