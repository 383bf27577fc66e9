// A payment against an admission on a database that `corvalenta
// --first-day` made, taken as the accounts clerk takes it on the journal
// voucher screen, and the papers of the discharge screen that then show it.
#include "kit_fixture.h"

#include "support/dropdown.h"

#include "billing/payments.h"
#include "common/ui/flexgrid.h"
#include "inpatient/ipdischarge.h"
#include "shell/firstday.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

using namespace kittest;

namespace {

class FirstDayPayment : public tst::DbTest {
protected:
    void SetUp() override
    {
        tst::DbTest::SetUp();
        if (IsSkipped())
            return;
        reports::setOutputFolder(out_.path());
        ui::forms().add<billing::Payments>(QStringLiteral("Payments"));
        ui::forms().add<inpatient::IPDischarge>(QStringLiteral("IPDischarge"));
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            Session::logout();
            ui::forms().unloadAll();
            reports::setOutputFolder({});
        }
        tst::DbTest::TearDown();
    }

    // `corvalenta --first-day` answered on its terminal: su's password
    // twice, every right, the master password twice, the hospital's details.
    static void firstDay()
    {
        QStringList answers = {"Su#pass1", "Su#pass1", "", "Master#9", "Master#9", "City General Hospital",
                               "12 Main Road", "Chennai 600040", "care@citygeneral.example"};
        QStringList said;
        const int code = shell::firstDayDialogue(
            [&](const QString&, bool) { return answers.isEmpty() ? QString() : answers.takeFirst(); },
            [&](const QString& line) { said << line; }, QStringLiteral(SITE_DATA_DIR));
        ASSERT_EQ(code, 0) << said.join(QLatin1Char('\n')).toStdString();
    }

    static QString printed()
    {
        QFile f(reports::outputFilePath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<nothing printed>");
    }
    // The printed lines, their blanks at both ends trimmed.
    static QStringList printedLines()
    {
        QStringList lines = printed().split(QStringLiteral("\r\n"));
        for (QString& l : lines)
            l = l.trimmed();
        return lines;
    }

    QTemporaryDir out_;
};

// 2 days in a bed at 500 with nursing at 100: 1200 of charges, of which the
// patient pays 1000 on the voucher screen.
TEST_P(FirstDayPayment, APaymentTakenOnTheVoucherScreenShowsOnTheDischargePapers)
{
    ASSERT_NO_FATAL_FAILURE(firstDay());
    tst::bed({.company = QStringLiteral("GENERAL"),
              .ward = QStringLiteral("GENERAL WARD"),
              .bedNo = QStringLiteral("G1"),
              .charges = 500,
              .nCharges = 100});
    tst::logIn(QStringLiteral("cashier1"), {QStringLiteral("Login"), QStringLiteral("Patient Registration"),
                                            QStringLiteral("Payments and Receipts"), QStringLiteral("IP Discharge")});
    const QString name = QStringLiteral("LAKSHMI NARAYAN");
    const int patient = registerPatient(name, QStringLiteral("F"), QStringLiteral("01/01/1986"),
                                        QStringLiteral("4 Beach Road"), QStringLiteral("NARAYAN"));
    const Admitted a = admit(patient, name, QStringLiteral("12/12/2026"), QStringLiteral("08:00"));

    // The voucher: mode "In Patient", the patient's number and Enter, then
    // each line's section picked from the list floated over the grid and
    // its amounts typed, each ended by Enter.
    auto* v = dynamic_cast<billing::Payments*>(ui::forms().show(QStringLiteral("Payments")));
    ASSERT_NE(v, nullptr);
    QApplication::setActiveWindow(v);
    QTest::mouseClick(v->BInPatient, Qt::LeftButton);
    EXPECT_EQ(tst::itemsOf(v->FLoad), (QStringList{"CASH", "IP Bill Settlement"}));
    v->FRegno->setFocus();
    QTest::keyClicks(v->FRegno, QString::number(patient));
    QTest::keyClick(v->FRegno, Qt::Key_Return);
    EXPECT_EQ(tst::itemsOf(v->FRef), QStringList{QString::number(a.episode)});
    EXPECT_EQ(v->FStatus->text(), QStringLiteral("ADMITTED"));
    EXPECT_EQ(v->FName->text(), name);
    ASSERT_TRUE(v->Fgrid->hasFocus());
    const auto line = [&](const QString& section, const QString& debit, const QString& credit) {
        QTest::keyClick(v->Fgrid, Qt::Key_Space);  // a key in column 0 floats the picker over the cell
        ASSERT_TRUE(v->FLoad->hasFocus());
        {
            const tst::DesktopFocusReturn back(v->FLoad);
            tst::clickEntry(v->FLoad, section);
        }
        QTest::keyClick(v->FLoad, Qt::Key_Return);
        QTest::keyClicks(v->Fgrid, debit);
        QTest::keyClick(v->Fgrid, Qt::Key_Return);
        QTest::keyClicks(v->Fgrid, credit);
        QTest::keyClick(v->Fgrid, Qt::Key_Return);
    };
    ASSERT_NO_FATAL_FAILURE(line(QStringLiteral("CASH"), QStringLiteral("1000"), QString()));
    ASSERT_NO_FATAL_FAILURE(line(QStringLiteral("IP Bill Settlement"), QString(), QStringLiteral("1000")));
    EXPECT_EQ(v->LDr->text(), QStringLiteral("1000"));
    EXPECT_EQ(v->LBalance->text(), QStringLiteral("0"));
    QTest::keyClicks(v->FNarration, QStringLiteral("payment towards the in-patient bill"));
    QTest::keyClick(v->FNarration, Qt::Key_Return);
    ASSERT_TRUE(v->BSave->hasFocus());
    QTest::keyClick(v->BSave, Qt::Key_Space);
    EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::shown().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(v->mode(), QStringLiteral("ALL"));  // saved and cleared

    const int receipt = tst::scalar(QStringLiteral("select max(ReceiptNo) from LedgerM")).toInt();
    const QString p = QString::number(patient), e = QString::number(a.episode), r = QString::number(receipt);
    EXPECT_EQ(tst::rowsOf(QStringLiteral("select trim(Type), Receiptno, Regno, RefNo, trim(Particulars), cast(DrAmount "
                                         "as integer), cast(CrAmount as integer), trim(Naration) from PaymentD order by 5")),
              (QStringList{"In Patient|" + r + "|" + p + "|" + e + "|CASH|1000|0|Being payment towards the in-patient bill",
                           "In Patient|" + r + "|" + p + "|" + e + "|IP Bill Settlement|0|1000|Being payment towards "
                                                                   "the in-patient bill"}));
    EXPECT_EQ(tst::rowsOf(QStringLiteral("select trim(Code), RFCode, trim(DrCr), trim(GLedger), trim(Particulars), "
                                         "cast(DrAmount as integer), cast(CrAmount as integer) from LedgerM where "
                                         "ReceiptNo = ? order by 3"),
                          {receipt}),
              (QStringList{"SPECIAL|" + p + "|Cr|In Patient|IP Bill Settlement|0|1000",
                           "SPECIAL|" + p + "|Dr|In Patient|CASH|1000|0"}));

    // The discharge screen: the patient's number and Enter, the bill type
    // picked from its list, "Process IP Bill".
    auto* d = dynamic_cast<inpatient::IPDischarge*>(ui::forms().show(QStringLiteral("IPDischarge")));
    ASSERT_NE(d, nullptr);
    const auto print = [&](const QString& bill) {
        QApplication::setActiveWindow(d);
        d->FICode->setFocus();
        d->FICode->selectAll();
        QTest::keyClicks(d->FICode, p);
        QTest::keyClick(d->FICode, Qt::Key_Return);
        ASSERT_EQ(d->FRDICode->text(), e);
        tst::clickEntry(d->BType, bill);
        ASSERT_EQ(d->BType->currentText(), bill);
        QTest::mouseClick(d->BBill, Qt::LeftButton);
        EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::shown().join(QLatin1Char('|')).toStdString();
    };
    ASSERT_NO_FATAL_FAILURE(print(QStringLiteral("IP BILL8")));
    const QString certificate = printed();
    EXPECT_TRUE(certificate.contains(QStringLiteral("DISCHARGE CERTIFICATE"))) << certificate.toStdString();
    EXPECT_TRUE(certificate.contains(QStringLiteral("Of the charges of 1200.00, 1000.00 are paid and 200.00 is due.")))
        << certificate.toStdString();
    EXPECT_FALSE(certificate.contains(QStringLiteral("No payment is recorded"))) << certificate.toStdString();

    // The interim bill: the payment and the balance under its total.
    ASSERT_NO_FATAL_FAILURE(print(QStringLiteral("IP BILL9")));
    const QStringList interim = printedLines();
    EXPECT_EQ(interim.filter(QStringLiteral("INTERIM BILL")).size(), 1) << printed().toStdString();
    EXPECT_EQ(interim.filter(QRegularExpression(QStringLiteral("^(Paid|Balance)"))),
              (QStringList{QStringLiteral("Paid in cash against the admission").leftJustified(68) + QStringLiteral("1000.00"),
                           QStringLiteral("Balance due").leftJustified(68) + QStringLiteral("200.00")}))
        << printed().toStdString();

    ASSERT_NO_FATAL_FAILURE(print(QStringLiteral("IP BILL10")));
    const QStringList statement = printedLines();
    const QString text = statement.join(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("STATEMENT OF ACCOUNT"))) << text.toStdString();
    // The payment on the voucher's date, after the bed and nursing lines,
    // its amount in the column of payments.
    EXPECT_EQ(statement.filter(QStringLiteral("Paid in cash")),
              QStringList{QStringLiteral("3 14/12/2026  ") + QStringLiteral("Paid in cash, voucher %1").arg(r).leftJustified(50)
                          + QStringLiteral("1000.00")})
        << text.toStdString();
    EXPECT_EQ(statement.filter(QStringLiteral("Balance due")),
              QStringList{QStringLiteral("Balance due").leftJustified(55) + QStringLiteral("200.00")})
        << text.toStdString();
}

TEST_ON_BOTH_ENGINES(FirstDayPayment);

}  // namespace
