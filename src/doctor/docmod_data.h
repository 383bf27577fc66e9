#pragma once

#include "common/db/connection.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace doctor {

// A prescription is stored as numbered chunks of this many characters, as
// a column counts them (rt::characterCount): an emoji is one, and never
// falls in halves across two chunks.
constexpr int ChunkLength = 100;

// The text cut from its first character into chunks; an empty text gives none.
QStringList chunksOf(const QString& text);

// A save refused before anything was written; what() is the message shown.
class PrescriptionRefused : public std::runtime_error {
public:
    explicit PrescriptionRefused(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

// What a save of the prescription editor writes.
struct PrescriptionSave {
    int number = 0;    // 0: a new prescription; otherwise the one revised
    int patient = 0;   // the patient the last lookup loaded
    QString name;      // the name as that lookup read it
    // The patient number box as it stands at the save, when a form saves:
    // it must still hold the loaded patient's number.
    std::optional<QString> patientBox;
    // A revision: the version it was opened from (StoredPrescription::version).
    QStringList opened;
    QString doctor;    // a revision's author; a new one is written by `user`
    QString text;
    QString user;
    QDateTime at;
};

// Saves in one transaction under a write lock on PrescripM, for the loaded
// patient only: it is refused (PrescriptionRefused, nothing written) without
// a loaded patient, when the box no longer holds that number, when it has no
// current registration or it now names someone else, and for a revision when
// its prescription is no longer the version it was opened from (revised,
// retired or its number taken again elsewhere) or is another patient's. The
// two refusals for a change made on another workstation say so in the words
// of every such refusal (db::changedElsewhereText). A new
// prescription takes one more than the highest number not retired; a
// revision retires that number's rows only. Returns the number written (0
// when a new, empty text stored nothing). Throws DbError and leaves nothing
// written on failure.
int savePrescription(db::Connection& c, const PrescriptionSave& s);

struct StoredPrescription {
    bool found = false;
    int patient = 0;  // RICode
    QString text;
    QString docFile;
    QString part;
    QString doctor;
    // Every current row of the number, each with all its columns: two reads
    // are equal only when nobody saved the prescription in between.
    QStringList version;
};

// The current text of a prescription: every chunk but the last read as
// exactly ChunkLength characters (the blanks at its end, which PostgreSQL
// drops, put back), the last one without its trailing blanks.
StoredPrescription readPrescription(db::Connection& c, int number);

}  // namespace doctor
