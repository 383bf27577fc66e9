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
    };
    return columns;
}

const QStringList& unchangeableTables()
{
    static const QStringList tables{QStringLiteral("UserMaster"), QStringLiteral("UserMasterD"),
                                    QStringLiteral("UserMenuM"), QStringLiteral("SUPwdM")};
    return tables;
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
