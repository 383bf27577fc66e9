#pragma once

// The check of a document replaced whole (a prescription's revision, a
// laboratory report's correction, a report definition), beside the one save
// (shownsave.h): two texts or two layouts cannot be merged value by value
// without making one nobody wrote, so such a save writes only over the very
// version its screen opened, read again inside the save's transaction after
// its lock. Anything else saved, retired or corrected meanwhile refuses it
// in the shared words (db::ChangedElsewhere), nothing written.

#include "common/db/asshown.h"
#include "common/db/tabledef.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

namespace db {

class Connection;

struct WholeVersion {
    // The document in the words of the message ("prescription 12"), and
    // how to open it again.
    QString what, reload;
    // The version as the screen opened it: every current row, each as one
    // text (currentVersion); empty where the screen knows only that it
    // opened the version current then (`currentOnly`).
    QStringList opened;
    bool currentOnly = false;
    // Reads the version stored now, inside the save's transaction and after
    // its lock; an empty list: the document has no current version.
    std::function<QStringList(Connection&)> now;
    // What changed, in the document's own words (each difference; none
    // where it cannot tell); unset, the version is said gone, or saved
    // again since.
    std::function<QStringList(const QStringList& now)> changes;
};

// Throws ChangedElsewhere when the version stored now is not the one the
// screen opened (or, `currentOnly`, when none is current now).
void requireWholeVersion(Connection& c, const WholeVersion& v);

// The current rows (Active 'T') of `table` that `where` selects, ordered by
// `order`, each every column of it as one text: two reads are equal only
// when nobody saved the document in between.
QStringList currentVersion(Connection& c, const TableDef& table, const QString& where, const QVariantList& params,
                           const QString& order);

}  // namespace db
