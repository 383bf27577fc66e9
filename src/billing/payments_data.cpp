#include "billing/payments_data.h"

#include "common/runtime.h"

namespace billing {

QStringList admissionNumbers(db::Connection& c, int patient)
{
    db::Recordset rs = c.execute(QStringLiteral("select distinct RDIcode from IPPatientD "
                                                "where Active = 'T' and RFIcode = ? order by RDIcode desc"),
                                 {patient});
    QStringList out;
    for (; !rs.eof(); rs.next())
        out << rt::plainNumber(rs.number(0));
    return out;
}

std::optional<QString> admissionStatus(db::Connection& c, int patient, int episode)
{
    db::Recordset rs = c.execute(QStringLiteral("select Status from IPPatientD where Active = 'T' and "
                                                "RFIcode = ? and RDIcode = ? order by Status"),
                                 {patient, episode});
    if (!rs.rowCount())
        return std::nullopt;
    return rs.textOr(0);
}

}  // namespace billing
