#pragma once

#include "common/db/connection.h"

#include <QString>
#include <QStringList>

namespace registration {

// The values of the out-patient visit form that price a visit, as the form
// shows them when the calculation starts.
struct OPFeeInputs {
    QString department, ward, company, visit, doctor, doctorType;
    QString icode, name, age, sex, dob, tob, ailment;
    QString regFee, consult, total;  // the fee boxes' texts
    QString display;                 // the selected earlier-visit line, or empty
    bool credit = false;
};

// The outcome: both fee texts ("####0.00"), and, when a fee query failed,
// the message that names it (the fees then stand as the items before it left them).
struct OPFeeResult {
    QString regFee = QStringLiteral("0.00");
    QString consult = QStringLiteral("0.00");
    bool ok = true;
    QString error;
};

// Prices an out-patient visit: first the doctor-type tariff of the
// doctor's type, category, ward and visit type, then the administrator's
// fee queries (the current "OPREG" rows of SystemC by Icode, the first ten
// rows looked at, blank ones passed over), each run read-only with the
// form's values put in for its placeholders; each query that returns a row
// sets both fees anew. A Null fee reads 0.
class CalcOPFees {
public:
    // The 18 placeholders, in the order they are replaced.
    static const QStringList& placeholders();

    // The stored text with every placeholder replaced by its value, in one
    // pass over the stored text: a value put in is never searched again.
    // Texts go in with each single quote doubled, numbers as plain decimals.
    static QString fill(const QString& storedSql, const OPFeeInputs& v);

    // Runs the calculation on an open connection that holds no transaction.
    static OPFeeResult run(db::Connection& c, OPFeeInputs v);
};

}  // namespace registration
