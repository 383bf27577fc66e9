#include "common/db/secrets.h"

namespace db::secrets {

const QStringList& hiddenTables()
{
    static const QStringList tables{QStringLiteral("UserMasterD")};
    return tables;
}

const std::vector<std::pair<QString, QString>>& hiddenColumns()
{
    static const std::vector<std::pair<QString, QString>> columns{
        {QStringLiteral("UserMaster"), QStringLiteral("Password")},
        {QStringLiteral("UserMaster"), QStringLiteral("PPassword")},
        {QStringLiteral("SUPwdM"), QStringLiteral("pwd")},
        {QStringLiteral("SUPwdM"), QStringLiteral("UserId")},
        {QStringLiteral("ReportM"), QStringLiteral("pwd")},
        {QStringLiteral("ReportM"), QStringLiteral("SUPwd")},
        // Nothing reads or writes it; a password all the same.
        {QStringLiteral("MasterM"), QStringLiteral("ScreenPwd")},
    };
    return columns;
}

const QStringList& unchangeableTables()
{
    // No stored text of the program's needs to write any of them: a report
    // definition (ReportM) is written by the designer's save and by a
    // loaded script, the journal by the money documents' saves, the
    // hospital's rows by "Hospital Details", Update and a loaded script.
    static const QStringList tables{QStringLiteral("UserMaster"), QStringLiteral("UserMasterD"),
                                    QStringLiteral("UserMenuM"),  QStringLiteral("SUPwdM"),
                                    QStringLiteral("ReportM"),    QStringLiteral("MasterM"),
                                    QStringLiteral("LedgerM"),    QStringLiteral("HospitalM")};
    return tables;
}

const std::vector<std::pair<QString, QString>>& numberColumns()
{
    static const std::vector<std::pair<QString, QString>> columns{
        {QStringLiteral("RegM"), QStringLiteral("Icode")},       {QStringLiteral("RegD"), QStringLiteral("ICode")},
        {QStringLiteral("IPPatientD"), QStringLiteral("ICode")}, {QStringLiteral("LabReportM"), QStringLiteral("ICode")},
        {QStringLiteral("LabReportD"), QStringLiteral("ICode")}, {QStringLiteral("PrescripM"), QStringLiteral("icode")},
        {QStringLiteral("BedM"), QStringLiteral("ICode")},
    };
    return columns;
}

bool numbered(const QString& table)
{
    for (const auto& [t, c] : numberColumns())
        if (t.compare(table, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool numberColumn(const QString& table, const QString& column)
{
    for (const auto& [t, c] : numberColumns())
        if (t.compare(table, Qt::CaseInsensitive) == 0 && c.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool readable(const QString& table, const QString& column)
{
    if (hiddenTables().contains(table, Qt::CaseInsensitive))
        return false;
    for (const auto& [t, c] : hiddenColumns())
        if (t.compare(table, Qt::CaseInsensitive) == 0 && c.compare(column, Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

bool changeable(const QString& table) { return !unchangeableTables().contains(table, Qt::CaseInsensitive); }

}  // namespace db::secrets
