/*
 * Seeds site rows by direct insert, with fixed values for whatever the tests do not vary, and then
 * admits a patient over them. The row helpers write straight to the tables and take no part in one
 * another's work, so a test calls the ones it needs in any order. admit() is different: it fills
 * in the admission form's fields and hands them to the program's own save, after the ward, bed,
 * doctor and patient have been seeded.
 */
#pragma once

// The rows that admission and ward medicine read but other screens write
// (wards, beds, doctors, patients, items), seeded directly.
#include "support/schemadb.h"
#include "support/seeds.h"

#include <QDate>

namespace iptest {

// Stores only the number of beds the ward is said to have. No BedM row comes of it: standardSite()
// declares 10 beds a ward and then adds one with bed().
inline void ward(const QString& company, const QString& name, int beds)
{
    tst::exec(QStringLiteral("insert into WardM (Active, Code, ICode, Company, Name, NoofBeds) values ('T', 'W', 1, ?, ?, ?)"),
              {company, name, beds});
}

// bedNo is passed on as given, blanks included, so a test can seed " 7" beside "7 ".
inline void bed(const QString& company, const QString& ward, const QString& bedNo, double charges, double nCharges,
                double others, const char* occupied = "F")
{
    tst::bed({.company = company,
              .ward = ward,
              .bedNo = bedNo,
              .charges = charges,
              .nCharges = nCharges,
              .others = others,
              .occupied = QString::fromLatin1(occupied),
              .userId = QStringLiteral("master"),
              .dateUp = QDate(2026, 1, 5)});
}

inline void doctor(const QString& name, const QString& specialist)
{
    tst::exec(QStringLiteral("insert into DoctorM (Active, Code, ICode, Name, Specialist) values ('T', 'D', 1, ?, ?)"),
              {name, specialist});
}

inline void patient(int icode, const QString& name, const QString& status, const QDate& dob = QDate(1980, 3, 1),
                    const QString& ailment = QStringLiteral("Fever"), const QString& company = QStringLiteral("GENERAL"),
                    int mother = 0)
{
    // An invalid dob is passed as a null value, for a patient whose birth date is not known.
    tst::patient({.icode = icode,
                  .name = name,
                  .dob = dob.isValid() ? QVariant(dob) : QVariant(),
                  .add1 = QStringLiteral("12 Lane ") + name,
                  .add2 = QStringLiteral("Main Road"),
                  .city = QStringLiteral("Pune"),
                  .pin = QStringLiteral("411001"),
                  .company = company,
                  .ailment = ailment,
                  .status = status,
                  .mother = mother});
}

// The wards, beds and doctors of most admission tests: GENERAL "Ward A"
// bed "1" (also in INSURANCE), two doctors.
inline void standardSite()
{
    ward(QStringLiteral("GENERAL"), QStringLiteral("Ward A"), 10);
    ward(QStringLiteral("INSURANCE"), QStringLiteral("Ward A"), 10);
    // The same bed has different rates in each category, 150 and 62.5 against 300 and 80, so
    // reading the wrong category's row shows in the figures.
    bed(QStringLiteral("GENERAL"), QStringLiteral("Ward A"), QStringLiteral("1"), 150, 62.5, 0);
    bed(QStringLiteral("INSURANCE"), QStringLiteral("Ward A"), QStringLiteral("1"), 300, 80, 20);
    doctor(QStringLiteral("Dr Iyer"), QStringLiteral("Ortho"));
    doctor(QStringLiteral("Dr Rao"), QStringLiteral("Cardio"));
}

}  // namespace iptest

#include "common/db/dataenv.h"
#include "inpatient/ipreg_data.h"

namespace iptest {

inline void item(const QString& name, double price, const QString& batch, const QDate& expiry, double issue = 0)
{
    // The bound values follow the column list, not the parameters: batch goes before price.
    tst::exec(QStringLiteral("insert into ItemsM (Active, Code, ICode, Name, BatchNo, SPrice, PPrice, Stock, Issue, Expiry) "
                             "values ('T', 'I', 1, ?, ?, ?, 1, 100, ?, ?)"),
              {name, batch, price, issue, expiry.isValid() ? QVariant(expiry) : QVariant()});
}

// Admits a registered patient through the admission save.
inline inpatient::AdmissionSaved admit(int patient, const QString& ward, const QString& bedNo,
                                       const QString& doctor = QStringLiteral("Dr Iyer"))
{
    inpatient::Admission a;
    a.patient = patient;
    // The name is made from the number, "P1003" for patient 1003, whatever name patient() stored.
    a.name = QStringLiteral("P%1").arg(patient);
    a.dateText = QStringLiteral("14/12/2026");
    a.timeText = QStringLiteral("08:00");
    a.company = QStringLiteral("GENERAL");
    a.ward = ward;
    a.bedNo = bedNo;
    a.ailment = QStringLiteral("Fever");
    a.ageText = QStringLiteral("46");
    a.doctor = doctor;
    a.department = QStringLiteral("Ortho");
    db::OpenScope r(db::D().R());
    // The moment of saving matches dateText and timeText above; change them together.
    return inpatient::saveAdmission(*r, a, QDateTime(QDate(2026, 12, 14), QTime(8, 0)));
}

}  // namespace iptest
