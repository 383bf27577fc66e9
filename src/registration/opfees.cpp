#include "registration/opfees.h"

#include "common/db/dberror.h"
#include "common/db/storedsql.h"
#include "common/runtime.h"

#include <vector>

namespace registration {

namespace {

QString quoted(const QString& text)
{
    QString s = text;
    return s.replace(QLatin1Char('\''), QStringLiteral("''"));
}

QString number(const QString& text)
{
    return rt::plainNumber(rt::val(text));
}

// A fee as the fee boxes show it, from a returned value (its leading number; Null reads 0).
QString feeText(const db::Recordset& rs, int field)
{
    const double v = rs.isNull(field) ? 0.0 : rt::val(rs.value(field).toString());
    return rt::amountText(v);
}

QString totalOf(const QString& regFee, const QString& consult)
{
    return rt::amountText(rt::val(regFee) + rt::val(consult));
}

}  // namespace

const QStringList& CalcOPFees::placeholders()
{
    static const QStringList names{
        QStringLiteral("Fdepartment.Replace"), QStringLiteral("FWard.Replace"),    QStringLiteral("FCompany.Replace"),
        QStringLiteral("FVisit.Replace"),      QStringLiteral("FDoctor.Replace"),  QStringLiteral("FDoctorType.Replace"),
        QStringLiteral("FICode.Replace"),      QStringLiteral("FName.Replace"),    QStringLiteral("FAge.Replace"),
        QStringLiteral("FSex.Replace"),        QStringLiteral("FDob.Replace"),     QStringLiteral("FTOb.Replace"),
        QStringLiteral("FAilment.Replace"),    QStringLiteral("FRegFee.Replace"),  QStringLiteral("FConsult.Replace"),
        QStringLiteral("FTotal.Replace"),      QStringLiteral("FDisplay.Replace"), QStringLiteral("FCredit.Replace")};
    return names;
}

QString CalcOPFees::fill(const QString& storedSql, const OPFeeInputs& v)
{
    // The fees go in with two decimals, as the boxes show them.
    const QString values[] = {
        quoted(v.department), quoted(v.ward),   quoted(v.company),      quoted(v.visit),
        quoted(v.doctor),     quoted(v.doctorType), number(v.icode),    quoted(v.name),
        number(v.age),        quoted(v.sex),    quoted(v.dob),          quoted(v.tob),
        quoted(v.ailment),    rt::amountText(rt::val(v.regFee)), rt::amountText(rt::val(v.consult)),
        rt::amountText(rt::val(v.total)), quoted(v.display), v.credit ? QStringLiteral("1") : QStringLiteral("0")};
    const QStringList& names = placeholders();
    QString out;
    out.reserve(storedSql.size());
    qsizetype i = 0;
    while (i < storedSql.size()) {
        int found = -1;
        for (int p = 0; p < names.size(); ++p) {
            if (QStringView(storedSql).sliced(i).startsWith(names[p])) {  // letter case counts
                found = p;
                break;
            }
        }
        if (found < 0) {
            out += storedSql[i++];
            continue;
        }
        out += values[found];
        i += names[found].size();
    }
    return out;
}

OPFeeResult CalcOPFees::run(db::Connection& c, OPFeeInputs v)
{
    struct Item {
        QString icode;
        QString sql;
    };
    std::vector<Item> queries;
    {
        db::Recordset rs = c.execute(QStringLiteral(
            "select Icode, SCQuery from SystemC where Active = 'T' and SCKey = 'OPREG' order by Icode"));
        for (int n = 0; !rs.eof() && n < 10; rs.next(), ++n) {
            const QString sql = rs.textOr(1);
            if (!sql.trimmed().isEmpty())
                queries.push_back({rs.textOr(0), rs.isNull(1) ? QString() : rs.value(1).toString()});
        }
    }

    OPFeeResult res;
    auto take = [&](const db::Recordset& rs) {
        res.consult = feeText(rs, 1);
        res.regFee = feeText(rs, 0);
        v.regFee = res.regFee;
        v.consult = res.consult;
        v.total = totalOf(res.regFee, res.consult);
    };
    v.regFee = res.regFee;
    v.consult = res.consult;
    v.total = totalOf(res.regFee, res.consult);

    // Item 0: the tariff, its four values bound.
    db::Recordset tariff = c.execute(
        QStringLiteral("select RegAmt, Amount from DoctorTypeM where Active = 'T' and Name = ? and Company = ? "
                       "and ward = ? and visittype = ?"),
        {v.doctorType.trimmed(), v.company, v.ward, v.visit});
    if (tariff.rowCount())
        take(tariff);

    for (const Item& q : queries) {
        try {
            db::Recordset rs = db::executeStoredSelect(c, fill(q.sql, v));
            if (rs.rowCount() && rs.fieldCount() < 2)
                throw db::DbError(db::errors::BadArgument, QStringLiteral("it returns fewer than two columns"));
            if (rs.rowCount())
                take(rs);
        } catch (const db::DbError& e) {
            res.ok = false;
            res.error = QStringLiteral("The fee query \"OPREG\" %1 failed: %2").arg(q.icode, e.description());
            return res;
        }
    }
    return res;
}

}  // namespace registration
