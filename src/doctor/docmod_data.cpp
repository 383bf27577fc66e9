#include "doctor/docmod_data.h"

#include "common/db/rows.h"
#include "common/db/transaction.h"
#include "common/runtime.h"
#include "schema/tables.h"

namespace doctor {

namespace {

const QString Table = QStringLiteral("PrescripM");

}  // namespace

QStringList chunksOf(const QString& text)
{
    QStringList chunks;
    for (int at = 0; at < text.size(); at += ChunkLength)
        chunks << text.mid(at, ChunkLength);
    return chunks;
}

int savePrescription(db::Connection& c, const PrescriptionSave& s)
{
    const QStringList chunks = chunksOf(s.text);
    if (s.number <= 0 && chunks.isEmpty())
        return 0;

    const bool revision = s.number > 0;
    db::SaveTransaction tx(c, {Table});
    int number = s.number;
    int patient = s.patient;
    QString name = s.name;
    QString author = s.doctor;
    if (!revision) {
        number = db::nextNumber(c, Table, QStringLiteral("icode"), QStringLiteral("Active <> 'F'"));
        c.noteNumber(QStringLiteral("Prescription No"), number);
        author = s.user;
    } else {
        // A revision belongs to its prescription's patient, whoever is loaded.
        db::Recordset own = c.execute(QStringLiteral("select RICode, Name from PrescripM "
                                                     "where Active = 'T' and icode = ? order by slno"),
                                      {number});
        if (!own.eof()) {
            patient = int(own.number(0));
            name = own.textOr(1);
        }
    }

    db::RowReplacement r;
    r.table = &schema::table(Table);
    r.variant = db::Replace::MarkPInsertTurnOwnPToF;
    r.where = QStringLiteral("icode = ?");
    r.whereParams = {number};
    const QString time = rt::timeText(s.at.time());
    for (int i = 0; i < chunks.size(); ++i)
        r.rows.push_back({QStringLiteral("T"), QStringLiteral("ZEM"), number, patient, author, name, i + 1, chunks[i],
                          QStringLiteral("c:\\tarnix"), QStringLiteral("Particulars"), s.user, s.at.date(), time});
    if (revision) {
        db::replaceRows(c, r);
    } else {
        // A new number has no current rows to retire.
        for (const QVariantList& row : r.rows)
            db::insertRow(c, *r.table, row);
    }
    tx.commit();
    return chunks.isEmpty() ? 0 : number;
}

StoredPrescription readPrescription(db::Connection& c, int number)
{
    StoredPrescription p;
    db::Recordset rs = c.execute(QStringLiteral("select details, DocFile, Part, Doctor from PrescripM "
                                                "where Active = 'T' and icode = ? order by icode, slno"),
                                 {number});
    if (rs.eof())
        return p;
    p.found = true;
    p.docFile = rs.textOr(1);
    p.part = rs.textOr(2);
    p.doctor = rs.textOr(3);
    const int n = rs.rowCount();
    for (int i = 0; i < n; ++i, rs.next()) {
        const QString chunk = rs.isNull(0) ? QString() : rs.value(0).toString();
        if (i + 1 < n)
            p.text += chunk.leftJustified(ChunkLength, QLatin1Char(' '), true);
        else
            p.text += rt::withoutTrailingBlanks(chunk);
    }
    return p;
}

}  // namespace doctor
