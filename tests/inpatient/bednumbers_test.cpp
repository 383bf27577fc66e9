// One bed, one patient, on both engines: bed numbers stored with blanks
// around them (" 7", "7 ", as an older bed master kept what was typed) are
// the bed the screens show as "7" in the admission, the transfer, the
// discharge and the status board, and the bed master stores new numbers
// without the blanks.
#include "admission_fixture.h"
#include "iptransfer_fixture.h"
#include "support/printed.h"

#include "common/clock.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "inpatient/ipdischarge.h"
#include "inpatient/ippstat.h"
#include "inpatient/ipreg.h"
#include "inpatient/iptransfer.h"
#include "masters/bedm.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using tst::itemsOf;
using tst::rowsOf;
using tst::scalar;

namespace {

class BedNumbers : public transfertest::ScreensOnBothEngines {
protected:
    void SetUp() override
    {
        if (!startScreens({QStringLiteral("IP Registration"), QStringLiteral("IP Transfer"), QStringLiteral("IP Discharge"),
                           QStringLiteral("IP Status"), QStringLiteral("Bed Master")}))
            return;
        iptest::ward(QStringLiteral("GENERAL"), QStringLiteral("Ward A"), 10);
        iptest::ward(QStringLiteral("INSURANCE"), QStringLiteral("Ward A"), 10);
        // Bed 7 as two categories' rows were typed, and two plain beds.
        iptest::bed(QStringLiteral("GENERAL"), QStringLiteral("Ward A"), QStringLiteral(" 7"), 150, 60, 5);
        iptest::bed(QStringLiteral("INSURANCE"), QStringLiteral("Ward A"), QStringLiteral("7 "), 300, 80, 20);
        iptest::bed(QStringLiteral("GENERAL"), QStringLiteral("Ward A"), QStringLiteral("8"), 100, 40, 0);
        iptest::bed(QStringLiteral("GENERAL"), QStringLiteral("Ward A"), QStringLiteral("9 "), 120, 45, 2);
        iptest::doctor(QStringLiteral("Dr Iyer"), QStringLiteral("Ortho"));
        iptest::patient(1003, QStringLiteral("Ravi Rao"), QStringLiteral("T"));
        iptest::patient(1004, QStringLiteral("Mary Das"), QStringLiteral("T"));
    }

    // The admission screen filled for a patient up to the bed, bed list as offered.
    static QStringList admitUpToBed(inpatient::IPReg* f, int patient, const QString& bed)
    {
        typeEnter(f->FRegno, QString::number(patient));
        choose(f->FCompany, QStringLiteral("GENERAL"));
        QTest::keyClick(f->FWard, Qt::Key_Return);
        const QStringList offered = itemsOf(f->FBedno);
        choose(f->FBedno, bed);
        return offered;
    }
    // Occupied|Ailgnment of each current row of the bed, by category.
    static QStringList bedRows(const QString& bed)
    {
        return rowsOf(QStringLiteral("select Company, Occupied, Ailgnment from BedM where Active = 'T' and "
                                     "trim(bedNo) = ? order by Company"),
                      {bed});
    }

    // The admission receipt and the bill are recorded, not shown in a report window.
    tst::PrintedDocuments printed;
};

TEST_P(BedNumbers, AnAdmittedBedIsOccupiedInEveryCategoryAndNotOfferedAgain)
{
    auto* f = open<inpatient::IPReg>("IPReg");
    EXPECT_EQ(admitUpToBed(f, 1003, QStringLiteral("7")), (QStringList{"7", "7", "8", "9"}));
    // The rates of the bed come from the chosen category's row.
    EXPECT_EQ(f->Charges->text(), QStringLiteral("150"));
    EXPECT_EQ(f->nCharges->text(), QStringLiteral("60"));
    EXPECT_EQ(f->Others->text(), QStringLiteral("5"));
    QTest::mouseClick(f->BSave, Qt::LeftButton);
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
    EXPECT_EQ(bedRows(QStringLiteral("7")), (QStringList{"GENERAL|T|Fever", "INSURANCE|T|Fever"}));
    EXPECT_EQ(rowsOf(QStringLiteral("select RFIcode, Bedno, Charges, NCharges, Others from IPPatientD")),
              QStringList{"1003|7|150|60|5"});

    // The next patient is not offered bed 7.
    EXPECT_EQ(admitUpToBed(f, 1004, QStringLiteral("8")), (QStringList{"8", "9"}));

    // The status board shows it taken.
    auto* board = open<inpatient::IPPStat>("IPPStat");
    board->FWard->setCurrentIndex(board->FWard->findText(QStringLiteral("Ward A")));
    QTest::mouseClick(board->BBed, Qt::LeftButton);
    QStringList map;
    for (const QPushButton* b : board->BA)
        if (!b->isHidden())
            map << b->text() + (b->isEnabled() ? QString() : QStringLiteral("-"));
    EXPECT_EQ(map, (QStringList{"7-", "8", "9"}));
}

TEST_P(BedNumbers, ABedSomeoneLiesInIsRefusedEvenWhereItsRowsSayFree)
{
    // Left by an earlier admission whose occupying update missed the bed's rows.
    transfertest::admit(1003, 1, 1, QStringLiteral("Ward A"), QStringLiteral("8"));
    tst::exec(QStringLiteral("update BedM set Occupied = 'F' where trim(bedNo) = '8'"));
    auto* f = open<inpatient::IPReg>("IPReg");
    admitUpToBed(f, 1004, QStringLiteral("8"));
    ui::script::clearShown();
    QTest::mouseClick(f->BSave, Qt::LeftButton);
    EXPECT_EQ(ui::script::shown(), QStringList{"Bed already Occupied. Select another Bed"});
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from IPPatientD")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select Status from RegM where Icode = 1004")).toString(), QStringLiteral("T"));
}

TEST_P(BedNumbers, TransferAndDischargeMoveAndFreeTheBedWhateverItsBlanks)
{
    auto* f = open<inpatient::IPReg>("IPReg");
    admitUpToBed(f, 1003, QStringLiteral("7"));
    QTest::mouseClick(f->BSave, Qt::LeftButton);
    ASSERT_EQ(bedRows(QStringLiteral("7")), (QStringList{"GENERAL|T|Fever", "INSURANCE|T|Fever"}));
    // The transfer and the discharge below are saved a day later, after the
    // moments they are dated.
    Clock::set(QDateTime(QDate(2026, 12, 15), QTime(12, 0)));

    auto* t = open<inpatient::IPTransfer>("IPTransfer");
    typeEnter(t->FICode, QStringLiteral("1003"));
    const int w = t->FWard->findText(QStringLiteral("Ward A"));
    t->FWard->setCurrentIndex(w);
    emit t->FWard->activated(w);
    QPushButton* nine = nullptr;
    for (QPushButton* b : t->BA)
        if (!b->isHidden() && b->text() == QLatin1String("9"))
            nine = b;
    ASSERT_TRUE(nine);
    QTest::mouseClick(nine, Qt::LeftButton);
    t->FDOD->setText(QStringLiteral("14/12/2026"));
    t->FTOD->setText(QStringLiteral("12:00"));
    ui::script::clearShown();
    QTest::mouseClick(t->BTransfer, Qt::LeftButton);
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
    EXPECT_EQ(bedRows(QStringLiteral("7")), (QStringList{"GENERAL|F|Fever", "INSURANCE|F|Fever"}));
    EXPECT_EQ(bedRows(QStringLiteral("9")), QStringList{"GENERAL|T|"});
    EXPECT_EQ(rowsOf(QStringLiteral("select Bedno, Status, Charges, NCharges, Others from IPPatientD order by ICode")),
              (QStringList{"7|TRANSFER|150|60|5", "9|ADMITTED|120|45|2"}));

    auto* d = open<inpatient::IPDischarge>("IPDischarge");
    typeEnter(d->FICode, QStringLiteral("1003"));
    d->FDOD->setText(QStringLiteral("15/12/2026"));
    d->FTOD->setText(QStringLiteral("10:00"));
    QTest::mouseClick(d->BBill, Qt::LeftButton);
    QTest::mouseClick(d->BDischarge, Qt::LeftButton);
    EXPECT_EQ(bedRows(QStringLiteral("9")), QStringList{"GENERAL|F|"});
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from BedM where Occupied = 'T'")).toInt(), 0);
}

TEST_P(BedNumbers, TheBedMasterStoresBedNumbersWithoutBlanks)
{
    iptest::ward(QStringLiteral("GENERAL"), QStringLiteral("Ward C"), 2);
    auto* f = open<masters::BedM>("BedM");
    f->FCompany->setCurrentIndex(f->FCompany->findText(QStringLiteral("GENERAL")));
    f->FWard->setCurrentIndex(f->FWard->findText(QStringLiteral("Ward C")));
    ASSERT_EQ(f->bedno->count(), 2);
    const QStringList typed{QStringLiteral(" 21 "), QStringLiteral("22  ")};
    for (int row = 0; row < 2; ++row) {
        QTest::mouseClick(f->bedno->viewport(), Qt::LeftButton, {},
                          f->bedno->visualItemRect(f->bedno->item(row)).center());
        QTest::keyClicks(f->TbedNo, typed[row]);
    }
    QTest::mouseClick(f->BSave, Qt::LeftButton);
    EXPECT_EQ(rowsOf(QStringLiteral("select '[' || bedNo || ']' from BedM where Active = 'T' and Ward = 'Ward C' "
                                    "order by ICode")),
              (QStringList{"[21]", "[22]"}));
}

TEST_ON_BOTH_ENGINES(BedNumbers);

}  // namespace
