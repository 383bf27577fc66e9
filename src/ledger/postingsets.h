#pragma once

// The journal lines of every money document, one named table each. A line
// names its amount (and an account of the document's own) by position in
// the document's JournalEntry; the document computes those amounts and posts
// its table through the poster (ledger/journal.h), inside its save
// transaction. Every table balances for any amounts the document gives.

#include "ledger/journal.h"

#include <QString>

#include <vector>

namespace ledger {

// The out-patient visit ("OPREG"): the registration fee to "OP" and the
// consultation to the doctor, against cash or, on credit, against the
// debtors' account. Amount 0 is the registration fee, 1 the consultation;
// the doctor is the document's account 0. Numbered after the journal.
const PostingSet& opCashPostings();
const PostingSet& opCreditPostings();

// The pharmacy bill ("PHA"): the concession and the net amount debited to
// "CONCESSION" and to cash or, on credit, to the debtors' account, against
// the total credited to "PHARMACY". Amount 0 is the concession, 1 the net
// amount, 2 the total. A line's offset is its own number within the set
// (1 to 5), not a place after the journal's last line.
const PostingSet& pharmacyCashPostings();
const PostingSet& pharmacyCreditPostings();

// The services and laboratory bill ("LABSC"): the laboratory and service
// amounts credited to "LAB" and "SERVICE" (particulars naming the ward), the
// concession (narration naming who authorised it) and the net amount
// debited to "CONCESSION" and to cash or the debtors' account. Amounts: 0
// laboratory, 1 service, 2 concession, 3 net. Every line carries the bill's
// receipt number as its Icode, its own line number (LineNumbers::Own).
PostingSet labscPostings(int receiptNo, bool credit, const QString& ward, const QString& authorised);

// The doctors' visits bill ("DOCVISIT"): the total debited to the debtors'
// account (Icode 1, a credit bill) or to cash (Icode 2, a cash bill), and
// credited to "DOCVISIT" (Icode 3). Amount 0 is the total. Each line
// carries its own number.
const PostingSet& docVisitCreditPostings();
const PostingSet& docVisitCashPostings();

// The ward medicine issue ("WMed"), always on credit: the total debited to
// the debtors' account (Icode 2) and credited to "WARD" (Icode 5), the
// issuing ward the particulars of that line. Amount 0 is the total. Each
// line carries its own number.
PostingSet wardIssuePostings(const QString& ward);

// One line of a journal voucher that names a section, and its two cells.
struct VoucherLeg {
    QString section;  // as the grid holds it
    Cents debit;
    Cents credit;
};
// The journal voucher ("SPECIAL"): one line per leg, all on the journal's
// highest line plus 2, the voucher's mode as the account, the section
// trimmed as particulars and the voucher's narration. A leg is a credit line
// when its credit is above 0, a debit line otherwise, and keeps both of its
// cells: line i carries amounts 2i (its debit) and 2i + 1 (its credit), as
// voucherAmounts gives them.
PostingSet voucherPostings(const QString& mode, const QString& narration, const std::vector<VoucherLeg>& legs);
std::vector<Cents> voucherAmounts(const std::vector<VoucherLeg>& legs);

}  // namespace ledger
