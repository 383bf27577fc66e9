/*
 * Runs one select per call over the current rows of the ward, doctor, department, doctor type and
 * visit tables, on the connection the caller passes in. Nothing is kept between calls, so a later
 * call sees rows saved since. Most lists go through one helper that takes the first column and
 * hands it on with the caller's choice of order. The two lookups by key read the row themselves,
 * because they return several columns and must tell a missing row from an empty value.
 */
#include "masters/lookups.h"

#include "common/db/names.h"
#include "common/runtime.h"

namespace masters {

namespace {

// The name must be the first column selected, as no other column is read. Values go in through
// `params`, one for each question mark and in the same order.
QStringList names(db::Connection& c, Listed how, const QString& sql, const QVariantList& params = {})
{
    return db::listed(db::firstColumn(c.execute(sql, params)), how);
}

}  // namespace

// Keys are listed and found without blanks around them, as every save
// stores and compares them: a name stored with a blank after it is the
// same name on either engine, listed once (where the list reads each name
// once) in the order of its stored text, and found by its name.

QStringList categories(db::Connection& c, Listed how)
{
    // Once rows are grouped by the trimmed text, the stored text can only be ordered by through an
    // aggregate, hence min().
    return names(c, how, QStringLiteral("select trim(Company) from WardM where Active = 'T' group by trim(Company) "
                                        "order by min(Company)"));
}

QStringList outpatientWards(db::Connection& c, const QString& category, Listed how)
{
    // A ward whose NoofBeds is Null passes neither this test nor the one for in-patient wards, so
    // it is offered only by wardNames.
    return names(c, how,
                 QStringLiteral("select Name from WardM where Active = 'T' and trim(Company) = ? and NoofBeds = 0 "
                                "order by Name"),
                 {rt::trimBlanks(category)});
}

QStringList inpatientWards(db::Connection& c, const QString& category, Listed how)
{
    // A ward with a count below 0 has no beds to offer.
    return names(c, how,
                 QStringLiteral("select Name from WardM where Active = 'T' and trim(Company) = ? and NoofBeds > 0 "
                                "order by Name"),
                 {rt::trimBlanks(category)});
}

QStringList wardNames(db::Connection& c, Listed how)
{
    return names(c, how,
                 QStringLiteral("select trim(Name) from WardM where Active = 'T' group by trim(Name) order by min(Name)"));
}

QStringList inpatientWardNames(db::Connection& c, Listed how)
{
    // The bed test runs before the grouping: a name used in two categories is listed once if
    // either row has beds.
    return names(c, how,
                 QStringLiteral("select trim(Name) from WardM where Active = 'T' and NoofBeds > 0 "
                                "group by trim(Name) order by min(Name)"));
}

QStringList doctorNames(db::Connection& c, Listed how)
{
    return names(c, how, QStringLiteral("select Name from DoctorM where Active = 'T' order by Name"));
}

std::optional<DoctorInfo> doctorByName(db::Connection& c, const QString& name)
{
    db::Recordset rs = c.execute(
        QStringLiteral("select Specialist, DoctorType from DoctorM where Active = 'T' and trim(Name) = ?"),
        {rt::trimBlanks(name)});
    // The select has no order, so if two current rows share the name, whichever the database
    // returns first is used.
    if (!rs.rowCount())
        return std::nullopt;
    return DoctorInfo{rs.textOr(0), rs.textOr(1)};
}

QStringList departmentNames(db::Connection& c, Listed how)
{
    return names(c, how, QStringLiteral("select Name from DepartmentM where Active = 'T' order by Name"));
}

QStringList doctorDepartmentNames(db::Connection& c, Listed how)
{
    return names(c, how,
                 QStringLiteral("select Name from DepartmentM where Active = 'T' and Type = 'Doctor' order by Name"));
}

QStringList doctorTypeNames(db::Connection& c, Listed how)
{
    // DoctorTypeM holds rows per category, ward and visit type, so the same type name recurs and
    // has to be grouped.
    return names(c, how, QStringLiteral("select trim(Name) from DoctorTypeM where Active = 'T' group by trim(Name) "
                                        "order by min(Name)"));
}

DoctorTypeFees doctorTypeFees(db::Connection& c, const QString& doctorType, const QString& category,
                              const QString& ward, const QString& visitType)
{
    // All four keys must match; there is no fallback to a more general row.
    db::Recordset rs = c.execute(QStringLiteral("select RegAmt, Amount, share from DoctorTypeM where Active = 'T' "
                                                "and trim(Company) = ? and trim(ward) = ? and trim(Name) = ? "
                                                "and trim(visittype) = ?"),
                                 {rt::trimBlanks(category), rt::trimBlanks(ward), rt::trimBlanks(doctorType),
                                  rt::trimBlanks(visitType)});
    DoctorTypeFees fees;
    if (!rs.rowCount())
        return fees;
    fees.found = true;
    // Follows the column order of the select: 0 is RegAmt, 1 Amount, 2 share. Change both
    // together. A row of 100, Null, 40 leaves `amount` empty, which a caller can tell from a fee
    // of 0.
    std::optional<double>* amounts[] = {&fees.regAmt, &fees.amount, &fees.share};
    for (int field = 0; field < 3; ++field)
        if (!rs.isNull(field))
            *amounts[field] = rs.number(field);
    return fees;
}

QStringList visitTypes(db::Connection& c)
{
    // Bypasses the helper so that the ICode order reaches the caller without a sorting choice.
    return db::firstColumn(c.execute(QStringLiteral("select Name from VisitM where Active = 'T' order by ICode")));
}

QStringList visitTypeNames(db::Connection& c, Listed how)
{
    return names(c, how, QStringLiteral("select Name from VisitM where Active = 'T' order by Name"));
}

}  // namespace masters
