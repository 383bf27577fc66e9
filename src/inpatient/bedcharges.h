#pragma once

#include "common/db/connection.h"

#include <QString>

#include <optional>

namespace inpatient {

// The site's bed-charge statements: the current QueryM rows named
// "BED CALCULATE", run by ascending QryOrder exactly as stored, after a
// transfer and each time an in-patient bill is processed. The program ships
// none and never writes them; an empty list is valid.
class RunBedCalculate {
public:
    // The statement that stopped a run.
    struct Failure {
        int order = 0;    // its QryOrder
        QString text;     // as run, without surrounding blanks
        QString message;  // the database's message
        QString describe() const;
    };

    // Runs the list on an open connection that holds no transaction, in one
    // transaction of its own: a failing statement rolls back the whole run
    // and is returned. An empty statement is skipped.
    static std::optional<Failure> run(db::Connection& c);

    // Opens R, runs the list and closes R; a failure is shown in a message
    // box. True when the list ran to its end.
    static bool runAndReport();

    // How many current statements the list holds: with none, the bills
    // carry no bed or nursing charges.
    static int storedStatements(db::Connection& c);
    // What the discharge screen says when the list is empty.
    static QString notSetUp();
};

}  // namespace inpatient
