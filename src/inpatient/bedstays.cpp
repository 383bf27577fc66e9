#include "inpatient/bedstays.h"

#include "common/runtime.h"
#include "inpatient/admitted.h"
#include "inpatient/stayclock.h"
#include "registration/patient.h"

#include <QHash>

namespace inpatient {

namespace {

// A stay closed by a transfer ended when the stay that followed it in the
// episode began. Without such a stay, its date alone is known.
void endOfTransfer(db::Connection& c, StayRecord& s)
{
    db::Recordset rs = c.execute(QStringLiteral("select DOA, TOA from IPPatientD where Active = 'T' and RFIcode = ? "
                                                "and RDICode = ? and ICode > ? order by ICode"),
                                 {s.patient, s.episode, s.stay});
    if (rs.eof() || !rs.dateOr(0).isValid())
        return;
    s.ended = rs.dateOr(0);
    s.endedText = rs.textOr(1);
    s.endedAt = storedTimeOfDay(s.endedText);
}

// The mother the patient's current register row names; 0 for none.
int registeredMother(db::Connection& c, int patient)
{
    const std::optional<registration::PatientRow> p = registration::currentPatient(c, patient);
    return p ? p->motherId : 0;
}

// sharesBedWith, the other's registered mother asked of `registered` only
// where the stays alone do not tell.
template <class Registered>
bool shares(int patient, int mother, const StayRecord& other, Registered registered)
{
    if (mother > 0 && (other.patient == mother || other.mother == mother))
        return true;  // a baby beside its mother, or beside her other baby
    if (other.mother > 0 && other.mother == patient)
        return true;  // a mother beside her baby, as its stay names her
    // Or as its registration names her: a baby admitted without its
    // mother's number on the stay is hers all the same.
    const int m = registered();
    return m > 0 && (m == patient || m == mother);
}

}  // namespace

bool sharesBedWith(db::Connection& c, int patient, int mother, const StayRecord& other)
{
    return shares(patient, mother, other, [&] { return registeredMother(c, other.patient); });
}

QSet<QString> bedsSharedWith(db::Connection& c, const QString& ward, int patient, int mother)
{
    const QString w = rt::trimBlanks(ward);
    const std::vector<StayRecord> stays =
        currentStays(c, QStringLiteral("Status = 'ADMITTED' and trim(Ward) = ? and RFIcode <> ?"), {w, patient});
    if (stays.empty())
        return {};
    // The mothers the registrations of the ward's patients name, in one read.
    QHash<int, int> registered;
    db::Recordset rs = c.execute(QStringLiteral("select Icode, MotherID from RegM where Active = 'T' and Icode in "
                                                "(select RFIcode from IPPatientD where Active = 'T' and "
                                                "Status = 'ADMITTED' and trim(Ward) = ?)"),
                                 {w});
    for (; !rs.eof(); rs.next())
        registered.insert(rt::toInt32(rs.number(0)), rs.isNull(1) ? 0 : rt::toInt32(rs.number(1)));
    QSet<QString> shared, taken;
    for (const StayRecord& s : stays)
        (shares(patient, mother, s, [&] { return registered.value(s.patient); }) ? shared : taken).insert(s.bedNo);
    return shared - taken;
}

bool bedTakenFor(db::Connection& c, const QString& ward, const QString& bedNo, int patient, int mother)
{
    bool shared = false;
    for (const StayRecord& s :
         currentStays(c, QStringLiteral("Status = 'ADMITTED' and trim(Ward) = ? and trim(Bedno) = ? and RFIcode <> ?"),
                      {rt::trimBlanks(ward), rt::trimBlanks(bedNo), patient})) {
        if (!sharesBedWith(c, patient, mother, s))
            return true;
        shared = true;
    }
    // Rows that say occupied with nobody to share the bed with: someone the
    // stays do not show may lie there.
    return !shared && bedOccupied(c, ward, bedNo);
}

QString bedHeldRefusal(db::Connection& c, const QString& what, const QString& ward, const QString& bedNo,
                       const QDate& date, const QTime& time, int patient, int mother)
{
    const QDateTime moment = wallClock(date, time);
    for (StayRecord& s : currentStays(c, QStringLiteral("trim(Ward) = ? and trim(Bedno) = ? and RFIcode <> ?"),
                                      {rt::trimBlanks(ward), rt::trimBlanks(bedNo), patient})) {
        // In one pass: a name may hold a "%1" of its own.
        const QString stay = QStringLiteral("stay %1 of patient %2 %3 (admission %4, %5 bed %6)")
                                 .arg(QString::number(s.stay), QString::number(s.patient), s.name,
                                      QString::number(s.episode), s.ward, s.bedNo);
        // Asked only of a stay that would refuse: a bed's stays of years
        // gone are passed over without reading their patients.
        const auto shared = [&] { return sharesBedWith(c, patient, mother, s); };
        if (s.open && shared())
            continue;
        if (s.open)
            return QStringLiteral("%1 dated %2 is refused: the bed is held by the %3, begun on %4 and still open. "
                                  "Choose another bed.")
                .arg(what, momentText(date, time), stay, momentText(s.began, s.beganAt));
        // A transfer dated before the day typed ended before it, as the stay
        // that followed it began that day: its follower need not be read.
        if (!s.discharged && s.ended.isValid() && s.ended < date && s.began < date)
            continue;
        if (!s.discharged)
            endOfTransfer(c, s);
        const QDate endDay = s.ended.isValid() ? s.ended : s.began;
        if (!endDay.isValid())
            continue;  // no moment of it is known to compare with
        switch (overlapWithClosed(moment, s.began, s.beganAt, endDay, s.endedAt)) {
        case Overlap::None:
            continue;
        case Overlap::OnItsEndDay:
            if (shared())
                continue;
            return unreadEndMessage(what, date, time, stay, endDay,
                                    s.discharged ? QStringLiteral("discharge") : QStringLiteral("transfer"),
                                    s.endedText);
        case Overlap::Certain:
            break;
        }
        if (shared())
            continue;
        return QStringLiteral("%1 dated %2 is not after the %3, from %4 to %5: one bed holds one patient at a time. "
                              "Correct the date and time, or choose another bed.")
            .arg(what, momentText(date, time), stay, momentText(s.began, s.beganAt), momentText(endDay, s.endedAt));
    }
    return {};
}

}  // namespace inpatient
