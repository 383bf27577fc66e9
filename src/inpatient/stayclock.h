#pragma once

// Whether a typed admission, transfer or discharge moment follows the stay
// it closes or continues and is not ahead of the clock the rows are stamped
// with. Admission, transfer and discharge refuse in the same words.

#include "common/db/connection.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <optional>

namespace inpatient {

// How far a typed moment may lie ahead of the program's clock: the clerk
// reads the time off a wall clock or another workstation, which may run a
// little ahead of this one.
constexpr int ClockDriftMinutes = 5;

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
// screens type it; equal is in order), or more than ClockDriftMinutes after
// `now`. Empty when the moment is in order. The message names both moments.
QString momentOutOfOrder(const QString& what, const QDate& date, const QTime& time,
                         const std::optional<StayStart>& began, const QDateTime& now);

}  // namespace inpatient
