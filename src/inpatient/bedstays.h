#pragma once

// Who lay in a bed when. A bed holds one patient at a time, over the days
// gone as well as now: the bed-charge statements charge every stay its
// days, so two stays of two patients over the same days in one bed would
// both be charged the bed. A new stay, an admission's or a transfer's,
// begins at the moment typed and runs on to now; it may not begin in a bed
// while another patient's stay there is open, nor at or before the end of
// another patient's stay there, whether that stay lies before the moment
// or after it. A baby shares its mother's bed, and her other babies'; a
// mother shares her babies' beds; nobody else shares a bed.

#include "common/db/connection.h"
#include "inpatient/stayclock.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QTime>

namespace inpatient {

// Whether `patient`, coming to a bed with a stay that names `mother` as his
// mother (0: none), may lie beside `other`, another patient's stay there:
// a baby beside its mother and beside her other babies, a mother beside her
// babies. A baby is a mother's when its stay or its registration names her,
// so a mother joins her baby's bed with nothing typed, whichever of them
// came to it first.
bool sharesBedWith(db::Connection& c, int patient, int mother, const StayRecord& other);

// True when the ward's bed is taken for `patient` (his new stay naming
// `mother`): another patient's stay in it is open that he may not lie
// beside, or its rows say it is occupied while no such stay he may share it
// with lies there. A save calls it inside its transaction, after it has
// locked BedM and IPPatientD; the screens' bed lists call it to offer what
// the save will take.
bool bedTakenFor(db::Connection& c, const QString& ward, const QString& bedNo, int patient, int mother);

// The ward's occupied beds that `patient` (his new stay naming `mother`)
// may share: those whose open stays are all of patients he may lie beside
// (sharesBedWith), read for the whole ward at once, for a screen's bed list
// (a bed whose rows say occupied with no open stay is not among them, as
// bedTakenFor says). By bed number without blanks around it.
QSet<QString> bedsSharedWith(db::Connection& c, const QString& ward, int patient, int mother);

// The refusal of `what` ("Admission", "Transfer") dated `date` at `time`
// into the ward's bed for `patient`, whose mother is `mother` (0: not a
// baby): it names the other patient's stay, where it lay and when, and says
// what to correct. Empty when the bed was nobody else's from that moment on.
// The patient's own stays are left to the rules of his stays. A stay closed
// by a transfer ends when the stay that followed it began; one whose end
// time cannot be read, on a moment of its end day, is refused in words
// that ask for that time to be corrected. Call inside the save's
// transaction, after it has locked IPPatientD.
QString bedHeldRefusal(db::Connection& c, const QString& what, const QString& ward, const QString& bedNo,
                       const QDate& date, const QTime& time, int patient, int mother);

}  // namespace inpatient
