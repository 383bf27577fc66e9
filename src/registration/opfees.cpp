#include "registration/opfees.h"

#include "common/db/dberror.h"
#include "common/db/sqltext.h"
#include "common/db/storedsql.h"
#include "common/runtime.h"
#include "masters/lookups.h"

#include <functional>
#include <vector>

namespace registration {

namespace {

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

// One placeholder's value: a text, or a number that we wrote ourselves.
struct Value {
    QString text;
    bool number = false;
};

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

OPFeeQuery CalcOPFees::fill(const QString& storedSql, const OPFeeInputs& v, db::Engine engine)
{
    // The fees go in with two decimals, as the boxes show them.
    const Value values[] = {
        {v.department},         {v.ward},     {v.company},        {v.visit},
        {v.doctor},             {v.doctorType}, {number(v.icode), true}, {v.name},
        {number(v.age), true},  {v.sex},      {v.dob},            {v.tob},
        {v.ailment},            {rt::amountText(rt::val(v.regFee)), true},
        {rt::amountText(rt::val(v.consult)), true}, {rt::amountText(rt::val(v.total)), true},
        {v.display},            {v.credit ? QStringLiteral("1") : QStringLiteral("0"), true}};
    const QStringList& names = placeholders();
    // The placeholder that starts at `i` and ends by `end` (letter case counts), or -1.
    const auto placeholderAt = [&](qsizetype i, qsizetype end) {
        for (int p = 0; p < names.size(); ++p) {
            if (i + names[p].size() <= end && QStringView(storedSql).sliced(i, names[p].size()) == names[p])
                return p;
        }
        return -1;
    };

    OPFeeQuery out;
    const auto bind = [&](const QString& value) {
        out.params << value;
        return QStringLiteral("?");
    };
    // Walks [from, end) of the text: each placeholder goes to `put`, every
    // other character is copied; a character that a backslash escapes is
    // no place for a placeholder.
    const auto walk = [&](qsizetype from, qsizetype end, bool escapes, QString& into,
                          const std::function<QString(const Value&)>& put) {
        for (qsizetype i = from; i < end;) {
            if (const int p = placeholderAt(i, end); p >= 0) {
                into += put(values[p]);
                i += names[p].size();
            } else if (escapes && storedSql.at(i) == QLatin1Char('\\') && i + 1 < end) {
                into += storedSql.mid(i, 2);
                i += 2;
            } else {
                into += storedSql.at(i++);
            }
        }
    };

    const std::vector<db::sql::Piece> pieces = db::sql::read(storedSql, engine);
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const db::sql::Piece& p = pieces[k];
        // The value written in the literal's own quoting.
        const auto written = [&](const Value& value) {
            const std::optional<QString> w = db::sql::inside(p, value.text);
            if (!w)
                throw db::DbError(db::errors::BadArgument,
                                  QStringLiteral("a value holds a character that cannot stand inside %1").arg(p.opener));
            return *w;
        };
        switch (p.kind) {
        case db::sql::Piece::Code:
            walk(p.begin, p.end, false, out.sql, [&](const Value& value) {
                if (!value.number)
                    return bind(value.text);
                return value.text.startsWith(QLatin1Char('-')) ? QLatin1Char('(') + value.text + QLatin1Char(')')
                                                                : value.text;
            });
            break;
        case db::sql::Piece::String:
            if (p.closed && db::sql::standsAsValue(pieces, k, storedSql)) {
                // The literal in pieces around each bound value.
                QStringList parts;
                QString text;
                const auto endText = [&] {
                    if (!text.isEmpty())
                        parts << p.opener + text + p.closer;
                    text.clear();
                };
                walk(p.contentBegin(), p.contentEnd(), p.backslashEscapes, text, [&](const Value& value) {
                    endText();
                    parts << bind(value.text);
                    return QString();
                });
                endText();
                if (parts.isEmpty())
                    out.sql += storedSql.mid(p.begin, p.end - p.begin);
                else
                    out.sql += parts.size() == 1 ? parts.first()
                                                 : QLatin1Char('(') + parts.join(QStringLiteral(" || ")) + QLatin1Char(')');
                break;
            }
            [[fallthrough]];
        case db::sql::Piece::Name:
            out.sql += p.opener;
            walk(p.contentBegin(), p.contentEnd(), p.backslashEscapes, out.sql, written);
            if (p.closed)
                out.sql += p.closer;
            break;
        default:
            out.sql += storedSql.mid(p.begin, p.end - p.begin);
            break;
        }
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
    auto take = [&](const QString& regFee, const QString& consult) {
        res.regFee = regFee;
        res.consult = consult;
        v.regFee = regFee;
        v.consult = consult;
        v.total = totalOf(regFee, consult);
    };
    v.regFee = res.regFee;
    v.consult = res.consult;
    v.total = totalOf(res.regFee, res.consult);

    // Item 0: the tariff of the doctor type for the visit.
    const masters::DoctorTypeFees tariff =
        masters::doctorTypeFees(c, v.doctorType.trimmed(), v.company, v.ward, v.visit);
    if (tariff.found)
        take(rt::amountText(tariff.regAmt.value_or(0)), rt::amountText(tariff.amount.value_or(0)));

    for (const Item& q : queries) {
        try {
            const OPFeeQuery filled = fill(q.sql, v, c.dialect().engine);
            db::Recordset rs = db::executeStoredSelect(c, filled.sql, filled.params);
            if (rs.rowCount() && rs.fieldCount() < 2)
                throw db::DbError(db::errors::BadArgument, QStringLiteral("it returns fewer than two columns"));
            if (rs.rowCount())
                take(feeText(rs, 0), feeText(rs, 1));
        } catch (const db::DbError& e) {
            res.ok = false;
            res.error = QStringLiteral("The fee query \"OPREG\" %1 failed: %2").arg(q.icode, e.description());
            return res;
        }
    }
    return res;
}

}  // namespace registration
