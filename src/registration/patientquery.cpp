/*
 * Builds and runs the patient search over the active rows of RegM. searchPatients takes the
 * statement and its values from patientSearchQuery, runs them on the open connection and turns the
 * rows into display texts, up to MaxListed of them. Column names come from fixed text in the code,
 * while what the clerk typed travels as bound values. Results are read by position, so the select
 * list and the reading loop must change together.
 */
#include "registration/patientquery.h"

#include "common/runtime.h"
#include "registration/patient.h"

namespace registration {

const QStringList& orderChoices()
{
    // Paired by position with the columns in orderColumn: an entry added or moved here must be
    // added or moved there too.
    static const QStringList choices{QStringLiteral("ICode"), QStringLiteral("name"), QStringLiteral("DOB"),
                                     QStringLiteral("add1"),  QStringLiteral("City"), QStringLiteral("Company"),
                                     QStringLiteral("DoA"),   QStringLiteral("Phone")};
    return choices;
}

namespace {

// The column each order choice names; the statement's order never comes
// from anything else.
QString orderColumn(const QString& choice)
{
    static const QStringList columns{QStringLiteral("Icode"), QStringLiteral("Name"), QStringLiteral("DOB"),
                                     QStringLiteral("Add1"),  QStringLiteral("city"), QStringLiteral("Company"),
                                     QStringLiteral("DOA"),   QStringLiteral("phone")};
    // The match is case-sensitive, so "name" finds index 1 but "Name" gives -1 and falls back to
    // Icode.
    const qsizetype i = orderChoices().indexOf(choice);
    return columns[i < 0 ? 0 : i];
}

// A stored date, read without trying every text form first: SQLite hands
// back ISO text, PostgreSQL a timestamp. Invalid when it is none.
QDate storedDate(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    const QString s = v.toString();
    // The length test comes first because s[4] and s[7] must exist. "2024-03-05 10:00" gives 2024,
    // 3 and 5; parts that are not numbers read as 0, make no valid date and go on to the general
    // parser.
    if (s.size() >= 10 && s[4] == QLatin1Char('-') && s[7] == QLatin1Char('-')) {
        const QDate d(QStringView(s).left(4).toInt(), QStringView(s).mid(5, 2).toInt(), QStringView(s).mid(8, 2).toInt());
        if (d.isValid())
            return d;
    }
    return rt::parseStoredDateTime(s).date();
}

QString containsPattern(const QString& text)
{
    return QLatin1Char('%') + text.trimmed() + QLatin1Char('%');
}

}  // namespace

BoundQuery patientSearchQuery(const PatientFilter& f, const db::Dialect& dialect)
{
    BoundQuery q;
    q.sql = QStringLiteral("select Icode, Name, DOB, Add1, city, Company, DOA, Status, phone from RegM where Active = 'T'");
    if (f.byRange) {
        // Both bounds are included; a lower bound above the upper one matches no row.
        q.sql += QStringLiteral(" and Icode between ? and ?");
        q.params << rt::val(f.fromText) << rt::val(f.toText);
    }
    const std::pair<bool, std::pair<const char*, const QString*>> likes[] = {
        {f.byName, {"Name", &f.name}},
        {f.byPhone, {"phone", &f.phone}},
        {f.byAddress, {"Add1", &f.address}},
        {f.byCompany, {"Company", &f.company}}};
    // Each ticked filter adds its condition and its value in the same pass, which keeps the values
    // in the order of their placeholders. The name is recognised by the address of its field, not
    // by its text.
    for (const auto& [on, what] : likes) {
        if (!on)
            continue;
        // The name is looked for through the engine's trigram index.
        q.sql += what.second == &f.name ? QStringLiteral(" and ") + dialect.patientNameContains()
                                         : QStringLiteral(" and %1 like ?").arg(QLatin1String(what.first));
        q.params << containsPattern(*what.second);
    }
    // One row more than is listed, to tell that the list was cut.
    q.sql += QStringLiteral(" order by %1 limit %2").arg(orderColumn(f.orderBy)).arg(MaxListed + 1);
    return q;
}

QString ageText(const QDate& dob, const QDate& today)
{
    if (!dob.isValid())
        return {};
    return QString::number(ageInYears(dob, today));
}

PatientSearchResult searchPatients(db::Connection& c, const PatientFilter& f, const QDate& today)
{
    const BoundQuery q = patientSearchQuery(f, c.dialect());
    db::Recordset rs = c.execute(q.sql, q.params);
    PatientSearchResult out;
    for (; !rs.eof(); rs.next()) {
        // Tested before the row is read: row 32768 only sets the mark and is never listed.
        if (int(out.patients.size()) == MaxListed) {
            out.cut = true;
            break;
        }
        FoundPatient p;
        p.icode = rs.isNull(0) ? QString() : rt::plainNumber(rs.number(0));
        p.name = rs.textOr(1);
        // A date of birth that is empty or cannot be read leaves the age empty.
        if (!rs.isNull(2))
            p.age = ageText(storedDate(rs.value(2)), today);
        p.address = rs.textOr(3);
        p.city = rs.textOr(4);
        p.company = rs.textOr(5);
        if (const QDate doa = rs.isNull(6) ? QDate() : storedDate(rs.value(6)); doa.isValid())
            p.admission = rt::dateText(doa);
        p.admitted = rs.textOr(7) == QLatin1String("A");
        p.phone = rs.textOr(8);
        out.patients.push_back(std::move(p));
    }
    return out;
}

QString highestPatientNumber(db::Connection& c)
{
    // max() over no rows still returns one row, holding Null, so column 0 can be tested without
    // checking for the end.
    db::Recordset rs = c.execute(QStringLiteral("select max(Icode) from RegM where Active = 'T'"));
    return rs.isNull(0) ? QString() : rt::plainNumber(rs.number(0));
}

}  // namespace registration
