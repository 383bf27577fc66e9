/*
 * Posts an out-patient visit to the journal, writes its RegD episode and lists the patient's
 * earlier visits. Two posting sets, built once from a common template, decide which accounts the
 * fees go to; the save picks one by the credit flag and hands it the amounts and the doctor's
 * account. Receipt number, journal lines and episode row share one transaction, so they are kept
 * or dropped together.
 */
#include "registration/opvisit.h"

#include "billing/receiptseries.h"
#include "common/db/rows.h"
#include "common/db/transaction.h"
#include "common/runtime.h"
#include "schema/tables.h"

#include <algorithm>

namespace registration {

namespace {

const QString RegistrationFee = QStringLiteral("Registraion Fee");
const QString Consultation = QStringLiteral("Consultation");
const QString RegistrationNarration = QStringLiteral("Being Amount collected towards OP Registration");
const QString VisitNarration = QStringLiteral("Being Amount collected towards OP Visit");

// Builds two credit lines and two matching debit lines. The last number of a line picks the fee
// from the entry's amounts (0 registration, 1 consultation), and ofDocument(0) picks the first of
// its accounts, the doctor. With fees of 50 and 150, OP is credited 50 and the doctor 150, while
// debitAccount is debited 50 and 150, so both sides come to 200.
billing::PostingSet opPostings(const QString& debitAccount, int firstDebit)
{
    using billing::Account;
    using billing::DrCr;
    return {QStringLiteral("OPREG"),
            {{2, DrCr::Cr, Account::named(QStringLiteral("OP")), RegistrationFee, RegistrationNarration, 0},
             {3, DrCr::Cr, Account::ofDocument(0), Consultation, VisitNarration, 1},
             {firstDebit, DrCr::Dr, Account::named(debitAccount), RegistrationFee, RegistrationNarration, 0},
             {firstDebit + 1, DrCr::Dr, Account::named(debitAccount), Consultation, VisitNarration, 1}}};
}

}  // namespace

const billing::PostingSet& opCashPostings()
{
    static const billing::PostingSet set = opPostings(QStringLiteral("CASH"), 4);
    return set;
}

const billing::PostingSet& opCreditPostings()
{
    static const billing::PostingSet set = opPostings(QStringLiteral("Sundary Debtors"), 6);
    return set;
}

OPSaved saveOPVisit(db::Connection& c, const OPVisit& v, const QDateTime& at)
{
    const double regFee = billing::toCents(v.regFee);
    const double consult = billing::toCents(v.consult);
    const int age = rt::toInt32(rt::val(v.ageText));

    db::SaveTransaction tx(c, {billing::ReceiptSeries::table(), QStringLiteral("RegD")});
    const billing::ReceiptSeries series = billing::ReceiptSeries::take(c);
    billing::JournalEntry entry;
    entry.patient = v.patient;
    entry.name = v.name;
    entry.company = v.company;
    entry.userId = v.userId;
    // The order is fixed by the posting sets, which refer to these amounts by index.
    entry.amounts = {regFee, consult};
    entry.accounts = {v.doctor};
    entry.postedAt = at;
    billing::post(c, series, v.credit ? opCreditPostings() : opCashPostings(), entry);

    const int episode = db::nextNumber(c, QStringLiteral("RegD"), QStringLiteral("ICode"));
    // Adding two doubles can leave a binary tail (0.1 + 0.2 gives 0.30000000000000004), so the sum
    // goes through toCents again.
    const double amount = billing::toCents(regFee + consult);
    // These values carry no column names, so their order must follow the table's columns.
    db::insertRow(c, schema::table(QStringLiteral("RegD")),
                  {QStringLiteral("T"), QStringLiteral("REG"), episode, v.patient, v.name, at.date(), at, at.date(), at,
                   amount, amount, v.company, v.ward, QStringLiteral(" "), QStringLiteral("D"), v.ailment,
                   QStringLiteral("OP"), QStringLiteral("F"), 0, age, v.doctor, v.department});
    tx.commit();
    return {series.receiptNo(), episode};
}

std::vector<OPPastVisit> pastOPVisits(db::Connection& c, int patient)
{
    db::Recordset rs = c.execute(
        QStringLiteral("select Company, Ward, Doctor, Department, DOA, Ailgment from RegD "
                       "where Active = 'T' and Pstatus = 'OP' and RFIcode = ? order by ICode desc"),
        {patient});
    std::vector<OPPastVisit> out;
    for (; !rs.eof(); rs.next()) {
        // The date starts out invalid and is filled in below if it can be read; a null or
        // unreadable DOA still leaves the visit in the list.
        OPPastVisit v{rs.textOr(0), rs.textOr(1), rs.textOr(2), rs.textOr(3), rs.textOr(5), QDate()};
        try {
            if (!rs.isNull(4))
                v.doa = rs.date(4);
        } catch (const std::exception&) {
        }
        out.push_back(v);
    }
    return out;
}

QString pastVisitLine(const OPPastVisit& v)
{
    return rt::dateText(v.doa) + QStringLiteral(" Dr.") + v.doctor + QStringLiteral(" - ") + v.ailment;
}

}  // namespace registration
