#include "doctor/doctorappointment_data.h"

#include "common/db/asshown.h"
#include "common/db/dberror.h"
#include "common/db/rows.h"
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
bool isBooking(const QStringList& cells)
{
    return !rt::trimBlanks(cells.value(NameCol)).isEmpty();
}

// The keys of a list of bookings, in order: the day (as it sorts) and the
// time, and a count among the bookings of the same day and time when
// there is more than one (rows typed without a time).
QStringList keysOf(const QList<QDate>& days, const QStringList& times)
{
    QStringList keys;
    QHash<QString, int> seen;
    for (int i = 0; i < days.size(); ++i) {
        QString key = days[i].toString(Qt::ISODate) + QLatin1Char('|') + rt::trimBlanks(times[i]);
        const int n = ++seen[key];
        if (n > 1)
            key += QStringLiteral("|%1").arg(n);
        keys << key;
    }
    return keys;
}

// How the message names a booking by its key.
QString bookingName(const QString& key)
{
    const QStringList parts = key.split(QLatin1Char('|'));
    const QString day = rt::dateText(QDate::fromString(parts.value(0), Qt::ISODate));
    QString name = parts.value(1).isEmpty() ? QStringLiteral("the appointment of %1 with no time").arg(day)
                                            : QStringLiteral("the appointment of %1 at %2").arg(day, parts.value(1));
    if (parts.size() > 2)
        name += QStringLiteral(" (number %1 of them)").arg(parts[2]);
    return name;
}

// A booking as the message shows it and as two desks' versions compare.
QString bookingText(const QStringList& cells, int id)
{
    return QStringList{rt::trimBlanks(cells.value(NameCol)), QStringLiteral("ID. %1").arg(id),
                       rt::trimBlanks(cells.value(AilmentCol)), rt::trimBlanks(cells.value(TypeCol))}
        .join(QStringLiteral(" / "));
}

// Stored bookings (bookedRows) by key: their text, and their cells.
struct Bookings {
    db::Keyed text;
    QHash<QString, QStringList> cells;
};

Bookings bookingsOf(const QList<QStringList>& rows)
{
    QList<QDate> days;
    QStringList times;
    QList<QStringList> booked;
    for (const QStringList& cells : rows)
        if (isBooking(cells)) {
            days << rt::parseDate(cells.value(DateCol));
            times << cells.value(TimeCol);
            booked << cells;
        }
    Bookings b;
    const QStringList keys = keysOf(days, times);
    for (int i = 0; i < keys.size(); ++i) {
        b.text.insert(keys[i], bookingText(booked[i], int(rt::val(booked[i].value(IdCol)))));
        b.cells.insert(keys[i], booked[i]);
    }
    return b;
}

}  // namespace

void saveAppointments(db::Connection& c, const AppointmentSave& s)
{
    const db::TableDef& table = schema::table(QStringLiteral("AppointM"));
    const QString timeUp = rt::timeText(s.at.time());
    // One row of the list to insert, checked against its columns.
    const auto rowOf = [&](const QStringList& cells, int slno, int id, const QDate& date, int n) {
        QVariantList row = {QStringLiteral("T"), QStringLiteral("INS"), 1, s.doctor, slno, id, cells[NameCol],
                            cells[TimeCol], cells[AilmentCol], cells[TypeCol], date, s.user, s.at.date(), timeUp};
        try {
            db::checkRow(table, row);
        } catch (const db::DbError& e) {
            throw AppointmentRefused(QStringLiteral("Row %1: %2. Nothing was saved.").arg(n).arg(e.description()));
        }
        return row;
    };

    // The schedule's rows, each checked and built before the transaction.
    QList<QVariantList> built;
    QList<QDate> days;
    QStringList times;
    QList<int> bookingRows;  // the rows that hold a booking, by index
    QStringList bookingTexts;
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
        const int id = wholeNumber(cells[IdCol], n);
        built << rowOf(cells, wholeNumber(cells[SlCol], n), id, date, n);
        if (isBooking(cells)) {
            bookingRows << i;
            days << date;
            times << cells[TimeCol];
            bookingTexts << bookingText(cells, id);
        }
    }
    const QStringList gridKeys = keysOf(days, times);
    db::Keyed edited;
    for (int b = 0; b < bookingRows.size(); ++b)
        edited.insert(gridKeys[b], bookingTexts[b]);
    const Bookings shown = bookingsOf(s.loaded);

    db::SaveTransaction tx(c, {table.name});
    const Bookings now = bookingsOf(bookedRows(c, s.doctor));
    const db::Keyed merged =
        db::mergeChanges(QStringLiteral("the appointments of %1").arg(rt::trimBlanks(s.doctor)), shown.text, edited,
                         now.text, QStringLiteral("choose the doctor again to load the list"), bookingName);
    const QStringList mine = db::changedKeys(shown.text, edited);

    QList<QVariantList> rows;
    int b = 0;
    for (int i = 0; i < s.rows.size(); ++i) {
        if (b >= bookingRows.size() || bookingRows[b] != i) {
            rows << built[i];  // a placeholder
            continue;
        }
        const QString key = gridKeys[b++];
        const bool asLoaded = shown.text.contains(key) && now.text.contains(key) && now.text[key] == shown.text[key];
        if (mine.contains(key) || asLoaded) {
            rows << built[i];  // this user's booking, or one that stands as loaded
        } else if (now.text.contains(key)) {
            // Changed on another desk since the load: as it is stored now, in this row's place.
            const QStringList& cells = now.cells[key];
            rows << rowOf(cells, built[i][4].toInt(), int(rt::val(cells[IdCol])), rt::parseDate(cells[DateCol]), i + 1);
        }
        // Otherwise another desk removed it since the load: it stays removed.
    }
    // The bookings other desks added meanwhile, after the schedule's rows.
    int slno = int(s.rows.size());
    for (auto it = merged.cbegin(); it != merged.cend(); ++it)
        if (!edited.contains(it.key())) {
            const QStringList& cells = now.cells[it.key()];
            ++slno;
            rows << rowOf(cells, slno, int(rt::val(cells[IdCol])), rt::parseDate(cells[DateCol]), slno);
        }

    db::RowReplacement r;
    r.table = &table;
    r.variant = db::Replace::MarkFInsert;
    r.where = QStringLiteral("Name = ?");
    r.whereParams = {s.doctor};
    r.rows = rows;
    db::replaceRows(c, r);
    tx.commit();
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
