#include "schema/secrets.h"

namespace schema {

const StoredTextSecrets& storedTextSecrets()
{
    static const StoredTextSecrets lists{
        // Tables of which no column may be read.
        {QStringLiteral("UserMasterD")},
        // Columns that may not be read.
        {
            {QStringLiteral("UserMaster"), QStringLiteral("Password")},
            {QStringLiteral("UserMaster"), QStringLiteral("PPassword")},
            {QStringLiteral("SUPwdM"), QStringLiteral("pwd")},
            {QStringLiteral("SUPwdM"), QStringLiteral("UserId")},
            {QStringLiteral("ReportM"), QStringLiteral("pwd")},
            {QStringLiteral("ReportM"), QStringLiteral("SUPwd")},
            // Nothing reads or writes it; a password all the same.
            {QStringLiteral("MasterM"), QStringLiteral("ScreenPwd")},
        },
        // No stored text of the program's needs to write any of them: a
        // report definition (ReportM) is written by the designer's save and
        // by a loaded script, the journal by the money documents' saves, the
        // hospital's rows by "Hospital Details", Update and a loaded script.
        {QStringLiteral("UserMaster"), QStringLiteral("UserMasterD"), QStringLiteral("UserMenuM"),
         QStringLiteral("SUPwdM"), QStringLiteral("ReportM"), QStringLiteral("MasterM"), QStringLiteral("LedgerM"),
         QStringLiteral("HospitalM")},
        // The numbers the program continues.
        {
            {QStringLiteral("RegM"), QStringLiteral("Icode")},
            {QStringLiteral("RegD"), QStringLiteral("ICode")},
            {QStringLiteral("IPPatientD"), QStringLiteral("ICode")},
            {QStringLiteral("LabReportM"), QStringLiteral("ICode")},
            {QStringLiteral("LabReportD"), QStringLiteral("ICode")},
            {QStringLiteral("PrescripM"), QStringLiteral("icode")},
            {QStringLiteral("BedM"), QStringLiteral("ICode")},
        },
    };
    return lists;
}

QString storedReaderRole() { return QStringLiteral("corvalenta_reader"); }

QString storedWriterRole() { return QStringLiteral("corvalenta_writer"); }

}  // namespace schema
