#pragma once

#include "common/db/secrets.h"

namespace schema {

// What no administrator's stored text may read or change (db::secrets):
// every password (the users', the master password, the report definitions'
// own) and the failure counts of the logins are unreadable; the tables of
// users and rights, whose rows decide who may log in and open what, the
// journal, whose highest numbers every money document continues, the
// hospital's rows with the schema's version, which decides what Update
// runs, and the tables that hold a password are unchangeable; and no stored
// text moves a number the program continues (a patient, an episode, a stay,
// a lab report, a prescription, a bed's row; the journal's numbers are out
// of reach with the whole table).
const db::secrets::Lists& storedTextSecrets();

}  // namespace schema
