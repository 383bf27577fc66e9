#include "lab/labrep_data.h"

#include "common/clock.h"
#include "common/db/asshown.h"
#include "common/db/dataenv.h"
#include "common/db/namedrow.h"
#include "common/db/names.h"
#include "common/db/rows.h"
#include "common/db/transaction.h"
#include "common/db/wholeversion.h"
#include "common/runtime.h"
#include "common/session.h"
#include "registration/patient.h"
#include "schema/tables.h"

#include <algorithm>

namespace lab {

namespace {

// A number from a box or a cell, as its column stores it: a value too
// large for the column is an error, never a wrapped number.
int number(const QString& text)
{
    return rt::toInt32(rt::val(text));
}

// A number that the clerk typed into the box or cell named `what`: one
// too large for its column is refused in words that name it.
int typedNumber(const QString& text, const QString& what)
{
    try {
        return number(text);
    } catch (const rt::OverflowError&) {
        throw db::SaveRefused(QStringLiteral("%1 \"%2\" is too large a number. Nothing was saved: type a smaller one.")
                                  .arg(what, text));
    }
}

// The result rows' reference to the laboratory's number: the number it
// spells where that is one the column counts. The lab number is the
// laboratory's own text, stored whole as typed in the header's LabNo; one
// that begins with no number ("A12"), or spells one too large to count (a
// barcode of 13 digits), is referred to by 0.
int labReference(const QString& labNo)
{
    try {
        return number(labNo);
    } catch (const rt::OverflowError&) {
        return 0;
    }
}

// The boxes and grid columns of the report form, by the columns that
// store them, for a refusal to name them as the form does.
const db::Captions& formCaptions()
{
    static const db::Captions captions{
        {QStringLiteral("RefDoctor"), QStringLiteral("Ref Doctor")},
        {QStringLiteral("ToDoctor"), QStringLiteral("Ref Doctor")},
        {QStringLiteral("LabNo"), QStringLiteral("Lab No")},
        {QStringLiteral("ChargeName"), QStringLiteral("Test")},
        {QStringLiteral("TestName"), QStringLiteral("Name")},
        {QStringLiteral("TestValue"), QStringLiteral("Result")},
        {QStringLiteral("LabType"), QStringLiteral("Lab Type")},
        {QStringLiteral("Test"), QStringLiteral("Name")},
        {QStringLiteral("NormalValue"), QStringLiteral("Normal Value")},
        {QStringLiteral("NormalResult"), QStringLiteral("Normal Result")}};
    return captions;
}

// A report's bill as a message names it.
QString billOf(int receiptNo, int patient)
{
    return receiptNo > 0 ? QStringLiteral("bill %1 of patient %2").arg(receiptNo).arg(patient)
                         : QStringLiteral("the walk-in report of patient %1").arg(patient);
}

// A correction replaces its report under the same bill and patient: filed
// under another, it would leave its own bill with no current report.
void requireSameBill(db::Connection& c, int corrected, int receiptNo, int patient)
{
    db::Recordset rs = c.execute(
        QStringLiteral("select ReceiptNo, FRFICode from LabReportD where Active = 'T' and ICode = ? order by Slno"),
        {corrected});
    if (rs.eof())
        return;
    const int ownReceipt = int(rs.number(0)), ownPatient = int(rs.number(1));
    if (ownReceipt == receiptNo && ownPatient == patient)
        return;
    throw db::SaveRefused(QStringLiteral("Laboratory report %1 is of %2: its correction cannot be filed under %3. "
                                         "Nothing was saved: press Clear and pick the report again, or enter the "
                                         "other bill as a new report.")
                              .arg(QString::number(corrected), billOf(ownReceipt, ownPatient), billOf(receiptNo, patient)));
}

}  // namespace

const QStringList& resultHeadings()
{
    static const QStringList headings{
        QStringLiteral("SL"),       QStringLiteral("Test"),        QStringLiteral("Name"),
        QStringLiteral("Result"),   QStringLiteral("Observation"), QStringLiteral("Lab Type"),
        QStringLiteral("Type"),     QStringLiteral("Name"),        QStringLiteral("Normal Value"),
        QStringLiteral("Normal Result"), QStringLiteral("Priority")};
    return headings;
}

QStringList placedRow(int sl, const QString& charge, const ComponentTest& t)
{
    return {QString::number(sl), charge, t.name, QString(), QString(), t.labType,
            t.type, t.name, t.normalValue, t.normalResult, t.priority};
}

std::optional<Bill> findBill(int receiptNo)
{
    db::OpenScope r(db::D().R());
    db::Recordset rs = r->execute(
        QStringLiteral("select RFCode, RDICode, name, age, sex, doctor from LabServiceM where Active = 'T' and Receiptno = ?"),
        {receiptNo});
    if (rs.rowCount() == 0)
        return std::nullopt;
    Bill b;
    b.rfCode = rs.textOr(0);
    b.patient = number(b.rfCode);
    b.rdiCode = rs.textOr(1);
    b.name = rs.textOr(2);
    b.age = rs.textOr(3);
    b.sex = schema::cutToColumn(rs.textOr(4), QStringLiteral("LabReportM"), QStringLiteral("Sex"));
    b.doctor = rs.textOr(5);
    return b;
}

QStringList billLines(int receiptNo)
{
    db::OpenScope r(db::D().R());
    return db::firstColumn(
        r->execute(QStringLiteral("select particular from LabServD1 where Active = 'T' and Receiptno = ?"), {receiptNo}));
}

std::optional<Patient> findPatient(int patientNo)
{
    db::OpenScope r(db::D().R());
    db::Recordset rs =
        r->execute(QStringLiteral("select Name, DOB, Sex from RegM where Active = 'T' and Icode = ?"), {patientNo});
    if (rs.rowCount() == 0)
        return std::nullopt;
    Patient p;
    p.name = rs.textOr(0);
    if (!rs.isNull(1))
        p.age = QString::number(registration::ageInYears(rs.date(1), Clock::today()));
    p.sex = rs.textOr(2);
    return p;
}

int saveReport(const ReportEntry& e)
{
    db::OpenScope r(db::D().R());
    return saveReport(*r, e);
}

int saveReport(db::Connection& c, const ReportEntry& e)
{
    const db::TableDef& header = schema::table(QStringLiteral("LabReportM"));
    const db::TableDef& results = schema::table(QStringLiteral("LabReportD"));
    const QString user = Session::userId();
    const QDate today = Clock::today();
    const QString time = rt::timeText(Clock::time());
    const int receiptNo = number(e.receiptNo);
    const int patient = number(e.rfCode);
    const int age = typedNumber(e.age, QStringLiteral("Age"));
    const int refnum = labReference(e.labNo);
    const int corrected = number(e.modIcode);

    // Every row is built and checked before the connection opens; the
    // report number goes in once it is taken.
    db::Row head{{QStringLiteral("Active"), QStringLiteral("T")},
                 {QStringLiteral("Code"), QStringLiteral("INS")},
                 {QStringLiteral("ICode"), 0},
                 {QStringLiteral("ReceiptNo"), receiptNo},
                 {QStringLiteral("FRFICode"), patient},
                 {QStringLiteral("FRDICode"), number(e.rdiCode)},
                 {QStringLiteral("Name"), e.name},
                 {QStringLiteral("Age"), age},
                 {QStringLiteral("Sex"), e.sex},
                 {QStringLiteral("RefDoctor"), e.refDoctor},
                 {QStringLiteral("ToDoctor"), e.refDoctor},
                 {QStringLiteral("LabNo"), e.labNo},
                 {QStringLiteral("UserId"), user},
                 {QStringLiteral("Dateup"), today},
                 {QStringLiteral("TimeUP"), time}};
    db::checkRow(header, head, formCaptions());
    QList<db::Row> lines;
    for (const QStringList& cells : e.rows) {
        const auto cell = [&](int c) { return c < cells.size() ? cells[c] : QString(); };
        const int sl = number(cell(ColSl));
        if (sl <= 0)
            continue;  // only numbered rows are results
        const db::Row line{{QStringLiteral("Active"), QStringLiteral("T")},
                           {QStringLiteral("Code"), QStringLiteral("INS")},
                           {QStringLiteral("ICode"), 0},
                           {QStringLiteral("Refnum"), refnum},
                           {QStringLiteral("ReceiptNo"), receiptNo},
                           {QStringLiteral("FRFICode"), patient},
                           {QStringLiteral("name"), e.name},
                           {QStringLiteral("age"), age},
                           {QStringLiteral("sex"), e.sex},
                           {QStringLiteral("Slno"), sl},
                           {QStringLiteral("ChargeName"), cell(ColCharge)},
                           {QStringLiteral("TestName"), cell(ColTestName)},
                           {QStringLiteral("TestValue"), cell(ColResult)},
                           {QStringLiteral("Observation"), cell(ColObservation)},
                           {QStringLiteral("LabType"), cell(ColLabType)},
                           {QStringLiteral("Type"), cell(ColType)},
                           {QStringLiteral("Test"), cell(ColTest)},
                           {QStringLiteral("NormalValue"), cell(ColNormalValue)},
                           {QStringLiteral("NormalResult"), cell(ColNormalResult)},
                           {QStringLiteral("priority"),
                            typedNumber(cell(ColPriority), QStringLiteral("The priority of row %1").arg(sl))},
                           {QStringLiteral("UserId"), user},
                           {QStringLiteral("Dateup"), today},
                           {QStringLiteral("TimeUP"), time}};
        db::checkRow(results, line, formCaptions());
        lines << line;
    }

    db::SaveTransaction tx(c, {header.name, results.name});
    // Only the version the screen picked is corrected: one corrected
    // meanwhile on another desk has a current successor already, and a
    // second correction of it would leave the bill with two current reports.
    if (corrected > 0) {
        db::WholeVersion version;
        version.what = QStringLiteral("laboratory report %1").arg(corrected);
        version.reload = QStringLiteral("press Modify and pick the report again from the list");
        version.currentOnly = true;
        version.now = [&](db::Connection& conn) {
            return db::currentVersion(conn, results, QStringLiteral("ICode = ?"), {corrected}, QStringLiteral("Slno"));
        };
        version.changes = [](const QStringList&) {
            return QStringList{QStringLiteral("it was corrected there and is no longer current")};
        };
        db::requireWholeVersion(c, version);
        requireSameBill(c, corrected, receiptNo, patient);
    }
    // A header saved without result rows holds its number too.
    const int n = std::max(db::nextNumber(c, {header.name, QStringLiteral("ICode"), QStringLiteral("lab report")}),
                           db::nextNumber(c, {results.name, QStringLiteral("ICode"), QStringLiteral("lab report")}));
    c.noteNumber(QStringLiteral("Lab Report No"), n);
    head.set(QStringLiteral("ICode"), n);
    for (db::Row& line : lines)
        line.set(QStringLiteral("ICode"), n);
    if (corrected > 0) {
        // The correction's rows go in, then every row of the report it replaces is retired.
        const auto replace = [&](const db::TableDef& table, const QList<db::Row>& rows) {
            db::RowReplacement rep;
            rep.table = &table;
            rep.variant = db::Replace::InsertMarkF;
            rep.where = QStringLiteral("ICode = ?");
            rep.whereParams = {corrected};
            for (const db::Row& row : rows)
                rep.rows << row;
            db::replaceRows(c, rep);
        };
        replace(results, lines);
        replace(header, {head});
    } else {
        db::insertRow(c, header, head);
        for (const db::Row& line : lines)
            db::insertRow(c, results, line);
    }
    tx.commit();
    return n;
}

std::vector<RecallLine> listReports(int receiptNo, int patientNo)
{
    const bool byBill = receiptNo > 0;
    db::OpenScope r(db::D().R());
    db::Recordset rs = r->execute(
        QStringLiteral("select distinct Dateup, Refnum, ICode from LabReportD where Active = 'T' and %1 = ? "
                       "order by ICode desc")
            .arg(byBill ? QStringLiteral("ReceiptNo") : QStringLiteral("FRFICode")),
        {byBill ? receiptNo : patientNo});
    std::vector<RecallLine> lines;
    for (; !rs.eof(); rs.next())
        lines.push_back({rs.isNull(0) ? QString() : rt::dateText(rs.date(0)), rs.textOr(1), rs.textOr(2)});
    return lines;
}

std::optional<SavedReport> loadReport(int n)
{
    db::OpenScope r(db::D().R());
    return loadReport(*r, n);
}

std::optional<SavedReport> loadReport(db::Connection& c, int n)
{
    db::Recordset rs = c.execute(
        QStringLiteral("select Refnum, ReceiptNo, FRFICode, name, age, sex, Slno, ChargeName, TestName, TestValue, "
                       "Observation, LabType, Type, Test, NormalValue, NormalResult, priority "
                       "from LabReportD where Active = 'T' and ICode = ? order by Slno"),
        {n});
    if (rs.rowCount() == 0)
        return std::nullopt;
    SavedReport s;
    s.labNo = rs.textOr(0);
    s.receiptNo = rs.textOr(1);
    s.rfCode = rs.textOr(2);
    s.name = rs.textOr(3);
    s.age = rs.isNull(4) ? QString() : rt::plainNumber(rs.number(4));
    s.sex = rs.textOr(5);
    for (; !rs.eof(); rs.next()) {
        QStringList cells{rs.isNull(6) ? QString() : rt::plainNumber(rs.number(6))};
        for (int f = 7; f <= 16; ++f)
            cells << rs.textOr(f);
        s.rows.push_back(cells);
    }
    db::Recordset h = c.execute(
        QStringLiteral("select LabNo, FRDICode, RefDoctor from LabReportM where Active = 'T' and ICode = ?"), {n});
    if (h.rowCount()) {
        s.hasHeader = true;
        s.labNo = h.textOr(0);
        s.rdiCode = h.textOr(1);
        s.refDoctor = h.textOr(2);
    }
    return s;
}

}  // namespace lab
