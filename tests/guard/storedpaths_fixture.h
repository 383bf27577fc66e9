#pragma once

// Every path an administrator's stored text takes, for the tests of what a
// stored text may do on either engine: a fee query or a parameter's lookup,
// a report's query or the designer's check, the engine's own guard of both
// without the program's look at the text, a report's statement line, and a
// bed-charge statement inside the bill's transaction.

#include "common/db/dataenv.h"
#include "common/db/dberror.h"
#include "common/db/transaction.h"
#include "guard/storedsql.h"
#include "support/storedguard.h"

#include <QString>
#include <QVariantList>

namespace tst {

enum class StoredPath { Lookup, ReportQuery, Unchecked, StatementLine, BedStatement };

inline bool isQueryPath(StoredPath path)
{
    return path != StoredPath::StatementLine && path != StoredPath::BedStatement;
}

// Runs `sql` on `c` as the path runs it; the message it fails with, or
// empty when it ran.
inline QString runStored(db::Connection& c, StoredPath path, const QString& sql, const QVariantList& params = {})
{
    db::OpenScope open(c);
    try {
        switch (path) {
        case StoredPath::Lookup:
            db::executeStoredSelect(c, sql, params);
            break;
        case StoredPath::ReportQuery:
            db::executeReadOnly(c, sql, params, db::TimeLimit::Report);
            break;
        case StoredPath::Unchecked:
            db::runReadOnly(c, sql, params);
            break;
        case StoredPath::StatementLine:
            db::executeStoredChange(c, sql, params);
            db::endStrayTransaction(c);
            break;
        case StoredPath::BedStatement: {
            db::SaveTransaction tx(c);
            db::executeStoredChange(c, sql, params);
            tx.commit();
            break;
        }
        }
    } catch (const db::DbError& e) {
        return e.description();
    }
    return {};
}

}  // namespace tst
