#pragma once

// Beds as an earlier save of the bed master left them, seeded directly.
#include "support/seeds.h"

#include <QDate>
#include <QString>

namespace masterstest {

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
