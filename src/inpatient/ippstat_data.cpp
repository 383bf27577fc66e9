/*
 * Runs the status board's three queries on a connection the caller has open and copies the rows
 * into plain structs, so nothing handed back depends on the recordset. Each function reads to the
 * end of its result, and no rows simply means an empty vector. The ward is bound as a parameter
 * after trimming.
 */
#include "inpatient/ippstat_data.h"

#include "common/runtime.h"

namespace inpatient {

namespace {

// A null date gives an empty cell, and a value that cannot be read as a date falls back to its
// text, so one odd row does not stop the whole history.
QString dateOf(const db::Recordset& rs, int field)
{
    if (rs.isNull(field))
        return {};
    try {
        return rt::dateText(rs.date(field));
    } catch (const std::exception&) {
        return rs.textOr(field);  // not a date: shown as it stands
    }
}

}  // namespace

std::vector<ListedPatient> admittedPatients(db::Connection& c, const QString& ward)
{
    const QString all = QStringLiteral("select RFIcode, Name from IPPatientD where Active = 'T' and "
                                       "Status = 'ADMITTED' order by Name");
    const QString one = QStringLiteral("select RFIcode, Name from IPPatientD where Active = 'T' and "
                                       "Status = 'ADMITTED' and trim(Ward) = ? order by Name");
    // The column is trimmed in the SQL and the parameter here, so padding on either side does not
    // hide a ward's patients.
    db::Recordset rs = ward.isEmpty() ? c.execute(all) : c.execute(one, {rt::trimBlanks(ward)});
    std::vector<ListedPatient> out;
    for (; !rs.eof(); rs.next())
        out.push_back({rt::valueText(rs.value(0)), rs.textOr(1)});
    return out;
}

std::vector<StayLine> episodeStays(db::Connection& c, int episode)
{
    db::Recordset rs = c.execute(QStringLiteral("select Bedno, Ward, DOA, TOA, DOD, TOD, Status from IPPatientD "
                                                "where Active = 'T' and RDICode = ? order by ICode"),
                                 {episode});
    std::vector<StayLine> out;
    for (; !rs.eof(); rs.next())
        out.push_back({rs.textOr(0), rs.textOr(1), dateOf(rs, 2), rs.textOr(3), dateOf(rs, 4), rs.textOr(5),
                       rs.textOr(6)});
    return out;
}

std::vector<MapBed> wardBedMap(db::Connection& c, const QString& ward)
{
    // Distinct works on the pair: rows of bed 12 holding T, F and F collapse into two entries.
    db::Recordset rs = c.execute(QStringLiteral("select distinct trim(bedNo), Occupied from BedM "
                                                "where Active = 'T' and trim(Ward) = ? order by 1, 2"),
                                 {rt::trimBlanks(ward)});
    std::vector<MapBed> out;
    for (; !rs.eof(); rs.next()) {
        const QString occupied = rs.textOr(1);
        out.push_back({rs.textOr(0), occupied == QLatin1String("T") || occupied == QLatin1String("B")});
    }
    return out;
}

}  // namespace inpatient
