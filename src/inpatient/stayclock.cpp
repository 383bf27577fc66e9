#include "inpatient/stayclock.h"

#include "common/runtime.h"

#include <QRegularExpression>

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
    const QDateTime latest = wallClock(now.date(), now.time()).addSecs(qint64(ClockDriftMinutes) * 60);
    if (wallClock(date, time) > latest)
        return QStringLiteral("%1 dated %2 is later than now, %3. Correct the date and time.")
            .arg(what, typed, momentText(now.date(), now.time()));
    return {};
}

}  // namespace inpatient
