#pragma once

#include "common/db/connection.h"
#include "ledger/cents.h"
#include "registration/patient.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace registration {

// One visit as the form shows it when Save is pressed.
struct OPVisit {
    int patient = 0;
    QString name, company, ward, doctor, department, ailment;
    ledger::Cents regFee, consult;  // the fee boxes' amounts
    QString ageText;  // read by its leading number
    bool credit = false;
    QString userId;
    // The register row the form loaded the patient from; the save refuses
    // it when another workstation has changed what the form showed of it
    // since. Unset for a caller that loaded none.
    std::optional<PatientRow> shownPatient;
};

struct OPSaved {
    int receiptNo = 0;
    int episode = 0;
};

// Records a visit: in one transaction that locks LedgerM and then RegD, it
// takes the next receipt number, posts the four journal lines (one per fee
// and side) and writes the visit's episode row (its amount the sum of
// the posted fees), dated `at`. With `shownPatient` it locks RegM as well and
// first compares the patient's register row with it, throwing
// db::ChangedElsewhere (nothing written) when the name, date of birth, sex or
// category shown changed meanwhile. A fee below 0 is refused with
// db::SaveRefused naming its box, before anything is written. Runs on an
// open connection; a failure rolls everything back and throws.
OPSaved saveOPVisit(db::Connection& c, const OPVisit& v, const QDateTime& at);

// A patient's earlier out-patient visits, newest first.
struct OPPastVisit {
    QString company, ward, doctor, department, ailment;
    QDate doa;
};
std::vector<OPPastVisit> pastOPVisits(db::Connection& c, int patient);
// The line of the earlier-visits list: date, " Dr.", doctor, " - ", ailment.
QString pastVisitLine(const OPPastVisit& v);

}  // namespace registration
