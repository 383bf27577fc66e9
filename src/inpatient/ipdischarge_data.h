#pragma once

#include "common/db/connection.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <optional>

namespace inpatient {

// What the discharge screen shows of an admitted patient: the episode of
// his current 'ADMITTED' stay, which must still be open (RegD Status 'A');
// the name and address only when his current RegM row is 'A'. Texts trimmed.
struct DischargeView {
    int episode = 0;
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

enum class DischargeOutcome { Done, NotFound };

// "Process IP Bill": stamps the discharge date and time on the current stay
// and on the open episode of the patient's loaded episode, in one
// transaction; NotFound (nothing written) when that stay is no longer
// current. Runs on an open connection.
DischargeOutcome stampDischarge(db::Connection& c, int patient, int episode, const DischargeMoment& at);

// The discharge's five writes in one transaction locking BedM, IPPatientD,
// RegD and RegM: frees and empties the bed of the current stay (unless
// another current stay still lies in it), closes the patient's register row
// ('D'), marks every stay of the episode 'OUT', closes the current stay as
// 'DISCHARGE' and the episode as 'D' / 'IP Discharged', both at the
// discharge date and time. NotFound (nothing written) when the episode's
// current stay is gone.
DischargeOutcome dischargePatient(db::Connection& c, int patient, int episode, const DischargeMoment& at);

}  // namespace inpatient
