// Two workstations on one patient, on both engines: the registration form
// and the out-patient visit form on this desk (the data environment's R),
// another desk's registration saved through the same save on a connection
// of its own while this screen still shows the patient as it loaded him.
#include "opreg_fixture.h"
#include "regnew_fixture.h"
#include "support/registrationdesk.h"

#include "common/db/dataenv.h"
#include "registration/opreg.h"
#include "registration/patient.h"
#include "registration/regnew_data.h"

#include <QDateTime>
#include <QListWidget>

#include <functional>

namespace regtest {
namespace {

using registration::OPReg;
using registration::RegistrationValues;
using tst::rowsOf;
using tst::scalar;

using tst::RegistrationChange;

// Admission elsewhere changes the status in place, as the admission save does.
void anotherDeskAdmits(const QString& connectionString, int patient)
{
    db::Connection other(QStringLiteral("AnotherDesk"));
    other.setDataSource(connectionString);
    db::OpenScope r(other);
    r->execute(QStringLiteral("update RegM set Status = 'A' where Active = 'T' and Icode = ?"), {patient});
}

class TwoDesks : public tst::SchemaDbTest {
protected:
    void SetUp() override
    {
        tst::SchemaDbTest::SetUp();
        if (IsSkipped())
            return;
        ui::forms().add<RegNew>(QStringLiteral("RegNew"));
        registerForms();
        tst::logIn(QStringLiteral("clerk1"), {QStringLiteral("Login"), QStringLiteral("Patient Registration"),
                                              QStringLiteral("OP Registration")});
        // Patient 1002 "Asha Rao", General, with the out-patient ward, doctor and tariff of a visit.
        workedExample();
    }
    void TearDown() override
    {
        Session::logout();
        tst::SchemaDbTest::TearDown();
    }

    template <class F>
    F* open(const char* name)
    {
        auto* f = dynamic_cast<F*>(ui::forms().show(QString::fromLatin1(name)));
        QApplication::setActiveWindow(f);
        return f;
    }
    // Enter in the number box with the text typed.
    static void load(RegNew* f, const QString& number)
    {
        type(f->TICode, number);
        enter(f->TICode);
    }
    void elsewhere(const RegistrationChange& change) { tst::anotherDeskSaves(connectionString(), 1002, change); }

    QString current(const char* column)
    {
        const QString sql = QStringLiteral("select %1 from RegM where Active = 'T' and Icode = 1002");
        return scalar(sql.arg(QLatin1String(column))).toString().trimmed();
    }
    int versions() { return count(QStringLiteral("select count(*) from RegM where Icode = 1002")); }
};

const QString Refused =
    QStringLiteral("Another workstation changed the registration of patient 1002 since this screen was loaded (%1). "
                   "Nothing was saved: press Enter in Reg No to load the patient again.");

TEST_P(TwoDesks, ARegistrationSavesOnlyOverWhatItsScreenShowed)
{
    const struct {
        const char* name;
        bool specialField;  // REGSPECIAL1 "Passport" configured, the patient's row saved with "P100"
        std::function<void()> meanwhile;
        QString refusal;  // empty: this desk's save goes through
    } cases[] = {
        {"nothing elsewhere", false, nullptr, {}},
        // Each value is this desk's where it changed it, the other desk's
        // elsewhere; only a value both changed is refused.
        {"address elsewhere", false,
         [this] { elsewhere([](RegistrationValues& v) { v.add1 = QStringLiteral("14 Main Road"); }); }, {}},
        {"name and blood group elsewhere", false,
         [this] {
             elsewhere([](RegistrationValues& v) {
                 v.name = QStringLiteral("Asha R. Rao");
                 v.bloodGrp = QStringLiteral("B+ve");
             });
         },
         {}},
        {"the phone elsewhere too", false,
         [this] { elsewhere([](RegistrationValues& v) { v.phone = QStringLiteral("22222"); }); },
         Refused.arg(QStringLiteral("the phone: \"98220\" on this screen, \"22222\" now"))},
        // Admission changes the status in place; the revision keeps it.
        {"admitted elsewhere", false, [this] { anotherDeskAdmits(connectionString(), 1002); }, {}},
        {"special field elsewhere", true,
         [this] { elsewhere([](RegistrationValues& v) { v.specialValues[0] = QStringLiteral("P200"); }); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tst::exec(QStringLiteral("delete from RegM where Icode = 1002"));
        tst::exec(QStringLiteral("delete from RegSpecialD"));
        addPatient(1002, QStringLiteral("Asha Rao"), QStringLiteral("F"), QStringLiteral("T"));
        if (c.specialField) {
            configure(QStringLiteral("REGSPECIAL1"), QStringLiteral("Passport"));
            elsewhere([](RegistrationValues& v) {
                v.specialShown = true;
                v.specialCaptions = {QStringLiteral("Passport"), {}, {}, {}};
                v.specialValues = {QStringLiteral("P100"), {}, {}, {}};
            });
        }
        ui::script::clearShown();
        RegNew* f = open<RegNew>("RegNew");
        load(f, QStringLiteral("1002"));
        ASSERT_EQ(f->TName->text(), QStringLiteral("Asha Rao"));

        if (c.meanwhile)
            c.meanwhile();
        const QString status = current("Status");
        const QString afterElsewhere = current("Name") + QLatin1Char('|') + current("Add1");
        const QString phoneElsewhere = current("phone");
        const int before = versions();
        type(f->TPhone, QStringLiteral("11111"));
        f->BSave->click();

        if (c.refusal.isEmpty()) {
            EXPECT_EQ(ui::script::shown(), QStringList{"Reg No is : 1002"});
            EXPECT_EQ(current("phone"), QStringLiteral("11111"));
            EXPECT_EQ(current("Status"), status);
            EXPECT_EQ(current("Name") + QLatin1Char('|') + current("Add1"), afterElsewhere);
            EXPECT_EQ(versions(), before + 1);
            EXPECT_TRUE(f->TICode->text().isEmpty());  // cleared after the save
            f->close();
            continue;
        }
        // Refused: nothing written over the other desk's save, the screen as the clerk left it.
        EXPECT_EQ(ui::script::shown(), QStringList{c.refusal});
        EXPECT_EQ(versions(), before);
        EXPECT_EQ(current("phone"), phoneElsewhere);
        EXPECT_EQ(current("Name") + QLatin1Char('|') + current("Add1"), afterElsewhere);
        EXPECT_EQ(f->TICode->text(), QStringLiteral("1002"));
        EXPECT_EQ(f->TPhone->text(), QStringLiteral("11111"));
        EXPECT_EQ(f->TName->text(), QStringLiteral("Asha Rao"));
        EXPECT_TRUE(f->BSave->isEnabled());

        // Loaded again, the same change saves over the other desk's.
        ui::script::clearShown();
        load(f, QStringLiteral("1002"));
        type(f->TPhone, QStringLiteral("11111"));
        f->BSave->click();
        EXPECT_EQ(ui::script::shown(), QStringList{"Reg No is : 1002"});
        EXPECT_EQ(current("phone"), QStringLiteral("11111"));
        EXPECT_EQ(current("Name") + QLatin1Char('|') + current("Add1"), afterElsewhere);
        f->close();
    }
}

// An address is one place, a relative one person: a part of it changed
// elsewhere refuses another part changed here, named as the other desk
// left it; a value apart from it is merged.
TEST_P(TwoDesks, AnAddressIsSavedAsOneDeskTypedIt)
{
    const RegistrationChange moved = [](RegistrationValues& v) {
        v.add1 = QStringLiteral("7 Hill Street");
        v.city = QStringLiteral("Nashik");
        v.pin = QStringLiteral("422001");
    };
    const struct {
        const char* name;
        RegistrationChange meanwhile;
        QLineEdit* RegNew::*box;  // the box this desk retypes
        const char* typed;
        QString refusal;          // empty: saved
    } cases[] = {
        {"the patient moved elsewhere, the second line here", moved, &RegNew::Tadd2, "Behind Lake Temple, Gate 2",
         Refused.arg(QStringLiteral("the address: \"12 Lake Rd\" on this screen, \"7 Hill Street\" now; the city: "
                                    "\"Pune\" on this screen, \"Nashik\" now; the pin: \"411001\" on this screen, "
                                    "\"422001\" now"))},
        {"the patient moved elsewhere, the phone here", moved, &RegNew::TPhone, "11111", {}},
        {"the relative's phone elsewhere, another relative here",
         [](RegistrationValues& v) { v.kinAdd2 = QStringLiteral("98229"); }, &RegNew::TKinName, "Mohan Rao",
         Refused.arg(QStringLiteral("the relative's phone: \"98221\" on this screen, \"98229\" now"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tst::exec(QStringLiteral("delete from RegM where Icode = 1002"));
        addPatient(1002, QStringLiteral("Asha Rao"), QStringLiteral("F"), QStringLiteral("T"));
        ui::script::clearShown();
        RegNew* f = open<RegNew>("RegNew");
        load(f, QStringLiteral("1002"));
        ASSERT_EQ(f->Tadd1->text(), QStringLiteral("12 Lake Rd"));
        elsewhere(c.meanwhile);
        const QString stored = current("Add1") + QLatin1Char('|') + current("Add2") + QLatin1Char('|') +
                               current("city") + QLatin1Char('|') + current("KinName") + QLatin1Char('|') +
                               current("KinAdd2");
        const int before = versions();
        type(f->*c.box, QString::fromLatin1(c.typed));
        f->BSave->click();
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(ui::script::shown(), QStringList{"Reg No is : 1002"});
            EXPECT_EQ(current("Add1") + QLatin1Char('|') + current("city") + QLatin1Char('|') + current("phone"),
                      QStringLiteral("7 Hill Street|Nashik|11111"));
        } else {
            EXPECT_EQ(ui::script::shown(), QStringList{c.refusal});
            EXPECT_EQ(versions(), before);
            EXPECT_EQ(current("Add1") + QLatin1Char('|') + current("Add2") + QLatin1Char('|') + current("city") +
                          QLatin1Char('|') + current("KinName") + QLatin1Char('|') + current("KinAdd2"),
                      stored);
            EXPECT_EQ((f->*c.box)->text(), QString::fromLatin1(c.typed));
        }
        f->close();
    }
}

// The out-patient visit posts under the name and category it showed: a
// change of those elsewhere refuses it, any other change of the register
// row does not.
TEST_P(TwoDesks, AVisitIsPostedUnderTheRegistrationItShowed)
{
    struct Case {
        const char* name;
        RegistrationChange meanwhile;
        QString refusal;
        QDateTime born = {};  // a date of birth stored with a time of day, as older data holds it
    } const cases[] = {
        {"nothing elsewhere", nullptr, {}},
        {"phone elsewhere", [](RegistrationValues& v) { v.phone = QStringLiteral("98220"); }, {}},
        {"name elsewhere", [](RegistrationValues& v) { v.name = QStringLiteral("Asha R. Rao"); },
         Refused.arg(QStringLiteral("the name: \"Asha Rao\" on this screen, \"Asha R. Rao\" now"))},
        {"category elsewhere", [](RegistrationValues& v) { v.company = QStringLiteral("Staff"); },
         Refused.arg(QStringLiteral("the category: \"General\" on this screen, \"Staff\" now"))},
        // The screen shows the date of birth without its time: as shown.
        {"a date of birth stored with a time of day", nullptr, {}, QDateTime(QDate(1980, 5, 1), QTime(10, 30))},
    };
    int visits = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tst::exec(QStringLiteral("delete from RegM where Icode = 1002"));
        patient(1002, QStringLiteral("Asha Rao"), QStringLiteral("General"), QStringLiteral("OPD-A"));
        if (c.born.isValid())
            tst::exec(QStringLiteral("update RegM set DOB = ? where Icode = 1002"), {c.born});
        ui::script::clearShown();
        auto* f = open<OPReg>("OPReg");
        f->FICode->setFocus();
        f->FICode->clear();
        QTest::keyClicks(f->FICode, QStringLiteral("1002"));
        QTest::keyClick(f->FICode, Qt::Key_Return);
        f->FDoctor->setFocus();
        f->FDoctor->setCurrentIndex(f->FDoctor->findText(QStringLiteral("Rao")));
        QTest::keyClick(f->FDoctor, Qt::Key_Return);
        ASSERT_TRUE(f->BSave->isEnabled());
        if (c.meanwhile)
            elsewhere(c.meanwhile);
        const int lines = count(QStringLiteral("select count(*) from LedgerM"));
        f->BSave->click();

        if (c.refusal.isEmpty()) {
            ++visits;
            // The test database holds no receipt definition.
            EXPECT_EQ(ui::script::shown(), QStringList{"Report Not Defined"});
            EXPECT_EQ(count(QStringLiteral("select count(*) from LedgerM")), lines + 4);
            EXPECT_EQ(rowsOf(QStringLiteral("select Name, Company from RegD where ICode = "
                                            "(select max(ICode) from RegD)")),
                      QStringList{"Asha Rao|General"});
        } else {
            EXPECT_EQ(ui::script::shown(), QStringList{c.refusal});
            EXPECT_EQ(count(QStringLiteral("select count(*) from LedgerM")), lines);
            EXPECT_EQ(f->FICode->text(), QStringLiteral("1002"));
            EXPECT_EQ(f->FName->text(), QStringLiteral("Asha Rao"));
            EXPECT_EQ(f->FDoctor->currentText(), QStringLiteral("Rao"));
            EXPECT_TRUE(f->BSave->isEnabled());
        }
        EXPECT_EQ(count(QStringLiteral("select count(*) from RegD")), visits);
        f->close();
    }
}

TEST_ON_BOTH_ENGINES(TwoDesks);

}  // namespace
}  // namespace regtest
