#include "inpatient/stayclock.h"

#include "common/runtime.h"

#include <QRegularExpression>

#include <algorithm>

namespace inpatient {

namespace {

// A time to the minute: the screens take hours and minutes, so seconds
// stored on a stay never make a moment typed in the same minute come before it.
QTime toMinute(const QTime& t)
{
    return QTime(t.hour(), t.minute());
}

}  // namespace

QDateTime wallClock(const QDate& d, const QTime& t)
{
    return QDateTime(d, toMinute(t), Qt::UTC);
}

QString momentText(const QDate& d, const std::optional<QTime>& t)
{
    QString s = rt::dateText(d);
    if (t)
        s += QLatin1Char(' ') + t->toString(QStringLiteral("HH:mm"));
    return s;
}

std::optional<QTime> storedTimeOfDay(const QString& text)
{
    static const QRegularExpression form(
        QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2}))?(?:\\s*([AaPp])\\.?[Mm]\\.?)?$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    int hour = m.captured(1).toInt();
    const QString half = m.captured(4).toUpper();
    if (!half.isEmpty()) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        hour = hour % 12 + (half == QLatin1String("P") ? 12 : 0);
    }
    const QTime t(hour, m.captured(2).toInt(), m.captured(3).isEmpty() ? 0 : m.captured(3).toInt());
    return t.isValid() ? std::optional<QTime>(t) : std::nullopt;
}

std::optional<StayStart> stayStart(db::Connection& c, int stay)
{
    db::Recordset rs =
        c.execute(QStringLiteral("select DOA, TOA from IPPatientD where Active = 'T' and ICode = ?"), {stay});
    if (!rs.rowCount())
        return std::nullopt;
    const QDate date = rs.dateOr(0);
    // Without a date there is nothing to compare with; the stay is taken as
    // it stands rather than refused on a guess.
    if (!date.isValid())
        return std::nullopt;
    // A time text that does not read as a time of day (empty, or written by
    // older data in a form of its own) leaves the date alone to compare.
    return StayStart{date, storedTimeOfDay(rs.textOr(1))};
}

QString momentOutOfOrder(const QString& what, const QDate& date, const QTime& time,
                         const std::optional<StayStart>& began, const QDateTime& now)
{
    const QString typed = momentText(date, time);
    if (began) {
        const bool before = began->time ? wallClock(date, time) < wallClock(began->date, *began->time)
                                        : date < began->date;
        if (before)
            return QStringLiteral("%1 dated %2 is before the stay began on %3. Correct the date and time.")
                .arg(what, typed, momentText(began->date, began->time));
    }
    if (date < now.date().addYears(-LongestBackDatingYears))
        return QStringLiteral("%1 dated %2 is more than %3 years before now, %4. Correct the date and time.")
            .arg(what, typed, QString::number(LongestBackDatingYears), momentText(now.date(), now.time()));
    const QDateTime latest = wallClock(now.date(), now.time()).addSecs(qint64(ClockDriftMinutes) * 60);
    if (wallClock(date, time) > latest)
        return QStringLiteral("%1 dated %2 is later than now, %3. Correct the date and time.")
            .arg(what, typed, momentText(now.date(), now.time()));
    return {};
}

QString momentBeforePatient(db::Connection& c, const QString& what, const QDate& date, const QTime& time,
                            int patient)
{
    // Every version of the register row: the first was written the day he
    // was registered; the current one holds his date of birth as corrected.
    db::Recordset rs = c.execute(QStringLiteral("select Active, Dt, DOB from RegM where Icode = ?"), {patient});
    QDate registered, born;
    for (; !rs.eof(); rs.next()) {
        if (const QDate d = rs.dateOr(1); d.isValid() && (!registered.isValid() || d < registered))
            registered = d;
        if (rt::trimBlanks(rs.textOr(0)) == QLatin1String("T"))
            born = rs.dateOr(2);
    }
    // The registration proposes the day it is keyed as the date of birth:
    // one on or after that day is that proposal, left as it stood, as often
    // as a newborn's, and tells nothing of when the patient came.
    if (!born.isValid() || date >= born || (registered.isValid() && born >= registered))
        return {};
    return QStringLiteral("%1 dated %2 is before patient %3 was born, on %4. Correct the date and time, or the "
                          "patient's date of birth.")
        .arg(what, momentText(date, time), QString::number(patient), rt::dateText(born));
}

std::vector<StayRecord> currentStays(db::Connection& c, const QString& condition, const QVariantList& params)
{
    db::Recordset rs = c.execute(QStringLiteral("select ICode, RFIcode, RDICode, MotherICode, Name, Ward, Bedno, "
                                                "Status, DOA, TOA, DOD, TOD from IPPatientD where Active = 'T' and "
                                                "(%1) order by ICode")
                                     .arg(condition),
                                 params);
    std::vector<StayRecord> out;
    for (; !rs.eof(); rs.next()) {
        StayRecord s;
        s.stay = rt::toInt32(rs.number(0));
        s.patient = rt::toInt32(rs.number(1));
        s.episode = rt::toInt32(rs.number(2));
        s.mother = rs.isNull(3) ? 0 : rt::toInt32(rs.number(3));
        s.name = rt::trimBlanks(rs.textOr(4));
        s.ward = rt::trimBlanks(rs.textOr(5));
        s.bedNo = rt::trimBlanks(rs.textOr(6));
        const QString status = rt::trimBlanks(rs.textOr(7));
        s.open = status == QLatin1String("ADMITTED");
        s.discharged = status == QLatin1String("DISCHARGE");
        s.began = rs.dateOr(8);
        s.beganAt = storedTimeOfDay(rs.textOr(9));
        s.ended = rs.dateOr(10);
        if (s.discharged) {
            s.endedText = rs.textOr(11);
            s.endedAt = storedTimeOfDay(s.endedText);
        }
        out.push_back(s);
    }
    return out;
}

Overlap overlapWithClosed(const QDateTime& moment, const QDate& began, const std::optional<QTime>& beganAt,
                          const QDate& endDay, const std::optional<QTime>& endedAt)
{
    // A stay written to end before it began ends no earlier than it began.
    const std::optional<QDateTime> start =
        began.isValid() ? std::optional(wallClock(began, beganAt.value_or(QTime(0, 0)))) : std::nullopt;
    const auto notBefore = [&](const QDateTime& end) { return start ? std::max(end, *start) : end; };
    if (endedAt)
        return moment <= notBefore(wallClock(endDay, *endedAt)) ? Overlap::Certain : Overlap::None;
    if (moment <= notBefore(wallClock(endDay, QTime(0, 0))))
        return Overlap::Certain;
    return moment <= notBefore(wallClock(endDay, QTime(23, 59))) ? Overlap::OnItsEndDay : Overlap::None;
}

QString unreadEndMessage(const QString& what, const QDate& date, const QTime& time, const QString& stay,
                         const QDate& endDay, const QString& endedBy, const QString& storedTime)
{
    const QString stored = rt::trimBlanks(storedTime).isEmpty()
                               ? QStringLiteral("none is stored")
                               : QStringLiteral("\"%1\" is stored").arg(rt::trimBlanks(storedTime));
    return QStringLiteral("%1 dated %2 falls on %3, the day the %4 ended, and the time of its %5 cannot be read (%6). "
                          "Ask for the %5 time of that stay to be corrected, then save again.")
        .arg(what, momentText(date, time), rt::dateText(endDay), stay, endedBy, stored);
}

}  // namespace inpatient
