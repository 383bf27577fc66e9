// A typed patient number on every screen that looks a patient up by it: a
// whole number and nothing else (blanks around it allowed) loads the
// patient; anything else, such as a number followed by text or a fraction,
// gets the screen's own not-found reaction and loads nobody. On both engines.
#include "iptransfer_fixture.h"

#include "common/ui/form.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class TypedPatientNumber : public transfertest::ScreensOnBothEngines {
protected:
    void SetUp() override
    {
        if (!startScreens({QStringLiteral("IP Registration"), QStringLiteral("IP Transfer"),
                           QStringLiteral("IP Discharge"), QStringLiteral("Doctors Module"),
                           QStringLiteral("Payments and Receipts"), QStringLiteral("Lab Report")}))
            return;
        transfertest::ward(QStringLiteral("GENERAL"), QStringLiteral("Ward A"));
        transfertest::bed(QStringLiteral("GENERAL"), QStringLiteral("Ward A"), QStringLiteral("1"), 300, 50);
        transfertest::patient(1002, QStringLiteral("Asha Rao"));
        transfertest::patient(1003, QStringLiteral("Ravi Kumar"));
        transfertest::admit(1003, 1, 1, QStringLiteral("Ward A"), QStringLiteral("1"));
    }
};

TEST_P(TypedPatientNumber, OnlyAWholeNumberLoadsAPatient)
{
    const struct {
        const char* form;
        const char* box;
        const char* typed;
        const char* messages;  // shown in turn, "|" between two; nullptr: nothing is shown
        const char* name;     // the name box afterwards
        const char* before = nullptr;  // a button pressed first
    } cases[] = {
        {"IPReg", "FRegno", "1002' or '1'='1", "Wrong Registration Number/ Patient Already Admited", ""},
        {"IPReg", "FRegno", "1002abc", "Wrong Registration Number/ Patient Already Admited", ""},
        {"IPReg", "FRegno", " 1002 ", nullptr, "Asha Rao"},
        {"IPTransfer", "FICode", "1003.7", "Invalid Patient ID", ""},
        {"IPTransfer", "FICode", "1003' or '1'='1", "Invalid Patient ID", ""},
        {"IPTransfer", "FICode", " 1003 ", nullptr, "Ravi Kumar"},
        {"IPDischarge", "FICode", "1003.7", "Invalid Patient ID", ""},
        {"IPDischarge", "FICode", "1003abc", "Invalid Patient ID", ""},
        {"IPDischarge", "FICode", " 1003 ", nullptr, "Ravi Kumar"},
        {"DocMod", "FRegno", "1002abc", "Patient Not Found|Enter the Reg No", ""},
        {"DocMod", "FRegno", " 1002 ", nullptr, "Asha Rao"},
        {"Payments", "FRegno", "1003abc", "Invalid Patient ID", "", "BInPatient"},
        {"Payments", "FRegno", " 1003 ", nullptr, "Ravi Kumar", "BInPatient"},
        {"LabRep", "FRFCode", "1002abc", nullptr, ""},
        {"LabRep", "FRFCode", " 1002 ", nullptr, "Asha Rao"},
    };
    for (const auto& c : cases) {
        const std::string what = std::string(c.form) + " \"" + c.typed + "\"";
        ui::forms().unloadAll();
        ui::Form* f = ui::forms().show(QString::fromLatin1(c.form));
        ASSERT_TRUE(f) << what;
        QApplication::setActiveWindow(f);
        if (c.before)
            f->find<QPushButton>(QString::fromLatin1(c.before))->click();
        ui::script::clearShown();
        auto* box = f->find<QLineEdit>(QString::fromLatin1(c.box));
        ASSERT_TRUE(box) << what;
        box->setFocus();
        box->clear();
        QTest::keyClicks(box, QString::fromLatin1(c.typed));
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(ui::script::shown(), c.messages ? QString::fromLatin1(c.messages).split(QLatin1Char('|')) : QStringList{})
            << what;
        EXPECT_EQ(f->find<QLineEdit>(QStringLiteral("FName"))->text(), QString::fromLatin1(c.name)) << what;
    }
}

TEST_ON_BOTH_ENGINES(TypedPatientNumber);

}  // namespace
