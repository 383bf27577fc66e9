#pragma once

#include "billing/billsave.h"
#include "common/db/connection.h"
#include "ledger/cents.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace billing {

// One line of the bill as the grid shows it.
struct PharmacyLine {
    int slno = 0;         // the line's row number
    QString itemName;
    double qty = 0;       // negative for a return; 0 is not charged
    double rate = 0;
    QString batch;
    QString expiry;       // day/month/year text; empty or not a date is stored as Null
};

// One bill as the form holds it when Save is pressed.
struct PharmacyBill {
    bool outside = false;   // typed-in patient
    int patient = 0;        // 0 for none
    int episode = 0;        // the admission's episode, 0 for none
    int stay = 0;           // the bed stay the form loaded the admission by, 0 for none
    QString ipop;           // "In Patient", "OUT Patient" or empty
    QString name;
    double age = 0;
    QString sex, doctor, company, authorised;
    ledger::Cents concession;  // as typed or set automatically
    bool credit = false;
    QString userId;
    std::vector<PharmacyLine> lines;
};

// A line's amount: quantity times rate, as the grid shows it.
ledger::Cents pharmacyLineAmount(double qty, double rate);

struct PharmacyTotals {
    ledger::Cents total;
    ledger::Cents concession;
    ledger::Cents net;
};
// What the bill posts: the total of its charged lines' amounts, the
// concession and the net amount, total less concession.
PharmacyTotals pharmacyTotals(const PharmacyBill& bill);

// Whether the bill is charged to an admission: a credit bill of an
// in-patient (a stay, an episode or the status "In Patient"). A credit bill
// of an out-patient or an outside patient is owed by the patient alone.
bool chargesAdmission(const PharmacyBill& bill);

// Records the bill: in one transaction that locks LedgerM and then ItemsM
// (and the stays, for a bill charged to an admission), it takes the next
// receipt number, posts the three journal lines, writes the header
// (PharmacyM), one PharmacyD row per line whose quantity is not 0, and adds
// each such quantity to Issue of the item's current rows. Dated `at`.
// Returns the receipt number. A bill on credit for nobody, or with a
// concession that would pay money out, is refused with BillRefused
// (checkBillTerms), and a bill charged to an admission with
// registration::AdmissionChanged unless the patient's current stay is still
// the one loaded: nothing written. On failure nothing is kept and
// db::DbError (or std::invalid_argument) is thrown.
int savePharmacyBill(db::Connection& c, const PharmacyBill& bill, const QDateTime& at);

// What the bill's patient lookup reads of an admitted patient: the doctor
// of his open episode (RegD, Status 'A'), and the episode of his latest
// admission (the highest RDICode of his current stay rows), 0 when none;
// his current stay itself is registration::openAdmission.
std::optional<QString> openEpisodeDoctor(db::Connection& c, int patient);
int latestAdmission(db::Connection& c, int patient);

}  // namespace billing
