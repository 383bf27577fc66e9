#pragma once

#include "common/db/connection.h"

#include <QString>
#include <QStringList>

#include <vector>

// The composition of billable laboratory tests: each charge (a laboratory
// tariff name) is broken into an ordered list of component tests kept in
// LabGroupM. The composition form edits the lists; the report form expands
// a charge into its tests.
namespace lab {

// One row of a charge's list, as the composition form shows it.
struct CompositionRow {
    QString type;
    QString name;
    QString labType;
    QString normalValue;
    QString normalResult;
};

// One component test of a charge, as a report places it.
struct ComponentTest {
    QString labType;
    QString type;
    QString name;
    QString normalValue;
    QString normalResult;
    QString priority;  // as text, the way the report grid holds it
};

// The current laboratory test names, each once, trimmed and sorted.
QStringList chargeNames();
// The current laboratory department names, ordered by name, trimmed.
QStringList labDepartments();

// The current rows of a charge, placeholders included, in priority order.
std::vector<CompositionRow> loadComposition(const QString& charge);
std::vector<CompositionRow> loadComposition(db::Connection& c, const QString& charge);

// Replaces the charge's current list, in one transaction on the open
// connection: the old list stays current if anything fails. `loaded` is
// the list as the screen loaded it (null when it loaded none: a charge
// typed, not chosen, whose stored list is then refused, db::NotLoaded),
// `rows` the grid's rows; row i is priority i + 1, each row told apart by
// its number. The list written is the charge's list as it stands now with
// the values this screen changed laid over it, blank rows included; a test
// that another desk changed since the load, in any of its values, refuses
// the save where this desk changed it too (db::ChangedElsewhere, nothing
// written).
void saveComposition(db::Connection& c, const QString& charge, const std::vector<CompositionRow>* loaded,
                     const std::vector<CompositionRow>& rows);

// The component tests of a charge that a report shows: the current rows
// with a test name, in priority order.
std::vector<ComponentTest> componentTests(const QString& charge);

}  // namespace lab
