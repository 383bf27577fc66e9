/*
 * Seeds the wards, beds, patients and admissions that the transfer tests start from, and reads the
 * tables back as text. Rows go in by direct insert or through the shared tst:: seed helpers, with
 * fixed values for the columns that callers do not vary. Order matters: an admission looks its
 * patient up in RegM, so the patient has to be seeded first, as standardSite does. The readers
 * return plain strings, so a test can compare whole rows in one expectation.
 */
#include "iptransfer_fixture.h"

#include <QDate>

using tst::exec;
using tst::rowsOf;

namespace transfertest {

// Ward rows share Code 'WARD' and ICode 1, so company and name are what tell two seeded wards
// apart.
void ward(const QString& company, const QString& name, int beds)
{
    exec(QStringLiteral("insert into WardM (Active, Code, ICode, Company, DeptWard, Name, NoofBeds) "
                        "values ('T', 'WARD', 1, ?, 'W', ?, ?)"),
         {company, name, beds});
}

void bed(const QString& company, const QString& ward, const QString& bedNo, double charges, double nCharges,
         double others, const QString& occupied, const QString& active)
{
    // The tst:: qualifier is needed: inside this namespace a plain bed would find this function
    // instead of the shared helper.
    tst::bed({.company = company,
              .ward = ward,
              .bedNo = bedNo,
              .charges = charges,
              .nCharges = nCharges,
              .others = others,
              .occupied = occupied,
              .active = active,
              .code = QStringLiteral("BED"),
              .roomNo = QStringLiteral(""),
              .advance = 0});
}

void patient(int number, const QString& name, const QString& company)
{
    tst::patient({.icode = number,
                  .name = name,
                  .sex = QStringLiteral("M"),
                  .add1 = QStringLiteral("12 Hill Road"),
                  .add2 = QStringLiteral("Near Temple"),
                  .city = QStringLiteral("Madurai"),
                  .pin = QStringLiteral("625001"),
                  .company = company,
                  .status = QStringLiteral("T"),
                  .mother = 0});
}

// Name and company are read from RegM rather than passed in, so the episode agrees with the
// registration. Call patient() for the same number first.
void admit(int patient, int episode, int stay, const QString& ward, const QString& bedNo, int mother, double charges,
           double nCharges, double others)
{
    // One date fills the episode's doa and dod and the stay's dod; the closing time is five
    // minutes after the 10:00 admission.
    const QDate doa(2025, 3, 1);
    tst::admit({.episode = {.icode = episode,
                            .patient = patient,
                            .name = tst::scalar(QStringLiteral("select Name from RegM where Icode = ?"), {patient}),
                            .doa = doa,
                            .toa = QDateTime(doa, QTime(10, 0)),
                            .dod = doa,
                            .tod = QDateTime(doa, QTime(10, 5)),
                            .amount = 0,
                            .paid = 0,
                            .company = tst::scalar(QStringLiteral("select Company from RegM where Icode = ?"), {patient}),
                            .ward = ward,
                            .bed = bedNo,
                            .ailment = QStringLiteral("Fever"),
                            .motherCal = QStringLiteral("F"),
                            .mother = mother,
                            .age = 34,
                            .doctor = QStringLiteral("Dr. Rao"),
                            .department = QStringLiteral("Medicine")},
                .stay = {.icode = stay,
                         .toa = QStringLiteral("10:00"),
                         .dod = doa,
                         .tod = QStringLiteral("10:05:00"),
                         .days = 0,
                         .charges = charges,
                         .nCharges = nCharges,
                         .others = others,
                         .nDays = 0}});
}

void standardSite()
{
    ward(QStringLiteral("GENERAL"), QStringLiteral("Ward A"));
    ward(QStringLiteral("GENERAL"), QStringLiteral("Ward B"));
    for (const char* b : {"1", "2", "3"})
        bed(QStringLiteral("GENERAL"), QStringLiteral("Ward A"), QString::fromLatin1(b), 300, 50, 0);
    // Ward B's rates differ from Ward A's in all three figures, so a stay that took the wrong
    // bed's rates shows up in a comparison.
    for (const char* b : {"4", "5", "6"})
        bed(QStringLiteral("GENERAL"), QStringLiteral("Ward B"), QString::fromLatin1(b), 400, 80, 12.5);
    patient(1002, QStringLiteral("Ravi Kumar"));
    // Relies on admit's default rates of 300/50/0, which match those given to bed "1" above.
    admit(1002, 1, 1, QStringLiteral("Ward A"), QStringLiteral("1"));
}

QStringList stays()
{
    return rowsOf(QStringLiteral("select * from IPPatientD order by ICode"));
}

// The company is not part of the filter, so a bed number present in two categories gives two
// entries joined by ";", in company order. No matching row gives an empty string.
QString occupancy(const QString& ward, const QString& bedNo)
{
    return rowsOf(QStringLiteral("select Occupied, Ailgnment, Dept from BedM where Active = 'T' and Ward = ? and "
                                 "bedNo = ? order by Company"),
                  {ward, bedNo})
        .join(QLatin1Char(';'));
}

QStringList snapshot()
{
    QStringList out;
    for (const char* t : {"IPPatientD", "BedM", "RegD", "RegM"})
        out << rowsOf(QStringLiteral("select * from %1").arg(QLatin1String(t)));
    return out;
}

// The order value is bound twice, as the row's number and again in its last column.
void bedCalc(int order, const QString& qry, const QString& active)
{
    exec(QStringLiteral("insert into QueryM values (?, 'QRY', ?, 'BED CALCULATE', ?, '', ?)"),
         {active, order, qry, order});
}

}  // namespace transfertest
