#pragma once

// Admitted patients seeded as an admission leaves them, for the transfer,
// discharge and bed-charge tests.
#include "support/schemadb.h"
#include "support/seeds.h"

#include "support/screens.h"

#include <QString>

namespace transfertest {

// A ward of a category with beds.
void ward(const QString& company, const QString& name, int beds = 10);
// One BedM row of a category (occupied 'T' or 'F'), with its daily rates.
void bed(const QString& company, const QString& ward, const QString& bedNo, double charges = 0, double nCharges = 0,
         double others = 0, const QString& occupied = QStringLiteral("F"), const QString& active = QStringLiteral("T"));
// A registered patient (RegM, Status 'T').
void patient(int number, const QString& name, const QString& company = QStringLiteral("GENERAL"));
// Admits a registered patient as the admission does: the open episode, the
// first stay (admitted 01/03/2025 at "10:00"), RegM 'A' and the bed occupied
// with the ailment "Fever" of department "Medicine".
void admit(int patient, int episode, int stay, const QString& ward, const QString& bedNo, int mother = 0,
           double charges = 300, double nCharges = 50, double others = 0);

// The standard site: "GENERAL" wards "Ward A" (beds "1" to "3", 300/50/0)
// and "Ward B" (beds "4" to "6", 400/80/12.5), patient 1002 "Ravi Kumar"
// admitted to "Ward A" bed "1" as stay 1 of episode 1.
void standardSite();

// Fields of a table's rows as text joined by "|".
QStringList stays();            // IPPatientD by stay number, every column
QString occupancy(const QString& ward, const QString& bedNo);  // Occupied|Ailgnment|Dept of each current row
// Every row of the in-patient tables, for "nothing changed" checks.
QStringList snapshot();

// A stored bed-charge statement.
void bedCalc(int order, const QString& qry, const QString& active = QStringLiteral("T"));

// Every screen of the program registered and a clerk logged in, on both engines.
using ScreensOnBothEngines = tst::ScreensOnBothEngines;

}  // namespace transfertest
