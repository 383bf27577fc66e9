#include "ledger/postingsets.h"

namespace ledger {

namespace {

const QString Debtors = QStringLiteral("Sundary Debtors");
const QString Cash = QStringLiteral("CASH");

PostingSet opPostings(const QString& debitAccount, int firstDebit)
{
    const QString fee = QStringLiteral("Registraion Fee");
    const QString consultation = QStringLiteral("Consultation");
    const QString registration = QStringLiteral("Being Amount collected towards OP Registration");
    const QString visit = QStringLiteral("Being Amount collected towards OP Visit");
    return {QStringLiteral("OPREG"),
            {{2, DrCr::Cr, Account::named(QStringLiteral("OP")), fee, registration, 0},
             {3, DrCr::Cr, Account::ofDocument(0), consultation, visit, 1},
             {firstDebit, DrCr::Dr, Account::named(debitAccount), fee, registration, 0},
             {firstDebit + 1, DrCr::Dr, Account::named(debitAccount), consultation, visit, 1}}};
}

PostingSet pharmacyPostings(const QString& debitAccount, int firstLine)
{
    const QString particulars = QStringLiteral("Pharmacy");
    const QString concession = QStringLiteral(" Being Concession in Pharmacy Sale");
    const QString sale = QStringLiteral(" Being Amt received for Pharmacy Sale");
    return {QStringLiteral("PHA"),
            {{firstLine, DrCr::Dr, Account::named(QStringLiteral("CONCESSION")), particulars, concession, 0},
             {firstLine + 1, DrCr::Dr, Account::named(debitAccount), particulars, sale, 1},
             {5, DrCr::Cr, Account::named(QStringLiteral("PHARMACY")), particulars, sale, 2}}};
}

// The credit bill's debit line has no leading blank; the other two have one.
PostingSet docVisitPostings(int debitLine, const QString& debitAccount, bool blank)
{
    const QString particulars = QStringLiteral("DocVisit");
    const QString narration = QStringLiteral("Being Amt received for Doctor Visit");
    const QString blanked = QLatin1Char(' ') + narration;
    return {QStringLiteral("DOCVISIT"),
            {{debitLine, DrCr::Dr, Account::named(debitAccount), particulars, blank ? blanked : narration, 0},
             {3, DrCr::Cr, Account::named(QStringLiteral("DOCVISIT")), particulars, blanked, 0}}};
}

}  // namespace

const PostingSet& opCashPostings()
{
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
    // The particulars are cut to the width of their column.
    const QString lab = (QStringLiteral("Laboratory Service for ") + ward).left(40);
    const QString service = (QStringLiteral("Service for ") + ward).left(40);
    const QString byWhom = QStringLiteral("Being concession patient by ") + authorised.left(50);
    const QString provided = QStringLiteral("Being Lab and Services provided");
    return {QStringLiteral("LABSC"),
            {{receiptNo, DrCr::Cr, Account::named(QStringLiteral("LAB")), lab,
              QStringLiteral("Being Lab Services provided"), 0},
             {receiptNo, DrCr::Cr, Account::named(QStringLiteral("SERVICE")), service,
              QStringLiteral("Being Services provided"), 1},
             {receiptNo, DrCr::Dr, Account::named(QStringLiteral("CONCESSION")),
              QStringLiteral("Concession for Lab and Service"), byWhom, 2},
             {receiptNo, DrCr::Dr, Account::named(credit ? Debtors : Cash), QStringLiteral("Lab and Service"), provided,
              3}}};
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
    return {QStringLiteral("WMed"),
            {{2, DrCr::Dr, Account::named(Debtors), QStringLiteral("Pharmacy"),
              QStringLiteral(" Being Amt received for Pharmacy Sale"), 0},
             {5, DrCr::Cr, Account::named(QStringLiteral("WARD")), ward,
              QStringLiteral(" Being Amt debited for Ward Issue"), 0}}};
}

PostingSet voucherPostings(const QString& mode, const QString& narration, const std::vector<VoucherLeg>& legs)
{
    PostingSet set{QStringLiteral("SPECIAL"), {}};
    for (size_t i = 0; i < legs.size(); ++i) {
        const int debit = int(2 * i), credit = debit + 1;
        const bool cr = legs[i].credit > Cents();
        set.lines.push_back({2, cr ? DrCr::Cr : DrCr::Dr, Account::named(mode), legs[i].section.trimmed(), narration,
                             cr ? credit : debit, cr ? debit : credit});
    }
    return set;
}

std::vector<Cents> voucherAmounts(const std::vector<VoucherLeg>& legs)
{
    std::vector<Cents> out;
    for (const VoucherLeg& l : legs) {
        out.push_back(l.debit);
        out.push_back(l.credit);
    }
    return out;
}

}  // namespace ledger
