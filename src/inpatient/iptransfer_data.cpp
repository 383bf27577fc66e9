#include "inpatient/iptransfer_data.h"

#include "common/db/namedrow.h"
#include "common/db/transaction.h"
#include "common/runtime.h"
#include "inpatient/admitted.h"
#include "inpatient/bedstays.h"
#include "inpatient/stayclock.h"
#include "inpatient/typeddatetime.h"
#include "registration/patient.h"
#include "schema/tables.h"

namespace inpatient {

namespace {

double numberOf(const db::Recordset& rs, int field)
{
    return rs.isNull(field) ? 0.0 : rs.number(field);
}

// The refusal of `typed` as the mother of `patient`: empty when nothing is
// typed, or when it is the mother his stay already carries (`onStay`) or
// the one his registration names.
QString notMotherRefusal(db::Connection& c, int patient, int typed, int onStay)
{
    if (typed <= 0 || typed == onStay)
        return {};
    const std::optional<registration::PatientRow> p = registration::currentPatient(c, patient);
    const int registered = p ? p->motherId : 0;
    if (typed == registered)
        return {};
    const QString names = registered > 0 ? QStringLiteral("the registration names patient %1 as the mother").arg(registered)
                                         : QStringLiteral("the registration names no mother");
    return QStringLiteral("Mothers Code %1 is not the mother of patient %2: %3. Nothing was saved: empty Mothers "
                          "Code, or record the mother on the patient's registration first.")
        .arg(QString::number(typed), QString::number(patient), names);
}

}  // namespace

QString BedOffer::toolTip() const
{
    return QStringLiteral("Rates : ") + charges + QStringLiteral("+") + nCharges + QStringLiteral(" , ") + ailment;
}

std::vector<BedOffer> bedsOffered(db::Connection& c, const QString& company, const QString& ward, int patient)
{
    db::Recordset rs = c.execute(QStringLiteral("select trim(bedNo), Ailgnment, Charges, NCharges, Occupied from BedM "
                                                "where Active = 'T' and trim(Company) = ? and trim(Ward) = ? order by 1"),
                                 {rt::trimBlanks(company), rt::trimBlanks(ward)});
    const QSet<QString> shared = patient > 0 ? bedsSharedWith(c, ward, patient, 0) : QSet<QString>();
    std::vector<BedOffer> out;
    for (; !rs.eof(); rs.next()) {
        BedOffer b{rs.textOr(0), rs.textOr(1), rt::valueText(rs.value(2)), rt::valueText(rs.value(3)),
                   rs.textOr(4)};
        b.shared = rt::trimBlanks(b.occupied) == QLatin1String("T") && shared.contains(rt::trimBlanks(b.bedNo));
        out.push_back(b);
    }
    return out;
}

QString TransferResult::message() const
{
    switch (outcome) {
    case TransferOutcome::Done:
        return {};
    case TransferOutcome::BadDateTime:
        return QStringLiteral("Invalid Date or Time");
    case TransferOutcome::NotFound:
        return QStringLiteral("Patient is not an IP Patient or patient Not Found ");
    case TransferOutcome::OutOfOrder:
    case TransferOutcome::BedHeld:
    case TransferOutcome::NotMother:
        return refusal;
    case TransferOutcome::BedNotFound:
        return QStringLiteral("Bed not found in the Ward");
    case TransferOutcome::BedOccupied:
        return QStringLiteral("Bed already Occupied. Select another Bed");
    }
    return {};
}

TransferResult transferPatient(db::Connection& c, const TransferRequest& r, const QDateTime& now)
{
    const std::optional<QDate> date = typedDate(r.date);
    const std::optional<QTime> time = typedTime(r.time);
    if (!date || !time)
        return {TransferOutcome::BadDateTime};

    db::SaveTransaction tx(c, {QStringLiteral("BedM"), QStringLiteral("IPPatientD")});
    // The stay as it stands now, not as the screen read it: another
    // workstation may have moved or discharged the patient meanwhile.
    const std::optional<EpisodeStay> current = episodeStay(c, r.patient, r.episode);
    if (!current)
        return {TransferOutcome::NotFound};
    // A stay begun meanwhile on another workstation is not the one this
    // clerk is moving the patient out of.
    requireStayAsShown(c, r.patient, r.from);
    const int oldStay = current->stay;
    // Against the stay as it stands now: a transfer made meanwhile on
    // another workstation began a later stay.
    const QString what = QStringLiteral("Transfer");
    QString refusal = momentOutOfOrder(what, *date, *time, stayStart(c, oldStay), now);
    if (refusal.isEmpty())
        refusal = momentBeforePatient(c, what, *date, *time, r.patient);
    if (!refusal.isEmpty())
        return {TransferOutcome::OutOfOrder, 0, refusal};
    // A number typed in "Mothers Code" opens a bed a mother lies in, and
    // makes the new stay her baby's: anybody's number would put a stranger
    // beside her and her baby, and keep the bed theirs after she leaves.
    if (const QString refusal = notMotherRefusal(c, r.patient, r.motherICode, current->motherICode);
        !refusal.isEmpty())
        return {TransferOutcome::NotMother, 0, refusal};
    const QString fromWard = current->ward;
    const QString fromBed = current->bedNo;

    const QString toWard = rt::trimBlanks(r.toWard);
    const QString toBed = rt::trimBlanks(r.toBed);
    db::Recordset bed = c.execute(
        QStringLiteral("select Company, Charges, NCharges, Others from BedM "
                       "where Active = 'T' and trim(Ward) = ? and trim(bedNo) = ?"),
        {toWard, toBed});
    if (!bed.rowCount())
        return {TransferOutcome::BedNotFound};
    const bool ownBed = toWard == fromWard && toBed == fromBed;
    double charges = 0, nCharges = 0, others = 0;
    for (; !bed.eof(); bed.next()) {
        if (rt::trimBlanks(bed.textOr(0)) == rt::trimBlanks(r.company)) {
            charges = numberOf(bed, 1);
            nCharges = numberOf(bed, 2);
            others = numberOf(bed, 3);
        }
    }
    // A bed someone else lies in is taken even where its rows say it is
    // free; one her baby lies in is a mother's to share.
    if (!ownBed && r.motherICode <= 0 && bedTakenFor(c, toWard, toBed, r.patient, 0))
        return {TransferOutcome::BedOccupied};
    // Over the days from the transfer on as well; and a baby shares only its
    // mother's bed, not whichever bed is taken.
    if (!ownBed) {
        if (const QString refusal = bedHeldRefusal(c, QStringLiteral("Transfer"), toWard, toBed, *date, *time,
                                                   r.patient, r.motherICode);
            !refusal.isEmpty())
            return {TransferOutcome::BedHeld, 0, refusal};
    }

    // A mother and her baby may share a bed: it stays occupied while one is in it.
    if (!bedHasAdmittedStay(c, fromWard, fromBed, oldStay))
        setBedOccupied(c, fromWard, fromBed, false);
    c.execute(QStringLiteral("update IPPatientD set Status = 'TRANSFER', DOD = ? where Active = 'T' and "
                             "Status = 'ADMITTED' and RFIcode = ? and RDICode = ?"),
              {*date, r.patient, r.episode});
    const int stay = nextStayNumber(c);
    db::insertRow(c, schema::table(QStringLiteral("IPPatientD")),
                  newStayRow({.stay = stay, .patient = r.patient, .episode = r.episode, .name = r.name,
                              .company = r.company, .ward = r.toWard, .bedNo = r.toBed, .doa = *date,
                              .toa = r.time.trimmed(), .rates = {charges, nCharges, others},
                              .motherICode = r.motherICode},
                             now));
    setBedOccupied(c, toWard, toBed, true);
    tx.commit();
    return {TransferOutcome::Done, stay};
}

}  // namespace inpatient
