#pragma once

// A save acts only on what its screen showed. Each save keeps the values its
// screen loaded, reads the rows again inside its transaction and compares:
// when another workstation changed them meanwhile, it writes nothing and
// says so in the one message below, the same on every screen. A save that
// replaces a list (a slice of rates, a user's rights, a day's appointments)
// writes the user's own changes over what the rows hold now, and refuses
// only a value that both workstations changed.

#include "common/db/dberror.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace db {

// One value as a screen showed it, with the words that name it in the
// message ("the address", "ECG for GENERAL / WARD A").
struct ShownValue {
    QString name;
    QString value;
    bool operator==(const ShownValue&) const = default;
};
using Shown = QList<ShownValue>;

// A save refused on purpose, in words of its own: nothing has been
// written, and what() is the whole message the user sees.
class SaveRefused : public std::runtime_error {
public:
    explicit SaveRefused(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// A record typed over a stored one that the screen did not load: the
// message says how to load it first.
class NotLoaded : public SaveRefused {
public:
    using SaveRefused::SaveRefused;
};

// Another workstation changed what the screen showed since it loaded it.
class ChangedElsewhere : public SaveRefused {
public:
    // `what` names the record ("the registration of patient 1002"), `changes` says what changed where the save can tell
    // ("the address: \"12 Main Road\" on this screen, \"14 Main Road\" now"),
    // `reload` how to load it again ("press Enter in the patient number").
    ChangedElsewhere(const QString& what, const QStringList& changes, const QString& reload);
};

// The words of that message, for a refusal that is no exception.
QString changedElsewhereText(const QString& what, const QStringList& changes, const QString& reload);

// How one value changed, for the message: `shown` and `now` as the rows
// hold them, an empty one said as "empty" and a missing one as "none".
QString changeText(const QString& name, const QString& shown, const QString& now);

// Compares what the screen showed with what the rows hold now, value by
// value in order, and throws ChangedElsewhere naming every value that
// differs (a value shown but gone now, or there now but not shown, too).
void requireAsShown(const QString& what, const Shown& shown, const Shown& now, const QString& reload);

// A list that a save replaces, by key: a key's value is its row as text;
// a key that is missing has no row.
using Keyed = QMap<QString, QString>;

// The list to write: what the rows hold now, with the user's own changes
// (what differs between `loaded` and `edited`) laid over it. A key that the
// user changed and another workstation changed to something else since the
// screen loaded it refuses the save (ChangedElsewhere naming each such key,
// as `nameOf` names it; the key itself when it is empty).
Keyed mergeChanges(const QString& what, const Keyed& loaded, const Keyed& edited, const Keyed& now,
                   const QString& reload, const std::function<QString(const QString&)>& nameOf = {});

// The keys whose value the user changed (or added, or removed): what a
// save that writes only the changed rows writes.
QStringList changedKeys(const Keyed& loaded, const Keyed& edited);

// A statement that waited for a lock another workstation held, until the
// engine gave up (SQLite's busy database, PostgreSQL's lock time-out).
bool isLockWait(const DbError& e);

// The same failure, said in the program's words before the driver's: that
// another workstation is saving, that nothing was saved and to try again.
DbError lockWaitError(const DbError& e);

}  // namespace db
