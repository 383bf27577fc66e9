#pragma once

#include "common/db/connection.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace doctor {

// A prescription is stored as numbered chunks of this many characters.
constexpr int ChunkLength = 100;

// The text cut from its first character into chunks; an empty text gives none.
QStringList chunksOf(const QString& text);

// What a save of the prescription editor writes.
struct PrescriptionSave {
    int number = 0;    // 0: a new prescription; otherwise the one revised
    int patient = 0;   // the loaded patient (a new prescription's)
    QString name;      // the loaded patient's name (a new prescription's)
    QString doctor;    // a revision's author; a new one is written by `user`
    QString text;
    QString user;
    QDateTime at;
};

// Saves in one transaction under a write lock on PrescripM. A new
// prescription takes one more than the highest number not retired; a
// revision retires that number's rows only, and its new rows keep the
// patient and name of the rows they replace. Returns the number written
// (0 when a new, empty text stored nothing). Throws DbError and leaves
// nothing written on failure.
int savePrescription(db::Connection& c, const PrescriptionSave& s);

struct StoredPrescription {
    bool found = false;
    QString text;
    QString docFile;
    QString part;
    QString doctor;
};

// The current text of a prescription: every chunk but the last read as
// exactly ChunkLength characters (a blank at its end kept), the last one
// without its trailing blanks.
StoredPrescription readPrescription(db::Connection& c, int number);

}  // namespace doctor
