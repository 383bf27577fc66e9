#pragma once

// The site of the doctors' visits tests: doctors with their types, the fees
// of those types per category, ward and visit type, and admitted patients.
#include "admission_fixture.h"

#include "inpatient/docvisit_data.h"

namespace docvisittest {

inline void doctorType(const QString& doctor, const QString& type)
{
    tst::exec(QStringLiteral("update DoctorM set DoctorType = ? where Name = ?"), {type, doctor});
}

inline void fee(const QString& type, const QString& company, const QString& ward, const QString& visit, double amount,
                double share, const char* active = "T")
{
    tst::exec(QStringLiteral("insert into DoctorTypeM (Active, Code, ICode, Name, Company, ward, visittype, RegAmt, "
                             "Amount, share, Userid, DateUp) values (?, 'INS', 1, ?, ?, ?, ?, 0, ?, ?, 'master', ?)"),
              {QString::fromLatin1(active), type, company, ward, visit, amount, share, QDate(2026, 1, 5)});
}

// "Dr Rao" a Consultant, "Dr Iyer" a Surgeon, "Dr Bose" without a type and
// "Dr Gone" no longer current; the fees of GENERAL "Ward A" and "Ward B";
// patients 1002 ("Ward A" bed 1, episode 1, stay 1) and 1005 ("Ward A" bed
// 2, episode 2, stay 2) admitted, 1003 registered only.
inline void site()
{
    iptest::standardSite();
    iptest::bed(QStringLiteral("GENERAL"), QStringLiteral("Ward A"), QStringLiteral("2"), 150, 62.5, 0);
    iptest::ward(QStringLiteral("GENERAL"), QStringLiteral("Ward B"), 4);
    iptest::bed(QStringLiteral("GENERAL"), QStringLiteral("Ward B"), QStringLiteral("5"), 100, 10, 0);
    doctorType(QStringLiteral("Dr Rao"), QStringLiteral("Consultant"));
    doctorType(QStringLiteral("Dr Iyer"), QStringLiteral("Surgeon"));
    iptest::doctor(QStringLiteral("Dr Bose"), QStringLiteral("General"));
    tst::exec(QStringLiteral("insert into DoctorM (Active, Code, ICode, Name, DoctorType) values ('F', 'D', 1, 'Dr Gone', "
                             "'Consultant')"));
    fee(QStringLiteral("Consultant"), QStringLiteral("GENERAL"), QStringLiteral("Ward A"), QStringLiteral("First Visit"), 150, 50);
    fee(QStringLiteral("Consultant"), QStringLiteral("GENERAL"), QStringLiteral("Ward A"), QStringLiteral("Second Visit"), 37.5,
        12.5);
    fee(QStringLiteral("Consultant"), QStringLiteral("GENERAL"), QStringLiteral("Ward A"), QStringLiteral("Night Visit"), 999,
        999, "F");
    fee(QStringLiteral("Consultant"), QStringLiteral("INSURANCE"), QStringLiteral("Ward A"), QStringLiteral("First Visit"), 400,
        100);
    fee(QStringLiteral("Consultant"), QStringLiteral("GENERAL"), QStringLiteral("Ward B"), QStringLiteral("First Visit"), 200, 80);
    fee(QStringLiteral("Surgeon"), QStringLiteral("GENERAL"), QStringLiteral("Ward A"), QStringLiteral("First Visit"), 500, 300);
    iptest::patient(1002, QStringLiteral("P1002"), QStringLiteral("T"));
    iptest::admit(1002, QStringLiteral("Ward A"), QStringLiteral("1"));
    iptest::patient(1003, QStringLiteral("P1003"), QStringLiteral("T"));
    iptest::patient(1005, QStringLiteral("P1005"), QStringLiteral("T"));
    iptest::admit(1005, QStringLiteral("Ward A"), QStringLiteral("2"));
}

// The bed stay site() admits a patient to: 1002 and 1005 lie in stays 1 and 2.
inline int stayOf(int patient)
{
    return patient == 1002 ? 1 : patient == 1005 ? 2 : 0;
}

// A bill of an admitted patient in GENERAL "Ward A", entered by clerk1,
// loaded with the patient's stay as site() admitted him.
inline inpatient::DoctorVisitBill bill(int patient, int episode, bool credit,
                                       std::vector<inpatient::DoctorVisitLine> lines)
{
    inpatient::DoctorVisitBill b;
    b.patient = patient;
    b.stay = stayOf(patient);
    b.episode = episode;
    b.name = QStringLiteral("P%1").arg(patient);
    b.category = QStringLiteral("GENERAL");
    b.ward = QStringLiteral("Ward A");
    b.credit = credit;
    b.userId = QStringLiteral("clerk1");
    b.lines = std::move(lines);
    return b;
}

inline inpatient::DoctorVisitLine raoFirstVisits(double visits)
{
    return {QStringLiteral("Dr Rao"), visits, QStringLiteral("First Visit"), 150, QStringLiteral("Consultant"), 50};
}

// Makes a statement fail: the insert of the "DOCVISIT" credit line, the
// bill's second journal line, is refused by the database (only for the
// user named, when one is).
inline void refuseDocVisitCreditLine(bool postgres, const QString& user = {})
{
    QString when = QStringLiteral("new.Code = 'DOCVISIT' and new.Icode = 3");
    if (!user.isEmpty())
        when += QStringLiteral(" and new.UserID = '%1'").arg(user);  // a fixed name of the test, never typed text
    if (!postgres) {
        tst::exec(QStringLiteral("create trigger refuse_docvisit before insert on LedgerM when %1 "
                                 "begin select raise(abort, 'refused by test'); end")
                      .arg(when));
        return;
    }
    tst::exec(QStringLiteral("create function refuse_docvisit() returns trigger as $$ begin "
                             "if %1 then raise exception 'refused by test'; end if; "
                             "return new; end $$ language plpgsql")
                  .arg(when));
    tst::exec(QStringLiteral("create trigger refuse_docvisit before insert on LedgerM for each row execute function "
                             "refuse_docvisit()"));
}

}  // namespace docvisittest
