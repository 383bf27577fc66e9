#pragma once

#include "common/db/connection.h"
#include "common/db/tabledef.h"

#include <QDate>
#include <QList>
#include <QString>

#include <utility>

// A message as a list showed it, found again in its table. Mail and quick
// messages have no number of their own: a row is known by all its values,
// and two rows that hold the same values are told apart by nothing.
namespace messaging {

struct ShownRow {
    const db::TableDef* table = nullptr;
    // Text columns and their values as shown: compared without the blanks
    // around them, a missing value as empty.
    QList<std::pair<QString, QString>> texts;
    // The whole-number column and its value.
    QString numberColumn;
    int number = 0;
    // The date column and its day (an invalid day: no date stored).
    QString dayColumn;
    QDate day;
};

// How many rows in state `active` hold the values of `row`.
int countAsShown(db::Connection& c, const ShownRow& row, const QString& active);

// Gives `count` of the current rows ('T') that hold the values of `row` the
// state `mark`, and leaves any others that hold them current. Returns how
// many were marked (fewer than `count` when fewer are current). Run it
// inside a SaveTransaction.
int markAsShown(db::Connection& c, const ShownRow& row, const QString& mark, int count);

}  // namespace messaging
