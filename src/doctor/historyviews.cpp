/*
 * Reads a patient's history from the database and lays it out in a grid. A table of view
 * descriptions pairs each query with its headings, widths and cell kinds; showTabular looks
 * nothing up itself but is handed one of these, runs its query through readPatientRows and passes
 * the rows to fillTabular. The registration view follows its own path because it is turned on its
 * side, with fields down and stored versions across. Both paths turn a field into text through
 * cellText, and both match fields to headings purely by position.
 */
#include "doctor/historyviews.h"

#include "common/db/dataenv.h"
#include "common/runtime.h"
#include "common/ui/flexgrid.h"

#include <algorithm>

namespace doctor {

namespace {

using K = CellKind;

// The lab tests and the services billed to a patient: the bill lines of one
// type (LabServD1.type, our own fixed word), with the bill's referring doctor.
TabularView billedLinesView(const QString& name, const QString& lineType)
{
    // The line type becomes part of the SQL text, so it must stay a constant of this file; a quote
    // inside it would end the literal. The question mark is left for the patient number, bound at
    // execution. A line shows only if both it and its bill are active.
    return {name, QStringLiteral("Enter the Reg No "), 10,
            {{QStringLiteral("Date"), 1000, K::Date}, {QStringLiteral("Item Name"), 2500},
             {QStringLiteral("Ref Doctor"), 2000}, {QStringLiteral("Qty"), 600, K::Number},
             {QStringLiteral("Doctor"), 2000}, {QStringLiteral("Print Name"), 2000},
             {QStringLiteral("Receipt No"), 1500, K::Number}},
            QStringLiteral("select d.dateup, d.particular, m.doctor, d.qty, d.Doctor, d.PrintName, d.Receiptno "
                           "from LabServD1 d join LabServiceM m on m.ICode = d.ICode "
                           "where d.Active = 'T' and d.type = '%1' and m.Active = 'T' and m.RFCode = ? "
                           "order by d.dateup desc")
                .arg(lineType)};
}

// Entries stand in the order of the enum View, since tabularView indexes by its value: LabTests is
// 2 and finds the third entry. Within an entry the columns must follow the select list one for
// one, so a field added to a query needs its column at the same place. The array is built during
// static initialization, so no static object of another source file may rely on it.
const TabularView Views[] = {
    {QStringLiteral("Past Ailments"), QStringLiteral("Enter the Reg No"), 10,
     {{QStringLiteral("Date"), 900, K::Date}, {QStringLiteral("Time"), 1100, K::Time},
      {QStringLiteral("Consultant"), 2000}, {QStringLiteral("Ailment Desc"), 3000},
      {QStringLiteral("Company"), 1000}, {QStringLiteral("Ward"), 1000},
      {QStringLiteral("Act. Amt"), 600, K::Number}, {QStringLiteral("Paid Amt"), 600, K::Number}},
     QStringLiteral("select DOA, TOA, Doctor, Ailgment, Company, Ward, Amount, AmountRecvd from RegD "
                    "where Active = 'T' and RFIcode = ? order by DOA, TOA desc")},
    {QStringLiteral("Pharmacy Issues"), QStringLiteral("Enter the Reg No"), 10,
     {{QStringLiteral("Date"), 1000, K::Date}, {QStringLiteral("Item Name"), 2500},
      {QStringLiteral("Qty"), 900, K::Number}, {QStringLiteral("Batch"), 1000},
      {QStringLiteral("Expiry"), 1000, K::Date}, {QStringLiteral("Time"), 1000}},
     QStringLiteral("select DateUp, itemname, qty, batch, expirydate, Code from PharmacyD "
                    "where Active = 'T' and RFICode = ? order by DateUp, Code desc")},
    billedLinesView(QStringLiteral("Lab Tests"), QStringLiteral("LAB")),
    billedLinesView(QStringLiteral("Services"), QStringLiteral("Service")),
    {QStringLiteral("Lab Values"), QStringLiteral("Enter the Reg No "), 10,
     {{QStringLiteral("Date"), 1000, K::Date}, {QStringLiteral("Time"), 1000},
      {QStringLiteral("Lab Item"), 2000}, {QStringLiteral("Test Name"), 2000},
      {QStringLiteral("TestValue"), 1000}, {QStringLiteral("Observation"), 2000},
      {QStringLiteral("Normal Value"), 2000}, {QStringLiteral("UserId"), 1000},
      {QStringLiteral("Lab Type"), 1000}, {QStringLiteral("Serial"), 1000, K::Number}},
     QStringLiteral("select Dateup, TimeUP, ChargeName, TestName, TestValue, Observation, NormalValue, UserId, "
                    "LabType, ICode from LabReportD where Active = 'T' and FRFICode = ? order by Dateup desc")},
    {QStringLiteral("Old Prescriptions"), QStringLiteral("Enter the Reg No"), 15,
     {{QStringLiteral("Date"), 1000, K::Date}, {QStringLiteral("Time"), 1000},
      {QStringLiteral("Doctor"), 1000}, {QStringLiteral("Prescription"), 5000},
      {QStringLiteral("Doc File"), 1000}, {QStringLiteral("Particulars"), 1000},
      {QStringLiteral("User ID"), 1000}, {QStringLiteral("Index"), 1, K::Number}},
     QStringLiteral("select dateup, timeup, Doctor, details, DocFile, Part, userid, icode from PrescripM "
                    "where Active = 'T' and slno = 1 and RICode = ? order by icode desc")},
};

// The registration fields of "Personal Details", one grid row each.
const struct {
    const char* label;
    CellKind kind;
} PersonalFields[] = {
    {"Active", K::Text},   {"Name", K::Text},       {"Date", K::Date},     {"Group", K::Text},
    {"Address", K::Text},  {"Add..", K::Text},      {"City", K::Text},     {"Pincode", K::Text},
    {"Phone", K::Text},    {"Religion", K::Text},   {"Nation", K::Text},   {"Company", K::Text},
    {"Ward", K::Text},     {"Income", K::Text},     {"Occupation", K::Text}, {"Relative", K::Text},
    {"Motherid", K::Number}, {"Alive", K::Text},
};

// Unlike the other queries this one does not filter on Active: superseded versions are wanted too,
// and the descending order puts 'T' before marks that sort below it. The 18 selected fields must
// keep the order of PersonalFields.
const QString PersonalSql = QStringLiteral(
    "select Active, Name, Dt, BloodGrp, Add1, Add2, city, pin, phone, Religion, Nation, Company, Ward, "
    "Income, Occupation, KinName, MotherID, Alive from RegM where Icode = ? order by Active desc");

db::Recordset readPatientRows(const QString& sql, int patient)
{
    // The scope ends when this function returns, while the callers still walk the returned rows
    // and ask for their count, so the result must not depend on the scope.
    db::OpenScope r(db::D().R());
    return r->execute(sql, {patient});
}

}  // namespace

const QString PersonalDetailsName = QStringLiteral("Personal Details");
const QString PersonalDetailsRefusal = QStringLiteral("Enter the Reg No ");

const TabularView& tabularView(View v)
{
    // There is no range check: a new enumerator needs its entry in Views first.
    return Views[int(v)];
}

QString cellText(const db::Recordset& rs, int field, CellKind kind)
{
    // Null is answered before any conversion, so a missing date or number gives an empty cell.
    if (rs.isNull(field))
        return {};
    switch (kind) {
    case CellKind::Date:
        return rt::dateText(rs.date(field));
    case CellKind::Time:
        return rt::timeText(rs.dateTime(field).time());
    case CellKind::Number:
        return rt::plainNumber(rs.number(field));
    case CellKind::Text:
        // Text leaves the switch for the common return below, as would a kind added without a
        // case.
        break;
    }
    return rs.text(field);
}

// Shapes the grid, then writes result i into row i under the heading row 0. With startRows 10,
// seven results fill rows 1 to 7 and the grid stays at 10 rows; an eighth makes it 11.
void fillTabular(ui::FlexGrid& grid, const TabularView& view, const db::Recordset& rows)
{
    grid.clearCells();
    grid.setRows(view.startRows);
    grid.setCols(int(view.columns.size()));
    grid.setFixedRows(1);
    grid.setFixedCols(0);
    for (int c = 0; c < view.columns.size(); ++c) {
        grid.setTextMatrix(0, c, view.columns[c].heading);
        grid.setColWidth(c, view.columns[c].width);
        // Comes after setColWidth, which would otherwise overwrite a width set here.
        if (view.columns[c].kind == CellKind::Date)
            ui::fitDateColumn(&grid, c);
    }
    db::Recordset rs = rows;
    // The caller may have left the cursor anywhere, and the loop below runs from the current row
    // to the end.
    rs.moveFirst();
    // One row appended before result row i whenever i reaches the rows less
    // two leaves max(start, n + 3) rows: set them at once.
    grid.setRows(std::max(view.startRows, rs.rowCount() + 3));
    grid.setUpdatesEnabled(false);
    for (int i = 1; !rs.eof(); ++i, rs.next()) {
        // Stops at the shorter of the two lists: surplus fields are ignored, and columns without a
        // field stay empty.
        for (int c = 0; c < view.columns.size() && c < rs.fieldCount(); ++c)
            grid.setTextMatrix(i, c, cellText(rs, c, view.columns[c].kind));
    }
    grid.setUpdatesEnabled(true);
}

void showTabular(ui::FlexGrid& grid, const TabularView& view, int patient)
{
    // Reading comes before the grid is touched, so a query that throws leaves the previous view
    // standing.
    const db::Recordset rs = readPatientRows(view.sql, patient);
    fillTabular(grid, view, rs);
}

void showPersonalDetails(ui::FlexGrid& grid, int patient)
{
    grid.clearCells();
    // One heading row plus the 18 entries of PersonalFields; a field added there needs this number
    // raised too.
    grid.setRows(19);
    grid.setCols(4);
    grid.setFixedRows(1);
    grid.setFixedCols(1);
    grid.setColWidth(0, 1000);
    for (int c = 1; c < 4; ++c)
        grid.setColWidth(c, 2500);
    const char* const headings[] = {"Names", "Detail", "Old Detail", "Old Detail"};
    for (int c = 0; c < 4; ++c)
        grid.setTextMatrix(0, c, QString::fromLatin1(headings[c]));
    const int fields = int(std::size(PersonalFields));
    for (int f = 0; f < fields; ++f)
        grid.setTextMatrix(f + 1, 0, QString::fromLatin1(PersonalFields[f].label));

    // Headings and labels are already in place, so a patient without a registration row sees the
    // labels with empty values.
    db::Recordset rs = readPatientRows(PersonalSql, patient);
    // Each version beyond the third adds one unheaded column: add them at once.
    if (rs.rowCount() > 3) {
        // Column 0 holds the labels and version k goes into column k, so five versions need six
        // columns; 4 and 5 are the new ones given a width here.
        grid.setCols(rs.rowCount() + 1);
        for (int c = 4; c < grid.cols(); ++c)
            grid.setColWidth(c, 2500);
    }
    grid.setUpdatesEnabled(false);
    // Each record fills a column, not a row: k counts versions across while f walks the fields
    // down.
    for (int k = 1; !rs.eof(); ++k, rs.next()) {
        for (int f = 0; f < fields; ++f)
            grid.setTextMatrix(f + 1, k, cellText(rs, f, PersonalFields[f].kind));
    }
    grid.setUpdatesEnabled(true);
}

}  // namespace doctor
