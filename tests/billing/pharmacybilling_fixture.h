#pragma once

// The rows a pharmacy bill reads, seeded directly: the worked example's
// patient and items, a category and a doctor; and a bill as the form
// gathers it, for the saves without a window.
#include "support/schemadb.h"
#include "support/seeds.h"

#include "billing/pharmacybilling.h"
#include "billing/pharmacybilling_data.h"
#include "common/ui/registry.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <QDate>
#include <QDateTime>
#include <QString>

namespace phatest {

inline void patient(int icode, const QString& name, const QString& company, const QString& status = QStringLiteral("T"),
                    const QDate& dob = QDate(1990, 6, 15), const QString& sex = QStringLiteral("F"))
{
    tst::patient({.icode = icode, .name = name, .dob = dob, .sex = sex, .company = company, .status = status});
}

inline void item(const QString& name, double price, const QString& batch, const QVariant& expiry, double issue,
                 const char* active = "T")
{
    tst::exec(QStringLiteral("insert into ItemsM values (?, '09:00:00', 1, ?, ?, ?, 1, 100, ?, ?, 'Nos', 'Tab', 'su', ?)"),
              {QString::fromLatin1(active), name, batch, price, issue, expiry, QDate(2026, 1, 5)});
}

// Patient 1002 "Anita Rao" of "General", not admitted; "Paracetamol 500"
// at 3.25 (batch "PB12", expiry 31/12/2026, nothing issued) and "ORS
// Sachet" at 1.00 (5 issued); the category "General" and a doctor.
inline void workedExample()
{
    patient(1002, QStringLiteral("Anita Rao"), QStringLiteral("General"));
    item(QStringLiteral("Paracetamol 500"), 3.25, QStringLiteral("PB12"), QDate(2026, 12, 31), 0);
    item(QStringLiteral("ORS Sachet"), 1.00, QString(), QVariant(), 5);
    tst::exec(QStringLiteral("insert into WardM (Active, Code, ICode, Company, Name, NoofBeds) "
                             "values ('T', 'W', 1, 'General', 'OPD-A', 0)"));
    tst::exec(QStringLiteral("insert into DoctorM (Active, Code, ICode, Name) values ('T', 'D', 1, 'Dr. Menon')"));
}

// A fresh database on both engines holding the worked example's rows.
class WorkedExampleTest : public tst::SchemaDbTest {
protected:
    void SetUp() override
    {
        tst::SchemaDbTest::SetUp();
        if (!IsSkipped())
            workedExample();
    }
};

inline billing::PharmacyLine line(int slno, const QString& name, double qty, double rate,
                                  const QString& batch = {}, const QString& expiry = {})
{
    billing::PharmacyLine l;
    l.slno = slno;
    l.itemName = name;
    l.qty = qty;
    l.rate = rate;
    l.batch = batch;
    l.expiry = expiry;
    return l;
}

// The worked example's bill for patient 1002: 2 x Paracetamol, 7 x ORS,
// the automatic concession of -0.50.
inline billing::PharmacyBill workedBill(bool credit)
{
    billing::PharmacyBill b;
    b.patient = 1002;
    b.ipop = QStringLiteral("OUT Patient");
    b.name = QStringLiteral("Anita Rao");
    b.age = 36;
    b.sex = QStringLiteral("F");
    b.company = QStringLiteral("General");
    b.concession = ledger::Cents::of(-0.5);
    b.credit = credit;
    b.userId = QStringLiteral("clerk1");
    b.lines = {line(1, QStringLiteral("Paracetamol 500"), 2, 3.25, QStringLiteral("PB12"), QStringLiteral("31/12/2026")),
               line(2, QStringLiteral("ORS Sachet"), 7, 1.00)};
    return b;
}

inline QDateTime savedAt()
{
    return QDateTime(QDate(2026, 12, 14), QTime(9, 15, 30));
}

// The pharmacy bill screen opened, shown and active, with the worked
// example's patient 1002 loaded and three "ORS Sachet" keyed in, as a clerk
// keys them: ready for Save.
inline billing::PharmacyBilling* keyInOrsBill()
{
    ui::forms().add<billing::PharmacyBilling>(QStringLiteral("PharmacyBilling"));
    auto* f = dynamic_cast<billing::PharmacyBilling*>(ui::forms().show(QStringLiteral("PharmacyBilling")));
    QApplication::setActiveWindow(f);
    f->FRFCode->setFocus();
    QTest::keyClicks(f->FRFCode, QStringLiteral("1002"));
    QTest::keyClick(f->FRFCode, Qt::Key_Return);
    const auto item = f->LItems->findItems(QStringLiteral("ORS Sachet"), Qt::MatchExactly);
    EXPECT_EQ(item.size(), 1);
    if (item.isEmpty())
        return f;
    f->LItems->setFocus();
    f->LItems->setCurrentItem(item.first());
    QTest::keyClick(f->LItems, Qt::Key_Return);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("3"));
    return f;
}

}  // namespace phatest
