#pragma once

// A registered patient as every patient-facing form reads him: his current
// register row (RegM, Active 'T') and his current special-field row
// (RegSpecialD), each looked up by patient number on an open connection.

#include "common/db/connection.h"
#include "common/db/shownsave.h"

#include <QDate>
#include <QSet>
#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <utility>

namespace registration {

// The particulars of a patient that his register row and the registration
// form both hold as plain text, named as the RegM columns they come from.
struct PatientParticulars {
    QString name;
    QString tob;
    QString sex;
    QString add1;
    QString add2;
    QString city;
    QString pin;
    QString phone;
    QString religion;
    QString nation;
    QString company;  // the patient category
    QString income;
    QString occupation;
    QString ailgment;
    QString toa;
    QString kinName;
    QString kinAdd1;
    QString kinAdd2;
    QString bloodGrp;
};

// The current RegM row of one patient: every column, the text particulars
// among them. Texts are trimmed; a Null text reads as empty, a Null date as
// an invalid QDate and a Null number as 0 (isNull() tells a Null from a
// stored value).
struct PatientRow : PatientParticulars {
    int icode = 0;
    QString code;
    QDate dob;
    QDate dt;  // registration date
    QString ward;
    QDate doa;
    QString alive;
    QString status;  // 'T' registered, 'A' admitted, 'D' discharged
    int motherId = 0;
    QString userId;
    QDate dateUp;
    QString timeUp;

    // The columns that were Null, by their RegM names in lower case ("dob", "sex").
    QSet<QString> nullColumns;
    bool isNull(const QString& column) const { return nullColumns.contains(column.toLower()); }

    bool admitted() const { return status == QLatin1String("A"); }
    // Whole years from the date of birth to `today` (days / 365, halves to
    // even); 0 when the date of birth is not known.
    int ageOn(const QDate& today) const;
};

// The patient's current RegM row, or nothing when he has none. `c` must be open.
std::optional<PatientRow> currentPatient(db::Connection& c, int icode);

// The register's columns that the forms show, each with the words that
// name it in a message ("Add1", "the address").
QList<std::pair<QString, QString>> registerFields();
// Those columns of a register row, as a form holds them (Icode and Status
// aside).
db::Row registerValues(const PatientParticulars& p, const QDate& dob, const QDate& doa, int motherId);
// How a save tells a register row apart (by Icode) and names its values.
db::ListRules registerRules(int number);
// Refuses, in the shared words (db::ChangedElsewhere, saying `reload`), a
// save for a patient whose register row
// is gone or no longer holds, in `columns` (RegM's names), what the form
// showed; nothing is written.
void requirePatientAsShown(db::Connection& c, const PatientRow& shown, const QStringList& columns,
                           const QString& reload = QStringLiteral("press Enter in Reg No to load the patient again"));

// The patient number a typed text stands for: a whole number from 1 to
// 2147483647 written in digits and nothing else, blanks around it allowed.
// Anything else is no patient number (an empty text, 0, a fraction, a sign,
// an exponent, a number too large, or a number followed by other text such
// as "1002abc"): every screen that reads a typed patient number refuses it
// as not found, without a query.
std::optional<int> patientNumberOf(const QString& text);

// The same for a box that may name no patient: 0 for an empty box or a
// typed 0, the number for a patient number, nothing for any other text.
std::optional<int> patientNumberOrNone(const QString& text);

// Whole years between a date of birth and a day: the days between them
// divided by 365, rounded half to even (negative for a date in the future).
int ageInYears(const QDate& dob, const QDate& today);

// The date of birth of an age in years: today minus age x 365.25 days,
// rounded half to even; an invalid date when it would fall outside the
// years 1000 to 9999 that the date box shows.
QDate dateOfBirthForAge(double age, const QDate& today);

// The current RegSpecialD row of a patient: the four site-defined fields'
// captions and values as they were saved with his registration (trimmed).
struct SpecialFieldsRow {
    std::array<QString, 4> captions;
    std::array<QString, 4> values;
};

// The patient's current special-field row (Code 'REG'), or nothing. `c` must be open.
std::optional<SpecialFieldsRow> currentSpecialFields(db::Connection& c, int icode);

}  // namespace registration
