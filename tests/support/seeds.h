#pragma once

// Rows that many screens read but registration, admission or billing write,
// seeded directly so a test sets up only what it asserts on.
//
// Each seed always writes the columns named as plain members and every
// std::optional member only when the test sets it, so a column left unset
// keeps the table's default exactly as if the test had not named it. Set an
// optional column to QVariant() to write an explicit null. A seed given a
// connection writes on it, inside whatever transaction the caller holds
// open; the others open R for the one seed.
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

namespace db {
class Connection;
}

namespace tst {

// A registered patient (one RegM row).
struct Patient {
    int icode = 0;
    QString name{};
    QString active = QStringLiteral("T");
    QString code = QStringLiteral("REG");
    std::optional<QVariant> dob{}, tob{}, sex{}, add1{}, add2{}, city{}, pin{}, phone{}, company{}, ward{}, ailment{},
        status{}, mother{};
    // The rest of the registration form, which few screens read back.
    std::optional<QVariant> dt{}, religion{}, nation{}, income{}, occupation{}, doa{}, toa{}, kinName{}, kinAdd1{},
        kinAdd2{}, bloodGroup{}, alive{}, userId{}, dateUp{}, timeUp{};
};

void patient(const Patient& p);

// An episode (one RegD row): an out-patient visit (Pstatus "OP") or an
// admission ("IP", Status 'A' while it is open).
struct Episode {
    int icode = 0;
    int patient = 0;  // RFIcode
    QString active = QStringLiteral("T");
    QString code = QStringLiteral("REG");
    std::optional<QVariant> name{}, doa{}, toa{}, dod{}, tod{}, amount{}, paid{}, company{}, ward{}, bed{}, status{},
        ailment{}, pstatus{}, motherCal{}, mother{}, age{}, doctor{}, department{};
};

void episode(const Episode& e);
void episode(db::Connection& c, const Episode& e);

// A bed stay (one IPPatientD row) of an episode: "ADMITTED" while the
// patient lies in the bed, "TRANSFER" or "DISCHARGE" once he has left it.
struct Stay {
    int icode = 0;
    int patient = 0;  // RFIcode
    int episode = 0;  // RDICode
    QString active = QStringLiteral("T");
    QString code = QStringLiteral("IP");
    std::optional<QVariant> name{}, company{}, ward{}, bed{}, doa{}, toa{}, dod{}, tod{}, days{}, status{}, charges{},
        nCharges{}, others{}, nDays{}, mother{};
};

void stay(const Stay& s);
void stay(db::Connection& c, const Stay& s);

// An open admission as the admission save leaves it: the episode (Status
// 'A' and Pstatus "IP" unless the test sets them), its current stay, the
// patient's current RegM row with Status 'A' and, when the episode names a
// bed, that bed occupied with the episode's ailment and department.
// The stay belongs to the episode's patient and episode, is "ADMITTED"
// unless set, and repeats the episode's name, category, ward, bed,
// admission date and mother wherever the test leaves its own unset.
struct Admission {
    Episode episode{};
    Stay stay{};
};

void admit(const Admission& a);
void admit(db::Connection& c, const Admission& a);

// A bed of a ward of one category (one BedM row), with its daily rates.
struct Bed {
    QString company{};
    QString ward{};
    QString bedNo{};
    double charges = 0;
    double nCharges = 0;
    double others = 0;
    QString occupied = QStringLiteral("F");
    QString active = QStringLiteral("T");
    QString code = QStringLiteral("B");
    int icode = 1;
    QString ailment{};
    QString dept{};
    std::optional<QVariant> roomNo{}, advance{}, userId{}, dateUp{};
};

void bed(const Bed& b);

// A services and laboratory bill header (LabServiceM) and one line per
// particular (LabServD1), each line one unit at its rate.
struct ServiceBillLine {
    QString particular;
    QString type = QStringLiteral("LAB");
    QString printName{};  // the particular when empty
    QString doctor{};     // the bill's doctor when empty
    double rate = 50;
    std::optional<QVariant> dateUp{};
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
    QString code = QStringLiteral("SL");
};

void serviceBill(const ServiceBill& b);

// Four names that the database's order and a sorted list box tell apart.
// Read "order by Name", SQLite (bytes) and PostgreSQL (char(n) in the test
// cluster's C collation) both return " Yan", "Bob", "Zed", "adam": the
// leading blank first, capitals before small letters; a sorted list box
// shows adam, Bob, Yan, Zed.
extern const QStringList NamesApart;        // in the order mastersNamedApart writes them
extern const QStringList NamesApartSorted;  // trimmed, as a sorted list box lists them

// The master rows that the choice lists read, the names of each list
// NamesApart: every category holds the four wards, 2 beds each, but in
// category "adam" they are out-patient wards (no beds); four doctors (type
// "Bob", department "Bob") and four departments of doctors; four doctor
// types, one fee row each; the visit types (the seeded ones retired); the
// stock items; the service and laboratory tariff names, rate 10 in category
// and ward "Bob".
void mastersNamedApart();

}  // namespace tst
