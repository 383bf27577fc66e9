// No document pays money out unless it says so, and no debt is owed by
// nobody: a bill on credit names its debtor, a visit's fee is never below
// 0, and a concession never takes a sale below 0 nor adds to what a return
// pays back. Each refusal is said in words naming what to correct, writes
// nothing and prints nothing, and no figure beside the box shows what was
// never posted. Driven through each screen as its clerk would, on both
// engines.
#include "documents_fixture.h"

#include <functional>

namespace {

using namespace documentstest;

class NoMoneyOut : public Documents {};

// In number mode with the number box empty (as every services bill starts,
// and as the pharmacy bill is before its outside-patient tick), a bill on
// credit would be owed by patient 0, who is nobody: it is refused in words
// that say what to do, with the focus in the number box. The same bill in
// cash, an outside patient's bill on credit and a loaded patient's bill on
// credit are saved, each owed by whom it names.
TEST_P(NoMoneyOut, ABillOnCreditIsOwedByThePatientLoadedOrTheOutsidePatientNamed)
{
    const QString noDebtor = QStringLiteral("A bill on credit must be owed by a patient: press Enter in the patient "
                                            "number to load the patient, or tick Outside Patient.");
    // Two of CBC, or of Paracetamol, for `who`, on credit or in cash; the
    // bill's Save button.
    const auto services = [](const char* form, Who who, bool credit) {
        return [=] {
            billing::SerNlab* f = serviceBillOf(form, QStringLiteral("2"), who);
            if (credit)
                tick(f->FCredit);
            return f->BSave;
        };
    };
    const auto pharmacy = [](Who who) {
        return [=] {
            billing::PharmacyBilling* f = pharmacyOf(QStringLiteral("2"), who);
            EXPECT_EQ(f->FOUT->isChecked(), who == Who::Outside);
            tick(f->FCredit);
            return f->BSave;
        };
    };
    const struct {
        const char* what;
        std::function<QPushButton*()> fill;
        QString refusal;              // empty: saved
        QStringList debtors = {};     // then: GLedger and RFCode of the journal's debit lines
    } cases[] = {
        {"service billing, nobody loaded, on credit", services("SerBill", Who::Nobody, true), noDebtor},
        {"services and laboratory, nobody loaded, on credit", services("SerNlab", Who::Nobody, true), noDebtor},
        {"pharmacy, nobody loaded, on credit", pharmacy(Who::Nobody), noDebtor},
        {"services and laboratory, nobody loaded, in cash", services("SerNlab", Who::Nobody, false), {},
         {"CASH|0", "CONCESSION|0"}},
        {"services and laboratory, 1002 loaded, on credit", services("SerNlab", Who::Patient1002, true), {},
         {"CONCESSION|1002", "Sundary Debtors|1002"}},
        {"services and laboratory, an outside patient on credit", services("SerNlab", Who::Outside, true), {},
         {"CONCESSION|0", "Sundary Debtors|0"}},
        {"pharmacy, an outside patient on credit", pharmacy(Who::Outside), {}, {"CONCESSION|0", "Sundary Debtors|0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QPushButton* save = c.fill();
        if (tst::pressSave([&] { QTest::mouseClick(save, Qt::LeftButton); }, c.refusal, written, printed)) {
            EXPECT_EQ(QApplication::focusWidget(), save->window()->findChild<QLineEdit*>(QStringLiteral("FRFCode")));
        } else {
            EXPECT_EQ(rowsOf(QStringLiteral("select GLedger, RFCode from LedgerM where Active = 'T' and DrCr = 'Dr' "
                                            "order by GLedger")),
                      c.debtors);
        }
        ui::forms().unloadAll();
        exec(QStringLiteral("delete from LedgerM where Active = 'T'"));
    }
    // The outside patient's services bill is marked as such, the others are not.
    EXPECT_EQ(rowsOf(QStringLiteral("select RFCode, Fout, fcredit from LabServiceM order by ICode")),
              (QStringList{"0|0|0", "1002|0|1", "0|1|1"}));
}

// A fee typed below 0 on the out-patient visit, and a concession past what
// the bill allows (more than a sale's total, cash or credit, or anything
// added to what a return pays back), are refused naming the box; the
// total or net amount beside it shows nothing. A concession up to the
// total, the rounding concession and a return are saved as shown.
TEST_P(NoMoneyOut, NoFeeBelowZeroAndNoConcessionThatPaysMoneyOut)
{
    using registration::OPReg;
    using Filled = std::pair<QLineEdit*, QPushButton*>;  // the figure shown beside the box, and Save
    const auto fee = [](QLineEdit* OPReg::*box, const char* typed) {
        return [=] {
            typeOver(opVisitTo(box), QString::fromLatin1(typed));
            auto* f = open<OPReg>("OPReg");
            return Filled{f->FTotal, f->BSave};
        };
    };
    // CBC at 150 x `tests` for `who`, `concession` typed ("": the automatic one).
    const auto services = [](const char* form, const char* tests, Who who, bool credit, const char* concession) {
        return [=] {
            billing::SerNlab* f = serviceBillOf(form, QString::fromLatin1(tests), who);
            if (credit)
                tick(f->FCredit);
            if (*concession)
                typeOver(f->FConcess, QString::fromLatin1(concession));
            return Filled{f->FNetAmt, f->BSave};
        };
    };
    // Paracetamol at 2.50 x `tablets` for a walk-in.
    const auto pharmacy = [](const char* tablets, bool credit, const char* concession) {
        return [=] {
            billing::PharmacyBilling* f = pharmacyOf(QString::fromLatin1(tablets));
            if (credit)
                tick(f->FCredit);
            if (*concession)
                typeOver(f->FConcess, QString::fromLatin1(concession));
            return Filled{f->FNetAmt, f->BSave};
        };
    };
    const auto tooMuch = [](const char* concession, const char* total, const char* out, const char* beyond = "") {
        return QStringLiteral("The Concession of %1 is more than the bill's Total of %2 allows: the bill would pay out "
                              "%3%4. Correct the Concession.")
            .arg(QLatin1String(concession), QLatin1String(total), QLatin1String(out), QLatin1String(beyond));
    };
    const struct {
        const char* what;
        std::function<Filled()> fill;
        QString refusal;  // empty: saved
        const char* shown;
        const char* code;
        QStringList posted = {};  // then: GLedger, DrAmount, CrAmount of its journal lines
    } cases[] = {
        {"consultation -200", fee(&OPReg::FConsult, "-200"), "Consultation cannot be negative: \"-200\"", "", "OPREG"},
        {"registration fee -50", fee(&OPReg::FRegFee, "-50"), "Reg Fee cannot be negative: \"-50\"", "", "OPREG"},
        {"service billing, 2000 off 1500 in cash", services("SerBill", "10", Who::Nobody, false, "2000"),
         tooMuch("2000.00", "1500.00", "500.00"), "", "LABSC"},
        {"services and laboratory, 2000 off 1500 on credit",
         services("SerNlab", "10", Who::Patient1002, true, "2000"), tooMuch("2000.00", "1500.00", "500.00"), "",
         "LABSC"},
        {"pharmacy, 1500 off 1300 in cash", pharmacy("520", false, "1500"), tooMuch("1500.00", "1300.00", "200.00"),
         "", "PHA"},
        {"pharmacy, 1500 off 1300 on credit", pharmacy("520", true, "1500"), tooMuch("1500.00", "1300.00", "200.00"),
         "", "PHA"},
        {"pharmacy, a return of 520 with 100 off", pharmacy("-520", false, "100"),
         tooMuch("100.00", "-1300.00", "100.00", " more than its returns"), "", "PHA"},
        {"service billing, 1500 off 1500", services("SerBill", "10", Who::Nobody, false, "1500"), {}, "0.00", "LABSC",
         {"CASH|0|0", "CONCESSION|1500|0", "LAB|0|1500", "SERVICE|0|0"}},
        {"pharmacy, 5 tablets: 12.50 rounded to 12", pharmacy("5", false, ""), {}, "12.00", "PHA",
         {"CASH|12|0", "CONCESSION|0.5|0", "PHARMACY|0|12.5"}},
        {"pharmacy, a return of 5 tablets: -12.50 rounded to -12", pharmacy("-5", false, ""), {}, "-12.00", "PHA",
         {"CASH|-12|0", "CONCESSION|-0.5|0", "PHARMACY|0|-12.5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [figure, save] = c.fill();
        EXPECT_EQ(figure->text(), QString::fromLatin1(c.shown));
        if (!tst::pressSave([&] { QTest::mouseClick(save, Qt::LeftButton); }, c.refusal, written, printed)) {
            EXPECT_EQ(rowsOf(QStringLiteral("select GLedger, DrAmount, CrAmount from LedgerM where Code = ? "
                                            "order by DrCr desc, GLedger"),
                             {QString::fromLatin1(c.code)}),
                      c.posted);
        }
        ui::forms().unloadAll();
        exec(QStringLiteral("delete from LedgerM where Active = 'T'"));
    }
}

TEST_ON_BOTH_ENGINES(NoMoneyOut);

}  // namespace
