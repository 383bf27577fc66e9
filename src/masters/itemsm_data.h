#pragma once

// The loads and the saves of the stock items master ("ItemsM",
// masters/itemsm.h): an item's current row, its replacement, and the quick
// adds of units and categories (each save in its own save transaction
// locking its table; on failure nothing is written and db::DbError is
// thrown). The item names it lists are the stock items' (masters/stockitems.h).

#include "common/db/connection.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace masters::items {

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

// What the item form's boxes hold when Save is pressed, as typed.
struct ItemEntry {
    QString name, batchNo;
    QString sellingPrice;   // "Selling Rate"
    QString purchasePrice;  // "Pur. Rate"
    QString purchase;       // "Purchase", the quantity purchased
    QString issue;          // "Issue"
    QString expiry;         // dd/mm/yyyy
    QString units, category;
};

// The item the boxes describe into `out`; or the message refusing them: an
// expiry that is no date, a price or quantity that is not a number as typed
// ("1,500", "Rs200": never read as 1 or 0), a price below 0. An empty
// price or quantity is 0.
QString readItem(const ItemEntry& typed, Item& out);

// Reads `typed` as readItem does and replaces the item's current row, as
// db::saveAsShown decides; returns the refusal (nothing written), empty when
// saved. `loaded` is the item as the form loaded it: each value the user
// changed is written over the row as it is now, and another workstation's
// changes of the others stay; a value both changed differently, or an item
// gone since, throws db::ChangedElsewhere naming it. An item typed, not
// loaded, that is stored is written over with what the form holds (its
// purchase, prices, batch and the rest as typed). Issue is the running
// count of what the bills issue all day: it is never compared, and the row
// keeps the issues made since, its Issue being the stored Issue plus what
// the user added to the box. `timeText` becomes Code (the time of the
// save). `listed` is the names the Item Name list offered, read when the
// form was loaded: an item typed over one stored since (another desk's new
// item) is refused with db::ChangedElsewhere, as every master refuses a
// record it did not load, unless both desks typed it alike (one item);
// without it every stored item is taken to have stood.
QString saveItem(db::Connection& c, const ItemEntry& typed, const std::optional<Item>& loaded, const QString& timeText,
                 const QString& user, const QDate& today, const QStringList* listed = nullptr);

// The quick adds of a unit (UnitsM) and a category (CategoryM): earlier rows
// of the name are marked 'M' for good and a current row is inserted.
enum class Lookup { Units, Category };
constexpr int LookupNameWidth = 10;  // what an item's Units and Category hold
void addLookupName(db::Connection& c, Lookup which, const QString& name);
QStringList lookupNames(db::Connection& c, Lookup which);

}  // namespace masters::items
