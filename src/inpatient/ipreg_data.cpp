#include "inpatient/ipreg_data.h"

#include "common/db/names.h"
#include "common/db/rows.h"
#include "common/db/transaction.h"
#include "common/runtime.h"
#include "inpatient/admitted.h"
#include "inpatient/stayclock.h"
#include "registration/patient.h"
#include "schema/tables.h"

#include <QRegularExpression>

namespace inpatient {

namespace {

const QString NotAdmissible = QStringLiteral("Wrong Registration Number/ Patient Already Admitted");
const QString BedTaken = QStringLiteral("Bed already Occupied. Select another Bed");
const QString PickBedAgain = QStringLiteral("pick the bed again from the refreshed list");

// What the form shows of the patient's register row, and reads from it.
db::Shown admissionShown(const registration::PatientRow& p)
{
    return {{QStringLiteral("the name"), p.name},
            {QStringLiteral("the date of birth"), p.dob.isValid() ? rt::dateText(p.dob) : QString()},
            {QStringLiteral("the address"), p.add1},
            {QStringLiteral("the second address line"), p.add2},
            {QStringLiteral("the city"), p.city},
            {QStringLiteral("the pin"), p.pin},
            {QStringLiteral("the category"), p.company},
            {QStringLiteral("the ailment"), p.ailgment},
            {QStringLiteral("the mother's ID"), QString::number(p.motherId)}};
}

// The charge boxes as the bed refresh fills them: "0" where the category has no row of the bed.
db::Shown ratesShown(const std::optional<BedRates>& r)
{
    const auto amount = [&](double BedRates::*field) { return r ? rt::plainNumber((*r).*field) : QStringLiteral("0"); };
    return {{QStringLiteral("the bed charges"), amount(&BedRates::charges)},
            {QStringLiteral("the nursing charges"), amount(&BedRates::nCharges)},
            {QStringLiteral("the other charges"), amount(&BedRates::others)}};
}

}  // namespace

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
    // The episode and stay carry the name, ailment and mother the form showed.
    if (a.shownPatient)
        db::requireAsShown(QStringLiteral("the registration of patient %1").arg(a.patient),
                           admissionShown(*a.shownPatient), admissionShown(*patient),
                           QStringLiteral("press Enter in Reg No to load the patient again"));
    // The bed list may be older than the save: the bed picked may have been
    // renamed or removed in the bed master since, and an admission to a bed
    // that no longer stands would occupy nothing and be charged nothing.
    const QString beds = QStringLiteral("the beds of %1 / %2").arg(rt::trimBlanks(a.company), rt::trimBlanks(a.ward));
    if (!bedExists(c, a.ward, a.bedNo))
        throw BedChanged(db::ChangedElsewhere(
            beds, {db::changeText(QStringLiteral("the bed"), rt::trimBlanks(a.bedNo), QString())}, PickBedAgain));
    // A bed someone lies in is refused even where its rows say it is free.
    if (bedOccupied(c, a.ward, a.bedNo) || bedHasAdmittedStay(c, a.ward, a.bedNo))
        throw AdmissionRefused(Kind::BedOccupied, BedTaken);
    const std::optional<BedRates> rates = bedRates(c, a.company, a.ward, a.bedNo);
    if (a.ratesShown) {
        try {
            db::requireAsShown(beds, ratesShown(a.shownRates), ratesShown(rates), PickBedAgain);
        } catch (const db::ChangedElsewhere& e) {
            throw BedChanged(e);
        }
    }

    AdmissionSaved saved;
    saved.episode = nextEpisodeNumber(c);
    db::insertRow(c, schema::table(QStringLiteral("RegD")),
                  {QStringLiteral("T"), QStringLiteral("REG"), saved.episode, a.patient, a.name, doa,
                   QDateTime(doa, toa), today, now, 0.0, 0.0, a.company, a.ward, a.bedNo, QStringLiteral("A"),
                   a.ailment, QStringLiteral("IP"), QStringLiteral("F"), mother, age, a.doctor, a.department});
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
                  {QStringLiteral("T"), QStringLiteral("IP"), saved.stay, a.patient, saved.episode, a.name, a.company,
                   a.ward, a.bedNo, doa, a.timeText, today, nowText, 0.0, QStringLiteral("ADMITTED"), saved.charges,
                   saved.nCharges, saved.others, 0.0, mother});
    for (const QString& doctor : a.extraDoctors)
        db::insertRow(c, schema::table(QStringLiteral("IPSpecialistD")),
                      {QStringLiteral("T"), QStringLiteral("IP"), saved.stay, a.patient, saved.episode, doctor, today,
                       nowText});
    tx.commit();
    return saved;
}

QStringList freeBeds(db::Connection& c, const QString& ward)
{
    return db::sortedIgnoringCase(db::firstColumn(c.execute(
        QStringLiteral("select bedNo from BedM where Active = 'T' and trim(Ward) = ? and Occupied = 'F' order by Company"),
        {rt::trimBlanks(ward)})));
}

}  // namespace inpatient
