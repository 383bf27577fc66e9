#pragma once

#include <QString>
#include <QVariantList>

namespace db {

// A statement as it runs: its text with a "?" wherever a value is bound,
// and the values in order.
struct BoundSql {
    QString sql;
    QVariantList values;
    bool operator==(const BoundSql&) const = default;
};

}  // namespace db
