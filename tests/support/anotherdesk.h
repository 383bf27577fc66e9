#pragma once

// What another desk may do to an admitted patient while a screen still holds
// him: discharge him, transfer him to another bed, or discharge him and admit
// him again. Each runs on a connection of its own and is committed, writing
// the rows the discharge, transfer and admission saves write of the stay and
// the episode, so the screen's save meets them as it would in the hospital.
#include "support/seeds.h"
#include "support/testdb.h"

#include "common/db/connection.h"
#include "common/db/transaction.h"

#include <QDateTime>
#include <QString>

namespace tst {

enum class Meanwhile { Nothing, Discharged, Transferred, Readmitted };

inline const char* nameOf(Meanwhile m)
{
    switch (m) {
    case Meanwhile::Nothing: return "nothing";
    case Meanwhile::Discharged: return "discharged";
    case Meanwhile::Transferred: return "transferred";
    case Meanwhile::Readmitted: return "discharged and admitted again";
    }
    return "";
}

// Does `what` to the patient's current stay on a new connection to the
// test's database (`connectionString`), at tst::fixedNow().
inline void meanwhile(const QString& connectionString, Meanwhile what, int patient)
{
    if (what == Meanwhile::Nothing)
        return;
    db::Connection other(QStringLiteral("AnotherDesk"));
    other.setDataSource(connectionString);
    other.open();
    {
        db::SaveTransaction tx(other, {QStringLiteral("BedM"), QStringLiteral("IPPatientD"), QStringLiteral("RegD"),
                                       QStringLiteral("RegM")});
        db::Recordset rs = other.execute(QStringLiteral("select ICode, RDICode, Name, Company, Ward from IPPatientD "
                                                        "where Active = 'T' and Status = 'ADMITTED' and RFIcode = ?"),
                                         {patient});
        EXPECT_FALSE(rs.eof()) << "patient " << patient << " is not admitted";
        if (rs.eof())
            return;
        const int stayNo = int(rs.number(0));
        const int episode = int(rs.number(1));
        const QString name = rs.textOr(2).trimmed(), company = rs.textOr(3).trimmed(), ward = rs.textOr(4).trimmed();
        const QDateTime at = fixedNow().addSecs(-600);
        const int nextStay = db::nextNumber(other, QStringLiteral("IPPatientD"), QStringLiteral("ICode"));
        if (what == Meanwhile::Transferred) {
            other.execute(QStringLiteral("update IPPatientD set Status = 'TRANSFER', DOD = ? where ICode = ?"),
                          {at.date(), stayNo});
            tst::stay(other, {.icode = nextStay, .patient = patient, .episode = episode, .name = name, .company = company,
                         .ward = ward, .bed = QStringLiteral("T9"), .doa = at.date(), .status = QStringLiteral("ADMITTED")});
        } else {
            other.execute(QStringLiteral("update IPPatientD set Status = 'DISCHARGE', Code = 'OUT', DOD = ? "
                                         "where ICode = ?"),
                          {at.date(), stayNo});
            other.execute(QStringLiteral("update RegD set Status = 'D', Pstatus = 'IP Discharged', DOD = ? "
                                         "where Active = 'T' and ICode = ?"),
                          {at.date(), episode});
            other.execute(QStringLiteral("update RegM set Status = 'D' where Active = 'T' and Icode = ?"), {patient});
            if (what == Meanwhile::Readmitted) {
                const int nextEpisode = db::nextNumber(other, QStringLiteral("RegD"), QStringLiteral("ICode"));
                tst::admit(other, {.episode = {.icode = nextEpisode,
                                          .patient = patient,
                                          .name = name,
                                          .doa = at.date(),
                                          .company = company,
                                          .ward = ward},
                              .stay = {.icode = nextStay}});
            }
        }
        tx.commit();
    }
    other.close();
}

}  // namespace tst
