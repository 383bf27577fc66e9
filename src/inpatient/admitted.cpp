/*
 * Finds a patient's open episode and bed stay, checks and changes the state of beds, and prepares
 * the row of a new stay. The lookups return an empty optional when no row matches, so a caller can
 * tell a missing row from one holding zeros or empty texts. Occupancy is kept in two places, the
 * Occupied flag in BedM and the ADMITTED stays in IPPatientD, and nothing here updates one from
 * the other: the caller has to change both in the same transaction. newStayRow only builds the
 * values and does not write them.
 */
#include "inpatient/admitted.h"

#include "common/db/asshown.h"
#include "common/db/shownsave.h"
#include "common/db/transaction.h"
#include "common/runtime.h"
#include "registration/admission.h"
#include "schema/tables.h"

namespace inpatient {

namespace {

// A time that is NULL or cannot be read becomes an invalid QTime, so one bad TOA does not stop the
// whole episode from loading.
QTime timeOr(const db::Recordset& rs, int field)
{
    if (rs.isNull(field))
        return {};
    try {
        return rs.dateTime(field).time();
    } catch (const std::exception&) {
        return {};
    }
}

// NULL reads as 0, so a bed row without a rate adds nothing to the charges.
double numberOr(const db::Recordset& rs, int field)
{
    return rs.isNull(field) ? 0.0 : rs.number(field);
}

// Goes through numberOr, so a NULL MotherICode comes out as 0, the value that means no mother.
int intOr(const db::Recordset& rs, int field)
{
    return rt::toInt32(numberOr(rs, field));
}

// The bed rows of one ward and bed number, given trimmed, whatever blanks they were stored with.
const QString ThisBed = QStringLiteral("trim(Ward) = ? and trim(bedNo) = ?");

}  // namespace

// The order is part of the contract: two saves that locked the same tables in different orders
// could each wait for the other.
QStringList inpatientLockTables()
{
    return {QStringLiteral("BedM"), QStringLiteral("IPPatientD"), QStringLiteral("RegD"), QStringLiteral("RegM")};
}

std::optional<EpisodeStay> episodeStay(db::Connection& c, int patient, int episode)
{
    // Matches both patient and episode, so a stay of another episode is not picked up; if several
    // rows match, the lowest ICode is used.
    db::Recordset rs = c.execute(
        QStringLiteral("select ICode, Ward, Bedno, MotherICode from IPPatientD where Active = 'T' and "
                       "Status = 'ADMITTED' and RFIcode = ? and RDICode = ? order by ICode"),
        {patient, episode});
    if (!rs.rowCount())
        return std::nullopt;
    // The ward and bed as every statement finds them: without blanks around
    // them (textOr), a tab or no-break space at an end kept.
    return EpisodeStay{intOr(rs, 0), rs.textOr(1), rs.textOr(2), intOr(rs, 3)};
}

void requireStayAsShown(db::Connection& c, int patient, const ShownStay& shown)
{
    // Negative numbers count as no stay shown too, and skip the check.
    if (shown.stay <= 0)
        return;
    db::NamedRecord r;
    r.table = &schema::table(QStringLiteral("IPPatientD"));
    r.where = QStringLiteral("Status = 'ADMITTED' and RFIcode = ?");
    r.whereParams = {patient};
    // With more than one admitted row, the order makes the lowest stay number come first, as in
    // episodeStay.
    r.order = QStringLiteral("ICode");
    // The stay is one thing to the clerk: its ward, bed and number together.
    r.rules.compared = {QStringLiteral("ICode"), QStringLiteral("Ward"), QStringLiteral("Bedno")};
    r.rules.nameOf = [](const db::Row&) { return QStringLiteral("the stay"); };
    // Puts the three compared columns into one text for the message: ward ICU, bed 7 and stay 41
    // read "ICU bed 7 (stay 41)".
    r.rules.valueOf = [](const db::Row& row) {
        return QStringLiteral("%1 bed %2 (stay %3)")
            .arg(db::cellText(row.value(QStringLiteral("Ward"))), db::cellText(row.value(QStringLiteral("Bedno"))),
                 db::cellText(row.value(QStringLiteral("ICode"))));
    };
    // The keys must be the same column names as in rules.compared, since the shown values are
    // matched to the row by name.
    r.shown = {{QStringLiteral("ICode"), shown.stay}, {QStringLiteral("Ward"), shown.ward}, {QStringLiteral("Bedno"), shown.bedNo}};
    r.what = QStringLiteral("the stay of patient %1").arg(patient);
    r.reload = QStringLiteral("press Enter in the Patient ID to load the patient again");
    db::requireAsShown(c, r);
}

std::optional<OpenEpisode> openEpisode(db::Connection& c, int patient)
{
    // The fields below are read by position, so a column added or moved in this list shifts the
    // indexes that follow it.
    db::Recordset rs = c.execute(
        QStringLiteral("select ICode, RFIcode, Name, Company, Ward, Bed, Doctor, Department, Ailgment, Age, "
                       "MotherICode, DOA, TOA from RegD "
                       "where Active = 'T' and Status = 'A' and Pstatus = 'IP' and RFIcode = ? order by ICode"),
        {patient});
    if (!rs.rowCount())
        return std::nullopt;
    OpenEpisode e;
    e.episode = intOr(rs, 0);
    e.patient = intOr(rs, 1);
    e.name = rs.textOr(2);
    e.company = rs.textOr(3);
    e.ward = rs.textOr(4);
    e.bed = rs.textOr(5);
    e.doctor = rs.textOr(6);
    e.department = rs.textOr(7);
    e.ailment = rs.textOr(8);
    e.age = intOr(rs, 9);
    e.motherICode = intOr(rs, 10);
    e.doa = rs.dateOr(11);
    e.toa = timeOr(rs, 12);
    return e;
}

std::optional<QString> registrationStatus(db::Connection& c, int patient)
{
    db::Recordset rs =
        c.execute(QStringLiteral("select Status from RegM where Active = 'T' and Icode = ?"), {patient});
    if (!rs.rowCount())
        return std::nullopt;
    return rs.textOr(0);
}

std::optional<BedRates> bedRates(db::Connection& c, const QString& company, const QString& ward,
                                 const QString& bedNo)
{
    // ThisBed brings its own two markers in place of %1, after the one for Company, so the
    // parameters must stay in the order company, ward, bed number.
    db::Recordset rs = c.execute(QStringLiteral("select Charges, NCharges, Others from BedM where Active = 'T' "
                                                "and trim(Company) = ? and %1")
                                     .arg(ThisBed),
                                 {rt::trimBlanks(company), rt::trimBlanks(ward), rt::trimBlanks(bedNo)});
    if (!rs.rowCount())
        return std::nullopt;
    // Takes the first row returned; the query sets no order, so duplicate rows for one category
    // and bed must not differ in their rates.
    return BedRates{numberOr(rs, 0), numberOr(rs, 1), numberOr(rs, 2)};
}

bool bedExists(db::Connection& c, const QString& ward, const QString& bedNo)
{
    db::Recordset rs = c.execute(QStringLiteral("select count(*) from BedM where Active = 'T' and %1").arg(ThisBed),
                                 {rt::trimBlanks(ward), rt::trimBlanks(bedNo)});
    // A count gives one row even when nothing matches, so the field can be read without asking for
    // rowCount first.
    return rs.number(0) > 0;
}

bool bedOccupied(db::Connection& c, const QString& ward, const QString& bedNo)
{
    db::Recordset rs = c.execute(
        QStringLiteral("select count(*) from BedM where Active = 'T' and Occupied = 'T' and %1").arg(ThisBed),
        {rt::trimBlanks(ward), rt::trimBlanks(bedNo)});
    return rs.number(0) > 0;
}

bool bedHasAdmittedStay(db::Connection& c, const QString& ward, const QString& bedNo, int exceptStay)
{
    // This reads the stays and not the Occupied flag. A transfer or discharge passes its own stay
    // as exceptStay so that the patient's own row does not count; the default 0 leaves out only a
    // stay numbered 0.
    db::Recordset rs = c.execute(QStringLiteral("select count(*) from IPPatientD where Active = 'T' and "
                                                "Status = 'ADMITTED' and trim(Ward) = ? and trim(Bedno) = ? "
                                                "and ICode <> ?"),
                                 {rt::trimBlanks(ward), rt::trimBlanks(bedNo), exceptStay});
    return rs.number(0) > 0;
}

void occupyBed(db::Connection& c, const QString& ward, const QString& bedNo, const QString& ailment,
               const QString& department)
{
    // The markers in the set clause come before those in ThisBed, so ailment and department lead
    // the parameter list. They are stored as given, while ward and bed are trimmed for the
    // comparison.
    c.execute(QStringLiteral("update BedM set Occupied = 'T', Ailgnment = ?, Dept = ? where Active = 'T' and %1")
                  .arg(ThisBed),
              {ailment, department, rt::trimBlanks(ward), rt::trimBlanks(bedNo)});
}

void setBedOccupied(db::Connection& c, const QString& ward, const QString& bedNo, bool occupied)
{
    c.execute(QStringLiteral("update BedM set Occupied = ? where Active = 'T' and %1").arg(ThisBed),
              {occupied ? QStringLiteral("T") : QStringLiteral("F"), rt::trimBlanks(ward), rt::trimBlanks(bedNo)});
}

void freeBed(db::Connection& c, const QString& ward, const QString& bedNo)
{
    // Unlike setBedOccupied with false, this also clears what occupyBed wrote about the patient.
    c.execute(QStringLiteral("update BedM set Occupied = 'F', Ailgnment = '', Dept = '' where Active = 'T' and %1")
                  .arg(ThisBed),
              {rt::trimBlanks(ward), rt::trimBlanks(bedNo)});
}

// Without the table lock, two saves could both read 41 as the highest number and both take 42.
int nextEpisodeNumber(db::Connection& c)
{
    return db::nextNumber(c, {QStringLiteral("RegD"), QStringLiteral("ICode"), QStringLiteral("episode")});
}

int nextStayNumber(db::Connection& c)
{
    return db::nextNumber(c, {QStringLiteral("IPPatientD"), QStringLiteral("ICode"), QStringLiteral("stay")});
}

// DOD and TOD are filled from the start, so a date there does not show that a stay has ended;
// Status does. Both day counts begin at 0. Ward and bed go in untrimmed, which the lookups above
// allow for by trimming the stored columns.
db::Row newStayRow(const NewStay& s, const QDateTime& at)
{
    return {{QStringLiteral("Active"), QStringLiteral("T")},
            {QStringLiteral("Code"), QStringLiteral("IP")},
            {QStringLiteral("ICode"), s.stay},
            {QStringLiteral("RFIcode"), s.patient},
            {QStringLiteral("RDICode"), s.episode},
            {QStringLiteral("Name"), s.name},
            {QStringLiteral("Company"), s.company},
            {QStringLiteral("Ward"), s.ward},
            {QStringLiteral("Bedno"), s.bedNo},
            {QStringLiteral("DOA"), s.doa},
            {QStringLiteral("TOA"), s.toa},
            {QStringLiteral("DOD"), at.date()},
            {QStringLiteral("TOD"), rt::timeText(at.time())},
            {QStringLiteral("NoofDays"), 0.0},
            {QStringLiteral("Status"), QStringLiteral("ADMITTED")},
            {QStringLiteral("Charges"), s.rates.charges},
            {QStringLiteral("NCharges"), s.rates.nCharges},
            {QStringLiteral("Others"), s.rates.others},
            {QStringLiteral("NNoofdays"), 0.0},
            {QStringLiteral("MotherICode"), s.motherICode}};
}

}  // namespace inpatient
