#include "doctor/doctorappointment_data.h"

#include "common/db/dberror.h"
#include "common/db/rows.h"
#include "common/db/transaction.h"
#include "common/runtime.h"
#include "schema/tables.h"

namespace doctor {

namespace {

int wholeNumber(const QString& cell, int row)
{
    try {
        return rt::toInt32(rt::val(cell));
    } catch (const rt::OverflowError&) {
        throw AppointmentRefused(
            QStringLiteral("Row %1: \"%2\" is too large a number. Nothing was saved.").arg(row).arg(cell));
    }
}

}  // namespace

void saveAppointments(db::Connection& c, const AppointmentSave& s)
{
    const db::TableDef& table = schema::table(QStringLiteral("AppointM"));
    db::RowReplacement r;
    r.table = &table;
    r.variant = db::Replace::MarkFInsert;
    r.where = QStringLiteral("Name = ?");
    r.whereParams = {s.doctor};
    const QString timeUp = rt::timeText(s.at.time());
    for (int i = 0; i < s.rows.size(); ++i) {
        const int n = i + 1;
        QStringList cells = s.rows[i];
        while (cells.size() < ScheduleCols)
            cells << QString();
        QString dateCell = cells[DateCol];
        if (dateCell.size() <= 1)
            dateCell = s.consultDate;
        const QDate date = rt::parseDate(dateCell);
        if (!date.isValid())
            throw AppointmentRefused(QStringLiteral("Row %1: \"%2\" is not a date. Nothing was saved.").arg(n).arg(dateCell));
        QVariantList row = {QStringLiteral("T"), QStringLiteral("INS"), 1, s.doctor, wholeNumber(cells[SlCol], n),
                            wholeNumber(cells[IdCol], n), cells[NameCol], cells[TimeCol], cells[AilmentCol],
                            cells[TypeCol], date, s.user, s.at.date(), timeUp};
        try {
            db::checkRow(table, row);
        } catch (const db::DbError& e) {
            throw AppointmentRefused(QStringLiteral("Row %1: %2. Nothing was saved.").arg(n).arg(e.description()));
        }
        r.rows.push_back(row);
    }
    db::SaveTransaction tx(c, {table.name});
    db::replaceRows(c, r);
    tx.commit();
}

db::Recordset bookedAppointments(db::Connection& c, const QString& doctor)
{
    return c.execute(QStringLiteral("select slno, RFCode, PName, VTime, PAilment, PType, ADate from AppointM "
                                    "where Active = 'T' and Name = ? and coalesce(trim(PName), '') <> '' "
                                    "order by ADate desc, slno"),
                     {doctor});
}

db::Recordset doctorsPatients(db::Connection& c, const QString& doctor)
{
    return c.execute(QStringLiteral("select RFIcode, Name, DOA, Ailgment, Pstatus from RegD "
                                    "where trim(Doctor) = ? and (trim(Pstatus) = 'OP' or Status = 'A') "
                                    "order by Pstatus, DOA, Name"),
                     {doctor.trimmed()});
}

}  // namespace doctor
