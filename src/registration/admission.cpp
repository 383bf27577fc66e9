#include "registration/admission.h"

#include "common/runtime.h"

namespace registration {

std::optional<OpenAdmission> openAdmission(db::Connection& c, int patient)
{
    db::Recordset rs = c.execute(QStringLiteral("select ICode, RDICode, Name, Company, Ward, Bedno from IPPatientD "
                                                "where Active = 'T' and Status = 'ADMITTED' and RFIcode = ? "
                                                "order by ICode"),
                                 {patient});
    if (rs.eof())
        return std::nullopt;
    OpenAdmission a;
    a.stay = rs.isNull(0) ? 0 : rt::toInt32(rs.number(0));
    a.episode = rs.isNull(1) ? 0 : rt::toInt32(rs.number(1));
    a.name = rt::trimBlanks(rs.textOr(2));
    a.company = rt::trimBlanks(rs.textOr(3));
    a.ward = rt::trimBlanks(rs.textOr(4));
    a.bedNo = rt::trimBlanks(rs.textOr(5));
    return a;
}

QString admissionChangedMessage()
{
    return QStringLiteral("Patient was discharged or moved since this screen loaded the patient. Nothing was saved: "
                          "press Enter in the patient number to load the patient again.");
}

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
    if (patient <= 0 || stay <= 0)
        return false;
    const std::optional<OpenAdmission> now = openAdmission(c, patient);
    return now && now->stay == stay && (!episode || now->episode == *episode);
}

void checkStillAdmitted(db::Connection& c, int patient, int stay, std::optional<int> episode)
{
    if (!stillAdmitted(c, patient, stay, episode))
        throw AdmissionChanged();
}

}  // namespace registration
