#pragma once

// The engine's own guard of a stored query without the program's look at
// the text in front of it (db::executeReadOnly's check): whatever the text
// holds, it runs only as one statement that writes nothing, or not at all.
// The program itself never runs a stored text past that check, so no header
// of its own offers this; the tests that show that the engine holds without
// the check declare it here.

#include "guard/storedsql.h"

namespace db {

Recordset runReadOnly(Connection& c, const QString& sql, const QVariantList& params = {},
                      TimeLimit limit = TimeLimit::Lookup);

}  // namespace db
