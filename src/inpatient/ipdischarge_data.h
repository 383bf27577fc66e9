#pragma once

#include "common/db/connection.h"
#include "inpatient/admitted.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <optional>

namespace inpatient {

// What the discharge screen shows of an admitted patient: the episode of
// his current 'ADMITTED' stay, which must still be open (RegD Status 'A');
// the name and address only when his current RegM row is 'A'. Texts trimmed.
struct DischargeView {
    int episode = 0;
    ShownStay stay;           // the current stay the bill and the discharge act on
    bool registered = false;  // a current RegM row with Status 'A'
    QString name, add1, add2, add3;  // add3: city " - " pin
    QString company, ward, bed, age;  // of the episode: the admission's ward and bed
};
std::optional<DischargeView> dischargeView(db::Connection& c, int patient);

// The discharge date and time as typed (dd/mm/yyyy, hh:mm).
struct DischargeMoment {
    QDate date;
    QTime time;
};
// Refused (nothing) unless both are real.
std::optional<DischargeMoment> dischargeMoment(const QString& date, const QString& time);

// OutOfOrder: the discharge is dated before the current stay began, before
// the patient was born, too far back or later than now (see stayclock.h).
enum class DischargeOutcome { Done, NotFound, OutOfOrder };

struct DischargeResult {
    DischargeOutcome outcome = DischargeOutcome::Done;
    QString refusal = {};  // the words of an OutOfOrder refusal
};

// Both writes below first read the episode's current stay again inside
// their transaction: NotFound (nothing written) when it is no longer
// current; OutOfOrder (nothing written) when `at` falls before that stay
// began or later than `now`, the moment of the save, by more than the
// clock's drift. `shown` is the stay the screen loaded: a current stay that
// is another (a transfer made meanwhile elsewhere) throws db::ChangedElsewhere
// before anything is written; a stay number of 0 compares nothing. Both run
// on an open connection.

// "Process IP Bill": stamps the discharge date and time on the current stay
// and on the open episode of the patient's loaded episode, in one
// transaction.
DischargeResult stampDischarge(db::Connection& c, int patient, int episode, const DischargeMoment& at,
                               const QDateTime& now, const ShownStay& shown = {});

// The discharge's five writes in one transaction locking BedM, IPPatientD,
// RegD and RegM: frees and empties the bed of the current stay (unless
// another current stay still lies in it), closes the patient's register row
// ('D'), marks every stay of the episode 'OUT', closes the current stay as
// 'DISCHARGE' and the episode as 'D' / 'IP Discharged', both at the
// discharge date and time.
DischargeResult dischargePatient(db::Connection& c, int patient, int episode, const DischargeMoment& at,
                                 const QDateTime& now, const ShownStay& shown = {});

}  // namespace inpatient
