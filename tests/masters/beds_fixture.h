#pragma once

// Wards and beds as earlier saves of their masters left them, seeded directly.
#include "support/seeds.h"
#include "support/schemadb.h"

#include <QDate>
#include <QString>

namespace masterstest {

// One WardM row of a category (saved by "old").
inline void addWard(const QString& company, const QString& name, int beds, int icode = 0)
{
    tst::exec(QStringLiteral("insert into WardM values ('T', 'Zem', ?, ?, 'W', ?, ?, 0, 0, 0, 0, 0, 0, ?, 'old')"),
              {icode, company, name, beds, QDate(2026, 1, 5)});
}

// One BedM row of a category and ward (room "ROOM", saved by "old").
struct Bed {
    int icode;
    QString company;
    QString ward;
    QString bedNo;
    double charges = 0;
    double nursing = 0;
    QString active = QStringLiteral("T");
    QString occupied = QStringLiteral("F");
    QString ailment = QStringLiteral(" ");
    QString dept = QStringLiteral("DEPT");
};

inline void addBed(const Bed& b)
{
    tst::bed({.company = b.company,
              .ward = b.ward,
              .bedNo = b.bedNo,
              .charges = b.charges,
              .nCharges = b.nursing,
              .occupied = b.occupied,
              .active = b.active,
              .code = QStringLiteral("INS"),
              .icode = b.icode,
              .ailment = b.ailment,
              .dept = b.dept,
              .roomNo = QStringLiteral("ROOM"),
              .advance = 0,
              .userId = QStringLiteral("old"),
              .dateUp = QDate(2026, 1, 5)});
}

}  // namespace masterstest
