#pragma once

#include "common/db/connection.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace doctor {

// The columns of a schedule row as the grid holds them.
enum ScheduleCol { SlCol, IdCol, NameCol, TimeCol, AilmentCol, TypeCol, DateCol, ScheduleCols };

// A save refused before anything was written; what() is the message shown.
class AppointmentRefused : public std::runtime_error {
public:
    explicit AppointmentRefused(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

struct AppointmentSave {
    QString doctor;
    QString consultDate;       // the text of the consultation-date box
    bool wasLoaded = false;    // the schedule was loaded with this doctor's bookings
    QList<QStringList> loaded; // the doctor's booked rows as the schedule loaded them (bookedRows)
    QList<QStringList> rows;   // the schedule's data rows, ScheduleCols cells each
    QString user;
    QDateTime at;
};

// Checks every row first (a "Date" cell of at most one character takes the
// consultation date and must then be a dd/MM/yyyy date; texts fit their
// columns; numbers fit 32 bits), then saves as db::saveAsShown decides: a
// booking is known by its day, time, patient number and name (two bookings
// of one slot are two), and only the bookings this user added, changed or
// removed since the load are this save's; another desk's bookings, and its
// changes to the others, are kept. A booking both changed differently, or
// removed on one desk and changed on the other, refuses the save
// (db::ChangedElsewhere); a schedule typed for a doctor whose bookings it
// did not load is refused (db::NotLoaded). The doctor's current rows are
// then retired and the list inserted: the schedule's rows, placeholders
// included, then the bookings other desks added meanwhile. Throws
// AppointmentRefused, ChangedElsewhere or NotLoaded (nothing written) or
// DbError (rolled back).
void saveAppointments(db::Connection& c, const AppointmentSave& s);

// The booked appointments of a doctor as the schedule shows them, latest
// day first: ScheduleCols cells each, numbers and the date as text.
QList<QStringList> bookedRows(db::Connection& c, const QString& doctor);

// The booked appointments of a doctor (those with a patient's name), latest
// day first: slno, RFCode, PName, VTime, PAilment, PType, ADate.
db::Recordset bookedAppointments(db::Connection& c, const QString& doctor);
// The doctor's out-patients and admitted patients (RegD): RFIcode, Name,
// DOA, Ailgment, Pstatus, by status, date and name.
db::Recordset doctorsPatients(db::Connection& c, const QString& doctor);

}  // namespace doctor
