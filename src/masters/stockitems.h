#pragma once

// Stock items of the pharmacy and stores (table ItemsM): one current row
// (Active 'T') per Name, holding batch, selling and purchase price, quantity
// purchased (Stock), quantity issued so far (Issue), expiry, unit and
// category. Stock on hand is Stock - Issue and is never stored.
//
// Read side for the pharmacy bill and the ward-medicine issue (each takes an
// open connection):
//   itemNames(c, how)        the name of every current row, trimmed (a name
//                            with two current rows twice), by name as the
//                            database returns them or sorted as a sorted
//                            list box keeps them
//   saleFields(c, name)      SPrice, BatchNo and Expiry of the item's first
//                            current row, or nothing for an unknown name
//   addIssued(c, name, qty)  adds an issued quantity to Issue of every current
//                            row of the name, in place. Call it inside the
//                            document's db::SaveTransaction, which must lock
//                            "ItemsM", so that it commits or rolls back with
//                            the document and an item save waits for it.
//
// The stock items master's own load and save are in masters/itemsm_data.h.

#include "common/db/connection.h"
#include "common/db/names.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace masters::items {

struct SaleFields {
    double sellingPrice = 0;  // SPrice; 0 when stored without a value
    QString batchNo;          // trimmed
    QDate expiry;             // invalid when stored without a value
};

QStringList itemNames(db::Connection& c, db::Listed how);
std::optional<SaleFields> saleFields(db::Connection& c, const QString& name);
void addIssued(db::Connection& c, const QString& name, double quantity);

}  // namespace masters::items
