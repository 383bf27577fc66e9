#pragma once

#include "common/db/connection.h"

#include <QDate>
#include <QString>
#include <QStringList>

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

// The statement and its values for a filter (every typed text bound).
struct BoundQuery {
    QString sql;
    QVariantList params;
};
BoundQuery patientSearchQuery(const PatientFilter& f, const db::Dialect& dialect);

// Runs the search on an open connection; ages are computed against `today`.
PatientSearchResult searchPatients(db::Connection& c, const PatientFilter& f, const QDate& today);

// Whole years from a date of birth: whole days / 365, to the nearest.
QString ageText(const QDate& dob, const QDate& today);

// The highest current patient number, or an empty text when there is none.
QString highestPatientNumber(db::Connection& c);

}  // namespace registration
