#pragma once

// Whether a typed admission, transfer or discharge moment follows the stay
// it closes or continues and is not ahead of the clock the rows are stamped
// with. Admission, transfer and discharge refuse in the same words.

#include "common/db/connection.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariantList>

#include <optional>
#include <vector>

namespace inpatient {

// How far a typed moment may lie ahead of the program's clock: the clerk
// reads the time off a wall clock or another workstation, which may run a
// little ahead of this one.
constexpr int ClockDriftMinutes = 5;

// How far back a typed moment may lie: a stay keyed in late is keyed within
// days or months, while a slip in the year (1027 for 2027, in a box of four
// digits) would charge centuries of bed-days. The patient's birth
// (momentBeforePatient) bounds most moments far closer; this bounds those
// of a patient whose date of birth is not stored, and of a stay whose own
// start is missing or as old.
constexpr int LongestBackDatingYears = 10;

// When a stay began, as stored: its date, and its time of day when the
// stored text reads as one. Older rows may hold an empty or odd time text;
// such a stay is compared by its date alone.
struct StayStart {
    QDate date;
    std::optional<QTime> time;
};

// The start (DOA, TOA) of a stay by its number; nothing when the row or its
// date is missing. Call inside the save's transaction, after the stay has
// been read again there.
std::optional<StayStart> stayStart(db::Connection& c, int stay);

// A moment to the minute, as the screens type it, on the wall clock the rows
// are stamped with: no time zone, so a typed time in a daylight-saving gap
// still counts as a moment.
QDateTime wallClock(const QDate& d, const QTime& t);

// A moment as messages name it: the date as the screens show it, and its
// time of day ("HH:mm") when there is one.
QString momentText(const QDate& d, const std::optional<QTime>& t);

// The time of day of a stored time text: "HH:mm", "H:mm", "HH:mm:ss", or the
// same with AM/PM. Nothing for any other text: a time that has to be guessed
// is no time.
std::optional<QTime> storedTimeOfDay(const QString& text);

// The refusal for `what` ("Admission", "Transfer", "Discharge") dated `date`
// at `time`: when it falls before `began` (compared to the minute, as the
// screens type it; equal is in order), more than LongestBackDatingYears
// before `now`, or more than ClockDriftMinutes after it. Empty when the
// moment is in order. The message names both moments.
QString momentOutOfOrder(const QString& what, const QDate& date, const QTime& time,
                         const std::optional<StayStart>& began, const QDateTime& now);

// The refusal for `what` dated `date` at `time` for `patient` when he was
// not yet born then, as his current register row holds his date of birth
// (compared by the day: a baby is admitted on the day it was born). Empty
// otherwise, when no date of birth is stored, and when the one stored is
// not before the day he was registered (the day the first version of his
// register row was written): the registration proposes that day as the
// date of birth, and a patient brought in at night and registered in the
// morning, his date of birth not asked, was admitted before it. The
// ten-year bound still holds for him. The register's other
// dates are those of keying (a row is stamped with the day it is saved, the
// arrival date is preset to it), not of the patient's coming: a patient
// already in a bed when the program starts, or brought in at night and
// registered in the morning, is admitted from before it. Call inside the
// save's transaction.
QString momentBeforePatient(db::Connection& c, const QString& what, const QDate& date, const QTime& time,
                            int patient);

// A bed stay as its current IPPatientD row tells it, for the rules that
// compare a new stay's moment with it: whose, where, when it began and, once
// closed, when it ended (a time of day only where the row holds one that
// reads as such).
struct StayRecord {
    int stay = 0, patient = 0, episode = 0, mother = 0;
    QString name, ward, bedNo;  // trimmed
    bool open = false;          // 'ADMITTED'
    bool discharged = false;    // 'DISCHARGE'; any other closed stay was closed by a transfer
    QDate began;
    std::optional<QTime> beganAt;
    QDate ended;
    // A stay closed by a transfer keeps the time its row was written beside
    // the transfer date, which is no moment of the transfer: only a
    // discharge's time is read, and its text kept, read or not.
    std::optional<QTime> endedAt;
    QString endedText;
};

// The current stays that `condition` picks (SQL over IPPatientD's columns,
// `params` bound to its markers), by stay number.
std::vector<StayRecord> currentStays(db::Connection& c, const QString& condition, const QVariantList& params);

// How a new stay that begins at `moment` and runs on to now stands to a
// closed stay that began on `began` (at `beganAt` when its row holds a time
// that reads as one) and ended on `endDay`, at `endedAt` likewise. The end's
// minute belongs to the stay that ends: a moment at it or before it
// overlaps (Certain). Without a time of the end, a moment on the end day
// after the stay began overlaps only if the unread time was later
// (OnItsEndDay): neither the clerk nor the program can tell.
enum class Overlap { None, Certain, OnItsEndDay };
Overlap overlapWithClosed(const QDateTime& moment, const QDate& began, const std::optional<QTime>& beganAt,
                          const QDate& endDay, const std::optional<QTime>& endedAt);

// The refusal of `what` ("Admission", "Transfer") dated `date` at `time` for
// OnItsEndDay: it names `stay` (as "stay 3 of this patient (...)"), the day
// it ended, how it ended (`endedBy`, "discharge" or "transfer") and the time
// text stored for that (`storedTime`, which cannot be read), and asks for
// that time to be corrected: a different date or time typed would not help.
QString unreadEndMessage(const QString& what, const QDate& date, const QTime& time, const QString& stay,
                         const QDate& endDay, const QString& endedBy, const QString& storedTime);

}  // namespace inpatient
