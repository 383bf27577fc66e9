// Rows of other subsystems that the doctor's desk reads, written directly.
#pragma once

#include "support/schemadb.h"
#include "support/seeds.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <utility>
#include <vector>

namespace seed {

// Seeds a patient, his episodes, pharmacy lines, service bills and laboratory results for tests
// that read them back. Each function takes the values a test wants to vary and fills the remaining
// columns with fixed ones, so an expected row mixes arguments with constants such as B1 or "Dr.
// Line". The rows belong together through the patient number passed to each call. No function here
// looks that number up, so a test must pass the same one throughout and may seed an episode
// without any patient row.
inline void patient(const QString& active, int icode, const QString& name, const QVariant& dob, const QString& sex,
                    const QString& city = QStringLiteral("Kochi"))
{
    // One number can be seeded twice, once with active "T" and once with "F", to give a current
    // and an older row of the same patient. The admission date is a null QVariant, while the times
    // not known are empty strings.
    tst::patient({.icode = icode,
                  .name = name,
                  .active = active,
                  .code = QStringLiteral("R"),
                  .dob = dob,
                  .tob = QStringLiteral(""),
                  .sex = sex,
                  .add1 = QStringLiteral("1 Lake Rd"),
                  .add2 = QStringLiteral("Ward 3"),
                  .city = city,
                  .pin = QStringLiteral("682001"),
                  .phone = QStringLiteral("0484 1"),
                  .company = QStringLiteral("General"),
                  .ward = QStringLiteral("Ward A"),
                  .ailment = QStringLiteral("Fever"),
                  .status = QStringLiteral("T"),
                  .mother = 0,
                  .dt = QDate(2026, 1, 5),
                  .religion = QStringLiteral("Hindu"),
                  .nation = QStringLiteral("Indian"),
                  .income = QStringLiteral("1000"),
                  .occupation = QStringLiteral("Clerk"),
                  .doa = QVariant(),
                  .toa = QStringLiteral(""),
                  .kinName = QStringLiteral("Ravi"),
                  .kinAdd1 = QStringLiteral(""),
                  .kinAdd2 = QStringLiteral(""),
                  .bloodGroup = QStringLiteral("O+"),
                  .alive = QStringLiteral("T"),
                  .userId = QStringLiteral("su"),
                  .dateUp = QDate(2026, 1, 5),
                  .timeUp = QStringLiteral("10:00:00")});
}

// An episode: an out-patient visit ("OP") or an admission ("IP", Status 'A' while open).
inline void episode(int icode, int patient, const QString& name, const QDateTime& doa, const QString& doctor,
                    const QString& pstatus, const QString& status, const QString& ailment = QStringLiteral("Fever"),
                    double amount = 100, double paid = 100)
{
    // The single doa argument fills two fields: doa keeps only the day, at its start, and toa
    // keeps the full date and time. A visit on 2 March 2026 at 09:00:05 is thus stored as that day
    // at 00:00 and again with 09:00:05.
    tst::episode({.icode = icode,
                  .patient = patient,
                  .code = QStringLiteral("OP"),
                  .name = name,
                  .doa = doa.date().startOfDay(),
                  .toa = doa,
                  .amount = amount,
                  .paid = paid,
                  .company = QStringLiteral("General"),
                  .ward = QStringLiteral("Ward A"),
                  .bed = QStringLiteral(""),
                  .status = status,
                  .ailment = ailment,
                  .pstatus = pstatus,
                  .motherCal = QStringLiteral("F"),
                  .mother = 0,
                  .age = 30,
                  .doctor = doctor,
                  .department = QStringLiteral("Medicine")});
}

inline void pharmacyLine(int receipt, int patient, int slno, const QString& item, double qty, const QDate& day,
                         const QString& time)
{
    // The insert names no columns, so the values must follow the table's column order, which is
    // not the order of the parameters: time is bound first and day last. The 30 June 2027 bound
    // before day is the same for every line.
    tst::exec(QStringLiteral("insert into PharmacyD values ('T', ?, 1, ?, ?, ?, ?, 5, ?, 50, 'B1', ?, 'su', ?)"),
              {time, receipt, patient, slno, item, qty, QDate(2027, 6, 30), day});
}

// A services and laboratory bill of one day, each line one unit at 10 by
// "Dr. Line", printed as its particular followed by " P".
inline void labBill(int receipt, int patient, const QString& doctor, const QDate& day,
                    std::vector<tst::ServiceBillLine> lines)
{
    // The lines are held by value, so filling them in leaves the caller's list as it was. Whatever
    // a caller set for these four fields is overwritten; the particular and the other fields stay
    // as given.
    for (tst::ServiceBillLine& l : lines) {
        l.printName = l.particular + QStringLiteral(" P");
        l.doctor = QStringLiteral("Dr. Line");
        l.rate = 10;
        l.dateUp = day;
    }
    // The day reaches the bill only through the dateUp of its lines. The lines are moved last,
    // after the loop has completed them.
    tst::serviceBill({.receiptNo = receipt,
                      .patient = patient,
                      .name = QStringLiteral("P"),
                      .age = 30,
                      .sex = QStringLiteral("M"),
                      .doctor = doctor,
                      .lines = std::move(lines),
                      .code = QStringLiteral("LS")});
}

inline void labResult(int report, int patient, const QString& test, const QDate& day)
{
    // Again a positional insert. Only the report, patient, test and day vary; the result is always
    // '12' with the range '10-14' under the 'CBC' heading, so expected rows can rely on these
    // texts.
    tst::exec(QStringLiteral("insert into LabReportD values ('T', 'LR', ?, 0, 5, ?, 'P', 30, 'M', 1, 'CBC', ?, '12', "
                             "'ok', '1.Haematology', 'T', 'T', '10-14', '', 1, 'lab', ?, '11:00:00')"),
              {report, patient, test, day});
}

}  // namespace seed
