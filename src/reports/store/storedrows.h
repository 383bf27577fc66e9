#pragma once

#include "common/db/namedrow.h"
#include "reports/store/reportdefinition.h"

#include <QString>
#include <QVariantList>

#include <vector>

namespace db {
class Connection;
}

namespace reports {

// The rows in which a definition is stored: one ReportM row per version and
// key/value rows in ReportD. The save and the export write the same rows in
// the same order; the loader reads them back.

// Width of ReportD.Detail, and of the first part of a query kept in
// ReportM.Q1 and Q2 (never read back).
inline constexpr int DetailWidth = 254;
inline constexpr int QueryPieceLength = 40;
inline constexpr int ReportMQueryWidth = 80;

// A definition's rows found by its name, whatever blanks either side has
// around it, as the lists show names: a name stored " OP Receipt" is
// listed, and so loaded and saved, as "OP Receipt".
inline const QString SameName = QStringLiteral("trim(Name) = trim(?)");

// One ReportD row of a version: its key (FldName), Sl, Times and Detail.
struct StoredRow {
    QString key;
    int sl = 1;
    int times = 1;
    QString detail;
    bool operator==(const StoredRow&) const = default;
};

// The pieces of a query, 40 characters each (the last one the rest).
QStringList queryPieces(const QString& query);

// Every ReportD row of a definition in the order in which they are written:
// the 88 single keys, the pieces of Q1 and Q2, then the lists. Blank
// statement lines are left out together with their font and size entries;
// the other entries keep their index as Sl and the full count as Times.
// Sample values (f2) longer than the column are cut to it.
std::vector<StoredRow> definitionRows(const ReportDefinition& def);

// The version's ReportM row, every column but the three its save stamps
// (Active, Code and Icode), with the passwords in their stored form and the
// queries cut to the width of their columns.
db::Row reportMRow(const ReportDefinition& def);

// The time of day written into ReportM.Code.
QString saveTimeText();

// The number every row of a new version carries: the highest Icode of
// ReportM, 0 when there is none, 1 when it does not fit in 16 bits.
int highestIcode(db::Connection& c);

// Refuses, before anything is written, a value longer than its column,
// throwing db::DbError with a text that names the field.
void checkWidths(const std::vector<StoredRow>& rows, const db::Row& reportM);

// Applies one ReportD row to a definition as the loader does; a key that is
// none of the stored keys is passed over. Returns whether the key was known.
bool applyStoredRow(ReportDefinition& def, const QString& key, const QString& detail);

// Conversions of the loader.
int switchValue(const QString& text);          // "1" on, anything reading as 0 off
QString numberText(const QString& text);       // the number a text holds, as plain text
QString withoutTrailingBlanks(const QString& text);

// The number of single keys: 88.
int singleKeyCount();

}  // namespace reports
