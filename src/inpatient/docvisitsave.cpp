#include "inpatient/docvisitsave.h"

#include "billing/pharmacybill.h"
#include "billing/receiptseries.h"
#include "common/db/rows.h"
#include "common/db/transaction.h"
#include "common/runtime.h"
#include "inpatient/admitted.h"
#include "masters/lookups.h"
#include "schema/tables.h"

#include <cmath>

namespace inpatient {

namespace {

const QString SetCode = QStringLiteral("DOCVISIT");
const QString Particulars = QStringLiteral("DocVisit");
// The credit bill's debit line has no leading blank; the other two have one.
const QString CreditNarration = QStringLiteral("Being Amt received for Doctor Visit");
const QString Narration = QStringLiteral(" Being Amt received for Doctor Visit");

billing::PostingSet docVisitPostings(int debitLine, const QString& debitAccount, const QString& debitNarration)
{
    using billing::Account;
    using billing::DrCr;
    return {SetCode,
            {{debitLine, DrCr::Dr, Account::named(debitAccount), Particulars, debitNarration, 0},
             {3, DrCr::Cr, Account::named(QStringLiteral("DOCVISIT")), Particulars, Narration, 0}}};
}

long long cents(double amount)
{
    return std::llround(billing::toCents(amount) * 100);
}

}  // namespace

QStringList visitDoctorNames(db::Connection& c)
{
    return masters::doctorNames(c);
}

QStringList visitTypeNames(db::Connection& c)
{
    return masters::visitTypeNames(c);
}

std::optional<QString> doctorTypeOf(db::Connection& c, const QString& doctor)
{
    if (const std::optional<masters::DoctorInfo> d = masters::doctorByName(c, doctor))
        return d->doctorType;
    return std::nullopt;
}

std::optional<VisitFee> visitFee(db::Connection& c, const QString& doctorType, const QString& category,
                                 const QString& ward, const QString& visitType)
{
    const masters::DoctorTypeFees fees = masters::doctorTypeFees(c, doctorType, category, ward, visitType);
    if (!fees.found)
        return std::nullopt;
    // A fee left empty in the master counts as 0.
    return VisitFee{fees.amount.value_or(0.0), fees.share.value_or(0.0)};
}

double visitAmount(const DoctorVisitLine& l)
{
    return billing::toCents(l.visits * l.rate);
}

double visitDocAmount(const DoctorVisitLine& l)
{
    return billing::toCents(l.visits * l.share);
}

const billing::PostingSet& docVisitCreditPostings()
{
    static const billing::PostingSet set = docVisitPostings(1, QStringLiteral("Sundary Debtors"), CreditNarration);
    return set;
}

const billing::PostingSet& docVisitCashPostings()
{
    static const billing::PostingSet set = docVisitPostings(2, QStringLiteral("CASH"), Narration);
    return set;
}

DoctorVisitSaved saveDoctorVisit(db::Connection& c, const DoctorVisitBill& bill, const QDateTime& now)
{
    if (bill.patient <= 0)
        throw DoctorVisitRefused(QStringLiteral("Press Enter in the patient number to load the patient"));
    if (bill.lines.empty())
        throw DoctorVisitRefused(QStringLiteral("No Doctor Visit to Save"));

    long long totalCents = 0;
    for (const DoctorVisitLine& l : bill.lines)
        totalCents += cents(visitAmount(l));
    const double total = double(totalCents) / 100.0;

    const QDate today = now.date();
    const QString time = rt::timeText(now.time());
    const billing::PostingSet& set = bill.credit ? docVisitCreditPostings() : docVisitCashPostings();

    // Every row as it will be written, the receipt number still to come: a
    // text too long for its column is refused before any statement runs.
    const auto header = [&](int receipt) -> QVariantList {
        return {QStringLiteral("T"), QStringLiteral("INS"), receipt, receipt, bill.patient, bill.episode, bill.name,
                bill.category, bill.ward, total, bill.credit ? 1 : 0, bill.userId, today, time};
    };
    const auto lineRow = [&](int receipt, int slno, const DoctorVisitLine& l) -> QVariantList {
        return {QStringLiteral("T"), QStringLiteral("INS"), receipt, receipt, bill.patient, slno, l.doctor, l.visits,
                l.visitType, l.rate, visitAmount(l), l.doctorType, l.share, visitDocAmount(l), bill.userId, today, time};
    };
    const db::TableDef& ledger = schema::table(QStringLiteral("LedgerM"));
    const db::TableDef& visitM = schema::table(QStringLiteral("DoctorVisitM"));
    const db::TableDef& visitD = schema::table(QStringLiteral("DoctorVisitD"));
    for (const billing::PostingLine& p : set.lines)
        db::checkRow(ledger, {QStringLiteral("T"), set.code, p.offset, bill.patient, QStringLiteral("Dr"), bill.name,
                              p.account.fixed, p.particulars, p.narration, total, 0.0, 0, bill.category,
                              QStringLiteral("R"), bill.userId, today, time});
    db::checkRow(visitM, header(0));
    for (size_t i = 0; i < bill.lines.size(); ++i)
        db::checkRow(visitD, lineRow(0, int(i) + 1, bill.lines[i]));

    // The stays are locked with the journal, in the global lock order
    // (LedgerM before IPPatientD; the transaction locks in the order given):
    // a discharge, transfer or admission, which lock IPPatientD, then either
    // commits before the check below or waits until the bill is in. None of
    // them locks LedgerM, and the saves that do (the bills, the ward issue)
    // take it first, so no two saves wait for each other in a circle.
    db::SaveTransaction tx(c, {billing::ReceiptSeries::table(), QStringLiteral("IPPatientD")});
    // The stay may have ended (or another begun) since the screen loaded it.
    const std::optional<AdmittedStay> stay = currentStay(c, bill.patient);
    if (!stay || stay->episode != bill.episode)
        throw DoctorVisitRefused(QStringLiteral("Patient Not Admitted"));
    const billing::ReceiptSeries series = billing::ReceiptSeries::take(c);
    const int receipt = series.receiptNo();

    billing::JournalEntry entry;
    entry.patient = bill.patient;
    entry.name = bill.name;
    entry.company = bill.category;
    entry.userId = bill.userId;
    entry.amounts = {total};
    entry.postedAt = now;
    billing::postNumberedLines(c, series, set, entry);

    db::insertRow(c, visitM, header(receipt));
    for (size_t i = 0; i < bill.lines.size(); ++i)
        db::insertRow(c, visitD, lineRow(receipt, int(i) + 1, bill.lines[i]));
    tx.commit();
    return {receipt, total};
}

}  // namespace inpatient
