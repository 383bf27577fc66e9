/*
 * Builds the tables of posting lines that the poster turns into journal rows. A line holds no
 * money, only the index of an amount in the document's entry, so one table serves every document
 * of its kind. Sets whose texts and numbers are fixed are built on the first call and shared by
 * reference afterwards; those that depend on a ward, a receipt number or voucher legs are built
 * anew on each call. The order of the amounts a document supplies must match the indexes used
 * here.
 */
#include "ledger/postingsets.h"

#include "common/characters.h"
#include "common/runtime.h"
#include "schema/tables.h"

namespace ledger {

namespace {

// Written to GLedger exactly as spelled, so a changed letter would post new rows under another
// account name.
const QString Debtors = QStringLiteral("Sundary Debtors");
const QString Cash = QStringLiteral("CASH");

PostingSet opPostings(const QString& debitAccount, int firstDebit)
{
    const QString fee = QStringLiteral("Registraion Fee");
    const QString consultation = QStringLiteral("Consultation");
    const QString registration = QStringLiteral("Being Amount collected towards OP Registration");
    const QString visit = QStringLiteral("Being Amount collected towards OP Visit");
    return {QStringLiteral("OPREG"),
            {{.offset = 2, .side = DrCr::Cr, .account = Account::named(QStringLiteral("OP")), .particulars = fee,
              .narration = registration, .amount = 0},
             {.offset = 3, .side = DrCr::Cr, .account = Account::ofDocument(0), .particulars = consultation,
              .narration = visit, .amount = 1},
             {.offset = firstDebit, .side = DrCr::Dr, .account = Account::named(debitAccount), .particulars = fee,
              .narration = registration, .amount = 0},
             {.offset = firstDebit + 1, .side = DrCr::Dr, .account = Account::named(debitAccount),
              .particulars = consultation, .narration = visit, .amount = 1}}};
}

PostingSet pharmacyPostings(const QString& debitAccount, int firstLine)
{
    const QString particulars = QStringLiteral("Pharmacy");
    // The leading blank here and in the sale text is part of the narration that is stored.
    const QString concession = QStringLiteral(" Being Concession in Pharmacy Sale");
    const QString sale = QStringLiteral(" Being Amt received for Pharmacy Sale");
    return {QStringLiteral("PHA"),
            {{.offset = firstLine, .side = DrCr::Dr, .account = Account::named(QStringLiteral("CONCESSION")),
              .particulars = particulars, .narration = concession, .amount = 0},
             {.offset = firstLine + 1, .side = DrCr::Dr, .account = Account::named(debitAccount),
              .particulars = particulars, .narration = sale, .amount = 1},
             {.offset = 5, .side = DrCr::Cr, .account = Account::named(QStringLiteral("PHARMACY")),
              .particulars = particulars, .narration = sale, .amount = 2}}};
}

// The credit bill's debit line has no leading blank; the other two have one.
PostingSet docVisitPostings(int debitLine, const QString& debitAccount, bool blank)
{
    const QString particulars = QStringLiteral("DocVisit");
    const QString narration = QStringLiteral("Being Amt received for Doctor Visit");
    const QString blanked = QLatin1Char(' ') + narration;
    // Both lines carry amount 0, so the two sides are equal for any total.
    return {QStringLiteral("DOCVISIT"),
            {{.offset = debitLine, .side = DrCr::Dr, .account = Account::named(debitAccount),
              .particulars = particulars, .narration = blank ? blanked : narration, .amount = 0},
             {.offset = 3, .side = DrCr::Cr, .account = Account::named(QStringLiteral("DOCVISIT")),
              .particulars = particulars, .narration = blanked, .amount = 0}}};
}

}  // namespace

const PostingSet& opCashPostings()
{
    // A function-local static is built once, on the first call, even with several threads; callers
    // share it and get it const.
    static const PostingSet set = opPostings(Cash, 4);
    return set;
}

const PostingSet& opCreditPostings()
{
    static const PostingSet set = opPostings(Debtors, 6);
    return set;
}

const PostingSet& pharmacyCashPostings()
{
    static const PostingSet set = pharmacyPostings(Cash, 3);
    return set;
}

const PostingSet& pharmacyCreditPostings()
{
    static const PostingSet set = pharmacyPostings(Debtors, 1);
    return set;
}

PostingSet labscPostings(int receiptNo, bool credit, const QString& ward, const QString& authorised)
{
    // The particulars are cut to the width of their column; the narration
    // names at most the first 50 characters of whoever authorised it.
    const auto particulars = [](const QString& text) {
        // The width comes from the table's definition. A long ward name is shortened here, where
        // an uncut one could make the row check refuse the whole bill.
        return schema::cutToColumn(text, QStringLiteral("LedgerM"), QStringLiteral("Particulars"));
    };
    const QString lab = particulars(QStringLiteral("Laboratory Service for ") + ward);
    const QString service = particulars(QStringLiteral("Service for ") + ward);
    // Only the name is cut: the 28 characters before it stay whole, so the narration is at most 78
    // characters long.
    const QString byWhom = QStringLiteral("Being concession patient by ") + rt::cutToWidth(authorised, 50);
    const QString provided = QStringLiteral("Being Lab and Services provided");
    return {QStringLiteral("LABSC"),
            {{.offset = receiptNo, .side = DrCr::Cr, .account = Account::named(QStringLiteral("LAB")),
              .particulars = lab, .narration = QStringLiteral("Being Lab Services provided"), .amount = 0},
             {.offset = receiptNo, .side = DrCr::Cr, .account = Account::named(QStringLiteral("SERVICE")),
              .particulars = service, .narration = QStringLiteral("Being Services provided"), .amount = 1},
             {.offset = receiptNo, .side = DrCr::Dr, .account = Account::named(QStringLiteral("CONCESSION")),
              .particulars = QStringLiteral("Concession for Lab and Service"), .narration = byWhom, .amount = 2},
             {.offset = receiptNo, .side = DrCr::Dr, .account = Account::named(credit ? Debtors : Cash),
              .particulars = QStringLiteral("Lab and Service"), .narration = provided, .amount = 3}}};
}

const PostingSet& docVisitCreditPostings()
{
    static const PostingSet set = docVisitPostings(1, Debtors, false);
    return set;
}

const PostingSet& docVisitCashPostings()
{
    static const PostingSet set = docVisitPostings(2, Cash, true);
    return set;
}

PostingSet wardIssuePostings(const QString& ward)
{
    // One amount on both sides, so the set balances for any total.
    return {QStringLiteral("WMed"),
            {{.offset = 2, .side = DrCr::Dr, .account = Account::named(Debtors),
              .particulars = QStringLiteral("Pharmacy"),
              .narration = QStringLiteral(" Being Amt received for Pharmacy Sale"), .amount = 0},
             {.offset = 5, .side = DrCr::Cr, .account = Account::named(QStringLiteral("WARD")), .particulars = ward,
              .narration = QStringLiteral(" Being Amt debited for Ward Issue"), .amount = 0}}};
}

PostingSet voucherPostings(const QString& mode, const QString& narration, const std::vector<VoucherLeg>& legs)
{
    PostingSet set{QStringLiteral("SPECIAL"), {}};
    for (size_t i = 0; i < legs.size(); ++i) {
        // Leg 0 uses amounts 0 and 1, leg 1 uses 2 and 3, and so on.
        const int debit = int(2 * i), credit = debit + 1;
        // A leg with both cells filled, say debit 10.00 and credit 4.00, becomes a Cr line and
        // still puts 10.00 in DrAmount through otherAmount. A leg with neither becomes a Dr line
        // of zeros.
        const bool cr = legs[i].credit > Cents();
        // A single leg need not balance; post compares the sums over all legs.
        set.lines.push_back({.offset = 2,
                             .side = cr ? DrCr::Cr : DrCr::Dr,
                             .account = Account::named(mode),
                             .particulars = rt::trimBlanks(legs[i].section),
                             .narration = narration,
                             .amount = cr ? credit : debit,
                             .otherAmount = cr ? debit : credit});
    }
    return set;
}

std::vector<Cents> voucherAmounts(const std::vector<VoucherLeg>& legs)
{
    std::vector<Cents> out;
    // Debit before credit, from the same legs in the same order as voucherPostings got them. post
    // cannot catch a swap of the two, since a balanced voucher still balances with its sides
    // exchanged.
    for (const VoucherLeg& l : legs) {
        out.push_back(l.debit);
        out.push_back(l.credit);
    }
    return out;
}

}  // namespace ledger
