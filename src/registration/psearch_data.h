#pragma once

#include "common/db/connection.h"
#include "schema/indexes.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace registration {

// The filters of the patient search, as the clerk ticked and typed them.
struct PatientFilter {
    bool byRange = true;
    QString fromText, toText;  // read by their leading numbers
    bool byName = false;
    QString name;
    bool byPhone = false;
    QString phone;
    bool byAddress = false;
    QString address;
    bool byCompany = false;
    QString company;
    QString orderBy = QStringLiteral("ICode");  // one of orderChoices(); anything else orders by number
};

// The eight orders the search offers, in the order they are listed.
const QStringList& orderChoices();

// One listed patient, as the grid shows it: every text ready for its cell.
struct FoundPatient {
    QString icode, name, age, address, city, company, admission, phone;
    bool admitted = false;
};

struct PatientSearchResult {
    std::vector<FoundPatient> patients;
    bool cut = false;  // more patients matched than one search lists
};

// The most patients one search lists.
constexpr int MaxListed = 32767;

// How a search reaches its rows. Every path lists the same rows in the same
// order: the current patients that pass every ticked filter, by the chosen
// column and then by number.
enum class SearchPath {
    Walk,     // the chosen order's index read from its start, each row tested, until the list is full
    Range,    // the rows of the number range, read through its index, then sorted
    Trigram,  // the rows that the trigram index of one typed text (name, phone or address) names, then sorted
};

struct SearchPlan {
    SearchPath path = SearchPath::Walk;
    std::optional<schema::TextLookup> lookup;  // the answer of the index that names the rows, on the trigram path
};

// Chooses the cheapest path for what was typed, from the register's size
// (the span of its numbers), the rows of the number range, and the rows that
// the trigram index of each typed name, phone or address names (counted or
// estimated only up to where walking the order's index is cheaper anyway);
// the text whose index names the fewest rows drives the trigram path, and
// the other texts are tested on each of its rows.
SearchPlan planPatientSearch(db::Connection& c, const PatientFilter& f);

// The statement and its values for a filter on a path (every typed text bound).
struct BoundQuery {
    QString sql;
    QVariantList params;
};
BoundQuery patientSearchQuery(const PatientFilter& f, const db::Dialect& dialect, const SearchPlan& plan);

// Plans and runs the search on an open connection; ages are computed against `today`.
PatientSearchResult searchPatients(db::Connection& c, const PatientFilter& f, const QDate& today);

// The patients of a search's rows (from the first, as the statement of
// patientSearchQuery selects them), ready for the grid.
PatientSearchResult listedPatients(db::Recordset& rs, const QDate& today);

// Whole years from a date of birth: whole days / 365, to the nearest.
QString ageText(const QDate& dob, const QDate& today);

// The highest current patient number, or an empty text when there is none.
QString highestPatientNumber(db::Connection& c);

}  // namespace registration
