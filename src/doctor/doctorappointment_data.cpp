#include "doctor/doctorappointment_data.h"

#include "common/db/asshown.h"
#include "common/db/dberror.h"
#include "common/db/rows.h"
#include "common/db/shownsave.h"
#include "common/db/transaction.h"
#include "common/runtime.h"
#include "doctor/historyviews.h"
#include "schema/tables.h"

#include <QHash>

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

// A row with a patient's name is a booking; one without is a placeholder
// that the schedule does not show again.
bool isBooking(const db::Row& r)
{
    return !db::cellText(r.value(QStringLiteral("PName"))).isEmpty();
}

// A booking is known by its day, time, patient number and name; its
// ailment and type are what a desk changes of it.
db::ListRules bookingRules()
{
    db::ListRules rules;
    rules.key = {QStringLiteral("ADate"), QStringLiteral("VTime"), QStringLiteral("RFCode"), QStringLiteral("PName")};
    rules.uniqueKey = false;
    rules.compared = {QStringLiteral("PAilment"), QStringLiteral("PType")};
    rules.nameOf = [](const db::Row& r) {
        const QString day = rt::dateText(QDate::fromString(db::cellText(r.value(QStringLiteral("ADate"))), Qt::ISODate));
        const QString time = db::cellText(r.value(QStringLiteral("VTime")));
        return time.isEmpty() ? QStringLiteral("the appointment of %1 with no time").arg(day)
                              : QStringLiteral("the appointment of %1 at %2").arg(day, time);
    };
    // As the message shows a booking: "Ravi / ID. 7 / Fever / New".
    rules.valueOf = [](const db::Row& r) {
        return QStringList{db::cellText(r.value(QStringLiteral("PName"))),
                           QStringLiteral("ID. %1").arg(db::cellText(r.value(QStringLiteral("RFCode")))),
                           db::cellText(r.value(QStringLiteral("PAilment"))), db::cellText(r.value(QStringLiteral("PType")))}
            .join(QStringLiteral(" / "));
    };
    return rules;
}

// A schedule row's cells as a row of AppointM.
db::Row bookingRow(const QStringList& cells, int slno, int id, const QDate& date)
{
    return {{QStringLiteral("slno"), slno},          {QStringLiteral("RFCode"), id},
            {QStringLiteral("PName"), cells.value(NameCol)}, {QStringLiteral("VTime"), cells.value(TimeCol)},
            {QStringLiteral("PAilment"), cells.value(AilmentCol)}, {QStringLiteral("PType"), cells.value(TypeCol)},
            {QStringLiteral("ADate"), date}};
}

}  // namespace

void saveAppointments(db::Connection& c, const AppointmentSave& s)
{
    // The doctor is known by his name without blanks around it, as the
    // book finds his appointments and patients.
    const QString doctor = rt::trimBlanks(s.doctor);
    const db::TableDef& table = schema::table(QStringLiteral("AppointM"));
    const QString timeUp = rt::timeText(s.at.time());
    const auto stamped = [&](db::Row& row) {
        row.set(QStringLiteral("Active"), QStringLiteral("T"));
        row.set(QStringLiteral("Code"), QStringLiteral("INS"));
        row.set(QStringLiteral("ICode"), 1);
        row.set(QStringLiteral("Name"), doctor);
        row.set(QStringLiteral("UserId"), s.user);
        row.set(QStringLiteral("DateUp"), s.at.date());
        row.set(QStringLiteral("TimeUp"), timeUp);
    };

    // The schedule's rows, each checked and built before the transaction.
    QList<db::Row> edited;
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
        db::Row row = bookingRow(cells, wholeNumber(cells[SlCol], n), wholeNumber(cells[IdCol], n), date);
        stamped(row);
        try {
            // Named by the headings of the schedule's columns.
            db::checkRow(table, row,
                         {{QStringLiteral("PName"), QStringLiteral("Patient Name")},
                          {QStringLiteral("VTime"), QStringLiteral("Time")},
                          {QStringLiteral("PAilment"), QStringLiteral("Ailment")},
                          {QStringLiteral("PType"), QStringLiteral("Type")},
                          {QStringLiteral("Name"), QStringLiteral("Doctor Name")}});
        } catch (const db::DbError& e) {
            throw AppointmentRefused(QStringLiteral("Row %1: %2. Nothing was saved.").arg(n).arg(e.description()));
        }
        edited << row;
    }

    db::ShownSave save;
    save.table = &table;
    save.variant = db::Replace::MarkFInsert;
    save.where = QStringLiteral("trim(Name) = ?");
    save.whereParams = {doctor};
    save.rules = bookingRules();
    save.rules.notLoaded = [&](const db::Row&) {
        return QStringLiteral("The appointments of %1 are stored: choose the doctor to load them first. Nothing was "
                              "saved.")
            .arg(doctor);
    };
    save.what = QStringLiteral("the appointments of %1").arg(doctor);
    save.reload = QStringLiteral("choose the doctor again to load the list");
    save.loaded = s.wasLoaded;
    for (const QStringList& cells : s.loaded)
        save.shown << db::ShownRow{bookingRow(cells, int(rt::val(cells.value(SlCol))), int(rt::val(cells.value(IdCol))),
                                              rt::parseDate(cells.value(DateCol)))};
    save.edited = db::withOrigins(save.rules, save.shown, edited);
    // The placeholders stored by earlier saves are not shown again, and go.
    save.retired = [](const db::Row& r) { return !isBooking(r); };
    // Each row in its place on the schedule keeps that row's number; the
    // bookings other desks added meanwhile follow the schedule's rows. This
    // desk's rows bear its stamps; a booking another desk made or changed
    // (one this desk also made alike included) keeps that desk's.
    int added = int(s.rows.size());
    save.complete = [&](db::Row& row, const db::MergedRow& m, int) {
        if (m.mine)
            stamped(row);
        row.set(QStringLiteral("slno"), m.edited >= 0 ? edited[m.edited].value(QStringLiteral("slno")) : QVariant(++added));
    };
    db::saveAsShown(c, save);
}

QList<QStringList> bookedRows(db::Connection& c, const QString& doctor)
{
    const CellKind kinds[] = {CellKind::Number, CellKind::Number, CellKind::Text, CellKind::Text,
                              CellKind::Text,   CellKind::Text,   CellKind::Date};
    QList<QStringList> rows;
    for (db::Recordset rs = bookedAppointments(c, doctor); !rs.eof(); rs.next()) {
        QStringList cells;
        for (int col = 0; col < ScheduleCols; ++col)
            cells << cellText(rs, col, kinds[col]);
        rows << cells;
    }
    return rows;
}

db::Recordset bookedAppointments(db::Connection& c, const QString& doctor)
{
    return c.execute(QStringLiteral("select slno, RFCode, PName, VTime, PAilment, PType, ADate from AppointM "
                                    "where Active = 'T' and trim(Name) = ? and coalesce(trim(PName), '') <> '' "
                                    "order by ADate desc, slno"),
                     {rt::trimBlanks(doctor)});
}

db::Recordset doctorsPatients(db::Connection& c, const QString& doctor)
{
    return c.execute(QStringLiteral("select RFIcode, Name, DOA, Ailgment, Pstatus from RegD "
                                    "where trim(Doctor) = ? and (trim(Pstatus) = 'OP' or Status = 'A') "
                                    "order by Pstatus, DOA, Name"),
                     {rt::trimBlanks(doctor)});
}

}  // namespace doctor
