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
    const std::optional<QString> status = registrationStatus(c, a.patient);
    if (!status || *status == QLatin1String("A"))
        throw AdmissionRefused(Kind::NotAdmissible, NotAdmissible);
    // A bed someone lies in is refused even where its rows say it is free.
    if (bedOccupied(c, a.ward, a.bedNo) || bedHasAdmittedStay(c, a.ward, a.bedNo))
        throw AdmissionRefused(Kind::BedOccupied, BedTaken);

    AdmissionSaved saved;
    saved.episode = nextEpisodeNumber(c);
    db::insertRow(c, schema::table(QStringLiteral("RegD")),
                  {QStringLiteral("T"), QStringLiteral("REG"), saved.episode, a.patient, a.name, doa,
                   QDateTime(doa, toa), today, now, 0.0, 0.0, a.company, a.ward, a.bedNo, QStringLiteral("A"),
                   a.ailment, QStringLiteral("IP"), QStringLiteral("F"), mother, age, a.doctor, a.department});
    c.execute(QStringLiteral("update RegM set Status = 'A' where Active = 'T' and Icode = ?"), {a.patient});
    occupyBed(c, a.ward, a.bedNo, a.ailment, a.department);

    if (const std::optional<BedRates> r = bedRates(c, a.company, a.ward, a.bedNo)) {
        saved.hasRates = true;
        saved.charges = r->charges;
        saved.nCharges = r->nCharges;
        saved.others = r->others;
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
