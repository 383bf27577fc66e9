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
    QList<QStringList> rows;   // the schedule's data rows, ScheduleCols cells each
    QString user;
    QDateTime at;
};

// Checks every row first (a "Date" cell of at most one character takes the
// consultation date and must then be a dd/MM/yyyy date; texts fit their
// columns; numbers fit 32 bits), then retires the doctor's current list and
// inserts every row, placeholders included, in one transaction. Throws
// AppointmentRefused (nothing written) or DbError (rolled back).
void saveAppointments(db::Connection& c, const AppointmentSave& s);

// The booked appointments of a doctor (those with a patient's name), latest
// day first: slno, RFCode, PName, VTime, PAilment, PType, ADate.
db::Recordset bookedAppointments(db::Connection& c, const QString& doctor);
// The doctor's out-patients and admitted patients (RegD): RFIcode, Name,
// DOA, Ailgment, Pstatus, by status, date and name.
db::Recordset doctorsPatients(db::Connection& c, const QString& doctor);

}  // namespace doctor
