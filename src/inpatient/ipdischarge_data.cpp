/*
 * Reads what the discharge screen shows and writes the discharge moment and the discharge itself.
 * Both writes take the same path: a transaction locks the tables, checkCurrentStay() reads and
 * checks the stay under those locks, then the updates run and are committed. A refusal returns
 * before the first update. The updates find their rows by the open states 'A' and 'ADMITTED';
 * stamping leaves these states alone and so can be repeated, while discharging ends them.
 */
#include "inpatient/ipdischarge_data.h"

#include "common/db/transaction.h"
#include "common/runtime.h"
#include "inpatient/admitted.h"
#include "inpatient/stayclock.h"
#include "inpatient/typeddatetime.h"
#include "registration/admission.h"

#include <QDateTime>

namespace inpatient {

namespace {

// IPPatientD.TOD is text; RegD.TOD a timestamp on the discharge date.
QVariantList stamps(const DischargeMoment& at)
{
    // The values stand in the order of "DOD = ?, TOD = ?"; callers append patient and episode for
    // the where clause.
    return {at.date, rt::timeText(at.time)};
}

void stampEpisode(db::Connection& c, int patient, int episode, const DischargeMoment& at, bool close)
{
    // Both variants have the same two placeholders, since the closing states are fixed text, so
    // one parameter list serves either. Once closed, the row no longer matches Status = 'A' and a
    // later stamp cannot change it.
    const QString set = close ? QStringLiteral("Status = 'D', Pstatus = 'IP Discharged', DOD = ?, TOD = ?")
                              : QStringLiteral("DOD = ?, TOD = ?");
    c.execute(QStringLiteral("update RegD set %1 where Active = 'T' and Status = 'A' and RFIcode = ? and ICode = ?")
                  .arg(set),
              {at.date, QDateTime(at.date, at.time), patient, episode});
}

// The episode's current stay read again inside the save's transaction, and
// the discharge moment checked against when it began: another workstation
// may have transferred the patient since the screen loaded him.
DischargeResult checkCurrentStay(db::Connection& c, int patient, int episode, const DischargeMoment& at,
                                 const QDateTime& now, const ShownStay& shown, std::optional<EpisodeStay>& stay)
{
    // Handed back through the out parameter, because dischargePatient() needs the ward and bed of
    // this stay to free the bed.
    stay = episodeStay(c, patient, episode);
    if (!stay)
        return {DischargeOutcome::NotFound};
    // Throws when the current stay is not the one shown, so the caller leaves its transaction
    // without having written.
    requireStayAsShown(c, patient, shown);
    const QString what = QStringLiteral("Discharge");
    // The second check runs only if the first found nothing, so the user gets one refusal at a
    // time.
    QString refusal = momentOutOfOrder(what, at.date, at.time, stayStart(c, stay->stay), now);
    if (refusal.isEmpty())
        refusal = momentBeforePatient(c, what, at.date, at.time, patient);
    if (!refusal.isEmpty())
        return {DischargeOutcome::OutOfOrder, refusal};
    // A default result means Done.
    return {};
}

}  // namespace

// An admitted stay and an open episode are both required, and nothing is returned without them.
// The register row is optional: without it the view has registered false and an empty name and
// address.
std::optional<DischargeView> dischargeView(db::Connection& c, int patient)
{
    const std::optional<registration::OpenAdmission> stay = registration::openAdmission(c, patient);
    if (!stay)
        return std::nullopt;
    db::Recordset ep = c.execute(QStringLiteral("select Company, Ward, Bed, Age from RegD where Active = 'T' and "
                                                "Status = 'A' and RFIcode = ? and ICode = ?"),
                                 {patient, stay->episode});
    if (!ep.rowCount())
        return std::nullopt;
    DischargeView v;
    v.episode = stay->episode;
    // This is the stay the patient lies in now, while ward and bed below come from the episode
    // row. After a transfer from bed 4 to bed 9, v.stay can hold 9 while v.bed still shows 4.
    v.stay = {stay->stay, stay->ward, stay->bedNo};
    v.company = ep.textOr(0);
    v.ward = ep.textOr(1);
    v.bed = ep.textOr(2);
    v.age = rt::valueText(ep.value(3));
    db::Recordset p = c.execute(QStringLiteral("select Name, Add1, Add2, city, pin from RegM where Active = 'T' and "
                                               "Status = 'A' and Icode = ?"),
                                {patient});
    if (p.rowCount()) {
        v.registered = true;
        v.name = p.textOr(0);
        v.add1 = p.textOr(1);
        v.add2 = p.textOr(2);
        // City "Salem" and pin "636001" give "Salem - 636001"; the separator is put in even when
        // one of them is empty.
        v.add3 = p.textOr(3) + QStringLiteral(" - ") + p.textOr(4);
    }
    return v;
}

std::optional<DischargeMoment> dischargeMoment(const QString& date, const QString& time)
{
    const std::optional<QDate> d = typedDate(date);
    const std::optional<QTime> t = typedTime(time);
    if (!d || !t)
        return std::nullopt;
    return DischargeMoment{*d, *t};
}

DischargeResult stampDischarge(db::Connection& c, int patient, int episode, const DischargeMoment& at,
                               const QDateTime& now, const ShownStay& shown)
{
    // The transaction locks in the order given, so IPPatientD stays ahead of RegD; saves that lock
    // the same tables in another order could wait for each other.
    db::SaveTransaction tx(c, {QStringLiteral("IPPatientD"), QStringLiteral("RegD")});
    std::optional<EpisodeStay> stay;
    if (const DischargeResult refused = checkCurrentStay(c, patient, episode, at, now, shown, stay);
        refused.outcome != DischargeOutcome::Done)
        return refused;
    c.execute(QStringLiteral("update IPPatientD set DOD = ?, TOD = ? where Active = 'T' and Status = 'ADMITTED' "
                             "and RFIcode = ? and RDICode = ?"),
              stamps(at) + QVariantList{patient, episode});
    // With close false only the moment is written and the episode stays open for the discharge.
    stampEpisode(c, patient, episode, at, false);
    tx.commit();
    return {};
}

DischargeResult dischargePatient(db::Connection& c, int patient, int episode, const DischargeMoment& at,
                                 const QDateTime& now, const ShownStay& shown)
{
    db::SaveTransaction tx(c, inpatientLockTables());
    std::optional<EpisodeStay> stay;
    if (const DischargeResult refused = checkCurrentStay(c, patient, episode, at, now, shown, stay);
        refused.outcome != DischargeOutcome::Done)
        return refused;
    // Only the current bed rows: earlier rows of the bed are its history.
    if (!bedHasAdmittedStay(c, stay->ward, stay->bedNo, stay->stay))
        freeBed(c, stay->ward, stay->bedNo);
    c.execute(QStringLiteral("update RegM set Status = 'D' where Active = 'T' and Status = 'A' and Icode = ?"),
              {patient});
    // Has no Status condition, so it reaches the earlier stays of the episode too. The next update
    // touches only the 'ADMITTED' one, and the earlier stays keep their own end date and time.
    c.execute(QStringLiteral("update IPPatientD set Code = 'OUT' where Active = 'T' and RDICode = ?"), {episode});
    c.execute(QStringLiteral("update IPPatientD set Status = 'DISCHARGE', DOD = ?, TOD = ? where Active = 'T' "
                             "and Status = 'ADMITTED' and RFIcode = ? and RDICode = ?"),
              stamps(at) + QVariantList{patient, episode});
    stampEpisode(c, patient, episode, at, true);
    tx.commit();
    return {};
}

}  // namespace inpatient
