#pragma once

// Saving a patient's registration: the new patient number, the new current
// RegM row and, while the form shows its special fields, the RegSpecialD
// row, all in one save transaction.

#include "common/db/connection.h"
#include "registration/patient.h"

#include <QString>

#include <array>
#include <optional>
#include <stdexcept>

namespace registration {

// What the registration form holds at the save, as the clerk left it: the
// text particulars (company: the category chosen, empty when none) and these.
struct RegistrationValues : PatientParticulars {
    QString number;         // TICode: empty or 0 for a new patient
    int loadedPatient = 0;  // the patient the last Enter in TICode loaded, 0 for none
    QString dob;            // dd/mm/yyyy
    QString doa;            // dd/mm/yyyy
    QString status;         // BAdmitted: the status of a patient not yet registered
    QString motherId;       // TMotherID
    bool specialShown = false;
    std::array<QString, 4> specialCaptions;
    std::array<QString, 4> specialValues;
    // The patient's rows as Enter in TICode loaded them, compared with the
    // rows at the save; unset for a caller that loaded none.
    std::optional<PatientRow> loadedRow;
    std::optional<SpecialFieldsRow> loadedSpecial;  // none: he had no special-field row then
};

// A save refused before anything was written, with the text the clerk is shown.
class RegistrationRefused : public std::runtime_error {
public:
    explicit RegistrationRefused(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// The right a user must hold to save a registration.
inline const QString RegistrationRight = QStringLiteral("Patient Registration");

// Saves the registration under the current user and returns the patient
// number. A new patient takes the next number, read inside the transaction;
// a registered patient gets a new current row and keeps the status stored
// for him at that moment, and only while his rows still hold what the form
// loaded (`loadedRow`, and `loadedSpecial` while the special fields are
// shown): another workstation's change meanwhile throws db::ChangedElsewhere
// naming the fields it changed, and nothing is written. Opens and closes `c`
// itself. Throws
// RegistrationRefused when the values cannot be saved (nothing is written)
// and db::DbError when the database fails (everything is rolled back).
int saveRegistration(db::Connection& c, const RegistrationValues& v);

}  // namespace registration
