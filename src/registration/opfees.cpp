/*
 * Works out the registration and consultation fees of an out-patient visit. run starts from zero,
 * applies the doctor-type tariff, then passes the fees through the stored queries one after
 * another, so each query sees what the step before it left. fill turns a stored query into bound
 * SQL, and feeText checks what comes back. Failures inside a query end as a message in the result,
 * not as an exception to the caller.
 */
#include "registration/opfees.h"

#include "common/db/dberror.h"
#include "common/runtime.h"
#include "common/typednumber.h"
#include "guard/sqlfill.h"
#include "guard/storedsql.h"
#include "ledger/cents.h"
#include "masters/lookups.h"

#include <vector>

namespace registration {

namespace {

// Reduces the text to the number rt::val reads from it, so that a value put in as a number never
// carries other characters.
QString number(const QString& text)
{
    return rt::plainNumber(rt::val(text));
}

// A fee as the fee boxes show it, from a returned value; Null reads 0. A
// value returned as text is taken as the number it is or refused, as a
// typed fee is: "1,500" is no fee of 1.
QString feeText(const db::Recordset& rs, int field, const QString& caption)
{
    if (rs.isNull(field))
        return rt::amountText(0);
    // A query's own arithmetic may return more digits than a typed fee has:
    // that is a number, rounded to cents as every amount is.
    const QString text = rt::valueText(rs.value(field));
    const std::optional<double> v = rt::typedNumber(text);
    // The refusal is raised as a DbError because run catches that type and adds the number of the
    // query at fault.
    if (!v)
        throw db::DbError(db::errors::BadArgument, rt::notANumberMessage(caption, text));
    try {
        return ledger::Cents::of(*v).text();
    } catch (const rt::OverflowError&) {
        throw db::DbError(db::errors::BadArgument, ledger::Cents::tooLargeMessage(caption, text));
    }
}

QString totalOf(const QString& regFee, const QString& consult)
{
    return rt::amountText(rt::val(regFee) + rt::val(consult));
}

}  // namespace

const QStringList& CalcOPFees::placeholders()
{
    // A name's position is its id: fill uses it as an index into its values, and
    // OPReg::showPlaceholders into its controls. Adding or moving a name means changing both of
    // those arrays in step.
    static const QStringList names{
        QStringLiteral("Fdepartment.Replace"), QStringLiteral("FWard.Replace"),    QStringLiteral("FCompany.Replace"),
        QStringLiteral("FVisit.Replace"),      QStringLiteral("FDoctor.Replace"),  QStringLiteral("FDoctorType.Replace"),
        QStringLiteral("FICode.Replace"),      QStringLiteral("FName.Replace"),    QStringLiteral("FAge.Replace"),
        QStringLiteral("FSex.Replace"),        QStringLiteral("FDob.Replace"),     QStringLiteral("FTOb.Replace"),
        QStringLiteral("FAilment.Replace"),    QStringLiteral("FRegFee.Replace"),  QStringLiteral("FConsult.Replace"),
        QStringLiteral("FTotal.Replace"),      QStringLiteral("FDisplay.Replace"), QStringLiteral("FCredit.Replace")};
    return names;
}

OPFeeQuery CalcOPFees::fill(const QString& storedSql, const OPFeeInputs& v, db::Engine engine)
{
    using db::sql::Value;
    const auto text = [](const QString& t) { return Value{Value::Kind::Text, t, {}}; };
    const auto amount = [](const QString& t) { return Value{Value::Kind::Number, rt::amountText(rt::val(t)), {}}; };
    const auto whole = [](const QString& t) { return Value{Value::Kind::Number, number(t), {}}; };
    // The fees go in with two decimals, as the boxes show them.
    const Value values[] = {
        text(v.department), text(v.ward), text(v.company), text(v.visit), text(v.doctor), text(v.doctorType),
        whole(v.icode),     text(v.name), whole(v.age),    text(v.sex),   text(v.dob),    text(v.tob),
        text(v.ailment),    amount(v.regFee), amount(v.consult), amount(v.total), text(v.display),
        {Value::Kind::Number, v.credit ? QStringLiteral("1") : QStringLiteral("0"), {}}};
    const QStringList& names = placeholders();
    const db::sql::Filled filled = db::sql::fill(
        storedSql, engine,
        [&names](const QString& t, qsizetype at) {
            // The order of the tests does not matter, because the common ending keeps any name
            // from being the start of another: FDoctor.Replace and FDoctorType.Replace part at the
            // eighth character. Case counts.
            for (int p = 0; p < names.size(); ++p)
                if (QStringView(t).sliced(at).startsWith(names[p]))
                    return db::sql::Placeholder{p, names[p].size()};
            return db::sql::Placeholder{};
        },
        [&values, &text](int id, db::sql::Place place) -> std::optional<Value> {
            // A number inside quotes is its text.
            if (place == db::sql::Place::Quoted)
                return text(values[id].text);
            return values[id];
        });
    // A non-negative value is the index of the placeholder that could not be written, which gives
    // the message its name.
    if (filled.refused >= 0)
        throw db::DbError(db::errors::BadArgument,
                          QStringLiteral("the value of %1 cannot stand where the query puts it").arg(names[filled.refused]));
    return {filled.bound.sql, filled.bound.values};
}

OPFeeResult CalcOPFees::run(db::Connection& c, OPFeeInputs v)
{
    struct Item {
        QString icode;
        QString sql;
    };
    // The queries are copied out first, so the recordset over SystemC is gone before the first of
    // them runs on the same connection.
    std::vector<Item> queries;
    {
        db::Recordset rs = c.execute(QStringLiteral(
            "select Icode, SCQuery from SystemC where Active = 'T' and trim(SCKey) = 'OPREG' order by Icode"));
        // The limit counts rows, not queries: with one blank row among the first ten, nine queries
        // run and an eleventh row is not reached.
        for (int n = 0; !rs.eof() && n < 10; rs.next(), ++n) {
            const QString sql = rs.textOr(1);
            // The trimmed text serves just to detect a blank row; the query itself is kept exactly
            // as stored.
            if (!sql.trimmed().isEmpty())
                queries.push_back({rs.textOr(0), rs.isNull(1) ? QString() : rs.value(1).toString()});
        }
    }

    OPFeeResult res;
    // Writes each new pair of fees to the result and back into the inputs. After a tariff of
    // 100.00 and 50.00 the first query sees a total of 150.00; if it returns 80 and 50, the next
    // one sees 130.00.
    auto take = [&](const QString& regFee, const QString& consult) {
        res.regFee = regFee;
        res.consult = consult;
        v.regFee = regFee;
        v.consult = consult;
        v.total = totalOf(regFee, consult);
    };
    // The fees that came in from the form are dropped, so calculating twice does not build on the
    // earlier outcome.
    v.regFee = res.regFee;
    v.consult = res.consult;
    v.total = totalOf(res.regFee, res.consult);

    // Item 0: the tariff of the doctor type for the visit.
    const masters::DoctorTypeFees tariff =
        masters::doctorTypeFees(c, v.doctorType, v.company, v.ward, v.visit);
    // Without a tariff both fees stay 0.00; a tariff that lacks one amount counts it as 0.
    if (tariff.found)
        take(rt::amountText(tariff.regAmt.value_or(0)), rt::amountText(tariff.amount.value_or(0)));

    for (const Item& q : queries) {
        try {
            const OPFeeQuery filled = fill(q.sql, v, c.dialect().engine);
            db::Recordset rs = db::executeStoredSelect(c, filled.sql, filled.params);
            // A query that returns no row passes whatever its columns are, and leaves the fees
            // alone.
            if (rs.rowCount() && rs.fieldCount() < 2)
                throw db::DbError(db::errors::BadArgument, QStringLiteral("it returns fewer than two columns"));
            // Both fees are converted before take is called, so a refused consultation fee does
            // not leave a new registration fee behind.
            if (rs.rowCount())
                take(feeText(rs, 0, QStringLiteral("its registration fee")),
                     feeText(rs, 1, QStringLiteral("its consultation fee")));
        } catch (const db::DbError& e) {
            // The first failure ends the calculation; the queries after it do not run.
            res.ok = false;
            res.error = QStringLiteral("The fee query \"OPREG\" %1 failed: %2").arg(q.icode, e.description());
            return res;
        }
    }
    return res;
}

}  // namespace registration
