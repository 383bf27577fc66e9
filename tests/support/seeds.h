#pragma once

// Rows that many screens read but registration, admission or billing write,
// seeded directly so a test sets up only what it asserts on.
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

namespace tst {

// A registered patient (one RegM row). Active, Code, Icode and Name are
// always written; every other column only when the test sets it, so a
// column left unset keeps the table's default exactly as if the test had
// not named it. Set a column to QVariant() to write an explicit null.
struct Patient {
    int icode = 0;
    QString name{};
    QString active = QStringLiteral("T");
    QString code = QStringLiteral("REG");
    std::optional<QVariant> dob{}, tob{}, sex{}, add1{}, add2{}, city{}, pin{}, phone{}, company{}, ward{}, ailment{},
        status{}, mother{};
};

void patient(const Patient& p);

// A services and laboratory bill header (LabServiceM) and one line per
// particular (LabServD1), each line one unit at 50.
struct ServiceBillLine {
    QString particular;
    QString type = QStringLiteral("LAB");
};

struct ServiceBill {
    int receiptNo = 0;
    int patient = 0;
    int episode = 0;
    QString name{};
    int age = 0;
    QString sex{};
    QString doctor{};
    std::vector<ServiceBillLine> lines{};
};

void serviceBill(const ServiceBill& b);

}  // namespace tst
