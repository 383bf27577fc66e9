#pragma once

// A doctors' visits bill: the visits of doctors to one admitted patient,
// priced from the doctor-type fees of the patient's category and ward, posted
// under the receipt series as the set "DOCVISIT", with a header
// (DoctorVisitM) and one row per line (DoctorVisitD). The lookups the
// screen makes while the clerk fills the bill live here too.

#include "common/db/connection.h"
#include "ledger/cents.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <vector>

namespace inpatient {

// The doctor type of a current doctor of that name, trimmed; nothing when
// no current row names him.
std::optional<QString> doctorTypeOf(db::Connection& c, const QString& doctor);

// The fee per visit and the doctor's share per visit of a doctor type for a
// patient category, ward and visit type: the first current DoctorTypeM row.
struct VisitFee {
    double rate = 0;
    double share = 0;
};
std::optional<VisitFee> visitFee(db::Connection& c, const QString& doctorType, const QString& category,
                                 const QString& ward, const QString& visitType);

// One line of the bill as the grid holds it; its amounts are computed by
// the save, never taken from the screen.
struct DoctorVisitLine {
    QString doctor;
    double visits = 0;
    QString visitType;   // may be empty: such a line is written too
    double rate = 0;
    QString doctorType;
    double share = 0;
};

// A line's amount and the doctor's amount: visits times rate and visits
// times share.
ledger::Cents visitAmount(const DoctorVisitLine& l);
ledger::Cents visitDocAmount(const DoctorVisitLine& l);

// The bill as the screen hands it to the save: the patient of the last
// successful load (0 when none, or when the patient box no longer holds his
// number) with the stay, episode, name, category and ward of that load.
struct DoctorVisitBill {
    int patient = 0;
    int stay = 0;      // the bed stay loaded (IPPatientD.ICode)
    int episode = 0;
    QString name, category, ward;
    bool credit = true;
    QString userId;
    std::vector<DoctorVisitLine> lines;  // the lines in order; line r is Slno r
};

struct DoctorVisitSaved {
    int receiptNo = 0;
    ledger::Cents total;
};

// A bill refused before anything is written; the text is the message shown.
class DoctorVisitRefused : public std::runtime_error {
public:
    explicit DoctorVisitRefused(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// The refusal of a line whose visits, rate or share (the grid's caption
// `column`) is below 0: a visit is never taken back by a bill.
QString negativeVisitMessage(const QString& column, int line);

// Records the bill in one transaction that locks LedgerM and IPPatientD
// (so no discharge or transfer of the patient commits while the bill is
// saved): the patient's current stay checked again (the same stay of the
// same episode), the receipt number from the series, the two journal lines,
// the header and one row per line, all dated `now`. The total is the sum of
// the lines' amounts. Throws DoctorVisitRefused for no patient, no line, a
// negative number of visits, rate or share, or a patient discharged or moved
// since the load (registration::admissionChangedMessage()), and db::DbError
// for a text longer than its column (both before any statement) or a
// failing statement (rolled back).
DoctorVisitSaved saveDoctorVisit(db::Connection& c, const DoctorVisitBill& bill, const QDateTime& now);

}  // namespace inpatient
