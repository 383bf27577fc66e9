#pragma once

#include "common/db/connection.h"

#include <QList>
#include <QString>

namespace ui {
class FlexGrid;
}

namespace doctor {

// How a field of a view is written into its cell.
enum class CellKind { Text, Date, Time, Number };

struct ViewColumn {
    QString heading;
    int width;  // twips
    CellKind kind = CellKind::Text;
};

// One tabular view of the doctor's grid: its name (the caption of the
// label over the buttons), the message that refuses it without a patient,
// its shape and the query that reads it, with the patient as its one parameter.
struct TabularView {
    QString name;
    QString refusal;
    int startRows;  // the heading row included
    QList<ViewColumn> columns;
    QString sql;
};

enum class View { PastAilments, PharmacyIssues, LabTests, Services, LabValues, OldPrescriptions };
const TabularView& tabularView(View v);

// Gives the grid the view's shape (every cell emptied first) and writes the
// rows: before result row i, one empty row is appended when i is at least the
// grid's rows minus 2, so two empty rows always follow the last one written.
void fillTabular(ui::FlexGrid& grid, const TabularView& view, const db::Recordset& rows);

// Reads and shows a tabular view of a patient on connection R.
void showTabular(ui::FlexGrid& grid, const TabularView& view, int patient);

// "Personal Details": every stored version of the patient's registration
// row side by side, the current one first, one field a row.
extern const QString PersonalDetailsName;
extern const QString PersonalDetailsRefusal;
void showPersonalDetails(ui::FlexGrid& grid, int patient);

// A field as a cell shows it.
QString cellText(const db::Recordset& rs, int field, CellKind kind);

}  // namespace doctor
