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
// Saves of the stock items master (each in its own save transaction locking
// its table; on failure nothing is written and db::DbError is thrown).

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

// What the item form saves.
struct Item {
    QString name;  // the key, saved as typed
    QString batchNo;
    double sellingPrice = 0;
    double purchasePrice = 0;
    double stock = 0;  // quantity purchased
    double issue = 0;  // quantity issued, as the box holds it
    QDate expiry;
    QString units;
    QString category;
};

// The current row of an item of that name as stored (numbers stored
// without a value as 0, an expiry without a value invalid); nothing when
// there is none.
std::optional<Item> storedItem(db::Connection& c, const QString& name);

// Replaces the item's current row. `loadedIssue` is the issued quantity the
// form showed when it loaded this item (nothing for an item typed, not
// loaded): the row then keeps the issues made since, its Issue being the
// stored Issue read again under the lock plus what the user changed.
// `timeText` becomes Code (the time of the save).
void saveItem(db::Connection& c, const Item& item, std::optional<double> loadedIssue, const QString& timeText,
              const QString& user, const QDate& today);

// The quick adds of a unit (UnitsM) and a category (CategoryM): earlier rows
// of the name are marked 'M' for good and a current row is inserted.
enum class Lookup { Units, Category };
constexpr int LookupNameWidth = 10;  // what an item's Units and Category hold
void addLookupName(db::Connection& c, Lookup which, const QString& name);
QStringList lookupNames(db::Connection& c, Lookup which);

}  // namespace masters::items
