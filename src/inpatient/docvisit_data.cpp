#include "inpatient/docvisit_data.h"

#include "common/db/namedrow.h"
#include "common/db/transaction.h"
#include "common/runtime.h"
#include "ledger/journal.h"
#include "ledger/postingsets.h"
#include "ledger/receiptseries.h"
#include "masters/lookups.h"
#include "registration/admission.h"
#include "schema/tables.h"

namespace inpatient {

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

ledger::Cents visitAmount(const DoctorVisitLine& l)
{
    return ledger::Cents::of(l.visits * l.rate);
}

ledger::Cents visitDocAmount(const DoctorVisitLine& l)
{
    return ledger::Cents::of(l.visits * l.share);
}

QString negativeVisitMessage(const QString& column, int line)
{
    return QStringLiteral("%1 of line %2 cannot be negative. Nothing was saved.").arg(column).arg(line);
}

DoctorVisitSaved saveDoctorVisit(db::Connection& c, const DoctorVisitBill& bill, const QDateTime& now)
{
    if (bill.patient <= 0)
        throw DoctorVisitRefused(QStringLiteral("Press Enter in the patient number to load the patient"));
    if (bill.lines.empty())
        throw DoctorVisitRefused(QStringLiteral("No Doctor Visit to Save"));
    // The grid takes a "-" in its number cells as it takes any sign; a bill
    // charges visits made, so a negative count or fee would take money back
    // from the patient's account and the doctor's share.
    for (size_t i = 0; i < bill.lines.size(); ++i) {
        const DoctorVisitLine& l = bill.lines[i];
        const int line = int(i) + 1;
        if (l.visits < 0)
            throw DoctorVisitRefused(negativeVisitMessage(QStringLiteral("No. Visits"), line));
        if (l.rate < 0)
            throw DoctorVisitRefused(negativeVisitMessage(QStringLiteral("Rate"), line));
        if (l.share < 0)
            throw DoctorVisitRefused(negativeVisitMessage(QStringLiteral("Doc Share"), line));
    }

    ledger::Cents total;
    for (const DoctorVisitLine& l : bill.lines)
        total += visitAmount(l);

    const QDate today = now.date();
    const QString time = rt::timeText(now.time());
    const ledger::PostingSet& set = bill.credit ? ledger::docVisitCreditPostings() : ledger::docVisitCashPostings();

    // Every row as it will be written, the receipt number still to come: a
    // text too long for its column is refused before any statement runs.
    const auto header = [&](int receipt) {
        return db::Row{{QStringLiteral("Active"), QStringLiteral("T")},
                       {QStringLiteral("Code"), QStringLiteral("INS")},
                       {QStringLiteral("ICode"), receipt},
                       {QStringLiteral("ReceiptNo"), receipt},
                       {QStringLiteral("RFICode"), bill.patient},
                       {QStringLiteral("RDICode"), bill.episode},
                       {QStringLiteral("Name"), bill.name},
                       {QStringLiteral("Category"), bill.category},
                       {QStringLiteral("Ward"), bill.ward},
                       {QStringLiteral("TotalAmount"), total.value()},
                       {QStringLiteral("Credit"), bill.credit ? 1 : 0},
                       {QStringLiteral("userid"), bill.userId},
                       {QStringLiteral("Dateup"), today},
                       {QStringLiteral("TimeUp"), time}};
    };
    const auto lineRow = [&](int receipt, int slno, const DoctorVisitLine& l) {
        return db::Row{{QStringLiteral("Active"), QStringLiteral("T")},
                       {QStringLiteral("Code"), QStringLiteral("INS")},
                       {QStringLiteral("ICode"), receipt},
                       {QStringLiteral("ReceiptNo"), receipt},
                       {QStringLiteral("RFICode"), bill.patient},
                       {QStringLiteral("Slno"), slno},
                       {QStringLiteral("Doctor"), l.doctor},
                       {QStringLiteral("NoVisits"), l.visits},
                       {QStringLiteral("VisitType"), l.visitType},
                       {QStringLiteral("Rate"), l.rate},
                       {QStringLiteral("Amount"), visitAmount(l).value()},
                       {QStringLiteral("DoctorType"), l.doctorType},
                       {QStringLiteral("DocShare"), l.share},
                       {QStringLiteral("DocAmount"), visitDocAmount(l).value()},
                       {QStringLiteral("userid"), bill.userId},
                       {QStringLiteral("Dateup"), today},
                       {QStringLiteral("TimeUp"), time}};
    };
    ledger::JournalEntry entry;
    entry.patient = bill.patient;
    entry.name = bill.name;
    entry.company = bill.category;
    entry.userId = bill.userId;
    entry.amounts = {total};
    entry.postedAt = now;
    const db::TableDef& visitM = schema::table(QStringLiteral("DoctorVisitM"));
    const db::TableDef& visitD = schema::table(QStringLiteral("DoctorVisitD"));
    ledger::checkPosting(set, entry);
    db::checkRow(visitM, header(0));
    for (size_t i = 0; i < bill.lines.size(); ++i)
        db::checkRow(visitD, lineRow(0, int(i) + 1, bill.lines[i]));

    // The stays are locked with the journal, in the global lock order
    // (LedgerM before IPPatientD, whatever order they are named in): a
    // discharge, transfer or admission, which lock IPPatientD, then either
    // commits before the check below or waits until the bill is in.
    db::SaveTransaction tx(c, {ledger::ReceiptSeries::table(), registration::admissionsTable()});
    // The stay may have ended (or another begun) since the screen loaded it:
    // its ward and category priced the visits.
    if (!registration::stillAdmitted(c, bill.patient, bill.stay, bill.episode))
        throw DoctorVisitRefused(registration::admissionChangedMessage());
    const ledger::ReceiptSeries series = ledger::ReceiptSeries::take(c);
    const int receipt = series.receiptNo();

    ledger::postNumberedLines(c, series, set, entry);

    db::insertRow(c, visitM, header(receipt));
    for (size_t i = 0; i < bill.lines.size(); ++i)
        db::insertRow(c, visitD, lineRow(receipt, int(i) + 1, bill.lines[i]));
    tx.commit();
    return {receipt, total};
}

}  // namespace inpatient
