/*
 * Reads a patient's open bed stay and lets a save confirm that it has not changed. openAdmission
 * does the reading for both uses; stillAdmitted reads again and compares numbers, and
 * checkStillAdmitted turns a mismatch into an AdmissionChanged exception.
 */
#include "registration/admission.h"

#include "common/runtime.h"

namespace registration {

std::optional<OpenAdmission> openAdmission(db::Connection& c, int patient)
{
    db::Recordset rs = c.execute(QStringLiteral("select ICode, RDICode, Name, Company, Ward, Bedno, DOA, TOA, "
                                                "MotherICode from IPPatientD "
                                                "where Active = 'T' and Status = 'ADMITTED' and RFIcode = ? "
                                                "order by ICode"),
                                 {patient});
    // No row means that the patient has no open stay, whether discharged, never admitted or
    // unknown.
    if (rs.eof())
        return std::nullopt;
    // A Null number reads 0, the value that stillAdmitted refuses as a stay.
    const auto whole = [&](int field) { return rs.isNull(field) ? 0 : rt::toInt32(rs.number(field)); };
    OpenAdmission a;
    a.stay = whole(0);
    a.episode = whole(1);
    // textOr gives a text without the blanks around it, whatever padding
    // the column keeps.
    a.name = rs.textOr(2);
    a.company = rs.textOr(3);
    a.ward = rs.textOr(4);
    a.bedNo = rs.textOr(5);
    a.doa = rs.dateOr(6);
    a.toa = rs.textOr(7);
    a.motherICode = whole(8);
    return a;
}

QString admissionChangedMessage()
{
    return QStringLiteral("Patient was discharged or moved since this screen loaded the patient. Nothing was saved: "
                          "press Enter in the patient number to load the patient again.");
}

// The text is kept as UTF-8 in the base class, and message() converts it back the same way.
AdmissionChanged::AdmissionChanged() : std::runtime_error(admissionChangedMessage().toStdString()) {}

QString AdmissionChanged::message() const
{
    return QString::fromStdString(what());
}

QString admissionsTable()
{
    return QStringLiteral("IPPatientD");
}

bool stillAdmitted(db::Connection& c, int patient, int stay, std::optional<int> episode)
{
    // Zero stands for nothing loaded; it must not match a stay whose own number read as 0.
    if (patient <= 0 || stay <= 0)
        return false;
    const std::optional<OpenAdmission> now = openAdmission(c, patient);
    // A screen that loaded stay 40 is refused once a transfer has made 41 the current stay.
    // Without an episode the stay number alone decides.
    return now && now->stay == stay && (!episode || now->episode == *episode);
}

void checkStillAdmitted(db::Connection& c, int patient, int stay, std::optional<int> episode)
{
    if (!stillAdmitted(c, patient, stay, episode))
        throw AdmissionChanged();
}

}  // namespace registration
