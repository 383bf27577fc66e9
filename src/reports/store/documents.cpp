/*
 * Builds the fixed list of printed document names once, on first use, and compares it with the
 * active definitions in the database. The comparison is exact in letter case, and the result keeps
 * the list's order.
 */
#include "reports/store/documents.h"

#include "common/db/connection.h"
#include "common/db/names.h"
#include "common/runtime.h"

#include <QSet>

namespace reports {

const QStringList& printedDocuments()
{
    static const QStringList names = [] {
        QStringList n = {QStringLiteral("OP Receipt"),     QStringLiteral("Reg Card"),
                         QStringLiteral("Pharmacy Bill"),  QStringLiteral("OP Lab Service"),
                         QStringLiteral("LabService Bill"), QStringLiteral("Doctor Visit"),
                         QStringLiteral("IP Receipt"),     QStringLiteral("Ward Item Issue"),
                         QStringLiteral("Lab Report"),     QStringLiteral("DocModule"),
                         QStringLiteral("DocModuleAll")};
        // Gives "IP BILL1" to "IP BILL11", with no blank before the number.
        for (int i = 1; i <= 11; ++i)
            n << QStringLiteral("IP BILL%1").arg(i);
        return n;
    }();
    return names;
}

QStringList undefinedDocuments(db::Connection& c)
{
    QSet<QString> defined;
    // Only active rows count, so a document whose rows are all inactive is reported as missing.
    for (const QString& name : db::firstColumn(c.execute(QStringLiteral("select distinct Name from ReportM where Active = 'T'"))))
        defined.insert(rt::trimBlanks(name));  // as the load finds it: without blanks around it
    QStringList missing;
    for (const QString& name : printedDocuments())
        if (!defined.contains(name))
            missing << name;
    return missing;
}

}  // namespace reports
