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

// The texts of a listed patient, in the grid's order.
enum class PatientText { ICode, Name, Age, Address, City, Company, Admission, Phone };

// The patients a search listed, read from its rows as they were fetched:
// a patient's texts are made when they are asked for, so that a list of
// 32,767 costs no more than its values, and only the patients on the
// screen are ever made into texts.
class PatientList {
public:
    PatientList() = default;
    // The first `count` rows of `rows` (as patientSearchQuery selects them);
    // ages are counted to `today`.
    PatientList(db::Recordset rows, int count, const QDate& today);

    int size() const { return count_; }
    bool empty() const { return count_ == 0; }
    QString text(int i, PatientText t) const;
    bool admitted(int i) const;
    FoundPatient operator[](int i) const;

    class Iterator {
    public:
        Iterator(const PatientList* list, int i) : list_(list), i_(i) {}
        FoundPatient operator*() const { return (*list_)[i_]; }
        Iterator& operator++()
        {
            ++i_;
            return *this;
        }
        bool operator==(const Iterator& o) const { return i_ == o.i_; }

    private:
        const PatientList* list_;
        int i_;
    };
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, count_}; }

private:
    void at(int i) const;  // stands on row i

    mutable db::Recordset rows_;
    int count_ = 0;
    QDate today_;
};

struct PatientSearchResult {
    PatientList patients;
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

// The patients of a search's rows (as the statement of patientSearchQuery
// selects them), from the first, at most MaxListed of them.
PatientSearchResult listedPatients(db::Recordset rs, const QDate& today);

// Whole years from a date of birth: whole days / 365, to the nearest.
QString ageText(const QDate& dob, const QDate& today);

// The highest current patient number, or an empty text when there is none.
QString highestPatientNumber(db::Connection& c);

}  // namespace registration
