// The page-format frame: its boxes and switches, typed and clicked as a
// user does, written into the window's definition and shown from it; and a
// definition with statements and page format saved and loaded back.
#include "reports/window/reportwindow_fixture.h"

#include "common/ui/twips.h"
#include "reports/window/definitionloads.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using reports::ReportDefinition;
using reports::ReportWriter;

namespace pageformattest {

using RD = ReportDefinition;

// Checks the page-format panel against two tables, one of text boxes and one of check boxes, each
// row tying a control's name to its field in the report definition. The tests loop over these
// tables to compare defaults, type or click every control, and read the result from the window's
// definition at once. The other direction needs a call: a definition assigned or loaded into the
// window reaches the controls through showDefinition(), except after a pick in the selection bar,
// which refreshes them itself. The last test takes statements, fonts and page format through a
// save and a load into a new window.
struct Box {
    const char* name;
    // A pointer to member, so that one loop can read or write the matching field of whichever
    // definition it has at hand, as in `w->def.*b.field` or `d.*b.field`.
    QString RD::*field;
    QString byDefault;
    int limit;
};

// 79 underscores, the same number as the default text of TPageWidth below and well within the 250
// characters the L boxes take.
QString rule() { return QString(79, QLatin1Char('_')); }

// Every box of the frame, with its field, default and typing limit.
std::vector<Box> boxes()
{
    // The names are lookup keys for formatBox() and must keep their exact spelling, such as
    // "Fsize2" with a small s between "FSize1" and "FSize3". Row order counts too: a test below
    // numbers the 49 rows as it goes, and walks them again in the same order to check.
    std::vector<Box> b = {
        {"TLineSpacing", &RD::TLineSpacing, "0", 2}, {"TPageLength", &RD::TPageLength, "72", 5},
        {"TPageWidth", &RD::TPageWidth, "79", 4},     {"TopMargin", &RD::TopMargin, "3", 2},
        {"BottomMargin", &RD::BottomMargin, "3", 2},  {"LeftMargin", &RD::LeftMargin, "0", 254},
        {"L1", &RD::L1, rule(), 250},                 {"L2", &RD::L2, rule(), 250},
        {"L3", &RD::L3, rule(), 250},                 {"L4", &RD::L4, rule(), 250},
        {"L5", &RD::L5, rule(), 250},                 {"L6", &RD::L6, rule(), 250},
        {"Text1", &RD::Text1, "", 254},               {"Text2", &RD::Text2, "", 254},
        {"Text3", &RD::Text3, "", 254},               {"Text4", &RD::Text4, "", 254},
        {"Text5", &RD::Text5, "", 254},               {"Text6", &RD::Text6, "", 254},
        {"Text7", &RD::Text7, "", 254},               {"Text8", &RD::Text8, "", 254},
        {"Text9", &RD::Text9, "", 254},
        {"FFont1", &RD::FFont1, "Fixedsys", 254},     {"FSize1", &RD::FSize1, "12", 254},
        {"FFont2", &RD::FFont2, "Fixedsys", 254},     {"Fsize2", &RD::Fsize2, "12", 254},
        {"FFont3", &RD::FFont3, "Fixedsys", 254},     {"FSize3", &RD::FSize3, "12", 254},
        {"FFont4", &RD::FFont4, "Fixedsys", 254},     {"FSize4", &RD::FSize4, "12", 254},
        {"FFont5", &RD::FFont5, "Fixedsys", 254},     {"FSize5", &RD::FSize5, "12", 254},
        {"FFontP1", &RD::FFontP1, "Fixedsys", 254},   {"FSizeP1", &RD::FSizeP1, "12", 254},
        {"FFontP2", &RD::FFontP2, "Fixedsys", 254},   {"FSizeP2", &RD::FSizeP2, "12", 254},
        {"FFontP3", &RD::FFontP3, "Fixedsys", 254},   {"FSizeP3", &RD::FSizeP3, "12", 254},
        {"FFontP4", &RD::FFontP4, "Fixedsys", 254},   {"FSizeP4", &RD::FSizeP4, "12", 254},
        {"FFontP5", &RD::FFontP5, "Fixedsys", 254},   {"FSizeP5", &RD::FSizeP5, "12", 254},
        {"FFontP6", &RD::FFontP6, "Fixedsys", 254},   {"FSizeP6", &RD::FSizeP6, "12", 254},
        {"FFontP7", &RD::FFontP7, "Fixedsys", 254},   {"FSizeP7", &RD::FSizeP7, "12", 254},
        {"FFontP8", &RD::FFontP8, "Fixedsys", 254},   {"FSizeP8", &RD::FSizeP8, "12", 254},
        {"FFontP9", &RD::FFontP9, "Fixedsys", 254},   {"FSizeP9", &RD::FSizeP9, "12", 254},
    };
    return b;
}

struct Switch {
    const char* name;
    // The definition holds a switch as an int, 0 or 1, while the check box and `byDefault` are
    // bool, so the tests convert between the two.
    int RD::*field;
    bool byDefault;
    const char* caption;
};

// Every switch of the frame, with its field, default and caption.
std::vector<Switch> switches()
{
    // Captions are compared whole, so the two blanks in "4. Page No and  Date" and the one at the
    // end of "5. Group Name " are part of what is expected. These 17 rows are followed by 15 and
    // then 27 built in the loops below.
    std::vector<Switch> s = {
        {"FWindows", &RD::FWindows, false, "Windows"},
        {"DispDataHead", &RD::DispDataHead, true, "2. Display Data Heading"},
        {"DispReportName", &RD::DispReportName, false, "3. Display Report Name"},
        {"DispPageDate", &RD::DispPageDate, false, "4. Page No and  Date"},
        {"CGroupDisplay", &RD::CGroupDisplay, true, "5. Group Name "},
        {"SLGrp", &RD::SLGrp, false, "7. Sl No to be reset at Group"},
        {"CPageHeader", &RD::CPageHeader, true, "After Every Page Header"},
        {"CGrpHeader", &RD::CGrpHeader, true, "After Group Header"},
        {"CDataRow", &RD::CDataRow, false, "After Every Data Row"},
        {"CAllData", &RD::CAllData, true, "After All Data Rows"},
        {"CEndofPage", &RD::CEndofPage, true, "End of Every Page"},
        {"CFinalLine", &RD::CFinalLine, true, "Last Line"},
        {"Check1", &RD::Check1, false, "1"},
        {"Check2", &RD::Check2, false, "2"},
        {"Check3", &RD::Check3, false, "3"},
        {"Check4", &RD::Check4, false, "4"},
        {"Check5", &RD::Check5, false, "5"},
    };
    // The three pointer arrays and `names` run in step: index i must mean the same number in all
    // four, or a name would be tested against another control's field. Switch keeps only the bare
    // name pointers, which stay valid after the return because string literals live for the whole
    // run.
    int RD::*bold[] = {&RD::FBold1, &RD::FBold2, &RD::FBold3, &RD::FBold4, &RD::FBold5};
    int RD::*uline[] = {&RD::FUnderline1, &RD::FUnderline2, &RD::FUnderline3, &RD::FUnderline4, &RD::FUnderline5};
    int RD::*italic[] = {&RD::FItalic1, &RD::FItalic2, &RD::FItalic3, &RD::FItalic4, &RD::FItalic5};
    static const char* names[][3] = {{"FBold1", "FUnderline1", "FItalic1"}, {"FBold2", "FUnderline2", "FItalic2"},
                                     {"FBold3", "FUnderline3", "FItalic3"}, {"FBold4", "FUnderline4", "FItalic4"},
                                     {"FBold5", "FUnderline5", "FItalic5"}};
    // For i = 1 this adds FBold2, FUnderline2 and FItalic2, in that order, with the captions B, U
    // and I.
    for (int i = 0; i < 5; ++i) {
        s.push_back({names[i][0], bold[i], false, "B"});
        s.push_back({names[i][1], uline[i], false, "U"});
        s.push_back({names[i][2], italic[i], false, "I"});
    }
    int RD::*boldP[] = {&RD::FBoldP1, &RD::FBoldP2, &RD::FBoldP3, &RD::FBoldP4, &RD::FBoldP5,
                        &RD::FBoldP6, &RD::FBoldP7, &RD::FBoldP8, &RD::FBoldP9};
    int RD::*ulineP[] = {&RD::FUnderlineP1, &RD::FUnderlineP2, &RD::FUnderlineP3, &RD::FUnderlineP4, &RD::FUnderlineP5,
                         &RD::FUnderlineP6, &RD::FUnderlineP7, &RD::FUnderlineP8, &RD::FUnderlineP9};
    int RD::*italicP[] = {&RD::FItalicP1, &RD::FItalicP2, &RD::FItalicP3, &RD::FItalicP4, &RD::FItalicP5,
                          &RD::FItalicP6, &RD::FItalicP7, &RD::FItalicP8, &RD::FItalicP9};
    static const char* namesP[][3] = {
        {"FBoldP1", "FUnderlineP1", "FItalicP1"}, {"FBoldP2", "FUnderlineP2", "FItalicP2"},
        {"FBoldP3", "FUnderlineP3", "FItalicP3"}, {"FBoldP4", "FUnderlineP4", "FItalicP4"},
        {"FBoldP5", "FUnderlineP5", "FItalicP5"}, {"FBoldP6", "FUnderlineP6", "FItalicP6"},
        {"FBoldP7", "FUnderlineP7", "FItalicP7"}, {"FBoldP8", "FUnderlineP8", "FItalicP8"},
        {"FBoldP9", "FUnderlineP9", "FItalicP9"}};
    // Nine rounds of three rows bring the table to 17 + 15 + 27 = 59 switches.
    for (int i = 0; i < 9; ++i) {
        s.push_back({namesP[i][0], boldP[i], false, "B"});
        s.push_back({namesP[i][1], ulineP[i], false, "U"});
        s.push_back({namesP[i][2], italicP[i], false, "I"});
    }
    return s;
}

// Replaces a box's text by typing, as a user does.
void type(QLineEdit* box, const QString& text)
{
    box->setFocus();
    // Selecting everything and deleting it empties the box first, so the new text has the whole of
    // maxLength to itself. The text then goes in key by key because setText() does not emit
    // textEdited(), the signal of a user's change.
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

// Plain TEST_F cases, run once each, unlike the parameterized round trip at the end.
class PageFormat : public windowtest::WindowFixture<tst::SchemaTest> {};

TEST_F(PageFormat, FrameHoldsEveryBoxAndSwitchWithItsDefault)
{
    ReportWriter* w = openFrame();
    EXPECT_TRUE(w->Frame1->FFormatReport->isHidden());
    EXPECT_EQ(w->Frame1->FFormatReport->title(), QStringLiteral("Format Report"));
    // At its own factor, widened where the designer frame is wider, inside the window.
    const QSize own = ui::scaledSize(ui::twipsRect(0, 0, 10095, 7575).size(), w->Frame1->formatFactor());
    // expandedTo() takes the larger of each dimension and boundedTo() then the smaller, so the
    // window has the last word. With a panel of 600x450, a designer frame of 700x400 and a window
    // of 680x500, the steps give 700x450 and then 680x450.
    EXPECT_EQ(w->Frame1->FFormatReport->size(), own.expandedTo(w->Frame1->size()).boundedTo(w->size()));
    for (const Box& b : boxes()) {
        QLineEdit* box = w->Frame1->formatBox(QString::fromLatin1(b.name));
        // An ASSERT, since the next lines use the pointer: an unknown name ends the test here with
        // that name instead of crashing.
        ASSERT_NE(box, nullptr) << b.name;
        EXPECT_EQ(box->text(), b.byDefault) << b.name;
        EXPECT_EQ(box->maxLength(), b.limit) << b.name;
    }
    for (const Switch& s : switches()) {
        QCheckBox* c = w->Frame1->formatSwitch(QString::fromLatin1(s.name));
        ASSERT_NE(c, nullptr) << s.name;
        EXPECT_EQ(c->isChecked(), s.byDefault) << s.name;
        EXPECT_EQ(c->text(), QString::fromLatin1(s.caption)) << s.name;
    }
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(ui::designRect(w->Frame1->formatBox(QStringLiteral("L%1").arg(i))).width(), ui::px(3855)) << i;
    for (int i = 1; i <= 9; ++i) {
        EXPECT_EQ(ui::designRect(w->Frame1->formatBox(QStringLiteral("Text%1").arg(i))).width(), ui::px(4935)) << i;
        EXPECT_EQ(ui::designRect(w->Frame1->formatBox(QStringLiteral("FFontP%1").arg(i))).width(), ui::px(1815)) << i;
    }
    for (const char* name : {"TLineSpacing", "TPageLength", "TPageWidth", "TopMargin", "BottomMargin", "LeftMargin"})
        EXPECT_EQ(ui::designRect(w->Frame1->formatBox(QString::fromLatin1(name))).width(), ui::px(495)) << name;

    QStringList captions;
    for (const QLabel* l : w->Frame1->FFormatReport->findChildren<QLabel*>())
        captions << l->text();
    // The listed captions must be present, and further labels do no harm. The literals of the note
    // are joined into one string by the compiler, so the note has to match as a single label text,
    // blanks included.
    for (const char* c : {"Print Type", "Line Spacing", "Page Length", "Page Width", "Top Margin", "Bottom Margin",
                          "Left Margin", "1. Entire Report Format", "Lines", "Header ...", "Page Footer...", "6", "9",
                          "Note 1. The Text Field Length is at Max of 140 Characters Exceeding May Prove Erroneous. "
                          "This includes for Header and Footer also. Page width 0 for Unlimited"})
        EXPECT_TRUE(captions.contains(QString::fromLatin1(c))) << c;
    // Every control lies inside the frame.
    for (const QWidget* c : w->Frame1->FFormatReport->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        EXPECT_TRUE(w->Frame1->FFormatReport->rect().contains(c->geometry())) << c->objectName().toStdString();

    // "Form&at report" shows it over the designer frame; "&OK" hides it
    // and changes nothing.
    const ReportDefinition before = w->def;
    // Brings the designer frame to the top first, so that the stacking check below can hold only
    // if the click lifts the panel over it.
    w->Frame1->raise();
    w->Frame1->BRFormat->click();
    EXPECT_TRUE(w->Frame1->FFormatReport->isVisible());
    // Over the frame, which it hides whole.
    EXPECT_EQ(w->Frame1->FFormatReport->y(), 0);
    // The panel may be larger than the designer frame because it is a child of the window, as
    // checked below. A child of the frame would be clipped at the frame's edges.
    const QRect frame = w->Frame1->geometry(), panel = w->Frame1->FFormatReport->geometry();
    EXPECT_GE(panel.right(), frame.right());
    EXPECT_GE(panel.bottom(), frame.bottom());
    EXPECT_EQ(w->Frame1->FFormatReport->parentWidget(), w);
    // Qt keeps sibling widgets in stacking order within children(), so a later index lies on top.
    EXPECT_GT(w->children().indexOf(w->Frame1->FFormatReport), w->children().indexOf(w->Frame1)) << "over the designer";
    EXPECT_EQ(w->Frame1->BFRExit->text(), QStringLiteral("&OK"));
    w->Frame1->BFRExit->click();
    EXPECT_TRUE(w->Frame1->FFormatReport->isHidden());
    // Compares the whole definition, so neither showing the panel nor leaving it by the button may
    // touch a field.
    EXPECT_EQ(w->def, before);
}

TEST_F(PageFormat, EveryFieldIsWrittenAsTypedAndShownFromTheDefinition)
{
    ReportWriter* w = openFrame();
    w->Frame1->FFormatReport->show();
    // Each box gets its own number, from 1 for TLineSpacing to 49 for FSizeP9, so a box wired to
    // another box's field is noticed. None has more than two digits, which fits even the boxes
    // limited to 2.
    int k = 0;
    for (const Box& b : boxes()) {
        const QString value = QStringLiteral("%1").arg(++k);
        type(w->Frame1->formatBox(QString::fromLatin1(b.name)), value);
        // Read directly after typing, without pressing "&OK": the definition has to follow the
        // keys.
        EXPECT_EQ(w->def.*b.field, value) << b.name;
    }
    for (const Switch& s : switches()) {
        QCheckBox* c = w->Frame1->formatSwitch(QString::fromLatin1(s.name));
        // Typing into Text1 to Text5 has already ticked Check1 to Check5, and a click would turn
        // them off again.
        if (QString::fromLatin1(s.name).startsWith(QLatin1String("Check")))
            continue;  // ticked by the typing above
        c->click();
        // One click reverses the default: FWindows goes from off to 1, DispDataHead from on to 0.
        EXPECT_EQ(w->def.*s.field, s.byDefault ? 0 : 1) << s.name;
    }
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(w->Frame1->formatSwitch(QStringLiteral("Check%1").arg(i))->isChecked(), true) << i;

    // A definition put in place (a load) shows in every control.
    ReportDefinition d;
    // Starting over at 100 gives the boxes 101 to 149, none of which was typed above, so a box
    // that is not refreshed still shows its old number. TLineSpacing gets "101", three characters
    // in a box limited to 2, and must show them all.
    k = 100;
    for (const Box& b : boxes())
        d.*b.field = QStringLiteral("%1").arg(++k);
    for (const Switch& s : switches())
        d.*s.field = s.byDefault ? 0 : 1;
    w->def = d;
    w->Frame1->showDefinition();
    // Set back so that ++k yields the same numbers in the same order as when `d` was filled.
    k = 100;
    for (const Box& b : boxes())
        EXPECT_EQ(w->Frame1->formatBox(QString::fromLatin1(b.name))->text(), QStringLiteral("%1").arg(++k)) << b.name;
    for (const Switch& s : switches())
        EXPECT_EQ(w->Frame1->formatSwitch(QString::fromLatin1(s.name))->isChecked(), !s.byDefault) << s.name;
    // Filling the controls must not write back: a text cut to its box's limit, for instance, would
    // change the definition here.
    EXPECT_EQ(w->def, d);

    // "E&xecute" puts "5000" into the page width of the definition; the
    // box shows it.
    w->def.TPageWidth = QStringLiteral("5000");
    // Assigning to the definition alone does not reach the box, so the controls are filled again.
    w->Frame1->showDefinition();
    EXPECT_EQ(w->Frame1->formatBox(QStringLiteral("TPageWidth"))->text(), QStringLiteral("5000"));
}

TEST_F(PageFormat, TypingInAHeaderTextTicksItsSwitchALoadDoesNot)
{
    ReportWriter* w = openFrame();
    w->Frame1->FFormatReport->show();
    QLineEdit* text3 = w->Frame1->formatBox(QStringLiteral("Text3"));
    QTest::keyClicks(text3, QStringLiteral("C"));
    EXPECT_TRUE(w->Frame1->formatSwitch(QStringLiteral("Check3"))->isChecked());
    EXPECT_EQ(w->def.Check3, 1);
    EXPECT_EQ(w->def.Text3, QStringLiteral("C"));
    // Emptying the text again does not take the tick back. Typing only ever turns the switch on
    // here, and turning it off is left to the user.
    QTest::keyClick(text3, Qt::Key_Backspace);
    EXPECT_TRUE(text3->text().isEmpty());
    EXPECT_EQ(w->def.Check3, 1);
    // The tick belongs to the text's own number: Text3 affects Check3 and leaves the other four
    // alone.
    for (int i : {1, 2, 4, 5})
        EXPECT_EQ(w->Frame1->formatSwitch(QStringLiteral("Check%1").arg(i))->isChecked(), false) << i;
    // Typing in the sixth text ticks nothing.
    QTest::keyClicks(w->Frame1->formatBox(QStringLiteral("Text6")), QStringLiteral("Ward"));
    EXPECT_EQ(w->def.Text6, QStringLiteral("Ward"));
    EXPECT_EQ(w->def.Check5, 0);

    // A stored definition with Text1 and Check1 off keeps Check1 off after
    // the load, and Check2 on with an empty Text2.
    ReportDefinition d = windowtest::definition(QStringLiteral("Accounts"), QStringLiteral("Day Book"),
                                                QStringLiteral("select Name from Receipts"), {QStringLiteral("Name")});
    // Two mismatches on purpose: a text whose switch is off, and a switch that is on without a
    // text. If the load ticked switches as typing does, Check1 would come out on.
    d.Text1 = QStringLiteral("St. Mary's Hospital");
    d.Check1 = 0;
    d.Check2 = 1;
    windowtest::save(d);
    // LoadDefinition() is given the window's definition to fill, and showDefinition() after it
    // brings the controls in line.
    ASSERT_EQ(reports::LoadDefinition(w->def, QStringLiteral("Day Book"), QStringLiteral("Master9")),
              reports::LoadOutcome::Loaded);
    w->Frame1->showDefinition();
    EXPECT_EQ(w->Frame1->formatBox(QStringLiteral("Text1"))->text(), QStringLiteral("St. Mary's Hospital"));
    EXPECT_FALSE(w->Frame1->formatSwitch(QStringLiteral("Check1"))->isChecked());
    EXPECT_TRUE(w->Frame1->formatSwitch(QStringLiteral("Check2"))->isChecked());
    // Check3 was ticked by the typing above, so finding it off shows that the load replaces what
    // was there.
    EXPECT_FALSE(w->Frame1->formatSwitch(QStringLiteral("Check3"))->isChecked());
    EXPECT_EQ(w->def.Check1, 0);
    EXPECT_EQ(w->def.Check3, 0);
}

TEST_F(PageFormat, APickInTheSelectionBarShowsTheLoadedDefinition)
{
    ReportDefinition d = windowtest::definition(QStringLiteral("Accounts"), QStringLiteral("Day Book"),
                                                QStringLiteral("select Name from Receipts"), {QStringLiteral("Name")});
    d.LMultiLine0 = {QStringLiteral("Display Day Book")};
    d.LMFont0 = {QStringLiteral("Tahoma")};
    d.LMSize0 = {QStringLiteral("14")};
    d.TPageWidth = QStringLiteral("132");
    d.Text4 = QStringLiteral("Cash only");
    // Off although Text4 has a text, so a pick that ticked the switch while filling the box would
    // be noticed at the end.
    d.Check4 = 0;
    windowtest::save(d);
    ReportWriter* w = openFrame();
    w->UPassword->setText(QStringLiteral("Master9"));
    // findText() returns -1 for a missing entry and setCurrentIndex(-1) then clears the choice, so
    // a definition absent from the list shows up as failed checks below.
    w->Section->setCurrentIndex(w->Section->findText(QStringLiteral("Accounts")));
    // setCurrentIndex() does not emit activated(), the signal of a user's pick, so the test calls
    // the handler itself. The section comes first, and the report is looked up only after it.
    w->sectionChosen();
    w->ReportName->setCurrentIndex(w->ReportName->findText(QStringLiteral("Day Book")));
    w->reportChosen();
    // showDefinition() is not called in this test: the pick alone has to fill the lists, boxes and
    // switches.
    EXPECT_EQ(tst::itemsOf(w->Frame1->LMultiLine0), QStringList{"Display Day Book"});
    EXPECT_EQ(tst::itemsOf(w->Frame1->LMFont0), QStringList{"Tahoma"});
    EXPECT_EQ(tst::itemsOf(w->Frame1->LMSize0), QStringList{"14"});
    EXPECT_EQ(w->Frame1->formatBox(QStringLiteral("TPageWidth"))->text(), QStringLiteral("132"));
    EXPECT_EQ(w->Frame1->formatBox(QStringLiteral("Text4"))->text(), QStringLiteral("Cash only"));
    EXPECT_FALSE(w->Frame1->formatSwitch(QStringLiteral("Check4"))->isChecked());
}

TEST_F(PageFormat, AStoredValueLongerThanItsBoxIsShownWhole)
{
    ReportWriter* w = openFrame();
    // Six characters for a box limited to 5, and three for one limited to 2 in the next line.
    // QLineEdit cuts setText() to maxLength, so showing them whole takes more than setting the
    // text.
    w->def.TPageLength = QStringLiteral("100000");
    w->def.TopMargin = QStringLiteral("120");
    w->Frame1->showDefinition();
    EXPECT_EQ(w->Frame1->formatBox(QStringLiteral("TPageLength"))->text(), QStringLiteral("100000"));
    EXPECT_EQ(w->Frame1->formatBox(QStringLiteral("TopMargin"))->text(), QStringLiteral("120"));
    // Typing stops at the limit again once the text is within it.
    QLineEdit* margin = w->Frame1->formatBox(QStringLiteral("TopMargin"));
    // type() empties the box first, which brings it back within its limit of 2: "4" and "5" are
    // taken, "6" and "7" dropped.
    type(margin, QStringLiteral("4567"));
    EXPECT_EQ(margin->text(), QStringLiteral("45"));
    EXPECT_EQ(w->def.TopMargin, QStringLiteral("45"));
}

// Built on screen, saved, loaded back into a fresh window: the same
// controls, on both engines.
class StatementsRoundTrip : public windowtest::WindowFixture<tst::SchemaDbTest> {};

TEST_P(StatementsRoundTrip, StatementsAndPageFormatComeBackAsSaved)
{
    ReportWriter* w = openFrame();
    w->def = windowtest::definition(QStringLiteral("Accounts"), QStringLiteral("Day Book"),
                                    QStringLiteral("select Name from Receipts"), {QStringLiteral("Name")});
    w->Frame1->showDefinition();

    // Header: two lines typed; the first gets "Tahoma" 14.
    w->Frame1->LMultiLine0->setFocus();
    // F2 on the list opens the editor MultiText0 for the line, Return in the editor puts the text
    // into the list, and Return on the list moves on to the next line.
    QTest::keyClick(w->Frame1->LMultiLine0, Qt::Key_F2);
    QTest::keyClicks(w->Frame1->MultiText0, QStringLiteral("Display Patient's Day Book"));
    QTest::keyClick(w->Frame1->MultiText0, Qt::Key_Return);
    QTest::keyClick(w->Frame1->LMultiLine0, Qt::Key_Return);
    // The first letter typed on the list opens the editor with it.
    QTest::keyClick(w->Frame1->LMultiLine0, Qt::Key_S);
    // The S key above already supplied the first letter, in lower case, so the line becomes
    // "select Name from Receipts".
    QTest::keyClicks(w->Frame1->MultiText0, QStringLiteral("elect Name from Receipts"));
    QTest::keyClick(w->Frame1->MultiText0, Qt::Key_Return);
    QTest::keyClick(w->Frame1->LMultiLine0, Qt::Key_Return);
    w->Frame1->LMFont0->setCurrentRow(0);
    QTest::keyClick(w->Frame1->LMFont0, Qt::Key_Space);
    // A single letter picks the font: T lands on "Tahoma", as the check of LMFont0 below confirms.
    QTest::keyClick(w->Frame1->CFontNames, Qt::Key_T);
    QTest::keyClick(w->Frame1->CFontNames, Qt::Key_Return);
    w->Frame1->LMSize0->setCurrentRow(0);
    QTest::keyClick(w->Frame1->LMSize0, Qt::Key_Space);
    QTest::keyClicks(w->Frame1->CFontSize, QStringLiteral("14"));
    QTest::keyClick(w->Frame1->CFontSize, Qt::Key_Return);
    // Footer: three lines with fonts, the middle one then emptied: the
    // last keeps its own font after the reload.
    w->def.LMultiLine = {QStringLiteral("column 1"), QStringLiteral("x"), QStringLiteral("display Total ")};
    // Row i of the line, font and size lists belongs together. Emptying the middle line must take
    // "Roman" and "9" with it in the saved report and leave "Magneto" and "10" with the last line.
    w->def.LMFont = {QStringLiteral("Arial"), QStringLiteral("Roman"), QStringLiteral("Magneto")};
    w->def.LMSize = {QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("10")};
    w->Frame1->showDefinition();
    w->Frame1->LMultiLine->setCurrentRow(1);
    QTest::keyClick(w->Frame1->LMultiLine, Qt::Key_F2);
    w->Frame1->MultiText->clear();
    QTest::keyClick(w->Frame1->MultiText, Qt::Key_Return);

    // Page format.
    w->Frame1->FFormatReport->show();
    type(w->Frame1->formatBox(QStringLiteral("TPageWidth")), QStringLiteral("132"));
    type(w->Frame1->formatBox(QStringLiteral("TPageLength")), QStringLiteral("66"));
    type(w->Frame1->formatBox(QStringLiteral("L4")), QStringLiteral("=========="));
    // Typing here also ticks Check2, which the last checks expect after the reload. Text8 in the
    // next line has no such switch.
    type(w->Frame1->formatBox(QStringLiteral("Text2")), QStringLiteral("Day Book"));
    type(w->Frame1->formatBox(QStringLiteral("Text8")), QStringLiteral("Signature"));
    type(w->Frame1->formatBox(QStringLiteral("FFontP2")), QStringLiteral("Arial"));
    type(w->Frame1->formatBox(QStringLiteral("Fsize2")), QStringLiteral("10"));
    // Clicks reverse the state, so CFinalLine, on by default, ends up off, while FWindows ends up
    // on.
    for (const char* s : {"FWindows", "DispPageDate", "CDataRow", "CFinalLine", "FBoldP2", "FItalic3"})
        w->Frame1->formatSwitch(QString::fromLatin1(s))->click();
    w->Frame1->BFRExit->click();

    // The statements end in an empty third row after the last Return, while the font and size
    // lists hold two rows, one for each written line.
    const QStringList header{"Display Patient's Day Book", "select Name from Receipts", ""};
    EXPECT_EQ(w->def.LMultiLine0, header);
    EXPECT_EQ(w->def.LMFont0, (QStringList{"Tahoma", ""}));
    EXPECT_EQ(w->def.LMSize0, (QStringList{"14", ""}));
    // The emptied line is still in place before saving. It disappears only on the way through the
    // database.
    EXPECT_EQ(w->def.LMultiLine, (QStringList{"column 1", "", "display Total "}));

    windowtest::save(w->def);
    // A copy, because unloading the forms below takes away the window that owns the definition.
    // `w` must not be used after that.
    const ReportDefinition typed = w->def;

    // A fresh window loads it.
    ui::forms().unloadAll();
    QApplication::processEvents();
    ReportWriter* v = window();
    v->show();
    ASSERT_EQ(reports::LoadDefinition(v->def, QStringLiteral("Day Book"), QStringLiteral("Master9")),
              reports::LoadOutcome::Loaded);
    v->Frame1->showDefinition();

    // Blank lines are not stored; the font rows keep their lines.
    EXPECT_EQ(tst::itemsOf(v->Frame1->LMultiLine0), (QStringList{"Display Patient's Day Book", "select Name from Receipts"}));
    // The second font is empty too, yet its row stays because its line has a text. Rows go by the
    // line, not by their own content.
    EXPECT_EQ(tst::itemsOf(v->Frame1->LMFont0), (QStringList{"Tahoma", ""}));
    EXPECT_EQ(tst::itemsOf(v->Frame1->LMSize0), (QStringList{"14", ""}));
    // The middle line is gone and "display Total " has lost its trailing blank, so these lines are
    // not compared with `typed`.
    EXPECT_EQ(tst::itemsOf(v->Frame1->LMultiLine), (QStringList{"column 1", "display Total"}));
    EXPECT_EQ(tst::itemsOf(v->Frame1->LMFont), (QStringList{"Arial", "Magneto"}));
    EXPECT_EQ(tst::itemsOf(v->Frame1->LMSize), (QStringList{"8", "10"}));
    // After a load no row is selected in these lists, which selectedRow() reports as -1.
    for (const QListWidget* l : {v->Frame1->LMultiLine0, v->Frame1->LMFont0, v->Frame1->LMSize0,
                                 v->Frame1->LMultiLine, v->Frame1->LMFont, v->Frame1->LMSize})
        EXPECT_EQ(reports::DesignerFrame::selectedRow(l), -1) << l->objectName().toStdString();

    // Every box and switch as typed.
    for (const Box& b : boxes())
        EXPECT_EQ(v->Frame1->formatBox(QString::fromLatin1(b.name))->text(), typed.*b.field) << b.name;
    for (const Switch& s : switches())
        EXPECT_EQ(v->Frame1->formatSwitch(QString::fromLatin1(s.name))->isChecked(), typed.*s.field != 0) << s.name;
    // The loops above compare with `typed`, which came from the first window. These literals tie
    // the result to what was really typed and clicked.
    EXPECT_EQ(v->Frame1->formatBox(QStringLiteral("TPageWidth"))->text(), QStringLiteral("132"));
    EXPECT_EQ(v->Frame1->formatBox(QStringLiteral("Text2"))->text(), QStringLiteral("Day Book"));
    EXPECT_TRUE(v->Frame1->formatSwitch(QStringLiteral("Check2"))->isChecked());
    EXPECT_FALSE(v->Frame1->formatSwitch(QStringLiteral("Check1"))->isChecked());
    EXPECT_TRUE(v->Frame1->formatSwitch(QStringLiteral("FWindows"))->isChecked());
    EXPECT_FALSE(v->Frame1->formatSwitch(QStringLiteral("CFinalLine"))->isChecked());
}

// A TEST_P suite runs no cases until it is instantiated, so without this line the round trip would
// not be tested.
TEST_ON_BOTH_ENGINES(StatementsRoundTrip);

}  // namespace pageformattest
