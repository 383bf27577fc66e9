#pragma once

#include "common/db/connection.h"
#include "lab/composition.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Laboratory reports: what the report form reads of bills and patients,
// the cells of a result row, and the save, recall and load of a report
// (LabReportM header, LabReportD result rows, both under the report number).
namespace lab {

// The result grid's columns.
enum ResultColumn {
    ColSl = 0,
    ColCharge,
    ColTestName,
    ColResult,
    ColObservation,
    ColLabType,
    ColType,
    ColTest,
    ColNormalValue,
    ColNormalResult,
    ColPriority,
    ResultColumns
};
const QStringList& resultHeadings();

// The eleven cells of a grid row that holds a placed test: numbered `sl`,
// under `charge`, result and observation empty.
QStringList placedRow(int sl, const QString& charge, const ComponentTest& t);

// The header of a services and laboratory bill, its texts trimmed.
struct Bill {
    int patient = 0;
    QString rfCode, rdiCode, name, age, sex, doctor;
};
std::optional<Bill> findBill(int receiptNo);
// The bill's lines (tests and services alike), trimmed, as the database returns them.
QStringList billLines(int receiptNo);

// A registered patient: name, age in whole years as text (empty when the
// date of birth is not known) and sex.
struct Patient {
    QString name, age, sex;
};
std::optional<Patient> findPatient(int patientNo);

// What the form holds when Save is pressed: the texts of its boxes and
// the grid's rows 1 to the last, eleven cells each.
struct ReportEntry {
    QString receiptNo, rfCode, rdiCode, name, age, sex, refDoctor, labNo;
    QString modIcode;  // the report being corrected; a number above 0 retires it
    std::vector<QStringList> rows;
};

// Stores the report under a new number and retires the corrected one, all
// in one transaction; returns the new number. The number is one more than
// the highest of both tables, read under a write lock on both. A text too
// long for its column or a number too large for it fails before anything
// is written; any failure leaves the database as it was. A correction of a
// report that is no longer current (corrected meanwhile on another desk)
// is refused with db::ChangedElsewhere, nothing written. The first form
// runs on R, opening and closing it; the second on an open connection.
int saveReport(const ReportEntry& entry);
int saveReport(db::Connection& c, const ReportEntry& entry);

// One line of the recall list.
struct RecallLine {
    QString date, labNo, icode;
};
// The current reports of a bill (receipt number above 0), else of a
// patient, newest first.
std::vector<RecallLine> listReports(int receiptNo, int patientNo);

// A stored report as the form shows it again.
struct SavedReport {
    QString labNo, receiptNo, rfCode, name, age, sex;
    // From the header row, when the report has one: the lab number as
    // typed, the episode and the referring doctor.
    bool hasHeader = false;
    QString rdiCode, refDoctor;
    std::vector<QStringList> rows;  // eleven cells each, in Slno order
};
// The current report `number`; nothing when it has no current result rows.
std::optional<SavedReport> loadReport(int number);
std::optional<SavedReport> loadReport(db::Connection& c, int number);

}  // namespace lab
