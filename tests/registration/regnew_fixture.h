/*
 * Prepares a database, a logged-in clerk and an open registration form, and drives that form with
 * key events as a user would. The set-up helpers write rows straight into the tables, while the
 * input helpers go through the widgets, so the form's own handlers run. RegistrationOn ties them
 * together: its SetUp registers the form, logs in and adds two categories, after which a test
 * calls open and then fillNew or load. A test that expects a question must queue its answer before
 * the key that raises it.
 */
#pragma once

// The registration form on a fresh database, with clerk1 logged in.
#include "support/schemadb.h"
#include "support/seeds.h"

#include "common/db/dataenv.h"
#include "common/db/rows.h"
#include "common/session.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "registration/regnew.h"
#include "schema/tables.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace regtest {

using registration::RegNew;

// Expected texts such as 14/12/2026 in the tests stand for this day, so changing it means changing
// them too.
inline const QDate Today(2026, 12, 14);

// A configuration value of SystemC.
inline void configure(const QString& key, const QString& value)
{
    // No column list is given, so the values must follow the table's column order. The T marks the
    // entry as current; a test switches it off by setting Active to F.
    tst::exec(QStringLiteral("insert into SystemC values ('T', 'SYS', 1, ?, 'S', 0, ?, '', 'admin', ?, '09:00:00')"),
              {key, value, Today});
}

inline void addCategory(const QString& category, int icode = 1)
{
    tst::exec(QStringLiteral("insert into WardM values ('T', 'Zem', ?, ?, 'W', 'OPD', 0, 0, 0, 0, 0, 0, 0, ?, 'admin')"),
              {icode, category, Today});
}

// A register row with every column of the registration form filled, as a
// clerk's save writes it, for set-up.
inline tst::Patient registered(int icode, const QString& name, const QVariant& sex, const QVariant& status,
                               const QVariant& dob = QDate(1990, 5, 17))
{
    tst::Patient p{.icode = icode, .name = name};
    p.dob = dob;
    p.tob = QStringLiteral("06:30");
    p.sex = sex;
    p.dt = QDate(2026, 12, 1);
    p.add1 = QStringLiteral("12 Lake Rd");
    p.add2 = QStringLiteral("Ward 4");
    p.city = QStringLiteral("Pune");
    p.pin = QStringLiteral("411001");
    p.phone = QStringLiteral("98220");
    p.religion = QStringLiteral("Hindu");
    p.nation = QStringLiteral("Indian");
    // The trailing blank belongs to the stored form: a save of the category General writes it, and
    // a load must still find General in the list.
    p.company = QStringLiteral("General ");
    p.ward = QStringLiteral("NA");
    p.income = QStringLiteral("5000");
    p.occupation = QStringLiteral("Teacher");
    p.ailment = QStringLiteral("Fever");
    p.doa = QDate(2026, 12, 1);
    p.toa = QStringLiteral("10:05");
    p.kinName = QStringLiteral("Ravi Rao");
    p.kinAdd1 = QStringLiteral("14 Lake Rd");
    p.kinAdd2 = QStringLiteral("98221");
    p.bloodGroup = QStringLiteral("O+ve");
    p.alive = QStringLiteral("T");
    p.status = status;
    p.mother = 0;
    // User and dates differ from clerk1 and Today, so a row written by set-up can be told from one
    // written by a save.
    p.userId = QStringLiteral("clerk0");
    p.dateUp = QDate(2026, 12, 1);
    p.timeUp = QStringLiteral("10:05:00");
    return p;
}

inline void addPatient(int icode, const QString& name, const QString& sex, const QString& status,
                       const QDate& dob = QDate(1990, 5, 17), int motherId = 0)
{
    tst::Patient p = registered(icode, name, sex, status, dob);
    p.mother = motherId;
    tst::patient(p);
}

// Replaces a box's text as a clerk does: focus, select all, type.
inline void type(QLineEdit* e, const QString& text)
{
    e->setFocus();
    e->selectAll();
    // Deleting first lets an empty text clear the box, since typing nothing would leave the
    // selected text in place.
    QTest::keyClick(e, Qt::Key_Delete);
    if (!text.isEmpty())
        QTest::keyClicks(e, text);
}

inline void enter(QWidget* w)
{
    w->setFocus();
    QTest::keyClick(w, Qt::Key_Return);
}

inline void choose(QComboBox* list, const QString& entry)
{
    // findText matches the whole entry and its letter case. The assertion leaves only this
    // function when the entry is missing; the calling test runs on.
    const int i = list->findText(entry);
    ASSERT_GE(i, 0) << entry.toStdString();
    list->setFocus();
    list->setCurrentIndex(i);
}

inline QWidget* focus() { return QApplication::focusWidget(); }

inline int count(const QString& sql, const QVariantList& params = {})
{
    return tst::scalar(sql, params).toInt();
}

// On SQLite (Registration), or on both engines (RegistrationOnEngines).
template <class Base>
class RegistrationOn : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        // The base is a template parameter, so inherited members need the this-> prefix to be
        // found.
        if (this->IsSkipped())
            return;
        ui::forms().add<RegNew>(QStringLiteral("RegNew"));
        tst::logIn(QStringLiteral("clerk1"), {QStringLiteral("Login"), QStringLiteral("Patient Registration"),
                                                  QStringLiteral("OP Registration"), QStringLiteral("IP Registration")});
        addCategory(QStringLiteral("General"), 1);
        addCategory(QStringLiteral("Staff"), 2);
    }
    void TearDown() override
    {
        Session::logout();
        Base::TearDown();
    }
    RegNew* open()
    {
        auto* f = dynamic_cast<RegNew*>(ui::forms().show(QStringLiteral("RegNew")));
        // QApplication::focusWidget reports a widget only in the active window, so the focus
        // checks depend on this call.
        QApplication::setActiveWindow(f);
        f->TICode->setFocus();
        return f;
    }
    // A new patient typed in as a clerk does, ready to save.
    void fillNew(RegNew* f, const QString& name, const QString& sex, const QString& category)
    {
        // Enter in the name box is what enables Save. An empty sex or category leaves that list
        // without a choice.
        type(f->TName, name);
        enter(f->TName);
        if (!sex.isEmpty())
            choose(f->TSex, sex);
        if (!category.isEmpty())
            choose(f->TCompany, category);
    }
    // Enter in the number box with the text typed.
    void load(RegNew* f, const QString& number)
    {
        type(f->TICode, number);
        enter(f->TICode);
    }
};
using Registration = RegistrationOn<tst::SchemaTest>;
using RegistrationOnEngines = RegistrationOn<tst::SchemaDbTest>;

}  // namespace regtest
