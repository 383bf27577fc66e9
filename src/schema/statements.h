#pragma once

#include "common/db/dialect.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <QVariantList>

#include <functional>
#include <vector>

namespace db {
class Connection;
}

namespace schema {

// One statement of the ordered list that creates and seeds the database.
struct Statement {
    QString sql;          // the text run, with "?" for each bound value
    QVariantList params;  // bound in order
    QString createsTable; // the table a CREATE makes; empty for a seed
    // A seed: whether what it adds is there already (a row with its key's
    // values; for the master password's row, a master password), on an
    // open connection whose table exists. Update adds nothing that is there
    // already, whatever version the database says it has reached. Empty for
    // a CREATE.
    std::function<bool(db::Connection&)> present;

    // The statement as the setup screen lists it, values written in place.
    QString display() const;
};

// What the seeds take from the moment and the screen when the list is built.
struct SeedValues {
    QDate today;
    QTime now;
    QString currentUser;        // empty before any login
    double receiptStart = 10001;
    double patientStart = 1001;
    QString masterPasswordHash; // stored form of the setting MasterReportPassword
    QString suPasswordHash;     // stored form of su's first password
    bool suPasswordChosen = false;  // the setting SuPassword gave one (not empty, not ignored)
    QString suSettingRefusal;   // why the setting SuPassword is not used: it is too long to type at the login
};

// The seeds of this moment: today, now, the current user, the stored forms
// of the master password and of su's first password from the installation
// settings (password::hash, or made by `digest`), and the default starting
// numbers.
SeedValues currentSeeds();
SeedValues currentSeeds(const std::function<QString(const QString&)>& digest);

// Why the setting SuPassword is not used (it is too long to type at the
// login); empty when it is used or empty.
QString suSettingRefusal();

// The starting numbers of a new database (the receipt and patient numbers
// that positions 56 and 57 seed) go into integer columns, and the first
// document takes the number after the seed: each is a whole number from 0
// (numbering then starts at 1, as an empty box gives) to
// HighestStartingNumber, so that the first number fits the column too.
inline constexpr qint64 HighestStartingNumber = 2147483646;
// Why `value`, typed in the box captioned `caption`, cannot be a starting
// number, in words naming the box; empty when it can.
QString startingNumberRefusal(const QString& caption, double value);

// The program's schema version: the length of the statement list.
constexpr int SchemaVersion = 112;

// The ordered list: a database at version V has had positions 1..V run on
// it. A position keeps its statement forever; new ones go at the end.
std::vector<Statement> statementList(const db::Dialect& dialect, const SeedValues& seeds);

// The positions (from 1) of the two starting-number seeds.
constexpr int ReceiptSeedPosition = 56;
constexpr int PatientSeedPosition = 57;
// The position of the seed of the first user, su, with its password.
constexpr int SuSeedPosition = 84;

}  // namespace schema
