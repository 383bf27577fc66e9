#include "inpatient/ipreg_data.h"

#include "common/db/namedrow.h"
#include "common/db/names.h"
#include "common/db/shownsave.h"
#include "common/db/transaction.h"
#include "common/runtime.h"
#include "inpatient/admitted.h"
#include "inpatient/bedstays.h"
#include "inpatient/stayclock.h"
#include "registration/patient.h"
#include "schema/tables.h"

#include <QRegularExpression>

#include <algorithm>
#include <vector>

namespace inpatient {

namespace {

const QString NotAdmissible = QStringLiteral("Wrong Registration Number/ Patient Already Admitted");
const QString BedTaken = QStringLiteral("Bed already Occupied. Select another Bed");
const QString PickBedAgain = QStringLiteral("pick the bed again from the refreshed list");

// What the form shows of the patient's register row, and reads from it.
// The charge boxes as the bed refresh fills them: 0 where the category has
// no row of the bed.
db::Row ratesRow(const std::optional<BedRates>& r)
{
    const BedRates rates = r.value_or(BedRates{});
    return {{QStringLiteral("Charges"), rates.charges},
            {QStringLiteral("NCharges"), rates.nCharges},
            {QStringLiteral("Others"), rates.others}};
}

// The bed's rates in the category must still be those the charge boxes
// show: the stay is charged at them.
void requireRatesAsShown(db::Connection& c, const Admission& a, const QString& beds)
{
    db::NamedRecord r;
    r.table = &schema::table(QStringLiteral("BedM"));
    r.where = QStringLiteral("trim(Company) = ? and trim(Ward) = ? and trim(bedNo) = ?");
    r.whereParams = {rt::trimBlanks(a.company), rt::trimBlanks(a.ward), rt::trimBlanks(a.bedNo)};
    r.rules.compared = {QStringLiteral("Charges"), QStringLiteral("NCharges"), QStringLiteral("Others")};
    r.rules.captions = {{QStringLiteral("charges"), QStringLiteral("the bed charges")},
                        {QStringLiteral("ncharges"), QStringLiteral("the nursing charges")},
                        {QStringLiteral("others"), QStringLiteral("the other charges")}};
    r.shown = ratesRow(a.shownRates);
    r.none = ratesRow(std::nullopt);
    r.what = beds;
    r.reload = PickBedAgain;
    db::requireAsShown(c, r);
}

}  // namespace

QString overlapMessage(const EarlierStay& earlier, const QDate& date, const QTime& time)
{
    const QString where = QStringLiteral("stay %1 of this patient (admission %2, %3 bed %4)")
                              .arg(earlier.stay)
                              .arg(earlier.episode)
                              .arg(earlier.ward, earlier.bedNo);
    if (earlier.open)
        return QStringLiteral("Admission refused: the %1, begun on %2, is still open. Discharge it first.")
            .arg(where, momentText(earlier.began, earlier.beganAt));
    // The end as far as the row tells it: a transfer's date (the stay after
    // it goes on, and is compared in its turn) begins its day; a discharge
    // without a time that reads as one may end at any minute of its day.
    const QDate endDay = earlier.ended.isValid() ? earlier.ended : earlier.began;
    if (!endDay.isValid())
        return {};
    const std::optional<QTime> endedAt = earlier.discharged ? earlier.endedAt : std::optional(QTime(0, 0));
    switch (overlapWithClosed(wallClock(date, time), earlier.began, earlier.beganAt, endDay, endedAt)) {
    case Overlap::None:
        return {};
    case Overlap::OnItsEndDay:
        return unreadEndMessage(QStringLiteral("Admission"), date, time, where, endDay, QStringLiteral("discharge"),
                                earlier.endedText);
    case Overlap::Certain:
        break;
    }
    return QStringLiteral("Admission dated %1 is not after the %2, from %3 to %4. Correct the date and time.")
        .arg(momentText(date, time), where, momentText(earlier.began, earlier.beganAt),
             momentText(endDay, earlier.endedAt));
}

QTime admissionTime(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2}))?$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    if (!m.hasMatch())
        return {};
    return QTime(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).isEmpty() ? 0 : m.captured(3).toInt());
}

AdmissionSaved saveAdmission(db::Connection& c, const Admission& a, const QDateTime& now)
{
    using Kind = AdmissionRefused::Kind;
    if (a.ward.trimmed().isEmpty() || a.bedNo.trimmed().isEmpty())
        throw AdmissionRefused(Kind::NoWardOrBed, QStringLiteral("Select Ward and Bed"));
    const QDate doa = rt::parseDate(a.dateText);
    const QTime toa = admissionTime(a.timeText);
    if (!doa.isValid() || !toa.isValid())
        throw AdmissionRefused(Kind::BadDateTime, QStringLiteral("Invalid Admission Date or Time"));
    // The admission begins the stay: there is no earlier stay to follow.
    if (const QString refusal = momentOutOfOrder(QStringLiteral("Admission"), doa, toa, std::nullopt, now);
        !refusal.isEmpty())
        throw AdmissionRefused(Kind::OutOfOrder, refusal);
    if (a.patient <= 0)
        throw AdmissionRefused(Kind::NotAdmissible, NotAdmissible);

    const int mother = registration::patientNumberOf(a.motherIdText).value_or(0);
    const int age = rt::toInt32(rt::val(a.ageText));
    const QDate today = now.date();
    const QString nowText = rt::timeText(now.time());

    db::SaveTransaction tx(c, inpatientLockTables());
    // Read again under the lock: another workstation may have admitted the
    // patient or taken the bed since the form was filled.
    const std::optional<registration::PatientRow> patient = registration::currentPatient(c, a.patient);
    if (!patient || patient->admitted())
        throw AdmissionRefused(Kind::NotAdmissible, NotAdmissible);
    if (const QString refusal = momentBeforePatient(c, QStringLiteral("Admission"), doa, toa, a.patient);
        !refusal.isEmpty())
        throw AdmissionRefused(Kind::OutOfOrder, refusal);
    // Stays never overlap: a stay still open, or one that ends at or after
    // the moment typed, would have its days charged twice.
    for (const EarlierStay& earlier : currentStays(c, QStringLiteral("RFIcode = ?"), {a.patient}))
        if (const QString refusal = overlapMessage(earlier, doa, toa); !refusal.isEmpty())
            throw AdmissionRefused(Kind::OverlapsStay, refusal);
    // The episode and stay carry the name, ailment and mother the form showed.
    if (a.shownPatient)
        registration::requirePatientAsShown(
            c, *a.shownPatient,
            {QStringLiteral("Name"), QStringLiteral("DOB"), QStringLiteral("Add1"), QStringLiteral("Add2"),
             QStringLiteral("city"), QStringLiteral("pin"), QStringLiteral("Company"), QStringLiteral("Ailgment"),
             QStringLiteral("MotherID")});
    // The bed list may be older than the save: the bed picked may have been
    // renamed or removed in the bed master since, and an admission to a bed
    // that no longer stands would occupy nothing and be charged nothing.
    const QString beds = QStringLiteral("the beds of %1 / %2").arg(rt::trimBlanks(a.company), rt::trimBlanks(a.ward));
    if (!bedExists(c, a.ward, a.bedNo))
        throw BedChanged(db::ChangedElsewhere(
            beds, {db::changeText(QStringLiteral("the bed"), rt::trimBlanks(a.bedNo), QString())}, PickBedAgain));
    // A bed someone lies in is refused even where its rows say it is free,
    // unless it is the patient's mother or baby.
    if (bedTakenFor(c, a.ward, a.bedNo, a.patient, mother))
        throw AdmissionRefused(Kind::BedOccupied, BedTaken);
    // Free now is not free then: a back-dated admission runs through the
    // days another patient lay there.
    if (const QString refusal = bedHeldRefusal(c, QStringLiteral("Admission"), a.ward, a.bedNo, doa, toa, a.patient,
                                               mother);
        !refusal.isEmpty())
        throw AdmissionRefused(Kind::BedHeld, refusal);
    const std::optional<BedRates> rates = bedRates(c, a.company, a.ward, a.bedNo);
    if (a.ratesShown) {
        try {
            requireRatesAsShown(c, a, beds);
        } catch (const db::ChangedElsewhere& e) {
            throw BedChanged(e);
        }
    }

    AdmissionSaved saved;
    saved.episode = nextEpisodeNumber(c);
    db::insertRow(c, schema::table(QStringLiteral("RegD")),
                  {{QStringLiteral("Active"), QStringLiteral("T")},
                   {QStringLiteral("code"), QStringLiteral("REG")},
                   {QStringLiteral("ICode"), saved.episode},
                   {QStringLiteral("RFIcode"), a.patient},
                   {QStringLiteral("Name"), a.name},
                   {QStringLiteral("DOA"), doa},
                   {QStringLiteral("TOA"), QDateTime(doa, toa)},
                   {QStringLiteral("DOD"), today},
                   {QStringLiteral("TOD"), now},
                   {QStringLiteral("Amount"), 0.0},
                   {QStringLiteral("AmountRecvd"), 0.0},
                   {QStringLiteral("Company"), a.company},
                   {QStringLiteral("Ward"), a.ward},
                   {QStringLiteral("Bed"), a.bedNo},
                   {QStringLiteral("Status"), QStringLiteral("A")},
                   {QStringLiteral("Ailgment"), a.ailment},
                   {QStringLiteral("Pstatus"), QStringLiteral("IP")},
                   {QStringLiteral("MotherCal"), QStringLiteral("F")},
                   {QStringLiteral("MotherICode"), mother},
                   {QStringLiteral("Age"), age},
                   {QStringLiteral("Doctor"), a.doctor},
                   {QStringLiteral("Department"), a.department}});
    c.execute(QStringLiteral("update RegM set Status = 'A' where Active = 'T' and Icode = ?"), {a.patient});
    occupyBed(c, a.ward, a.bedNo, a.ailment, a.department);

    if (rates) {
        saved.hasRates = true;
        saved.charges = rates->charges;
        saved.nCharges = rates->nCharges;
        saved.others = rates->others;
    }
    saved.stay = nextStayNumber(c);
    c.noteNumber(QStringLiteral("IP Receipt No"), saved.stay);
    db::insertRow(c, schema::table(QStringLiteral("IPPatientD")),
                  newStayRow({.stay = saved.stay, .patient = a.patient, .episode = saved.episode, .name = a.name,
                              .company = a.company, .ward = a.ward, .bedNo = a.bedNo, .doa = doa, .toa = a.timeText,
                              .rates = {saved.charges, saved.nCharges, saved.others}, .motherICode = mother},
                             now));
    for (const QString& doctor : a.extraDoctors)
        db::insertRow(c, schema::table(QStringLiteral("IPSpecialistD")),
                      {{QStringLiteral("Active"), QStringLiteral("T")},
                       {QStringLiteral("code"), QStringLiteral("IP")},
                       {QStringLiteral("icode"), saved.stay},
                       {QStringLiteral("RFicode"), a.patient},
                       {QStringLiteral("RDicode"), saved.episode},
                       {QStringLiteral("Doctor"), doctor},
                       {QStringLiteral("dateup"), today},
                       {QStringLiteral("timeup"), nowText}});
    tx.commit();
    return saved;
}

QStringList freeBeds(db::Connection& c, const QString& ward, int patient, int mother)
{
    db::Recordset rs = c.execute(
        QStringLiteral("select bedNo, Occupied from BedM where Active = 'T' and trim(Ward) = ? and Occupied in ('F', 'T') "
                       "order by Company"),
        {rt::trimBlanks(ward)});
    const QSet<QString> shared = patient > 0 ? bedsSharedWith(c, ward, patient, mother) : QSet<QString>();
    QStringList beds;
    for (; !rs.eof(); rs.next()) {
        const QString bed = rs.textOr(0);
        if (rs.textOr(1).trimmed() == QLatin1String("F") || shared.contains(rt::trimBlanks(bed)))
            beds << bed;
    }
    return db::sortedIgnoringCase(beds);
}

}  // namespace inpatient
