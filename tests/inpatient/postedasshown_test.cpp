// What a document posts is what its screen shows, and every box that
// becomes money is read as it was typed: driven through each screen as its
// clerk would, on both engines.
#include "documents_fixture.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

#include <functional>
#include <memory>

namespace {

using namespace documentstest;
using tst::scalar;

// Pastes `text` over what the box holds, with the mouse: its whole text
// selected, then "Paste" from its own context menu, as a clerk copies a
// figure from another window. No key is released in the box.
void pasteWithTheMouse(QLineEdit* box, const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    box->setFocus();
    box->setSelection(0, int(box->text().size()));
    const std::unique_ptr<QMenu> menu(box->createStandardContextMenu());
    QAction* paste = nullptr;
    for (QAction* a : menu->actions())
        if (a->text().remove(QLatin1Char('&')).startsWith(QLatin1String("Paste")))
            paste = a;
    ASSERT_TRUE(paste && paste->isEnabled()) << "no Paste in the box's menu";
    paste->trigger();
    ASSERT_EQ(box->text(), text);
}

// The same with the paste key.
void pasteWithTheKey(QLineEdit* box, const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(box->text(), text);
}

// Two voucher lines of one amount: cash in, a donation.
void voucherOf(const QString& amount)
{
    auto* f = open<billing::Payments>("Payments");
    QTest::keyClicks(f->FName, QStringLiteral("Lions Club"));
    for (const auto& [row, section, col] : {std::tuple{1, "CASH", 1}, std::tuple{2, "Donations", 2}}) {
        at(f->Fgrid, row, 0);
        QTest::keyClick(f->Fgrid, Qt::Key_Space);  // the section picker
        f->FLoad->setCurrentIndex(f->FLoad->findText(QString::fromLatin1(section)));
        QTest::keyClick(f->FLoad, Qt::Key_Return);
        at(f->Fgrid, row, col);
        QTest::keyClicks(f->Fgrid, amount);
    }
}

class DocumentsAsShown : public Documents {};

// A box that becomes money takes a plain number or nothing: "1,000" is
// said to be no number, naming the box, and 16 significant digits are said
// to be more than a number keeps; nothing is written and no figure beside
// the box shows what was never posted. Typed again as a plain number, the
// same document posts exactly that.
TEST_P(DocumentsAsShown, ABoxThatBecomesMoneyIsSavedAsTypedOrRefusedInWords)
{
    using registration::OPReg;
    const auto opSave = [] { QTest::mouseClick(open<OPReg>("OPReg")->BSave, Qt::LeftButton); };
    const auto opTotal = [] { return open<OPReg>("OPReg")->FTotal->text(); };
    const auto pharmacy = [] { return open<billing::PharmacyBilling>("PharmacyBilling"); };
    const auto serBill = [] { return open<billing::SerNlab>("SerBill"); };
    const auto serNlab = [] { return open<billing::SerNlab>("SerNlab"); };
    const auto payments = [] { return open<billing::Payments>("Payments"); };
    struct Case {
        const char* what;
        std::function<void(const QString&)> type;  // fills the document and types into its box
        std::function<QString()> shown;            // the figure beside the box
        std::function<void()> save;
        const char* typed;
        QString refusal;
        const char* retyped;
        QString posted;      // a query of what the retyped save posts
        QStringList postedRows;
    };
    const Case cases[] = {
        {"out-patient registration fee",
         [](const QString& t) { typeOver(opVisitTo(&OPReg::FRegFee), t); }, opTotal, opSave, "1,000",
         "Reg Fee must be a number as typed: \"1,000\"", "1000",
         "select GLedger, CrAmount from LedgerM where Code = 'OPREG' and DrCr = 'Cr' order by Icode",
         {"OP|1000", "Rao|200"}},
        {"out-patient consultation",
         [](const QString& t) { typeOver(opVisitTo(&OPReg::FConsult), t); }, opTotal, opSave, "1,500",
         "Consultation must be a number as typed: \"1,500\"", "1500",
         "select GLedger, CrAmount from LedgerM where Code = 'OPREG' and DrCr = 'Cr' order by Icode",
         {"OP|50", "Rao|1500"}},
        {"pharmacy concession",
         [&](const QString& t) { typeOver(pharmacyOf(QStringLiteral("520"))->FConcess, t); },
         [&] { return pharmacy()->FNetAmt->text(); }, [&] { QTest::mouseClick(pharmacy()->BSave, Qt::LeftButton); },
         "1,000", "Concession must be a number as typed: \"1,000\"", "1000",
         "select GLedger, DrAmount, CrAmount from LedgerM where Code = 'PHA' order by Icode",
         {"CONCESSION|1000|0", "CASH|300|0", "PHARMACY|0|1300"}},
        {"pharmacy concession of 16 digits",
         [&](const QString& t) { typeOver(pharmacyOf(QStringLiteral("520"))->FConcess, t); },
         [&] { return pharmacy()->FNetAmt->text(); }, [&] { QTest::mouseClick(pharmacy()->BSave, Qt::LeftButton); },
         "12345678901234.56", "Concession has more than 15 significant digits: \"12345678901234.56\"", "0.5",
         "select GLedger, DrAmount, CrAmount from LedgerM where Code = 'PHA' order by Icode",
         {"CONCESSION|0.5|0", "CASH|1299.5|0", "PHARMACY|0|1300"}},
        {"service billing concession",
         [](const QString& t) { typeOver(serviceBillOf("SerBill", QStringLiteral("10"))->FConcess, t); },
         [&] { return serBill()->FNetAmt->text(); }, [&] { QTest::mouseClick(serBill()->BSave, Qt::LeftButton); },
         "1,000", "Concession must be a number as typed: \"1,000\"", "1000",
         "select GLedger, DrAmount, CrAmount from LedgerM where Code = 'LABSC' order by DrCr, GLedger",
         {"LAB|0|1500", "SERVICE|0|0", "CASH|500|0", "CONCESSION|1000|0"}},
        {"services and laboratory concession",
         [](const QString& t) { typeOver(serviceBillOf("SerNlab", QStringLiteral("10"))->FConcess, t); },
         [&] { return serNlab()->FNetAmt->text(); }, [&] { QTest::mouseClick(serNlab()->BSave, Qt::LeftButton); },
         "1,000", "Concession must be a number as typed: \"1,000\"", "1000",
         "select GLedger, DrAmount, CrAmount from LedgerM where Code = 'LABSC' order by DrCr, GLedger",
         {"LAB|0|1500", "SERVICE|0|0", "CASH|500|0", "CONCESSION|1000|0"}},
        {"quick tariff add",
         [&](const QString& t) {
             serviceBillOf("SerNlab", QStringLiteral("1"));
             QTest::mouseClick(serNlab()->BNewService, Qt::LeftButton);
             QTest::keyClicks(serNlab()->FAddName, QStringLiteral("Suture"));
             typeOver(serNlab()->FAddAmount, t);
         },
         [] { return QString(); }, [&] { QTest::mouseClick(serNlab()->BAddSave, Qt::LeftButton); }, "1,500",
         "Amount must be a number as typed: \"1,500\"", "1500",
         "select Name, Rate from ServiceM where Name = 'Suture'", {"Suture|1500"}},
        {"journal voucher of 16 digits", [](const QString& t) { voucherOf(t); },
         [&] { return payments()->LDr->text(); }, [&] { QTest::mouseClick(payments()->BSave, Qt::LeftButton); },
         "12345678901234.56", "Debits of line 1 has more than 15 significant digits: \"12345678901234.56\"",
         "1234567890123.45", "select DrAmount, CrAmount from PaymentD order by Icode, DrAmount desc",
         {"1234567890123.45|0", "0|1234567890123.45"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.type(QString::fromUtf8(c.typed));
        EXPECT_EQ(c.shown(), QString());
        const QStringList before = written();
        ui::script::clearShown();
        printed.clear();
        c.save();
        EXPECT_EQ(ui::script::shown(), QStringList{c.refusal});
        EXPECT_EQ(written(), before);
        EXPECT_TRUE(printed.calls().isEmpty());

        // Typed again as a plain number: posted as typed.
        ui::forms().unloadAll();
        c.type(QString::fromLatin1(c.retyped));
        ui::script::clearShown();
        c.save();
        EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
        EXPECT_EQ(rowsOf(c.posted), c.postedRows);
        ui::forms().unloadAll();
        // The next case starts from the same site: no posting, no earlier visit.
        exec(QStringLiteral("delete from LedgerM where Active = 'T'"));
        exec(QStringLiteral("delete from RegD where Pstatus = 'OP'"));
    }
}

// Every figure a bill shows follows every change of its boxes and cells,
// a concession pasted with the mouse as much as one typed; Save posts
// exactly the figures on the screen at that moment, to the cent the journal
// holds: 1.5 visits at 33.33 show 50 and post 50, twice 100.
TEST_P(DocumentsAsShown, WhatIsPostedIsWhatTheScreenShows)
{
    struct Case {
        const char* what;
        std::function<QStringList()> enter;  // fills the bill; the figures it shows
        QStringList shown;
        std::function<void()> save;
        const char* code;
        QStringList posted;  // ledger, debit, credit
    };
    const auto serviceBill = [](const char* form, void (*paste)(QLineEdit*, const QString&)) {
        return [form, paste] {
            billing::SerNlab* f = serviceBillOf(form, QStringLiteral("10"));
            paste(f->FConcess, QStringLiteral("100"));
            return QStringList{f->FTotal->text(), f->FConcess->text(), f->FNetAmt->text()};
        };
    };
    const auto saveBill = [](const char* form) {
        return [form] { QTest::mouseClick(open<billing::SerNlab>(form)->BSave, Qt::LeftButton); };
    };
    const QStringList serviceShown{"1500.00", "100", "1400.00"};
    const QStringList servicePosted{"CASH|1400|0", "CONCESSION|100|0", "LAB|0|1500", "SERVICE|0|0"};
    const Case cases[] = {
        {"service billing, concession pasted with the mouse", serviceBill("SerBill", pasteWithTheMouse), serviceShown,
         saveBill("SerBill"), "LABSC", servicePosted},
        {"services and laboratory, concession pasted with the mouse", serviceBill("SerNlab", pasteWithTheMouse),
         serviceShown, saveBill("SerNlab"), "LABSC", servicePosted},
        {"service billing, concession pasted with the key", serviceBill("SerBill", pasteWithTheKey), serviceShown,
         saveBill("SerBill"), "LABSC", servicePosted},
        {"pharmacy, concession pasted with the mouse",
         [] {
             billing::PharmacyBilling* f = pharmacyOf(QStringLiteral("600"));
             pasteWithTheMouse(f->FConcess, QStringLiteral("100"));
             return QStringList{f->FTotal->text(), f->FConcess->text(), f->FNetAmt->text()};
         },
         {"1500.00", "100", "1400.00"},
         [] { QTest::mouseClick(open<billing::PharmacyBilling>("PharmacyBilling")->BSave, Qt::LeftButton); }, "PHA",
         {"CONCESSION|100|0", "CASH|1400|0", "PHARMACY|0|1500"}},
        {"out-patient consultation pasted with the mouse",
         [] {
             QLineEdit* consult = opVisitTo(&registration::OPReg::FConsult);
             pasteWithTheMouse(consult, QStringLiteral("1500"));
             auto* f = open<registration::OPReg>("OPReg");
             return QStringList{f->FRegFee->text(), f->FConsult->text(), f->FTotal->text()};
         },
         {"50.00", "1500", "1550.00"},
         [] { QTest::mouseClick(open<registration::OPReg>("OPReg")->BSave, Qt::LeftButton); }, "OPREG",
         {"OP|0|50", "Rao|0|1500", "CASH|50|0", "CASH|1500|0"}},
        {"doctors' visits, 1.5 visits at 33.33 twice",
         [] {
             auto* f = open<inpatient::DocVisit>("DocVisit");
             typeOver(f->FRFICode, QStringLiteral("1005"));
             QTest::keyClick(f->FRFICode, Qt::Key_Return);
             for (int row : {1, 2}) {
                 pick(f->LDoctor, QStringLiteral("Dr Rao"));
                 at(f->Fgrid, row, 3);
                 QTest::keyClick(f->Fgrid, Qt::Key_Space);  // the visit-type list
                 pick(f->LVisitType, QStringLiteral("First Visit"));
                 at(f->Fgrid, row, 4);
                 for (int i = 0; i < 3; ++i)
                     QTest::keyClick(f->Fgrid, Qt::Key_Backspace);
                 QTest::keyClicks(f->Fgrid, QStringLiteral("33.33"));
                 at(f->Fgrid, row, 2);
                 QTest::keyClicks(f->Fgrid, QStringLiteral("1.5"));
             }
             return QStringList{f->Fgrid->textMatrix(1, 5), f->Fgrid->textMatrix(2, 5), f->FTotalAmount->text()};
         },
         {"50", "50", "100"},
         [] { QTest::mouseClick(open<inpatient::DocVisit>("DocVisit")->BSave, Qt::LeftButton); }, "DOCVISIT",
         {"Sundary Debtors|100|0", "DOCVISIT|0|100"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec(QStringLiteral("delete from LedgerM where Active = 'T'"));
        EXPECT_EQ(c.enter(), c.shown);
        ui::script::clearShown();
        c.save();
        EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
        EXPECT_EQ(rowsOf(QStringLiteral("select GLedger, DrAmount, CrAmount from LedgerM where Code = ? order by Icode, "
                                        "DrCr desc, GLedger"),
                         {QString::fromLatin1(c.code)}),
                  c.posted);
        ui::forms().unloadAll();
    }
    // The doctors' visits header and lines hold what the screen showed.
    EXPECT_EQ(rowsOf(QStringLiteral("select TotalAmount from DoctorVisitM")), QStringList{"100"});
    EXPECT_EQ(rowsOf(QStringLiteral("select Slno, NoVisits, Rate, Amount from DoctorVisitD order by Slno")),
              (QStringList{"1|1.5|33.33|50", "2|1.5|33.33|50"}));
}

// One patient per document on the pharmacy bill as on every screen: a
// number box that is not the loaded patient's, or holds no number ("1002x"
// typed without Enter), bills nobody, in the words of the other screens; a
// box left empty names no patient either, and a bill on credit must be owed
// by one.
TEST_P(DocumentsAsShown, ThePharmacyBillIsForThePatientItsNumberBoxHolds)
{
    const QString pressEnter = QStringLiteral("Press Enter in the patient number to load the patient");
    const QString noDebtor = QStringLiteral("A bill on credit must be owed by a patient: press Enter in the patient "
                                            "number to load the patient, or tick Outside Patient.");
    const auto loadAsha = [](billing::PharmacyBilling* f) {
        typeOver(f->FRFCode, QStringLiteral("1002"));
        QTest::keyClick(f->FRFCode, Qt::Key_Return);
    };
    const struct {
        const char* what;
        std::function<void(billing::PharmacyBilling*)> number;
        QString refusal;  // empty: saved
        const char* patient;
    } cases[] = {
        {"1002x typed, never looked up", [](auto* f) { typeOver(f->FRFCode, QStringLiteral("1002x")); }, pressEnter, ""},
        {"1002 loaded, 1002x typed over it",
         [&](auto* f) {
             loadAsha(f);
             typeOver(f->FRFCode, QStringLiteral("1002x"));
         },
         pressEnter, ""},
        {"1002 loaded, 1005 typed over it",
         [&](auto* f) {
             loadAsha(f);
             typeOver(f->FRFCode, QStringLiteral("1005"));
         },
         pressEnter, ""},
        {"1002 loaded, the box emptied",
         [&](auto* f) {
             loadAsha(f);
             f->FRFCode->setFocus();
             f->FRFCode->selectAll();
             QTest::keyClick(f->FRFCode, Qt::Key_Delete);
         },
         pressEnter, ""},
        {"1002 loaded", loadAsha, {}, "1002"},
        {"nothing typed", [](auto*) {}, noDebtor, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* f = open<billing::PharmacyBilling>("PharmacyBilling");
        ASSERT_FALSE(f->FOUT->isChecked());
        c.number(f);
        if (f->FName->text().isEmpty())
            QTest::keyClicks(f->FName, QStringLiteral("Someone"));
        pick(f->LItems, QStringLiteral("Paracetamol"));
        QTest::keyClicks(f->Fgrid, QStringLiteral("2"));
        QTest::mouseClick(f->FCredit, Qt::LeftButton, {}, QPoint(4, f->FCredit->height() / 2));
        ASSERT_TRUE(f->FCredit->isChecked());
        const QString typed = f->FRFCode->text();
        if (tst::pressSave([&] { QTest::mouseClick(f->BSave, Qt::LeftButton); }, c.refusal, written, printed)) {
            EXPECT_EQ(f->FRFCode->text(), typed);
            EXPECT_EQ(QApplication::focusWidget(), f->FRFCode);
        } else {
            EXPECT_EQ(rowsOf(QStringLiteral("select RFICode, OUT from PharmacyM")), QStringList{QString::fromLatin1(c.patient) + "|0"});
            EXPECT_EQ(rowsOf(QStringLiteral("select distinct RFCode from LedgerM where Code = 'PHA'")),
                      QStringList{QString::fromLatin1(c.patient)});
        }
        ui::forms().unloadAll();
        exec(QStringLiteral("delete from LedgerM where Code = 'PHA'"));
        exec(QStringLiteral("delete from PharmacyD"));
        exec(QStringLiteral("delete from PharmacyM"));
    }
}

TEST_ON_BOTH_ENGINES(DocumentsAsShown);

}  // namespace
