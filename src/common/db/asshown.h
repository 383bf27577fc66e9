#pragma once

// The words every save shares: a refusal because another workstation
// changed what the screen showed (the one message below, the same on every
// screen; the rule itself is db::saveAsShown's, in shownsave.h), a record
// typed but not loaded, and a lock another workstation held too long.

#include "common/db/dberror.h"

#include <QString>
#include <QStringList>

#include <stdexcept>

namespace db {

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

// A statement that waited for a lock another workstation held, until the
// engine gave up (SQLite's busy database, PostgreSQL's lock time-out).
bool isLockWait(const DbError& e);

// The same failure, said in the program's words before the driver's: that
// another workstation is saving, that nothing was saved and to try again.
DbError lockWaitError(const DbError& e);

}  // namespace db
