#pragma once

// A ward's issue of medicines to an admitted patient, charged on credit:
// two journal lines under the receipt series ("WMed"), a pharmacy issue
// header of the kind "OT Med", one line per item with a quantity, and each
// quantity added to the item's issued stock.

#include "common/db/connection.h"
#include "ledger/cents.h"

#include <QDateTime>
#include <QString>

#include <stdexcept>
#include <vector>

namespace inpatient {

struct WardIssueLine {
    int slno = 0;
    QString item;
    double rate = 0;
    double qty = 0;       // negative for a return
    QString batch;
    QString expiryText;   // dd/MM/yyyy as the grid shows it; empty for none
};

struct WardIssue {
    int patient = 0;      // of the last successful lookup
    int stay = 0;         // the bed stay that lookup found (IPPatientD.ICode)
    int episode = 0;      // the open episode it found (RegD.ICode), 0 for none
    QString name, company, doctor;
    double age = 0;
    QString ward;         // the issuing ward
    QString userId;
    std::vector<WardIssueLine> lines;  // grid rows in order; rows with qty 0 are passed over
};

struct WardIssueSaved {
    int receiptNo = 0;
    ledger::Cents total;
    bool print = false;   // the "Ward Medicine" print switch is 1
};

// A ward issue refused before anything is written; what() is the message.
class WardIssueRefused : public std::runtime_error {
public:
    explicit WardIssueRefused(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// Records the issue in one transaction locking LedgerM, ItemsM and
// IPPatientD: the patient's current stay checked again (still the stay the
// lookup found, or refused with registration::admissionChangedMessage()),
// the receipt number from the series, the journal lines of the ward issue's
// posting set, each amount qty x rate and the total their sum. Throws
// WardIssueRefused (nothing written) or db::DbError (rolled back).
WardIssueSaved saveWardIssue(db::Connection& c, const WardIssue& issue, const QDateTime& now);

// The print switch: the whole-number CRC of the first HospitalM row named
// "Ward Medicine", whatever its Active; 0 when there is none.
int wardMedicinePrintSwitch(db::Connection& c);

}  // namespace inpatient
