#pragma once

#include "billing/billsave.h"
#include "common/db/connection.h"
#include "ledger/cents.h"
#include "masters/tariffs.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace billing {

// The services and laboratory bill without its window: the open admission it
// charges, its totals and its save under the receipt series.
// Its tariffs (names offered, rates, the quick addition of a missing row) are
// read and written through masters/tariffs.h.

// A bill line's type for a tariff: "Service" or "LAB".
QString lineType(masters::tariffs::Tariff t);

// The open admission of a patient as the bill takes it over: the episode
// row's doctor, category and ward, overridden by the current bed stay.
struct OpenStay {
    QString doctor, company, ward;
    bool hasEpisodeRow = false;
    std::optional<int> episode;  // the current stay's episode number
    int stay = 0;                // and its stay number, 0 without a current stay
};
OpenStay openStay(db::Connection& c, int patient);

// A bill line as the grid shows it.
struct ServiceLine {
    int slno = 0;
    QString particular;
    QString printName;
    QString doctor;
    double qty = 0;
    double rate = 0;
    ledger::Cents amount;
    QString type;       // "LAB" or "Service"
};

// The figures of a bill: lab is the sum of the "LAB" lines, service the sum
// of every other line.
struct ServiceTotals {
    ledger::Cents lab;
    ledger::Cents service;
    ledger::Cents total;
    ledger::Cents concession;  // the automatic one: total less total rounded, halves to even
    ledger::Cents net;
};
ServiceTotals serviceTotals(const std::vector<ledger::Cents>& amounts, const std::vector<QString>& types);
// A line's amount: quantity times rate.
ledger::Cents lineAmount(double qty, double rate);

// A bill as the form shows it when Save is pressed.
struct ServiceBill {
    bool outside = false;
    int patient = 0;   // 0 for an outside patient
    int episode = 0;   // the open admission, 0 when none
    int stay = 0;      // the bed stay the form loaded it by, 0 when none
    QString name;
    QString ageText;   // read by its leading number
    QString sex, doctor, company, ward;
    // The concession as typed or computed; the figures are recomputed from
    // the lines, and the net is the total less this concession.
    ledger::Cents concession;
    QString authorised;
    bool credit = false;
    QString userId;
    std::vector<ServiceLine> lines;  // lines of amount 0 are not saved
};

// A bill refused before anything is written for a fault of its lines;
// message() is what the clerk is shown.
class ServiceBillRefused : public BillRefused {
public:
    using BillRefused::BillRefused;
};

// The refusal of a bill with a line whose amount is not its quantity times
// its rate: a line's number as the grid shows it.
QString lineAmountDisagrees(int slno);

// Whether the bill is charged to an admission: a credit bill that names one
// (a stay or an episode). A credit bill of an out-patient or an outside
// patient is owed by the patient alone.
bool chargesAdmission(const ServiceBill& bill);

// Saves a bill: in one transaction that locks LedgerM first (and the stays,
// for a bill charged to an admission), takes the next receipt number, posts
// its four journal lines and writes its header and lines, stamped `at`.
// Refused, nothing written, with ServiceBillRefused when a line's amount is
// not lineAmount(qty, rate), with BillRefused when checkBillTerms refuses
// it (on credit for nobody, or a concession that would pay money out), and
// with registration::AdmissionChanged when a
// bill charged to an admission finds the patient's current stay no longer
// the one loaded. A failure rolls everything back and throws. Returns the
// receipt number.
int saveServiceBill(db::Connection& c, const ServiceBill& bill, const QDateTime& at);

}  // namespace billing
