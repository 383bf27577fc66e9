/*
 * Writes the rows a registration test starts from straight into the database, without going
 * through any screen, and builds the matching visit value. The one-row helpers fix the columns the
 * tests do not vary, such as Active 'T', and bind the rest. Rows relate by their texts alone: a
 * tariff prices a visit when its type, category, ward and visit name are those the form shows.
 * workedExample() and workedVisit() state the same patient, names and amounts separately, so they
 * must change together.
 */
#include "opreg_fixture.h"

#include "common/ui/registry.h"
#include "registration/opreg.h"
#include "registration/opreg_data.h"
#include "registration/psearch.h"
#include "support/seeds.h"

namespace regtest {

using tst::exec;

void patient(int icode, const QString& name, const QString& company, const QString& ward, const QString& status,
             const QVariant& dob, const QString& sex, const QString& add1, const QString& city, const QString& phone)
{
    tst::patient({.icode = icode,
                  .name = name,
                  .dob = dob,
                  .tob = QStringLiteral("10:30"),
                  .sex = sex,
                  .add1 = add1,
                  .city = city,
                  .phone = phone,
                  .company = company,
                  .ward = ward,
                  .status = status,
                  .mother = 0});
}

void ward(const QString& company, const QString& name, int beds)
{
    // A ward with 0 beds is an out-patient ward, which the visit form lists; "Ward 1" with its 10
    // beds stays out of that list.
    exec(QStringLiteral("insert into WardM values ('T', 'W', 1, ?, 'W', ?, ?, 0, 0, 0, 0, 0, 0, ?, 'su')"),
         {company, name, beds, QDate(2026, 11, 2)});
}

void doctor(const QString& name, const QString& type, const QString& dept)
{
    exec(QStringLiteral("insert into DoctorM values ('T', 'D1', 1, ?, '', '', '', '', '', '', '', '', '', '', '', ?, ?, "
                        "'MD', ?)"),
         {name, type, dept, QDate(2026, 11, 2)});
}

void department(const QString& name)
{
    exec(QStringLiteral("insert into DepartmentM values ('T', 'DP', 1, ?, 'IN', '', -1, 0, 'Doctor', ?)"),
         {name, QDate(2026, 11, 2)});
}

void tariff(const QString& type, const QString& company, const QString& ward, const QString& visit, double regAmt,
            double amount)
{
    // regAmt is the registration fee and amount the consultation fee, so 50 and 200 make a visit
    // of 250.
    exec(QStringLiteral("insert into DoctorTypeM values ('T', 'R', 1, ?, ?, ?, ?, ?, ?, 0, 'su', ?)"),
         {type, company, ward, visit, regAmt, amount, QDate(2026, 11, 2)});
}

void feeQuery(int icode, const QString& sql)
{
    // The form runs the 'OPREG' rows by rising Icode, whatever the order they were inserted in.
    exec(QStringLiteral("insert into SystemC values ('T', 'SC', ?, 'OPREG', 'Q', 0, '', ?, 'su', ?, '10:00')"),
         {icode, sql, QDate(2026, 11, 2)});
}

void workedExample()
{
    ward(QStringLiteral("General"), QStringLiteral("OPD-A"), 0);
    ward(QStringLiteral("General"), QStringLiteral("Ward 1"), 10);
    department(QStringLiteral("Cardiology"));
    department(QStringLiteral("Neurology"));
    doctor(QStringLiteral("Rao"), QStringLiteral("Consultant"), QStringLiteral("Cardiology"));
    // Only the first visit has a tariff; a second one is priced at 0 until a test adds its own
    // row.
    tariff(QStringLiteral("Consultant"), QStringLiteral("General"), QStringLiteral("OPD-A"), QStringLiteral("First Visit"),
           50, 200);
    patient(1002, QStringLiteral("Asha Rao"), QStringLiteral("General"), QStringLiteral("OPD-A"));
}

registration::OPVisit workedVisit()
{
    registration::OPVisit v;
    v.patient = 1002;
    v.name = QStringLiteral("Asha Rao");
    v.company = QStringLiteral("General");
    v.ward = QStringLiteral("OPD-A");
    v.doctor = QStringLiteral("Rao");
    v.department = QStringLiteral("Cardiology");
    v.regFee = ledger::Cents::of(50);
    v.consult = ledger::Cents::of(200);
    v.userId = QStringLiteral("clerk1");
    return v;
}

void registerForms()
{
    // The forms are shown by these names, so they must match what the tests pass to show().
    ui::forms().add<registration::PSearch>(QStringLiteral("PSearch"));
    ui::forms().add<registration::OPReg>(QStringLiteral("OPReg"));
}

}  // namespace regtest
