#include "doctor/docmod_data.h"

#include "common/characters.h"
#include "common/db/asshown.h"
#include "common/db/namedrow.h"
#include "common/db/rows.h"
#include "common/db/transaction.h"
#include "common/db/wholeversion.h"
#include "common/runtime.h"
#include "registration/patient.h"
#include "schema/tables.h"

namespace doctor {

namespace {

const QString Table = QStringLiteral("PrescripM");

}  // namespace

QStringList chunksOf(const QString& text)
{
    return rt::piecesOf(text, ChunkLength);
}

int savePrescription(db::Connection& c, const PrescriptionSave& s)
{
    if (s.patient <= 0)
        throw PrescriptionRefused(QStringLiteral("Enter the Patient ID "));
    // The patient search writes a number into the box without loading it.
    if (s.patientBox && registration::patientNumberOf(*s.patientBox) != s.patient)
        throw PrescriptionRefused(QStringLiteral("Press Enter in the patient number to load the patient"));

    const QStringList chunks = chunksOf(s.text);
    const bool revision = s.number > 0;
    db::SaveTransaction tx(c, {Table});
    // Read again under the lock: the number may have been retired, or
    // registered afresh for someone else, since the lookup.
    const std::optional<registration::PatientRow> patient = registration::currentPatient(c, s.patient);
    if (!patient)
        throw PrescriptionRefused(QStringLiteral("Patient Not Found"));
    // The prescription carries the name the screen showed, cut as the load
    // and the read under the lock cut it: blanks only, so that a name that
    // ends in a tab or a no-break space is his name on all three.
    registration::PatientRow shown;
    shown.icode = s.patient;
    shown.name = rt::trimBlanks(s.name);
    try {
        registration::requirePatientAsShown(c, shown, {QStringLiteral("Name")},
                                            QStringLiteral("press Enter in the patient number to load the patient again"));
    } catch (const db::ChangedElsewhere& e) {
        throw PrescriptionRefused(e.message());
    }
    if (!revision && chunks.isEmpty())
        return 0;

    int number = s.number;
    QString author = s.doctor;
    if (!revision) {
        // Every row counts, a retired version's too: its number is still
        // that patient's prescription.
        number = db::nextNumber(c, {.table = Table, .column = QStringLiteral("icode"), .what = QStringLiteral("prescription")});
        c.noteNumber(QStringLiteral("Prescription No"), number);
        author = s.user;
    } else {
        // Only the version the editor was opened from is revised: one saved
        // since elsewhere, retired, or whose rows name another patient now
        // (a report's statement line may change RICode), would otherwise
        // lose that save or move this text.
        StoredPrescription now;
        db::WholeVersion version;
        version.what = QStringLiteral("prescription %1").arg(number);
        version.reload = QStringLiteral("press Old Prescriptions and open it again");
        version.opened = s.opened;
        version.now = [&](db::Connection& conn) {
            now = readPrescription(conn, number);
            return now.version;
        };
        version.changes = [&](const QStringList&) {
            return QStringList{!now.found              ? QStringLiteral("it has no current text now")
                               : now.patient != s.patient ? QStringLiteral("it is patient %1's now").arg(now.patient)
                                                          : QStringLiteral("its text was saved again")};
        };
        try {
            db::requireWholeVersion(c, version);
        } catch (const db::ChangedElsewhere& e) {
            throw PrescriptionRefused(e.message());
        }
        if (now.patient != s.patient)
            throw PrescriptionRefused(QStringLiteral("The prescription in the editor is another patient's. Nothing "
                                                     "was saved: load that patient and open it again."));
    }

    const db::TableDef& table = schema::table(Table);
    const QString time = rt::timeText(s.at.time());
    QList<db::Row> rows;
    for (int i = 0; i < chunks.size(); ++i)
        rows << db::Row{{QStringLiteral("Active"), QStringLiteral("T")},
                        {QStringLiteral("code"), QStringLiteral("ZEM")},
                        {QStringLiteral("icode"), number},
                        {QStringLiteral("RICode"), s.patient},
                        {QStringLiteral("Doctor"), author},
                        {QStringLiteral("Name"), patient->name},
                        {QStringLiteral("slno"), i + 1},
                        {QStringLiteral("details"), chunks[i]},
                        {QStringLiteral("DocFile"), QStringLiteral("c:\\tarnix")},
                        {QStringLiteral("Part"), QStringLiteral("Particulars")},
                        {QStringLiteral("userid"), s.user},
                        {QStringLiteral("dateup"), s.at.date()},
                        {QStringLiteral("timeup"), time}};
    if (revision) {
        db::RowReplacement r;
        r.table = &table;
        r.variant = db::Replace::MarkPInsertTurnOwnPToF;
        r.where = QStringLiteral("icode = ?");
        r.whereParams = {number};
        for (const db::Row& row : rows)
            r.rows.push_back(row);
        db::replaceRows(c, r);
    } else {
        // A new number has no current rows to retire.
        for (const db::Row& row : rows)
            db::insertRow(c, table, row);
    }
    tx.commit();
    return chunks.isEmpty() ? 0 : number;
}

StoredPrescription readPrescription(db::Connection& c, int number)
{
    StoredPrescription p;
    db::Recordset rs = c.execute(QStringLiteral("select details, DocFile, Part, Doctor, RICode, Name, slno, userid, "
                                                "dateup, timeup, code from PrescripM "
                                                "where Active = 'T' and icode = ? order by icode, slno"),
                                 {number});
    if (rs.eof())
        return p;
    p.found = true;
    p.docFile = rs.textOr(1);
    p.part = rs.textOr(2);
    p.doctor = rs.textOr(3);
    p.patient = int(rs.number(4));
    const int n = rs.rowCount();
    for (int i = 0; i < n; ++i, rs.next()) {
        QStringList row;
        for (int f = 0; f < rs.fieldCount(); ++f)
            row << (rs.isNull(f) ? QStringLiteral("<null>") : rs.value(f).toString());
        p.version << row.join(QLatin1Char('|'));
        const QString chunk = rs.isNull(0) ? QString() : rs.value(0).toString();
        if (i + 1 < n)
            p.text += rt::paddedToWidth(rt::withoutTrailingBlanks(chunk), ChunkLength);
        else
            p.text += rt::withoutTrailingBlanks(chunk);
    }
    return p;
}

}  // namespace doctor
