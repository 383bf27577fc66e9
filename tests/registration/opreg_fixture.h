#pragma once

// A database with one patient, a ward, a doctor and his tariff, and the
// visit form and the search registered, for the registration tests.
#include "registration/opreg_data.h"
#include "support/schemadb.h"

#include <QDate>
#include <QString>

namespace regtest {

// A current register row; the other columns empty.
void patient(int icode, const QString& name, const QString& company, const QString& ward, const QString& status = "T",
             const QVariant& dob = QDate(1990, 6, 15), const QString& sex = "F", const QString& add1 = {},
             const QString& city = {}, const QString& phone = {});
void ward(const QString& company, const QString& name, int beds);
void doctor(const QString& name, const QString& type, const QString& department);
void department(const QString& name);
void tariff(const QString& type, const QString& company, const QString& ward, const QString& visit, double regAmt,
            double amount);
void feeQuery(int icode, const QString& sql);

// The fixture data of the worked example: patient 1002 "Asha Rao",
// "General", ward "OPD-A", doctor "Rao" ("Consultant", "Cardiology"),
// tariff 50 and 200 for a first visit.
void workedExample();
// Its visit as the form gathers it: a cash first visit to Dr. Rao, 50 and 200.
registration::OPVisit workedVisit();

// Registers the forms of this folder.
void registerForms();

}  // namespace regtest
