#pragma once

#include "common/db/connection.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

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

// A fee query ready to run: its text and the values bound to its "?"
// markers, in order.
struct OPFeeQuery {
    QString sql;
    QVariantList params;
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

    // The stored text with its placeholders filled in, in one pass over the
    // text as `engine` reads it (db::sql::fill; a value put in is never
    // searched again): bound to a "?" where a value may stand (a text or
    // number where code stands, any value whose placeholder is a whole
    // string literal), written in the literal's own quoting inside a longer
    // literal, a quoted name or a typed literal (date '...'), left as it is
    // in a comment. A number inside quotes is its text. Throws db::DbError
    // when a value cannot be written where it stands (a dollar-quoted
    // string's delimiter inside it).
    static OPFeeQuery fill(const QString& storedSql, const OPFeeInputs& v, db::Engine engine);

    // Runs the calculation on an open connection that holds no transaction.
    static OPFeeResult run(db::Connection& c, OPFeeInputs v);
};

}  // namespace registration
