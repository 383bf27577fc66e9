#pragma once

#include "common/db/connection.h"
#include "common/db/namedrow.h"
#include "common/db/tabledef.h"

#include <QList>
#include <QVariantList>

namespace db {

// How a save replaces a record's rows. `Active` holds the row state: 'T'
// current, 'P' or 'M' transitional, 'F' superseded. Each variant names the
// tables saved with it; a save of a loaded record picks one for
// db::saveAsShown, a document replaced whole after its version check.
enum class Replace {
    MarkPInsertTurnPToF,     // WardM, DepartmentM, BedM, ItemsM, UserMaster, UserMenuM
    MarkPInsertTurnOwnPToF,  // RegM, RegSpecialD, PrescripM: only the record's own 'P' rows become 'F'
    MarkMInsertTurnMToF,     // DoctorM, ServiceM, LabM1
    MarkPInsertKeepP,        // SystemC, the identity row of HospitalM
    MarkMInsertKeepM,        // CategoryM, UnitsM
    MarkFInsert,             // DoctorTypeM, AppointM, LabGroupM, MenuM, SUPwdM
    InsertMarkF,             // LabReportM, LabReportD: `where` must not select the new rows
};

struct RowReplacement {
    const TableDef* table = nullptr;
    Replace variant = Replace::MarkPInsertTurnPToF;
    // Selects the record's rows (the helper adds the condition on Active);
    // empty for the whole table.
    QString where;
    QVariantList whereParams;
    QList<Row> rows;  // the new rows, every column named (Active is set by the variant)
};

// Runs the replacement's statements in order on an open connection. Every
// new row is checked first, so a text too long fails before any statement.
// Run it inside a SaveTransaction so that a failure leaves nothing behind.
void replaceRows(Connection& c, const RowReplacement& r);

}  // namespace db
