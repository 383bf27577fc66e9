/*
 * Records an out-patient visit as journal lines plus an episode row in RegD, and reads a patient's
 * earlier visits back from that table. A save checks the fees, locks its tables, compares the
 * register row the form loaded, then takes a receipt number, posts the fees and inserts the
 * episode inside one transaction. The history query selects on the Active, Pstatus and RFIcode
 * values the save writes, so a change to one side needs the same change in the other.
 */
#include "registration/opreg_data.h"

#include "common/db/asshown.h"
#include "common/db/namedrow.h"
#include "common/db/transaction.h"
#include "common/runtime.h"
#include "common/typednumber.h"
#include "ledger/journal.h"
#include "ledger/postingsets.h"
#include "ledger/receiptseries.h"
#include "schema/tables.h"

#include <algorithm>
#include <utility>

namespace registration {

OPSaved saveOPVisit(db::Connection& c, const OPVisit& v, const QDateTime& at)
{
    // A visit takes money in: a fee below 0 would have the cash pay the
    // patient, and no journal line says why.
    for (const auto& [caption, fee] :
         {std::pair{QStringLiteral("Reg Fee"), v.regFee}, {QStringLiteral("Consultation"), v.consult}})
        if (fee < ledger::Cents())
            throw db::SaveRefused(rt::negativeMessage(caption, fee.text()));
    // The leading number is what counts: "34 yrs" is stored as 34.
    const int age = rt::toInt32(rt::val(v.ageText));

    // RegM joins the locks only when there is a loaded row to compare. It has to be held from the
    // comparison to the commit, or the register could change in between.
    QStringList locked{ledger::ReceiptSeries::table(), QStringLiteral("RegD")};
    if (v.shownPatient)
        locked << QStringLiteral("RegM");
    db::SaveTransaction tx(c, locked);
    // The receipt and the episode carry the name, age and category the form showed.
    if (v.shownPatient)
        requirePatientAsShown(c, *v.shownPatient,
                              {QStringLiteral("Name"), QStringLiteral("DOB"), QStringLiteral("Sex"), QStringLiteral("Company")});
    // Taken after the comparison, so a visit refused there never reaches the numbering or the
    // journal.
    const ledger::ReceiptSeries series = ledger::ReceiptSeries::take(c);
    ledger::JournalEntry entry;
    entry.patient = v.patient;
    entry.name = v.name;
    entry.company = v.company;
    entry.userId = v.userId;
    entry.amounts = {v.regFee, v.consult};
    entry.accounts = {v.doctor};
    entry.postedAt = at;
    ledger::post(c, series, v.credit ? ledger::opCreditPostings() : ledger::opCashPostings(), entry);

    const int episode = db::nextNumber(c, {QStringLiteral("RegD"), QStringLiteral("ICode"), QStringLiteral("episode")});
    // The fees are added as Cents and turned into a double afterwards, so 50.00 and 150.00 give
    // the 200.00 that both amount columns receive.
    const double amount = (v.regFee + v.consult).value();
    // The visit starts and ends at the same moment, so DOA and DOD, like TOA and TOD, come from
    // the one timestamp that also dates the journal lines.
    db::insertRow(c, schema::table(QStringLiteral("RegD")),
                  {{QStringLiteral("Active"), QStringLiteral("T")},
                   {QStringLiteral("code"), QStringLiteral("REG")},
                   {QStringLiteral("ICode"), episode},
                   {QStringLiteral("RFIcode"), v.patient},
                   {QStringLiteral("Name"), v.name},
                   {QStringLiteral("DOA"), at.date()},
                   {QStringLiteral("TOA"), at},
                   {QStringLiteral("DOD"), at.date()},
                   {QStringLiteral("TOD"), at},
                   {QStringLiteral("Amount"), amount},
                   {QStringLiteral("AmountRecvd"), amount},
                   {QStringLiteral("Company"), v.company},
                   {QStringLiteral("Ward"), v.ward},
                   {QStringLiteral("Bed"), QStringLiteral(" ")},
                   {QStringLiteral("Status"), QStringLiteral("D")},
                   {QStringLiteral("Ailgment"), v.ailment},
                   {QStringLiteral("Pstatus"), QStringLiteral("OP")},
                   {QStringLiteral("MotherCal"), QStringLiteral("F")},
                   {QStringLiteral("MotherICode"), 0},
                   {QStringLiteral("Age"), age},
                   {QStringLiteral("Doctor"), v.doctor},
                   {QStringLiteral("Department"), v.department}});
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
    // The struct is filled by position and keeps its date last, hence column 5 (Ailgment) before
    // column 4 (DOA).
    for (; !rs.eof(); rs.next())
        out.push_back({rs.textOr(0), rs.textOr(1), rs.textOr(2), rs.textOr(3), rs.textOr(5), rs.dateOr(4)});
    return out;
}

QString pastVisitLine(const OPPastVisit& v)
{
    return rt::dateText(v.doa) + QStringLiteral(" Dr.") + v.doctor + QStringLiteral(" - ") + v.ailment;
}

}  // namespace registration
