// The doctor-type fee matrix driven as an administrator would: the pairs of
// the ward master as rows, fill-all boxes, the cell editor and the save that
// replaces one doctor type's slice for one visit type.
#include "support/schemadb.h"

#include "common/db/dataenv.h"
#include "common/session.h"
#include "common/ui/flexgrid.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "common/ui/twips.h"
#include "masters/doctortype.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using tst::rowsOf;
using tst::scalar;

namespace {

using tst::exec;


// Adds one category and ward pair to the ward master. The company, bound before the ward name, is
// what the grid shows under Category. The active flag decides whether the pair gets a grid row.
void ward(const char* active, const char* company, const char* name, int beds)
{
    exec(QStringLiteral("insert into WardM values (?, 'Zem', 0, ?, 'W', ?, ?, 0, 0, 0, 0, 0, 0, ?, 'su')"),
         {QString::fromLatin1(active), QString::fromLatin1(company), QString::fromLatin1(name), beds, QDate(2026, 11, 2)});
}

// Adds one fee row for a doctor type, pair and visit type. The amounts are bound in grid column
// order: registration, amount, share. The user is "su", while rows written by the form carry the
// logged-in "accounts1".
void fee(const char* active, const char* type, const char* company, const char* wardName, const char* visit, double reg,
         double amount, double share)
{
    exec(QStringLiteral("insert into DoctorTypeM values (?, 'R', 1, ?, ?, ?, ?, ?, ?, ?, 'su', ?)"),
         {QString::fromLatin1(active), QString::fromLatin1(type), QString::fromLatin1(company), QString::fromLatin1(wardName),
          QString::fromLatin1(visit), reg, amount, share, QDate(2026, 11, 2)});
}


// The grid's rows below the heading, cells joined by "|".
QStringList gridRows(const ui::FlexGrid* g)
{
    // Starts at row 1 to leave out the headings, so a grid without pairs gives an empty list.
    // Cells are read by coordinates, without moving the current cell that some tests go on to use.
    QStringList out;
    for (int r = 1; r < g->rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < g->cols(); ++c)
            cells << g->textMatrix(r, c);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

class FeeMatrix : public tst::SchemaTest {
protected:
    // Leaves three active pairs, inserted out of order, which the grid sorts into row 1
    // General/OP, row 2 General/Ward A and row 3 Insurance/OP. The tests rely on these row
    // numbers. Old Ward is inactive and gets no row.
    void SetUp() override
    {
        tst::SchemaTest::SetUp();
        ui::forms().add<masters::F_DoctorType>(QStringLiteral("F_DoctorType"));
        tst::logIn(QStringLiteral("accounts1"), {QStringLiteral("Login"), QStringLiteral("Doctor Type Master")});
        ward("T", "Insurance", "OP", 0);
        ward("T", "General", "Ward A", 10);
        ward("T", "General", "OP", 0);
        ward("F", "General", "Old Ward", 4);
    }
    void TearDown() override
    {
        // Ends the login that SetUp made, so the next test does not start with this user and these
        // rights.
        Session::logout();
        tst::SchemaTest::TearDown();
    }

    // The window is activated because Qt reports a focus widget only in the active window, and the
    // tests follow the focus from box to box.
    masters::F_DoctorType* open()
    {
        auto* f = dynamic_cast<masters::F_DoctorType*>(ui::forms().show(QStringLiteral("F_DoctorType")));
        QApplication::setActiveWindow(f);
        return f;
    }

    // The order matters: a change of visit type loads the slice, while a new doctor type alone
    // does not, so the type has to be in place first. The index must really change for the load to
    // happen, which holds after opening or after a save because the visit type is then unselected.
    void choose(masters::F_DoctorType* f, const QString& type, const QString& visit)
    {
        f->Item->setFocus();
        f->Item->setEditText(type);
        f->CVisit->setCurrentIndex(f->CVisit->findText(visit));
    }

    // Replaces the text of a fill-all box and presses Enter, which writes the amount into its
    // column and passes the focus on. The box is cleared first because it opens showing 0. An
    // empty text just presses Enter on an empty box.
    void fill(QLineEdit* box, const QString& text)
    {
        box->setFocus();
        box->clear();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
};

// Consultant has rows for two visit types but is listed once, and the inactive type is absent. The
// seeded amounts do not appear in the grid because no visit type is chosen yet.
TEST_F(FeeMatrix, OpensWithEveryCurrentPairAndTheSortedLists)
{
    fee("T", "Resident", "General", "OP", "First Visit", 10, 20, 5);
    fee("T", "Consultant", "General", "OP", "First Visit", 10, 20, 5);
    fee("T", "Consultant", "General", "OP", "Night Visit", 10, 20, 5);
    fee("F", "Retired Type", "General", "OP", "First Visit", 10, 20, 5);
    auto* f = open();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Doctor Type"));
    ui::FlexGrid* g = f->Fgrid;
    ASSERT_EQ(g->rows(), 4);
    EXPECT_EQ(g->cols(), 5);
    const QStringList headings{"Category", "Ward", "Regn Amt", "Amount", "Doc Share"};
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(g->textMatrix(0, c), headings[c]);
    // Widths in twips, as near as whole pixels come.
    EXPECT_EQ(g->colWidth(0), ui::twips(ui::px(2000)));
    EXPECT_EQ(g->colWidth(1), ui::twips(ui::px(2000)));
    EXPECT_EQ(g->colWidth(4), ui::twips(ui::px(1000)));
    EXPECT_EQ(gridRows(g), (QStringList{"General|OP|0|0|0", "General|Ward A|0|0|0", "Insurance|OP|0|0|0"}));

    EXPECT_EQ(tst::itemsOf(f->CVisit), (QStringList{"Emergency Visit", "First Visit", "Night Visit", "OT Visit", "Second Visit"}));
    EXPECT_EQ(f->CVisit->currentIndex(), -1);
    EXPECT_EQ(tst::itemsOf(f->Item), (QStringList{"Consultant", "Resident"}));
    EXPECT_TRUE(f->Item->currentText().isEmpty());
    for (QLineEdit* b : {f->FSRegAmt, f->FSDocAmt, f->FSDocShare}) {
        EXPECT_EQ(b->text(), QStringLiteral("0"));
        EXPECT_EQ(b->maxLength(), 10);
        EXPECT_TRUE(b->alignment() & Qt::AlignRight);
        b->setFocus();  // entering a fill-all box selects its whole text
        // Pending events are run before the selection is read, so a selection made just after the
        // focus event counts as well.
        QCoreApplication::processEvents();
        EXPECT_EQ(b->selectedText(), QStringLiteral("0"));
    }
}

// Walks the whole form by Enter, saves, loads the saved slice again and changes one cell. The
// second save replaces the entire slice: all three earlier rows turn to F, including the two whose
// amounts did not change, and three new active rows are written.
TEST_F(FeeMatrix, FillAllAndSaveWritesOneRowPerPairAndASecondSaveRetiresThem)
{
    auto* f = open();
    f->Item->setFocus();
    QTest::keyClicks(f->Item, QStringLiteral("Consultant"));
    QTest::keyClick(f->Item, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f->CVisit);
    f->CVisit->setCurrentIndex(f->CVisit->findText(QStringLiteral("First Visit")));
    QTest::keyClick(f->CVisit, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f->FSRegAmt);

    fill(f->FSRegAmt, QStringLiteral("100"));
    EXPECT_EQ(QApplication::focusWidget(), f->FSDocAmt);
    fill(f->FSDocAmt, QStringLiteral("300"));
    EXPECT_EQ(QApplication::focusWidget(), f->FSDocShare);
    fill(f->FSDocShare, QStringLiteral("50"));
    EXPECT_EQ(QApplication::focusWidget(), f->Fgrid);
    // Columns 0 and 1 hold the pair, so row 1, column 2 is the first amount that can be edited.
    EXPECT_EQ(f->Fgrid->row(), 1);
    EXPECT_EQ(f->Fgrid->col(), 2);
    EXPECT_EQ(gridRows(f->Fgrid),
              (QStringList{"General|OP|100|300|50", "General|Ward A|100|300|50", "Insurance|OP|100|300|50"}));

    f->BSave->click();
    const QString all = QStringLiteral("select * from DoctorTypeM order by Active, Company, ward");
    EXPECT_EQ(rowsOf(all), (QStringList{"T|R|1|Consultant|General|OP|First Visit|100|300|50|accounts1|14/12/2026",
                                        "T|R|1|Consultant|General|Ward A|First Visit|100|300|50|accounts1|14/12/2026",
                                        "T|R|1|Consultant|Insurance|OP|First Visit|100|300|50|accounts1|14/12/2026"}));
    // Cleared: the new type is offered, nothing is chosen, the amounts are zero.
    EXPECT_EQ(tst::itemsOf(f->Item), QStringList{"Consultant"});
    EXPECT_TRUE(f->Item->currentText().isEmpty());
    EXPECT_EQ(f->CVisit->currentIndex(), -1);
    EXPECT_EQ(gridRows(f->Fgrid), (QStringList{"General|OP|0|0|0", "General|Ward A|0|0|0", "Insurance|OP|0|0|0"}));

    // Chosen again the slice comes back; one amount changed and saved again.
    choose(f, QStringLiteral("Consultant"), QStringLiteral("First Visit"));
    EXPECT_EQ(gridRows(f->Fgrid),
              (QStringList{"General|OP|100|300|50", "General|Ward A|100|300|50", "Insurance|OP|100|300|50"}));
    // Row 2, column 3 is the Amount of General/Ward A. Escape empties the cell, otherwise the new
    // digits would be added to the 300 already there.
    f->Fgrid->setRow(2);
    f->Fgrid->setCol(3);
    f->Fgrid->setFocus();
    QTest::keyClick(f->Fgrid, Qt::Key_Escape);
    QTest::keyClicks(f->Fgrid, QStringLiteral("450.5"));
    f->BSave->click();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from DoctorTypeM where Active = 'F'")).toInt(), 3);
    EXPECT_EQ(rowsOf(QStringLiteral("select Company, ward, Amount from DoctorTypeM where Active = 'T' order by Company, ward")),
              (QStringList{"General|OP|300", "General|Ward A|450.5", "Insurance|OP|300"}));
}

// Two rows are there to be ignored: an inactive one for the same visit type with 9 in each amount,
// and an active one for another visit type. Pairs without a row in the chosen slice show 0.
TEST_F(FeeMatrix, ChoosingAVisitTypeLoadsItsSliceAndZeroWhereThereIsNone)
{
    fee("T", "Consultant", "General", "Ward A", "Night Visit", 0, 12.5, 2.25);
    fee("F", "Consultant", "General", "OP", "Night Visit", 9, 9, 9);
    fee("T", "Consultant", "Insurance", "OP", "First Visit", 1, 1, 1);
    auto* f = open();
    choose(f, QStringLiteral("Consultant"), QStringLiteral("Night Visit"));
    EXPECT_EQ(gridRows(f->Fgrid), (QStringList{"General|OP|0|0|0", "General|Ward A|0|12.5|2.25", "Insurance|OP|0|0|0"}));

    // Typing another doctor type does not reload; saving copies the amounts to the new name.
    f->Item->setEditText(QStringLiteral("Visiting"));
    EXPECT_EQ(f->Fgrid->textMatrix(2, 3), QStringLiteral("12.5"));
    // The grid still holds Consultant's amounts, so they are stored under the new name, zero rows
    // included. Only the slice of the name in the box is replaced, which is why both active
    // Consultant rows remain.
    f->save();
    EXPECT_EQ(rowsOf(QStringLiteral("select Name, Company, ward, visittype, RegAmt, Amount, share from DoctorTypeM "
                                    "where Active = 'T' and Name = 'Visiting' order by Company, ward")),
              (QStringList{"Visiting|General|OP|Night Visit|0|0|0", "Visiting|General|Ward A|Night Visit|0|12.5|2.25",
                           "Visiting|Insurance|OP|Night Visit|0|0|0"}));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from DoctorTypeM where Name = 'Consultant' and Active = 'T'")).toInt(), 2);
}

// The active fee belongs to a ward that is no longer active, so the grid has no row for it. Saving
// retires the slice by doctor type and visit type rather than pair by pair, so this fee turns to F
// and nothing takes its place.
TEST_F(FeeMatrix, PairRetiredFromTheWardMasterLosesItsCurrentRow)
{
    fee("T", "Consultant", "General", "Old Ward", "First Visit", 5, 5, 5);
    auto* f = open();
    choose(f, QStringLiteral("Consultant"), QStringLiteral("First Visit"));
    f->save();
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, ward from DoctorTypeM where Company = 'General' order by Active, ward")),
              (QStringList{"F|Old Ward", "T|OP", "T|Ward A"}));
}

TEST_F(FeeMatrix, CellEditorKeepsTheCellANumberOfAtMostEightDigits)
{
    auto* f = open();
    ui::FlexGrid* g = f->Fgrid;
    const struct {
        const char* before;
        // Special keys in Qt have codes far above 0xff, so one list can hold both kinds and the
        // loop picks the matching keyClick overload.
        std::vector<int> keys;  // characters, or Qt keys above 0xff
        const char* after;
    } cases[] = {
        {"0", {'5'}, "5"},
        {"0.00", {'7'}, "7"},
        {"0", {'a'}, ""},
        {"12345678", {'9'}, "12345678"},
        {"12345678", {'.'}, "12345678."},
        {"5", {'-'}, "5"},
        {"0", {'-', '5'}, "-5"},
        {"-", {'-'}, "-"},
        {"1.2", {'.'}, "1.2."},
        {"12", {Qt::Key_Backspace}, "1"},
        {"", {Qt::Key_Backspace, '3'}, "3"},
        {"1234", {Qt::Key_Escape}, ""},
        {"0", {Qt::Key_Return}, ""},
        {"42", {Qt::Key_Return}, "42"},
    };
    g->setFocus();
    for (const auto& c : cases) {
        // The cell is selected again for each case, so a key that moves the current cell cannot
        // affect the next one.
        g->setRow(3);
        g->setCol(4);
        g->setText(QString::fromLatin1(c.before));
        for (int k : c.keys) {
            if (k > 0xff)
                QTest::keyClick(g, Qt::Key(k));
            else
                QTest::keyClick(g, char(k));
        }
        EXPECT_EQ(g->text(), QString::fromLatin1(c.after)) << c.before << " then " << c.keys.size() << " key(s)";
    }
    EXPECT_TRUE(g->item(3, 4)->textAlignment() & Qt::AlignRight);

    // The pair columns take no typing.
    g->setRow(1);
    g->setCol(1);
    QTest::keyClick(g, '7');
    EXPECT_EQ(g->textMatrix(1, 1), QStringLiteral("OP"));
}

// A fill-all box that is not a number as typed fills nothing and says so,
// naming the box, rather than writing the number it begins with into every
// row; a cell that is none ("1.2.3", a lone "-") is refused at Save naming
// its column and row, and nothing is stored. An empty box or cell is 0, and
// a minus, which the cells take on purpose, stays.
TEST_F(FeeMatrix, AmountsThatAreNotNumbersAsTypedAreRefusedNamingTheirBox)
{
    auto* f = open();
    choose(f, QStringLiteral("Consultant"), QStringLiteral("OT Visit"));
    // Fills the first column with 12, so the later checks can tell an untouched grid from one that
    // was refilled or reset.
    fill(f->FSRegAmt, QStringLiteral("12"));
    for (const char* typed : {"12abc", "1,500", "Rs200", "2OO"}) {
        // The messages are compared as a complete list, so those of the previous round have to go
        // first.
        ui::script::clearShown();
        fill(f->FSDocAmt, QString::fromLatin1(typed));
        EXPECT_EQ(ui::script::shown(),
                  QStringList{QStringLiteral("Doc Amt must be a number as typed: \"") + QString::fromLatin1(typed) +
                              QStringLiteral("\"")});
        EXPECT_EQ(QApplication::focusWidget(), f->FSDocAmt);
        EXPECT_EQ(f->FSDocAmt->text(), QString::fromLatin1(typed));
        EXPECT_EQ(gridRows(f->Fgrid), (QStringList{"General|OP|12|0|0", "General|Ward A|12|0|0", "Insurance|OP|12|0|0"}));
    }
    // An empty box is valid input: Enter fills the column with 0 and shows no message.
    fill(f->FSDocAmt, QString());
    EXPECT_EQ(f->Fgrid->textMatrix(3, 3), QStringLiteral("0"));

    const struct {
        const char* typed;  // keys typed into row 3's share, shown 0
        const char* refusal;
    } cells[] = {{"-", "Row 3: Doc Share must be a number as typed: \"-\". Nothing was saved."},
                 {"-.", "Row 3: Doc Share must be a number as typed: \"-.\". Nothing was saved."},
                 {"1.2.3", "Row 3: Doc Share must be a number as typed: \"1.2.3\". Nothing was saved."}};
    // Each text can be typed in the cell editor, as the assertion before the save confirms, so the
    // refusal comes from Save. The count of 0 shows that rows 1 and 2, which are valid, were not
    // stored ahead of the faulty row 3.
    for (const auto& c : cells) {
        f->Fgrid->setFocus();
        f->Fgrid->setRow(3);
        f->Fgrid->setCol(4);
        QTest::keyClick(f->Fgrid, Qt::Key_Escape);
        QTest::keyClicks(f->Fgrid, QString::fromLatin1(c.typed));
        ASSERT_EQ(f->Fgrid->textMatrix(3, 4), QString::fromLatin1(c.typed));
        ui::script::clearShown();
        EXPECT_FALSE(f->save());
        EXPECT_EQ(ui::script::shown(), QStringList{QString::fromLatin1(c.refusal)});
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from DoctorTypeM")).toInt(), 0);
        EXPECT_EQ(f->Fgrid->textMatrix(3, 4), QString::fromLatin1(c.typed));  // the grid keeps what was typed
    }
    // The current cell is still row 3, column 4, so Escape removes the refused "1.2.3" before the
    // negative share is typed. Moving to row 2 keeps the column, so the next Escape empties the
    // share of Ward A.
    QTest::keyClick(f->Fgrid, Qt::Key_Escape);
    QTest::keyClicks(f->Fgrid, QStringLiteral("-2.5"));
    f->Fgrid->setRow(2);
    QTest::keyClick(f->Fgrid, Qt::Key_Escape);  // an emptied cell is 0
    EXPECT_TRUE(f->save());
    EXPECT_EQ(rowsOf(QStringLiteral("select RegAmt, Amount, share from DoctorTypeM where Active = 'T' order by Company, ward")),
              (QStringList{"12|0|0", "12|0|0", "12|0|-2.5"}));
}

// The length test has to come before the old slice is retired. The one seeded row is still active
// afterwards, which shows that neither step of the save was carried out.
TEST_F(FeeMatrix, DoctorTypeLongerThanItsColumnIsRefusedBeforeAnythingIsWritten)
{
    fee("T", "Consultant", "General", "OP", "First Visit", 1, 1, 1);
    auto* f = open();
    choose(f, QStringLiteral("Consultant"), QStringLiteral("First Visit"));
    f->Item->setEditText(QString(41, QLatin1Char('D')));
    EXPECT_FALSE(f->save());
    EXPECT_EQ(ui::script::last(), QStringLiteral("Name can hold at most 40 characters (41 given). Nothing was saved."));
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, Name from DoctorTypeM")), QStringList{"T|Consultant"});
    EXPECT_EQ(f->Item->currentText().size(), 41);  // the form keeps what was typed
}

TEST_F(FeeMatrix, WithoutPairsTheShareBoxStillHandsTheFocusToTheGrid)
{
    // The pairs are retired before the form opens, so the grid is built with its heading row alone
    // and there is no row 1 to place the cell on.
    exec(QStringLiteral("update WardM set Active = 'F'"));
    auto* f = open();
    EXPECT_EQ(f->Fgrid->rows(), 1);
    fill(f->FSDocShare, QStringLiteral("5"));
    EXPECT_EQ(QApplication::focusWidget(), f->Fgrid);
    // The key goes to a grid whose only row is the heading, and the heading text must come through
    // unchanged.
    QTest::keyClick(f->Fgrid, '5');  // on the heading row: nothing to edit
    EXPECT_EQ(f->Fgrid->textMatrix(0, 4), QStringLiteral("Doc Share"));
}

}  // namespace
