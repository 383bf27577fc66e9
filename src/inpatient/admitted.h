#pragma once

// How every in-patient form finds an admitted patient, and the bed rules
// that admission, transfer and discharge share. An admitted patient has a
// current RegM row with Status 'A', one open episode (current RegD row with
// Status 'A' and Pstatus 'IP') and exactly one current bed stay (current
// IPPatientD row with Status 'ADMITTED') whose ward and bed are where he
// lies now. Every function runs on an open connection; the writing ones
// inside the caller's SaveTransaction over inpatientLockTables().

#include "common/db/connection.h"
#include "common/db/namedrow.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace inpatient {

// The tables an in-patient save (admission, transfer, discharge) locks, in
// the global lock order: BedM, IPPatientD, RegD, RegM.
QStringList inpatientLockTables();

// The current bed stay of one episode, as a transfer or discharge finds it
// inside its save: the stay's number, where it lies (trimmed) and, for a
// baby's stay, its mother's patient number (0 for none).
struct EpisodeStay {
    int stay = 0;
    QString ward, bedNo;
    int motherICode = 0;
};
std::optional<EpisodeStay> episodeStay(db::Connection& c, int patient, int episode);

// The bed stay a screen loaded and shows: its number and where it lies.
// A stay number of 0 is a caller that showed none.
struct ShownStay {
    int stay = 0;
    QString ward, bedNo;
};

// Inside a transfer's or discharge's transaction, after the lock: the
// patient's current stay must still be the one the screen shows. Another
// workstation that moved the patient meanwhile began a stay this clerk never
// saw; closing it, or freeing its bed, would act on it blind. Throws
// db::ChangedElsewhere naming the stay shown and the stay now (nothing
// written yet). Does nothing for a stay number of 0.
void requireStayAsShown(db::Connection& c, int patient, const ShownStay& shown);

// The open in-patient episode: the patient's current RegD row with Status
// 'A' and Pstatus 'IP' (the first by episode number). Texts trimmed.
struct OpenEpisode {
    int episode = 0;   // RegD.ICode
    int patient = 0;
    QString name;
    QString company, ward, bed;  // as admitted; a transfer does not change them
    QString doctor, department, ailment;
    int age = 0;
    int motherICode = 0;
    QDate doa;
    QTime toa;  // the time of day of the admission (RegD.TOA); invalid when not known
};
std::optional<OpenEpisode> openEpisode(db::Connection& c, int patient);

// The status of the patient's current RegM row ('T', 'A', 'D'), or nothing
// when he has no current row.
std::optional<QString> registrationStatus(db::Connection& c, int patient);

// A bed is its ward and bed number compared with the blanks around both
// removed, on every read and update below: the bed master and older data
// may store " 7" or "7 " for the bed that the screens show as "7".

// The daily rates of the current bed row of a category, ward and bed number.
struct BedRates {
    double charges = 0, nCharges = 0, others = 0;
};
std::optional<BedRates> bedRates(db::Connection& c, const QString& company, const QString& ward,
                                 const QString& bedNo);

// True when the ward has a current bed row of that bed number, in any category.
bool bedExists(db::Connection& c, const QString& ward, const QString& bedNo);

// True when some current bed row of the ward and bed number, in any
// category, is occupied ('T').
bool bedOccupied(db::Connection& c, const QString& ward, const QString& bedNo);

// True when a current 'ADMITTED' stay other than `exceptStay` lies in the
// ward and bed, whatever the bed rows say.
bool bedHasAdmittedStay(db::Connection& c, const QString& ward, const QString& bedNo, int exceptStay = 0);

// Marks every current bed row of the ward and bed number, in every category,
// occupied by a patient with that ailment and department; UserID and DateUp
// are left as they are.
void occupyBed(db::Connection& c, const QString& ward, const QString& bedNo, const QString& ailment,
               const QString& department);

// Sets Occupied ('T' or 'F') on every current bed row of the ward and bed
// number, leaving the ailment and department as they are.
void setBedOccupied(db::Connection& c, const QString& ward, const QString& bedNo, bool occupied);

// Frees every current bed row of the ward and bed number: Occupied 'F',
// Ailgnment and Dept emptied.
void freeBed(db::Connection& c, const QString& ward, const QString& bedNo);

// The next episode and stay numbers: one more than the highest ICode of
// every RegD / IPPatientD row, whatever its Active. Call inside the save
// transaction that locks the table.
int nextEpisodeNumber(db::Connection& c);
int nextStayNumber(db::Connection& c);

// A bed stay that begins: an admission's first, or the one a transfer
// begins in the bed the patient moves to. Texts as the screen holds them.
struct NewStay {
    int stay = 0;
    int patient = 0;
    int episode = 0;
    QString name, company, ward, bedNo;
    QDate doa;
    QString toa;
    BedRates rates;  // the bed's daily rates for the stay's category
    int motherICode = 0;
};
// Its IPPatientD row, 'ADMITTED', written at `at`: until the stay ends, its
// DOD and TOD hold that moment.
db::Row newStayRow(const NewStay& s, const QDateTime& at);

}  // namespace inpatient
