#pragma once

// The one save of a record or a list that a screen loaded: it keeps the
// rows as the screen read them, reads them again inside the save's
// transaction after its lock, compares them column by column, writes only
// what the user changed over the rows as they are now, and refuses in the
// shared words (db::ChangedElsewhere) when another workstation changed the
// same value since. Every save of an existing record or list goes through
// saveAsShown; a screen's save says what it read, what it changed and what
// its rows mean (what a list may hold, which values belong together), and
// writes no comparison of its own.
//
// The lawful exceptions, each a rule of its own grain beside this one:
// - documents replaced whole (a prescription's revision, a laboratory
//   report's correction, a report definition) go through the whole-version
//   check (common/db/wholeversion.h): two texts or layouts cannot be merged
//   value by value without making one nobody wrote;
// - messages marked read or moved to the trash (messaging/shownrows): mails
//   may be alike in every value, so one of several alike is marked by count;
// - a bill's quick addition of a missing rate (masters/tariffs addRow): an
//   insert under lock that adds nothing where a row stands;
// - the master password's change (schema/masterpassword): the old value
//   checked and the new one stored in one transaction under a lock.
//
// Rows are told apart by what identifies them (ListRules::key), never by
// their place among equal rows: two bookings of one slot, two lines under
// one key or two wards of one name are each their own row. How the user's
// change and another workstation's meet, row by row:
//
//   this screen \ the rows now | as shown      | changed         | removed
//   left as shown              | as now        | as now          | removed
//   changed                    | the user's    | merged by value | refused
//   removed                    | removed       | refused         | removed
//
// "Merged by value": each compared value is the user's where the user
// changed it and the other workstation's elsewhere; the same value changed
// to different texts on both refuses, and so does a value that belongs
// together changed in one part here and in any part there: a merge never
// makes a row nobody wrote. What belongs together is declared once, by
// meaning, with the table (TableDef::meanings: an address's lines, a batch
// with its expiry and prices), so every save of the table meets it; a save
// may add groups of its own (ListRules::together), and every column it
// compares must be one its table says the meaning of. Among rows alike, the
// one a desk changed is one still as shown where such a one stands.
//
// A row the user added that equals, in key and values, a row another
// workstation added meanwhile is that row: written once. One added under a
// key that a row stored now holds, which the screen did not load, is
// refused: as a change elsewhere where the list was loaded (the row came
// since), or, where the screen loaded nothing (a name typed, not looked up),
// in words that say how to load it (ListRules::Unloaded::Refuse), unless the
// screen replaces such a record: then its values go over the stored row and
// what the screen never showed stays (ListRules::Unloaded::Replace, unique
// keys only), where that record stood when the screen was loaded
// (ListRules::stoodAtLoad); one stored since is refused as a change
// elsewhere. A row another workstation added meanwhile stays, whether the
// list was loaded with rows or empty, unless the save retires it
// (ShownSave::retired, the rows of a ward the ward master no longer holds,
// say). The rows a save passes as shown are those its screen showed: a
// stored row the screen holds back (a bed beyond the ward's number of beds)
// is not shown, so the save never retires it unseen; the save's own rules
// refuse it in words.
//
// Hooks act for this desk only: a row of the list that is another desk's
// (MergedRow::mine false: added there, or changed there and left here, or
// added here and there alike) keeps what that desk wrote, its stamps
// included; `complete` and `check` decide by what this desk did.
//
// Every value is compared as a screen shows it, read from the table's
// definition (ValueReading): a number stored without a value as 0 and by its
// digits ("1500.00" is 1500), a text without its padding (Null as empty), a
// date shown without its time of day as that date. A save says nothing of
// it, so no save can forget it, and a save on one desk alone is never
// refused.

#include "common/db/asshown.h"
#include "common/db/namedrow.h"
#include "common/db/rows.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace db {

// How a save tells the rows of its list apart and compares them. Column
// names compare ignoring case.
struct ListRules {
    // The table the values are read by (ValueReading); the save sets it
    // from ShownSave::table.
    const TableDef* table = nullptr;
    // The columns that identify a row. Where the key is not unique, rows of
    // one key are told apart by their compared values.
    QStringList key;
    bool uniqueKey = true;
    // The other columns the screen showed and the user may change.
    QStringList compared;
    // Counts that others change all day (an item's issues): never compared,
    // written as the count now plus what the user added to it.
    QStringList counted;
    // The compared columns that form one value each, besides those the
    // table declares (TableDef::meanings): a merge that would combine one
    // desk's part of it with the other's is refused, and a row blanked on
    // one desk and changed on the other with it.
    QList<QStringList> together;
    // A row stored under a key the screen did not load.
    enum class Unloaded { Refuse, Replace };
    Unloaded unloaded = Unloaded::Refuse;
    // With Unloaded::Replace: whether a stored row stood when the screen was
    // loaded (its name among those the screen listed); one that did not is
    // refused as a change elsewhere. Unset, every stored row stood.
    std::function<bool(const Row&)> stoodAtLoad;
    // A row in the words of a message ("ward ICU"), and its compared values
    // ("5 beds, advance 100"); by default its key's and compared values.
    std::function<QString(const Row&)> nameOf;
    std::function<QString(const Row&)> valueOf;
    // The refusal of a row typed over a stored one: "... is stored: press
    // Enter in ... to load it first." (Unloaded::Refuse).
    std::function<QString(const Row&)> notLoaded;
    // Where a screen names its boxes, a refusal names each value both
    // changed by its box's caption (by lower-case column name), written as
    // the box shows it.
    QHash<QString, QString> captions;
    std::function<QString(const QString& column, const QVariant& value)> valueText;
};

// A row as the screen read it; `stored` false for a row the screen showed
// without a stored row behind it (a rate of 0 for a pair that has none).
struct ShownRow {
    Row row;
    bool stored = true;
};

// A row as the screen holds it at the save: `origin` is the shown row it
// came from (its index), -1 for a row the user added.
struct EditedRow {
    Row row;
    int origin = -1;
};

// The origins of rows as a screen that does not keep them holds them: a row
// equal to a shown one in its key and compared values came from it, then a
// row of a shown one's key (which the user changed); any other is new.
QList<EditedRow> withOrigins(const ListRules& rules, const QList<ShownRow>& shown, const QList<Row>& edited);

// One row of the list a save writes: the edited row whose place it takes
// (its index; -1 for a row another workstation added), and whether it is
// the screen's row (the user's values, or the row as the screen showed it
// and nobody changed since) rather than another workstation's.
struct MergedRow {
    Row row;
    int edited = -1;
    bool mine = false;
    // The user changed the row from what the screen showed, or added it.
    bool changed = false;
};

// The list to write, as the table above decides it: the screen's rows in
// its order, then the rows another workstation added. Throws
// ChangedElsewhere (`what` names the list, `reload` says how to load it
// again) for every row both changed differently, or removed on one side and
// changed on the other; a NotLoaded refusal for a row typed over a stored
// one (Unloaded::Refuse).
// `loaded` false: the screen loaded nothing (a name typed, not looked up).
QList<MergedRow> mergeList(const ListRules& rules, const QString& what, const QString& reload,
                           const QList<ShownRow>& shown, const QList<EditedRow>& edited, const QList<Row>& now,
                           const std::function<bool(const Row&)>& retired = {}, bool loaded = true);

// A save of one record or list, as a screen read and changed it.
struct ShownSave {
    const TableDef* table = nullptr;
    Replace variant = Replace::MarkPInsertTurnPToF;
    // Selects the record's rows; the save reads those with Active 'T'.
    QString where;
    QVariantList whereParams;
    // Every table the save locks (its own is added).
    QStringList locks;
    ListRules rules;
    QString what, reload;
    // Whether the screen loaded the record or list it saves: one that is
    // stored but was not loaded is never written over: the save refuses in
    // ListRules::notLoaded's words (given the first row stored), unless the
    // screen replaces such a record (ListRules::Unloaded::Replace).
    bool loaded = true;
    QList<ShownRow> shown;
    QList<EditedRow> edited;
    // Reads, inside the transaction and before the rows are merged, what
    // the save's other rules need (the pairs the ward master holds now).
    std::function<void(Connection&)> before;
    // The rows another workstation added that the save retires all the same.
    std::function<bool(const Row&)> retired;
    // Completes each row written, in order (its position, the save's stamps),
    // before it is checked against the table.
    std::function<void(Row& row, const MergedRow& merged, int position)> complete;
    // Looks at the list to write inside the transaction, with the rows it
    // replaces: a refusal in words stops the save, nothing written.
    std::function<QString(Connection&, const QList<MergedRow>&, const QList<Row>& now)> check;
    // Writes only the rows the user changed or added, each in place of the
    // stored row of its key (key columns of text), and leaves every other
    // row as it stands, stamps and all: for a list of thousands whose rows
    // are stamped one by one (every rate of every name). A row the user
    // changed to what it holds now is not written again.
    bool changedOnly = false;
};

// Locks, reads the record's rows again, merges, checks and writes them as
// one replacement of the record's current rows (the save's variant). Returns
// a refusal of `check` (nothing written), empty when saved; throws
// ChangedElsewhere or NotLoaded (nothing written), or DbError.
QString saveAsShown(Connection& c, const ShownSave& s);

// The same inside a save transaction of the caller's, which holds the locks
// (a save that writes several tables as one: a registration and its
// special fields); nothing is committed or rolled back here.
QString writeAsShown(Connection& c, const ShownSave& s);

// A record that a save names without writing it (the patient a visit or an
// admission is for, the hospital's details it replaces whole) must still be
// as the screen showed it: its current row (the one `where` selects, Active
// 'T') compared value by value in the rules' compared columns. A value that
// differs, or a row gone, throws ChangedElsewhere naming each by its
// caption, or, where the rules give no captions, the record whole (its
// nameOf and valueOf); nothing is written.
struct NamedRecord {
    const TableDef* table = nullptr;
    QString where;
    QVariantList whereParams;
    ListRules rules;
    Row shown;
    QString what, reload;
    // What the screen shows where no row is stored (a bed's rates as 0 in a
    // category that has no row of it); unset, a row gone is a change.
    std::optional<Row> none;
    // Where the record's rows may stand more than once (a ward's name twice
    // in a category), the columns that put the one the screen read first.
    QString order;
};
void requireAsShown(Connection& c, const NamedRecord& r);

// A value as a save compares it: a text without its padding blanks, a
// number as its plain digits, a date or time as ISO; empty for a Null.
QString cellText(const QVariant& v);

// How screens show the values of a table's columns, for a compare: a
// number column's Null as 0 and its text as the number it holds, a text
// column's value without its padding (Null as empty), a date column's value
// by its day where one side holds no time of day. Without a table, or for a
// column the table lacks, a value compares as cellText.
class ValueReading {
public:
    explicit ValueReading(const ListRules& rules);
    ValueReading(const TableDef* table, const QStringList& columns);
    // The value as compared.
    QString text(const QString& column, const QVariant& v) const;
    bool same(const QString& column, const QVariant& a, const QVariant& b) const;
    // A text equal for values that may be the same (a date by its day).
    QString hashText(const QString& column, const QVariant& v) const;

private:
    enum class Kind { Plain, Text, Number, Date };
    Kind kindOf(const QString& column) const;
    QHash<QString, Kind> kinds_;
};

}  // namespace db
