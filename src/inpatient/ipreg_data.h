#pragma once

// The admission of a registered patient to a bed, as the admission form's
// Save records it: a new episode, the patient marked admitted, the bed
// occupied in every category, the first bed stay and the additional doctors;
// and the free beds the form offers.

#include "common/db/asshown.h"
#include "common/db/connection.h"
#include "inpatient/admitted.h"
#include "inpatient/stayclock.h"
#include "registration/patient.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace inpatient {

// What the admission form hands to the save: the loaded patient and the
// choices as the form shows them.
struct Admission {
    int patient = 0;          // the loaded patient's number
    QString name;
    QString dateText;         // the admission date as typed, dd/MM/yyyy
    QString timeText;         // the admission time as typed, hh:mm
    QString company, ward, bedNo;
    QString ailment;
    QString motherIdText;     // read as a patient number; 0 for none
    QString ageText;          // read by its leading number
    QString doctor, department;
    QStringList extraDoctors; // the ticked additional doctors, in list order

    // What the form showed, compared with the rows as they stand at the
    // save; a caller that showed nothing leaves them unset.
    std::optional<registration::PatientRow> shownPatient;  // the register row the lookup loaded
    bool ratesShown = false;  // the charge boxes show the rates read for this category, ward and bed
    std::optional<BedRates> shownRates;  // those rates; none when the category has no row of the bed ("0" shown)
};

struct AdmissionSaved {
    int episode = 0;
    int stay = 0;
    bool hasRates = false;    // the chosen category's bed row was found
    double charges = 0, nCharges = 0, others = 0;
};

// A save refused before or inside its transaction; what() is the message
// the clerk sees. Nothing has been written.
class AdmissionRefused : public std::runtime_error {
public:
    enum class Kind { NoWardOrBed, BadDateTime, OutOfOrder, NotAdmissible, BedOccupied, OverlapsStay, BedHeld };
    AdmissionRefused(Kind kind, const QString& message)
        : std::runtime_error(message.toStdString()), kind_(kind) {}
    Kind kind() const { return kind_; }
    QString message() const { return QString::fromStdString(what()); }

private:
    Kind kind_;
};

// The bed the admission names is no longer as the form showed it: renamed or
// removed in the bed master, or its rates for the category changed. The
// form picks the ward's beds again.
class BedChanged : public db::ChangedElsewhere {
public:
    explicit BedChanged(const db::ChangedElsewhere& e) : db::ChangedElsewhere(e) {}
};

// Records the admission in one transaction locking BedM, IPPatientD, RegD
// and RegM: the patient's register row and the bed are checked again inside
// it, the episode and stay numbers are taken inside it, and the stay's rates
// are those of the bed row of the chosen category (0 when it has none).
// What the form showed is compared inside it: the patient's register row
// (db::ChangedElsewhere when another workstation changed it), the bed, which
// must still stand in the ward (BedChanged), and the rates the charge boxes
// showed (BedChanged when they differ from the bed's rates now).
// `now`, the moment of the save, stamps the episode's and stay's DOD/TOD and
// the doctors' rows; an admission dated later than it by more than the
// clock's drift, too far back, or before the patient was born
// (momentBeforePatient) is refused (OutOfOrder). Stays never overlap: inside the
// transaction the patient's stays are read again, and the admission is
// refused (OverlapsStay, in overlapMessage's words) while one of them is
// open, or when its moment is at or before the end of one of them. Nor does
// a bed hold two patients, but for a mother and her babies: the bed's stays
// are read there too, and the admission is refused (BedOccupied while
// bedTakenFor says the bed is taken, BedHeld in bedHeldRefusal's words) when
// another patient's stay in it is open or ends at or after the moment typed.
// Throws AdmissionRefused, db::ChangedElsewhere (nothing written) or
// db::DbError (rolled back).
AdmissionSaved saveAdmission(db::Connection& c, const Admission& a, const QDateTime& now);

// One stay of the patient's own, as the admission compares with it.
using EarlierStay = StayRecord;

// Why an admission dated `date` at `time` may not begin after `earlier`:
// empty when it may. The message names the earlier stay, its admission,
// ward, bed and moments; when only its discharge time, which cannot be
// read, could tell, it says so and asks for that time to be corrected.
QString overlapMessage(const EarlierStay& earlier, const QDate& date, const QTime& time);

// The admission time as typed: "hh:mm" (or "hh:mm:ss") of a valid time of day.
QTime admissionTime(const QString& text);

// The bed numbers of a ward that `patient` (0: nobody loaded yet), whose
// mother is `mother`, may be admitted to: the free ones and those where only
// his mother or his babies lie (bedTakenFor). One entry per current bed row
// whatever its category, so a number the ward has in two categories is
// listed twice, sorted as such a list sorts (letter case ignored). The
// form's other lists (categories, wards, doctors) are the masters'
// (masters/lookups.h).
QStringList freeBeds(db::Connection& c, const QString& ward, int patient = 0, int mother = 0);

}  // namespace inpatient
