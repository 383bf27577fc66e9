/*
 * Checks a journal voucher, stores it under the next receipt number, and adds the accounts its
 * lines name. saveVoucher passes the lines through checkVoucher, turns away what it can before
 * taking locks, then opens one transaction in which the payer is settled, the receipt number is
 * taken, the journal is posted and a row per posted line goes into PaymentD. A patient's voucher
 * draws name, address and admission from the tables through patientPayer, which reuses
 * admissionNumbers; the "ALL" mode keeps what the form gave. Refusals meant for the user travel as
 * VoucherRefused, broken preconditions as std::invalid_argument.
 */
#include "billing/payments_data.h"

#include "common/db/namedrow.h"
#include "common/db/names.h"
#include "common/db/transaction.h"
#include "common/runtime.h"
#include "common/typednumber.h"
#include "ledger/journal.h"
#include "ledger/postingsets.h"
#include "ledger/receiptseries.h"
#include "registration/patient.h"
#include "schema/tables.h"

#include <stdexcept>

namespace billing {

// One admission can own several rows, so distinct keeps its number from appearing twice.
// Descending order puts the newest first, the entry the patient lookup selects, and the save tests
// membership against the same list.
QStringList admissionNumbers(db::Connection& c, int patient)
{
    db::Recordset rs = c.execute(QStringLiteral("select distinct RDIcode from IPPatientD "
                                                "where Active = 'T' and RFIcode = ? order by RDIcode desc"),
                                 {patient});
    QStringList out;
    for (; !rs.eof(); rs.next())
        out << rt::plainNumber(rs.number(0));
    return out;
}

std::optional<QString> admissionStatus(db::Connection& c, int patient, int episode)
{
    // Several rows may answer for one admission; sorting by Status settles which of them comes
    // first, the one that is read. No row gives nullopt, which differs from a row whose status is
    // blank.
    db::Recordset rs = c.execute(QStringLiteral("select Status from IPPatientD where Active = 'T' and "
                                                "RFIcode = ? and RDIcode = ? order by Status"),
                                 {patient, episode});
    if (!rs.rowCount())
        return std::nullopt;
    return rs.textOr(0);
}

const QString ModeAll = QStringLiteral("ALL");
const QString ModeInPatient = QStringLiteral("In Patient");
const QString ModeOutPatient = QStringLiteral("Out Patient");

QString centsText(ledger::Cents amount)
{
    return rt::plainNumber(amount.value());
}

QString amountCellCaption(int column, int line)
{
    return QStringLiteral("%1 of line %2").arg(column == 1 ? QStringLiteral("Debits") : QStringLiteral("Credits")).arg(line);
}

VoucherCheck checkVoucher(const std::vector<VoucherLine>& lines)
{
    VoucherCheck out;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Fresh zeros per line: when either cell is refused, the continue below skips both
        // additions, so half a line never reaches the sums.
        ledger::Cents dr, cr;
        try {
            dr = ledger::Cents::typed(amountCellCaption(1, int(i) + 1), lines[i].debit);
            cr = ledger::Cents::typed(amountCellCaption(2, int(i) + 1), lines[i].credit);
        } catch (const rt::TypedNumberRefused& e) {
            if (!out.refusal) {
                out.refusal = e.message();
                out.refusedLine = int(i);
                // The debit is read again alone to learn which cell was refused. With debit 100
                // and credit 1.2.3 it passes, so the column is 2; with both cells unreadable it
                // fails, giving 1, which matches the message, since the debit was read first
                // above.
                try {
                    ledger::Cents::typed(QString(), lines[i].debit);
                    out.refusedColumn = 2;
                } catch (const rt::TypedNumberRefused&) {
                    out.refusedColumn = 1;
                }
            }
            // Later lines are still examined, so unnamed also collects lines below a refused one,
            // while refusal keeps the first cell found.
            continue;
        }
        out.debits += dr;
        out.credits += cr;
        // A negative amount without a section would count in the tally and
        // never reach the journal, so any amount needs its section.
        if ((dr != ledger::Cents() || cr != ledger::Cents()) && lines[i].section.isEmpty())
            out.unnamed.push_back(int(i));
    }
    return out;
}

QString admissionRefusal(int patient, const QString& refNo)
{
    const QString again = QStringLiteral("Press Enter in the patient number to load the patient");
    const QString ref = rt::trimBlanks(refNo);
    // A blank Ref. gets its own sentence, because the other one would have no number to show.
    if (ref.isEmpty())
        return QStringLiteral("No admission is chosen in Ref. ") + again;
    return QStringLiteral("Admission %1 is not an admission of patient %2. ").arg(ref).arg(patient) + again;
}

namespace {

// Who a voucher names and for which admission, as it is written.
struct Payer {
    int regno = 0;
    int refNo = 0;
    QString name, add1, add2, city, pin;
};

// The patient the lookup loaded, read again under the save's locks.
Payer patientPayer(db::Connection& c, const Voucher& v)
{
    const std::optional<registration::PatientRow> p = registration::currentPatient(c, v.loadedPatient);
    if (!p)
        throw VoucherRefused(QStringLiteral("Patient Not Found"));
    Payer out{p->icode, 0, p->name, p->add1, p->add2, p->city, p->pin};
    // Admission numbers are episodes, unique among all patients: a number
    // left in the list by an earlier patient's lookup is never his.
    const int chosen = rt::toInt32(rt::val(v.refNo));
    const QStringList admissions = admissionNumbers(c, v.loadedPatient);
    const bool his = chosen > 0 && admissions.contains(QString::number(chosen));
    // An In Patient voucher must name one of his admissions, and having none is told apart from
    // choosing a wrong one. An Out Patient voucher passes in both cases: admission 57 chosen but
    // not his is written as 0.
    if (v.mode == ModeInPatient) {
        if (admissions.isEmpty())
            throw VoucherRefused(QStringLiteral("Patient was never Admitted as InPatient"));
        if (!his)
            throw VoucherRefused(admissionRefusal(v.loadedPatient, v.refNo));
    }
    out.refNo = his ? chosen : 0;
    return out;
}

}  // namespace

int saveVoucher(db::Connection& c, const Voucher& v, const QDateTime& at)
{
    const bool forPatient = v.mode == ModeInPatient || v.mode == ModeOutPatient;
    if (!forPatient && v.mode != ModeAll)
        throw std::invalid_argument("the voucher's mode is none of the three");
    // These checks run before the transaction is opened, so a voucher that fails one takes no lock
    // and uses no receipt number.
    const VoucherCheck check = checkVoucher(v.lines);
    if (check.refusal)
        throw VoucherRefused(*check.refusal);
    if (!check.ok())
        throw std::invalid_argument("the voucher does not balance or a line has no section");
    if (!v.date.isValid())
        throw std::invalid_argument("the voucher has no date");
    if (!forPatient && !registration::patientNumberOrNone(v.regno))
        throw std::invalid_argument("the patient box holds no patient number");
    // Only the lines that name a section are posted, each keeping both cells.
    std::vector<ledger::VoucherLeg> legs;
    // Dropping the nameless lines cannot upset the balance: check.ok() has just established that
    // their amounts are zero. A named line with zero in both cells does stay in and gets its row.
    for (const VoucherLine& l : v.lines)
        if (!l.section.isEmpty())
            legs.push_back({l.section, ledger::Cents::typed(QString(), l.debit), ledger::Cents::typed(QString(), l.credit)});
    if (legs.empty())
        return 0;
    // A patient's voucher belongs to the patient whose lookup filled the
    // form; a number typed since, without Enter, names nobody yet.
    if (forPatient && (v.loadedPatient <= 0 || registration::patientNumberOf(v.regno) != v.loadedPatient))
        throw VoucherRefused(QStringLiteral("Press Enter in the patient number to load the patient"));

    const QDate today = at.date();
    const QString now = rt::timeText(at.time());
    QStringList locks{ledger::ReceiptSeries::table(), QStringLiteral("PaymentD")};
    if (forPatient)
        locks << QStringLiteral("IPPatientD") << QStringLiteral("RegM");  // no discharge or edit of him meanwhile
    db::SaveTransaction tx(c, locks);
    // patientPayer must run under the locks taken just above and before anything is inserted, so
    // its refusals leave a transaction in which nothing was written. In the "ALL" mode the
    // dereference holds because patientNumberOrNone was tested before the transaction.
    const Payer payer = forPatient ? patientPayer(c, v)
                                   : Payer{*registration::patientNumberOrNone(v.regno), rt::toInt32(rt::val(v.refNo)),
                                           v.name, v.add1, v.add2, v.city, v.pin};
    ledger::JournalEntry entry;
    entry.patient = payer.regno;
    entry.name = payer.name;
    entry.userId = v.userId;
    entry.amounts = ledger::voucherAmounts(legs);
    entry.postedAt = at;

    // The series comes first, as both the journal posting and the voucher's line number are
    // counted from it.
    const ledger::ReceiptSeries series = ledger::ReceiptSeries::take(c);
    const ledger::PostingSet set = ledger::voucherPostings(v.mode, v.narration.trimmed(), legs);
    ledger::post(c, series, set, entry);
    // The voucher's own rows share the journal lines' number.
    const int line = series.lineAfter(set.lines.front().offset);
    const db::TableDef& payments = schema::table(QStringLiteral("PaymentD"));
    // One row per leg with the voucher's head repeated; the rows differ in Particulars, DrAmount
    // and CrAmount. A voucher debiting one section 500 and crediting two others 300 and 200 makes
    // three rows with the same Receiptno and Icode.
    for (const ledger::VoucherLeg& l : legs)
        db::insertRow(c, payments,
                      {{QStringLiteral("Active"), QStringLiteral("T")},
                       {QStringLiteral("Code"), QStringLiteral("Special")},
                       {QStringLiteral("Icode"), line},
                       {QStringLiteral("dt"), v.date},
                       {QStringLiteral("tm"), v.time},
                       {QStringLiteral("Type"), v.mode},
                       {QStringLiteral("Receiptno"), series.receiptNo()},
                       {QStringLiteral("Regno"), payer.regno},
                       {QStringLiteral("RefNo"), payer.refNo},
                       {QStringLiteral("InvoiceNo"), v.invoiceNo},
                       {QStringLiteral("Name"), payer.name},
                       {QStringLiteral("Add1"), payer.add1},
                       {QStringLiteral("Add2"), payer.add2},
                       {QStringLiteral("city"), payer.city},
                       {QStringLiteral("Pin"), payer.pin},
                       {QStringLiteral("Particulars"), l.section},
                       {QStringLiteral("DrAmount"), l.debit.value()},
                       {QStringLiteral("CrAmount"), l.credit.value()},
                       {QStringLiteral("Naration"), v.narration},
                       {QStringLiteral("UserID"), v.userId},
                       {QStringLiteral("DateUp"), today},
                       {QStringLiteral("TimeUp"), now}});
    tx.commit();
    return series.receiptNo();
}

QStringList sectionsOfType(db::Connection& c, const QString& type)
{
    return db::firstColumn(c.execute(
        QStringLiteral("select Name from SectionM where Active = 'T' and trim(Type) = ? order by Name"),
        {rt::trimBlanks(type)}));
}

SectionAdded addSection(db::Connection& c, const QString& typedName, const QString& type, const QString& remarks,
                        const QString& userId, const QDateTime& at)
{
    // A section is known by its name and type without blanks around them,
    // on either engine: "CASH " typed is the section CASH, never a second one.
    const QString name = rt::trimBlanks(typedName);
    db::SaveTransaction tx(c, {QStringLiteral("SectionM")});
    // The count does not look at Active, so an inactive section of that name and type blocks the
    // new one as well. The transaction is already open: its lock keeps another user from adding
    // the same section between this count and the insert.
    db::Recordset rs = c.execute(QStringLiteral("select count(*) from SectionM where trim(Name) = ? and trim(Type) = ?"),
                                 {name, rt::trimBlanks(type)});
    if (rs.number(0) > 0)
        return SectionAdded::Exists;
    db::insertRow(c, schema::table(QStringLiteral("SectionM")),
                  {{QStringLiteral("Active"), QStringLiteral("T")},
                   {QStringLiteral("Code"), QStringLiteral("INS")},
                   {QStringLiteral("Icode"), 1},
                   {QStringLiteral("Name"), name},
                   {QStringLiteral("Type"), type},
                   {QStringLiteral("Remarks"), remarks},
                   {QStringLiteral("UserID"), userId},
                   {QStringLiteral("DateUp"), at.date()},
                   {QStringLiteral("TimeUp"), rt::timeText(at.time())}});
    tx.commit();
    return SectionAdded::Added;
}

}  // namespace billing
