#pragma once

#include <QString>

#include <cstdint>

// The configuration rows of SystemC: one value per current row, found by
// its key. Each lookup opens and closes connection R itself, so the caller
// must not hold R open; a failure reaches the caller.
namespace schema {

// SCString of the key's current row, trimmed; empty when there is none.
QString RSystemString(const QString& key);
// SCNumeric of the key's current row, rounded half to even into 16 bits; 0 when there is none.
int16_t RSystemNumeric(const QString& key);
// SCQuery of the key's current row, trimmed; empty when there is none.
QString RSystemQuery(const QString& key);

}  // namespace schema
