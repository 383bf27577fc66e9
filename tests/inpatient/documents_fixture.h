#pragma once

// Every document that posts to the journal on one site, each driven as its
// clerk would: the out-patient visit, the pharmacy bill, the services and
// laboratory bill, the doctors' visits bill, the ward's issue and the
// journal voucher; and the admission. On both engines.
#include "admission_fixture.h"
#include "docvisit_fixture.h"
#include "support/printed.h"

#include "billing/payments.h"
#include "billing/pharmacybilling.h"
#include "billing/serbill.h"
#include "common/session.h"
#include "common/ui/flexgrid.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "inpatient/docvisit.h"
#include "inpatient/ipreg.h"
#include "inpatient/wardmed.h"
#include "registration/opreg.h"
#include "shell/formlist.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <tuple>

namespace documentstest {

using tst::exec;
using tst::rowsOf;

template <class Form>
inline Form* open(const char* name)
{
    auto* f = dynamic_cast<Form*>(ui::forms().show(QString::fromLatin1(name)));
    QApplication::setActiveWindow(f);
    return f;
}

// Types into a box over whatever it holds, as a clerk selects it and types.
inline void typeOver(QLineEdit* box, const QString& keys)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, keys);
}

inline void pick(QListWidget* list, const QString& entry)
{
    list->setFocus();
    list->setCurrentItem(list->findItems(entry, Qt::MatchExactly).value(0));
    QTest::keyClick(list, Qt::Key_Return);
}

inline void choose(QComboBox* box, const QString& entry)
{
    box->setFocus();
    box->setCurrentIndex(box->findText(entry));
    QTest::keyClick(box, Qt::Key_Return);
}

inline void at(ui::FlexGrid* grid, int row, int col)
{
    grid->setFocus();
    grid->setRow(row);
    grid->setCol(col);
}

// Every row a save of any of these documents writes.
inline QStringList written()
{
    QStringList out;
    for (const char* table : {"LedgerM", "RegD", "PharmacyM", "PharmacyD", "LabServiceM", "LabServD1", "PaymentD",
                              "DoctorVisitM", "DoctorVisitD", "ServiceM", "LabM1"})
        out += rowsOf(QStringLiteral("select * from %1").arg(QLatin1String(table)));
    return out;
}

// A tick box ticked with the mouse.
inline void tick(QCheckBox* box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
}

// The documents up to the box whose typing is tried, each on the site of
// the fixture below.

// The out-patient visit of patient 1002 with Dr Rao; the box asked for.
inline QLineEdit* opVisitTo(QLineEdit* registration::OPReg::*box)
{
    auto* f = open<registration::OPReg>("OPReg");
    typeOver(f->FICode, QStringLiteral("1002"));
    QTest::keyClick(f->FICode, Qt::Key_Return);
    choose(f->FDoctor, QStringLiteral("Rao"));
    return f->*box;
}

// Whom a bill is for: "Walk In" by name with the number box left empty (in
// number mode, as every services bill starts), patient 1002 loaded with
// Enter, or "Walk In" as an outside patient.
enum class Who { Nobody, Patient1002, Outside };

// Paracetamol, at 2.50, `tablets` of it: for a walk-in after Clear, which
// ticks Outside Patient, or, for Nobody, on the bill as it opens.
inline billing::PharmacyBilling* pharmacyOf(const QString& tablets, Who who = Who::Outside)
{
    auto* f = open<billing::PharmacyBilling>("PharmacyBilling");
    if (who == Who::Outside)
        QTest::mouseClick(f->BClear, Qt::LeftButton);
    QTest::keyClicks(f->FName, QStringLiteral("Walk In"));
    pick(f->LItems, QStringLiteral("Paracetamol"));
    QTest::keyClicks(f->Fgrid, tablets);
    return f;
}

// CBC, at 150, `tests` times, on the full form or its twin.
inline billing::SerNlab* serviceBillOf(const char* form, const QString& tests, Who who = Who::Nobody)
{
    auto* f = open<billing::SerNlab>(form);
    if (who == Who::Patient1002) {
        typeOver(f->FRFCode, QStringLiteral("1002"));
        QTest::keyClick(f->FRFCode, Qt::Key_Return);
    } else {
        if (who == Who::Outside)
            tick(f->FOUT);
        QTest::keyClicks(f->FName, QStringLiteral("Walk In"));
    }
    choose(f->FCompany, QStringLiteral("General"));
    choose(f->FWard, QStringLiteral("General Ward"));
    pick(f->LLab, QStringLiteral("CBC"));
    QTest::keyClicks(f->Fgrid, tests);
    return f;
}

class Documents : public tst::SchemaDbTest {
protected:
    void SetUp() override
    {
        tst::SchemaDbTest::SetUp();
        if (IsSkipped())
            return;
        registerForms();
        tst::logIn(QStringLiteral("clerk1"),
                   {QStringLiteral("Login"), QStringLiteral("OP Registration"), QStringLiteral("Pharmacy Billing"),
                    QStringLiteral("Service and Lab"), QStringLiteral("Service Lab"), QStringLiteral("IP Doctor Visit"),
                    QStringLiteral("Ward Medicine"), QStringLiteral("Payments and Receipts"),
                    QStringLiteral("IP Registration")});
        site();
    }
    void TearDown() override
    {
        Session::logout();
        tst::SchemaDbTest::TearDown();
    }

    // Out-patient ward "OPD-A" and "General Ward" of "General", with doctor
    // "Rao" and his tariff of 50 and 200, the laboratory and service rates
    // and patient 1002; GENERAL "Ward A", where patient 1005 lies, with Dr
    // Rao's fee of 150 a first visit; two stock items and the voucher's
    // section "Donations".
    static void site()
    {
        generalWards();
        exec(QStringLiteral("insert into DepartmentM values ('T', 'DP', 1, 'Cardiology', 'IN', '', -1, 0, 'Doctor', ?)"),
             {QDate(2026, 11, 2)});
        exec(QStringLiteral("insert into DoctorM values ('T', 'D1', 1, 'Rao', '', '', '', '', '', '', '', '', '', '', '', "
                            "'Consultant', 'Cardiology', 'MD', ?)"),
             {QDate(2026, 11, 2)});
        exec(QStringLiteral("insert into DoctorTypeM values ('T', 'R', 1, 'Consultant', 'General', 'OPD-A', 'First Visit', "
                            "50, 200, 0, 'su', ?)"),
             {QDate(2026, 11, 2)});
        for (const auto& [table, name, rate] : {std::tuple{"LabM1", "CBC", 150.0}, std::tuple{"ServiceM", "Dressing", 17.5}})
            exec(QStringLiteral("insert into %1 values ('T', 'INS', 1, 'General', 'General Ward', ?, ?, ?, 'su', ?)")
                     .arg(QLatin1String(table)),
                 {QString::fromLatin1(name), QString::fromLatin1(name), rate, QDate(2026, 11, 2)});
        tst::patient({.icode = 1002,
                      .name = QStringLiteral("Asha Rao"),
                      .dob = QDate(1990, 6, 15),
                      .tob = QStringLiteral("10:30"),
                      .sex = QStringLiteral("F"),
                      .company = QStringLiteral("General"),
                      .ward = QStringLiteral("OPD-A"),
                      .status = QStringLiteral("T"),
                      .mother = 0});

        iptest::standardSite();
        docvisittest::doctorType(QStringLiteral("Dr Rao"), QStringLiteral("Consultant"));
        docvisittest::fee(QStringLiteral("Consultant"), QStringLiteral("GENERAL"), QStringLiteral("Ward A"),
                          QStringLiteral("First Visit"), 150, 50);
        iptest::patient(1005, QStringLiteral("P1005"), QStringLiteral("T"));
        iptest::admit(1005, QStringLiteral("Ward A"), QStringLiteral("1"));
        iptest::item(QStringLiteral("Paracetamol"), 2.5, QStringLiteral("B1"), QDate(2027, 3, 31));
        iptest::item(QStringLiteral("ORS Sachet"), 1, QString(), QDate());
        exec(QStringLiteral("insert into SectionM values ('T', 'INS', 1, 'Donations', 'ALL', '', 'su', ?, '09:00:00')"),
             {QDate(2026, 11, 2)});
    }

    static void generalWards()
    {
        for (const auto& [name, beds] : {std::pair{"OPD-A", 0}, std::pair{"General Ward", 10}})
            exec(QStringLiteral("insert into WardM values ('T', 'W', 1, 'General', 'W', ?, ?, 0, 0, 0, 0, 0, 0, ?, 'su')"),
                 {QString::fromLatin1(name), beds, QDate(2026, 11, 2)});
    }

    tst::PrintedDocuments printed;  // the saves print into it, not into the report window
};

}  // namespace documentstest
