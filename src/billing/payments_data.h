#pragma once

// What the voucher screen ("Payments", billing/payments.h) loads and saves:
// a patient's admissions, the voucher's check and save, and its sections.
// Each runs on an open connection; a database failure throws db::DbError.

#include "common/db/connection.h"
#include "ledger/cents.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <vector>

namespace billing {

// The numbers of a patient's admissions (episodes of IPPatientD), newest
// first, as texts.
QStringList admissionNumbers(db::Connection& c, int patient);

// The status of one admission (the first in status order); nothing when it
// has no current row.
std::optional<QString> admissionStatus(db::Connection& c, int patient, int episode);

// A journal voucher: a payment or receipt that no bill produces, posted as
// one "SPECIAL" journal line and one PaymentD row per voucher line, all on
// one line number under the next receipt number.

// The three modes of a voucher, which are also the three section types.
extern const QString ModeAll;         // "ALL": no patient
extern const QString ModeInPatient;   // "In Patient"
extern const QString ModeOutPatient;  // "Out Patient"

// An amount cell is read as typed (ledger::Cents::typed), in cents, so that
// sums and the tally never drift and no cell counts as another number than
// the one it shows.
QString centsText(ledger::Cents amount);  // the amount's plain decimal text

struct VoucherLine {
    QString section;  // as the grid holds it, untrimmed
    QString debit;    // cell texts
    QString credit;
};

// The checks of a voucher before it is saved.
struct VoucherCheck {
    // The first amount cell that is no amount as typed ("1.2.3", or one of
    // more than 15 significant digits): the words that say so, its line
    // (0-based) and its column (1 debit, 2 credit). The sums then count
    // nothing and the voucher is neither balanced nor saved.
    std::optional<QString> refusal;
    int refusedLine = -1;
    int refusedColumn = 0;
    std::vector<int> unnamed;  // lines (0-based) with an amount other than 0 and no section
    ledger::Cents debits;
    ledger::Cents credits;
    bool balanced() const { return !refusal && debits == credits; }
    bool ok() const { return !refusal && unnamed.empty() && balanced(); }
};
VoucherCheck checkVoucher(const std::vector<VoucherLine>& lines);
// The caption by which a refusal names an amount cell: "Debits of line 3".
QString amountCellCaption(int column, int line);

struct Voucher {
    QString mode;
    QDate date;       // the voucher's date (Dt)
    QString time;     // the voucher's time text (Tm)
    QString regno;    // patient number box as it stands at the save
    // The patient number whose lookup (Enter in the box) last ran on the
    // form, found or not; 0 when none ran since the form was cleared.
    int loadedPatient = 0;
    QString refNo;    // chosen admission, read by its leading number
    QString invoiceNo;
    // The payer's name and address: written as given in "ALL" only; a
    // patient's voucher names the patient as the register holds him.
    QString name, add1, add2, city, pin;
    QString narration;
    QString userId;
    std::vector<VoucherLine> lines;
};

// A voucher refused before anything is written; the text is the message shown.
class VoucherRefused : public std::runtime_error {
public:
    explicit VoucherRefused(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// Saves a checked voucher in one transaction that locks LedgerM and
// PaymentD, and for a patient's voucher RegM and IPPatientD too: takes the
// next receipt number and the line number (the highest Icode plus 2) inside
// it, and writes one journal line and one PaymentD row for every line with
// a section. Returns the receipt number, or 0 when no line has a section
// (nothing is then written and no number taken).
//
// "ALL" writes the patient box (as registration::patientNumberOrNone reads
// it), the admission, name and address as given. "In Patient" and "Out
// Patient" are saved only for the patient the lookup loaded, read again
// inside the transaction: his number, his current RegM name and address,
// and as the admission the chosen one when it is one of his current
// admissions. VoucherRefused, nothing written:
// - "Press Enter in the patient number to load the patient": no lookup ran,
//   or the box names another number than the one looked up;
// - "Patient Not Found": the patient has no current RegM row;
// - "In Patient" only: "Patient was never Admitted as InPatient" when he has
//   no admission, or admissionRefusal() when the chosen one is not his.
// "Out Patient" writes the chosen admission only when it is his, else 0.
// A voucher whose amount cell is no amount is refused with VoucherRefused
// in the check's words. Throws std::invalid_argument for a voucher that
// fails its other checks, an unknown mode or, in "ALL", a patient box that holds no patient number;
// db::DbError on a failing statement or a text its column cannot hold;
// nothing is then kept.
int saveVoucher(db::Connection& c, const Voucher& v, const QDateTime& at);

// The refusal of an "In Patient" voucher whose admission (the Ref. text) is
// not one of the patient's current admissions.
QString admissionRefusal(int patient, const QString& refNo);

// The voucher accounts: the names of the current sections of one type, trimmed.
QStringList sectionsOfType(db::Connection& c, const QString& type);

enum class SectionAdded { Added, Exists };
// Adds a section unless one of that name and type exists in any row state;
// the check and the insert run in one transaction that locks SectionM.
SectionAdded addSection(db::Connection& c, const QString& name, const QString& type, const QString& remarks,
                        const QString& userId, const QDateTime& at);

}  // namespace billing
