#pragma once

#include <QStringList>

namespace db {
class Connection;
}

namespace reports {

// The documents the program prints through printDocument, by the names of
// their definitions: receipts, bills, the registration card, the laboratory
// report, the doctor's summaries and the eleven papers of the discharge
// screen's "Bill Type" list.
const QStringList& printedDocuments();

// Those of printedDocuments() that have no current definition, in its
// order. Runs on an open connection.
QStringList undefinedDocuments(db::Connection& c);

}  // namespace reports
