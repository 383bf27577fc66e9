#include "inpatient/admissionlists.h"

#include "common/runtime.h"

#include <algorithm>

namespace inpatient {

namespace {

QStringList texts(db::Recordset rs)
{
    QStringList out;
    for (; !rs.eof(); rs.next())
        out << rs.textOr(0);
    return out;
}

QStringList sorted(QStringList list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return list;
}

}  // namespace

QStringList admissionCategories(db::Connection& c)
{
    QStringList out = sorted(texts(c.execute(QStringLiteral("select distinct Company from WardM where Active = 'T'"))));
    out.removeDuplicates();  // blanks that trimming made equal
    return out;
}

QStringList inpatientWards(db::Connection& c, const QString& company)
{
    return sorted(texts(c.execute(
        QStringLiteral("select Name from WardM where Active = 'T' and Company = ? and NoofBeds <> 0"), {company})));
}

QStringList freeBeds(db::Connection& c, const QString& ward)
{
    return sorted(texts(c.execute(
        QStringLiteral("select bedNo from BedM where Active = 'T' and trim(Ward) = ? and Occupied = 'F' order by Company"),
        {rt::trimBlanks(ward)})));
}

QStringList admissionDoctors(db::Connection& c)
{
    return sorted(texts(c.execute(QStringLiteral("select Name from DoctorM where Active = 'T' order by Name"))));
}

std::optional<QString> doctorDepartment(db::Connection& c, const QString& doctor)
{
    db::Recordset rs =
        c.execute(QStringLiteral("select Specialist from DoctorM where Active = 'T' and Name = ?"), {doctor});
    if (!rs.rowCount())
        return std::nullopt;
    return rs.textOr(0);
}

}  // namespace inpatient
