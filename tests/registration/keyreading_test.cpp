// A key is read one way on either engine. A configuration key typed on
// System Settings with blanks around it is the key the program reads: the
// registration prints the report that "REGPRN " names, and the out-patient
// visit is priced by the query stored under "OPREG "; a key an earlier
// version stored with its blanks is read alike. A doctor is found by the
// name his list shows, whatever his stored name has around it.
#include "opreg_fixture.h"
#include "regnew_fixture.h"
#include "support/printed.h"

#include "common/runtime.h"
#include "common/ui/flexgrid.h"
#include "registration/opreg.h"
#include "schema/settingsform.h"

#include <QTextEdit>

namespace regtest {
namespace {

using tst::rowsOf;

// Types one line of System Settings into its blank line below the stored
// ones, as an administrator does, the query through the cell editor, and saves.
void typeSetting(const QString& key, const QString& type, const QString& text, const QString& query)
{
    auto* f = dynamic_cast<schema::Settings*>(ui::forms().show(QStringLiteral("Settings")));
    ASSERT_NE(f, nullptr);
    QApplication::setActiveWindow(f);
    const int line = f->Fgrid->rows() - 1;
    f->Fgrid->setFocus();
    for (const auto& [col, typed] : {std::pair{1, key}, std::pair{2, type}, std::pair{4, text}}) {
        f->Fgrid->setRow(line);
        f->Fgrid->setCol(col);
        QTest::keyClicks(f->Fgrid, typed);
    }
    if (!query.isEmpty()) {
        f->Fgrid->setRow(line);
        f->Fgrid->setCol(5);
        const QRect cell = f->Fgrid->visualRect(f->Fgrid->model()->index(line, 5));
        QTest::mouseDClick(f->Fgrid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::keyClicks(f->FTEditor, query);
        f->BTOK->click();
    }
    ui::script::clearShown();
    f->BSExit->click();
    ASSERT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
}

// The key as typed on the screen, or as an earlier version stored it.
struct KeyCase {
    const char* what;
    QString key;
    bool typed;
};

const KeyCase Cases[] = {
    {"typed with a blank after it", QStringLiteral("KEY "), true},
    {"typed with blanks around it", QStringLiteral("  KEY  "), true},
    {"stored with a blank after it", QStringLiteral("KEY "), false},
    {"stored with blanks around it", QStringLiteral("  KEY  "), false},
};

class RegistrationKeys : public RegistrationOnEngines {
protected:
    void SetUp() override
    {
        RegistrationOnEngines::SetUp();
        if (IsSkipped())
            return;
        ui::forms().add<schema::Settings>(QStringLiteral("Settings"));
        regtest::registerForms();
        tst::logIn(QStringLiteral("clerk1"), {QStringLiteral("Login"), QStringLiteral("Patient Registration"),
                                              QStringLiteral("OP Registration"), QStringLiteral("System Settings")});
    }
    // The line of `key` (KEY standing for the key's name) stored as the case says.
    static void store(const KeyCase& c, const QString& name, const QString& type, const QString& text,
                      const QString& query)
    {
        QString key = c.key;
        key.replace(QStringLiteral("KEY"), name);
        if (c.typed) {
            typeSetting(key, type, text, query);
            return;
        }
        tst::exec(QStringLiteral("insert into SystemC values ('T', 'INS', 1, ?, ?, 0, ?, ?, 'admin', ?, '09:00:00')"),
                  {key, type, text, query, Today});
    }
    // The visit screen opened afresh, patient 1002 loaded and the doctor of
    // that name picked from its list; none when the list does not hold him.
    static registration::OPReg* visitWith(const QString& doctor)
    {
        ui::forms().unloadAll();
        ui::script::clearShown();
        auto* f = dynamic_cast<registration::OPReg*>(ui::forms().show(QStringLiteral("OPReg")));
        QApplication::setActiveWindow(f);
        type(f->FICode, QStringLiteral("1002"));
        enter(f->FICode);
        const int listed = f->FDoctor->findText(doctor);
        if (listed < 0)
            return nullptr;
        f->FDoctor->setFocus();
        f->FDoctor->setCurrentIndex(listed);
        QTest::keyClick(f->FDoctor, Qt::Key_Return);
        return f;
    }
    tst::PrintedDocuments printed;
};

TEST_P(RegistrationKeys, TheRegistrationPrintsTheReportOfAKeyWithBlanks)
{
    int patient = 1001;
    for (const KeyCase& c : Cases) {
        SCOPED_TRACE(c.what);
        tst::exec(QStringLiteral("delete from SystemC"));
        store(c, QStringLiteral("REGPRN"), QStringLiteral("S"), QStringLiteral("Reg Card"), {});
        if (c.typed) {
            EXPECT_EQ(rowsOf(QStringLiteral("select '[' || SCKey || ']' from SystemC where Active = 'T' and SCType = 'S'")),
                      QStringList{"[REGPRN]"});
        }
        ui::forms().unloadAll();
        printed.clear();
        RegNew* f = open();
        fillNew(f, QStringLiteral("Asha Rao"), QStringLiteral("F"), QStringLiteral("General"));
        f->BSave->click();
        ++patient;
        EXPECT_EQ(printed.calls(), QStringList{QStringLiteral("Reg Card| %1").arg(patient)});
    }
}

TEST_P(RegistrationKeys, TheVisitIsPricedByTheQueryOfAKeyWithBlanks)
{
    regtest::workedExample();
    for (const KeyCase& c : Cases) {
        SCOPED_TRACE(c.what);
        tst::exec(QStringLiteral("delete from SystemC"));
        store(c, QStringLiteral("OPREG"), QStringLiteral("Q"), {}, QStringLiteral("select 12, 34"));
        registration::OPReg* f = visitWith(QStringLiteral("Rao"));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->FRegFee->text() + QLatin1Char('/') + f->FConsult->text(), QStringLiteral("12.00/34.00"));
        EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
    }
}

// The visit finds the doctor chosen, and so his type's tariff, whether his
// name was stored with blanks around it (as padded columns hold it) or as
// pasted with another white space at its end.
TEST_P(RegistrationKeys, TheVisitIsPricedByTheTariffOfTheDoctorItsListShows)
{
    tst::exec(QStringLiteral("delete from WardM"));  // the out-patient ward of the tariff alone
    regtest::workedExample();
    for (const QString& stored : {QStringLiteral("  Rao  "), QStringLiteral("Rao\u00a0"), QStringLiteral("Rao\t")}) {
        SCOPED_TRACE(stored.toStdString());
        tst::exec(QStringLiteral("update DoctorM set Name = ?"), {stored});
        registration::OPReg* f = visitWith(rt::trimBlanks(stored));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->FDoctorType->text(), QStringLiteral("Consultant"));
        EXPECT_EQ(f->FRegFee->text() + QLatin1Char('/') + f->FConsult->text(), QStringLiteral("50.00/200.00"));
    }
}

TEST_ON_BOTH_ENGINES(RegistrationKeys);

}  // namespace
}  // namespace regtest
