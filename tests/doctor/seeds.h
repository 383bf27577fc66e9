// Rows of other subsystems that the doctor's desk reads, written directly.
#pragma once

#include "support/schemadb.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace seed {

// Each helper inserts one row into one table, with parameters for what a test varies and literals
// for the rest. The inserts name no columns, so the values must match the table's columns in
// number and order. Rows are tied only by the numbers the caller passes: no helper makes the
// patient, bill or episode that another's row refers to.
inline void patient(const QString& active, int icode, const QString& name, const QVariant& dob, const QString& sex,
                    const QString& city = QStringLiteral("Kochi"))
{
    // dob is a QVariant so that a caller can bind null for it.
    tst::exec(QStringLiteral("insert into RegM values (?, 'R', ?, ?, ?, '', ?, ?, '1 Lake Rd', 'Ward 3', ?, '682001', "
                             "'0484 1', 'Hindu', 'Indian', 'General', 'Ward A', '1000', 'Clerk', 'Fever', ?, '', "
                             "'Ravi', '', '', 'O+', 'T', 'T', 0, 'su', ?, '10:00:00')"),
              {active, icode, name, dob, sex, QDate(2026, 1, 5), city, QVariant(), QDate(2026, 1, 5)});
}

// An episode: an out-patient visit ("OP") or an admission ("IP", Status 'A' while open).
inline void episode(int icode, int patient, const QString& name, const QDateTime& doa, const QString& doctor,
                    const QString& pstatus, const QString& status, const QString& ailment = QStringLiteral("Fever"),
                    double amount = 100, double paid = 100)
{
    // doa is bound twice, first cut to midnight: 14/12/2026 09:00 gives 00:00 and then 09:00.
    // status is bound before pstatus, the reverse of the parameters. The leading 'OP' stays even
    // when pstatus is "IP".
    tst::exec(QStringLiteral("insert into RegD values ('T', 'OP', ?, ?, ?, ?, ?, null, null, ?, ?, 'General', "
                             "'Ward A', '', ?, ?, ?, 'F', 0, 30, ?, 'Medicine')"),
              {icode, patient, name, doa.date().startOfDay(), doa, amount, paid, status, ailment, pstatus, doctor});
}

inline void pharmacyLine(int receipt, int patient, int slno, const QString& item, double qty, const QDate& day,
                         const QString& time)
{
    // time is bound first although it is the last parameter; the 5 and 50 do not follow qty.
    tst::exec(QStringLiteral("insert into PharmacyD values ('T', ?, 1, ?, ?, ?, ?, 5, ?, 50, 'B1', ?, 'su', ?)"),
              {time, receipt, patient, slno, item, qty, QDate(2027, 6, 30), day});
}

inline void labBill(int receipt, int patient, const QString& doctor)
{
    // The bill's date is fixed, whatever day its lines are given.
    tst::exec(QStringLiteral("insert into LabServiceM values ('T', 'LS', ?, ?, 0, ?, 0, 'P', 30, 'M', ?, 'General', "
                             "'', 0, 0, '', 0, 0, 0, 0, 'su', ?, '10:00:00')"),
              {receipt, receipt, patient, doctor, QDate(2026, 12, 1)});
}

inline void labLine(int receipt, int slno, const QString& particular, const QString& type, const QDate& day)
{
    // receipt fills both number columns, as in labBill, so equal receipts pair a line with its
    // bill.
    tst::exec(QStringLiteral("insert into LabServD1 values ('T', 'LS', ?, ?, ?, ?, ?, 'Dr. Line', 1, 10, 10, ?, 'su', ?, "
                             "'10:00:00')"),
              {receipt, receipt, slno, particular, particular + QStringLiteral(" P"), type, day});
}

inline void labResult(int report, int patient, const QString& test, const QDate& day)
{
    // report is numbered apart from the receipts of labBill.
    tst::exec(QStringLiteral("insert into LabReportD values ('T', 'LR', ?, 0, 5, ?, 'P', 30, 'M', 1, 'CBC', ?, '12', "
                             "'ok', '1.Haematology', 'T', 'T', '10-14', '', 1, 'lab', ?, '11:00:00')"),
              {report, patient, test, day});
}

}  // namespace seed
