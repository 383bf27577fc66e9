// Captions and the boxes they stand for, on a small form: a caption is its
// box's buddy (an access key and the name a screen reader reads), a box
// without one is read by its control name, and a caption wider than its
// place grows into free room or shrinks its type, as the form shows.
#include "common/ui/captions.h"
#include "common/ui/flexgrid.h"
#include "common/ui/form.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "common/ui/twips.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class CaptionForm : public ui::Form {
public:
    CaptionForm() : ui::Form(QStringLiteral("CaptionForm"))
    {
        setTwipsSize(9000, 3000);
        // A caption with an access key, and one far wider than its place
        // with free room to its right.
        label(QStringLiteral("Label1"), QStringLiteral("&Name"), 120, 180, 900);
        FName = placed<QLineEdit>(1200, 120, 2400, 315, QStringLiteral("FName"));
        label(QStringLiteral("Label2"), QStringLiteral("Category of the patient"), 120, 600, 300);
        FCompany = placed<QComboBox>(4800, 540, 2400, 315, QStringLiteral("FCompany"));
        // A caption hemmed in by its box: its type shrinks.
        label(QStringLiteral("Label3"), QStringLiteral("Ward Advance"), 120, 1020, 780);
        TAdvance = placed<QLineEdit>(900, 960, 1200, 315, QStringLiteral("TAdvance"));
        // A box without a caption, and one that stands in for the list at its place.
        FRFCode = placed<QLineEdit>(120, 1500, 1200, 315, QStringLiteral("FRFCode"));
        TCategory = placed<QLineEdit>(4800, 540, 2400, 315, QStringLiteral("TCategory"));
        TCategory->hide();
        FOUT = placed<QCheckBox>(120, 1920, 300, 315, QStringLiteral("FOUT"), QStringLiteral("&P"));
        label(QStringLiteral("Label4"), QStringLiteral("Outside Patient"), 420, 1960, 1500);
        pairCaptions({{"Label1", FName}, {"Label2", FCompany}, {"Label3", TAdvance}, {"Label4", FOUT}});
    }

    QLineEdit* FName;
    QComboBox* FCompany;
    QLineEdit* TAdvance;
    QLineEdit* FRFCode;
    QLineEdit* TCategory;
    QCheckBox* FOUT;

protected:
    void onLoad() override { FCompany->addItems({QStringLiteral("General"), QStringLiteral("Staff")}); }
};

QString accessibleName(QWidget* w)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    return a ? a->text(QAccessible::Name) : QString();
}

class Captions : public ::testing::Test {
protected:
    void SetUp() override { ui::forms().add<CaptionForm>(QStringLiteral("CaptionForm")); }
    void TearDown() override { ui::forms().unloadAll(); }

    CaptionForm* shown()
    {
        auto* f = dynamic_cast<CaptionForm*>(ui::forms().show(QStringLiteral("CaptionForm")));
        QApplication::setActiveWindow(f);
        return f;
    }
    QLabel* caption(CaptionForm* f, const char* name) { return f->find<QLabel>(QString::fromLatin1(name)); }
};

TEST(CaptionTexts, ShownCaptionDropsTheAccessKeyMark)
{
    const std::pair<const char*, const char*> cases[] = {
        {"&Doc.", "Doc."}, {"E&xit", "Exit"}, {"Lab && X-Ray", "Lab & X-Ray"}, {"Total", "Total"}, {"", ""},
    };
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(ui::shownCaption(QString::fromLatin1(text)), QString::fromLatin1(shown)) << text;
}

TEST(CaptionTexts, ReadableNameDropsTheTypeLetterAndPartsTheWords)
{
    const std::pair<const char*, const char*> cases[] = {
        {"FName", "Name"},         {"FRFCode", "RF Code"},     {"LService", "Service"},
        {"CCompany", "Company"},   {"UPassword", "Password"},  {"FFUserID", "User ID"},
        {"FTEditor", "Editor"},    {"TA(3)", "TA 3"},          {"FTOD", "TOD"},
        {"Fgrid", "Fgrid"},        {"Fadd2", "Fadd 2"},        {"noofbeds", "Noofbeds"},
        {"LMultiLine0", "Multi Line 0"}, {"City", "City"},     {"TotalFormat", "Total Format"},
    };
    for (const auto& [name, readable] : cases)
        EXPECT_EQ(ui::readableName(QString::fromLatin1(name)), QString::fromLatin1(readable)) << name;
}

TEST_F(Captions, AccessKeyOfACaptionMovesToItsBox)
{
    CaptionForm* f = shown();
    f->FRFCode->setFocus();
    QTest::keyClick(f, Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), f->FName);
    EXPECT_EQ(caption(f, "Label1")->buddy(), f->FName);
}

TEST_F(Captions, EveryBoxIsReadByItsCaptionOrItsName)
{
    CaptionForm* f = shown();
    EXPECT_EQ(accessibleName(f->FName), QStringLiteral("Name"));
    // A drop-down is read by its caption, not by the entry it shows.
    f->FCompany->setCurrentIndex(1);
    EXPECT_EQ(accessibleName(f->FCompany), QStringLiteral("Category of the patient"));
    EXPECT_EQ(accessibleName(f->FRFCode), QStringLiteral("RF Code"));
    EXPECT_EQ(accessibleName(f->TCategory), QStringLiteral("Category of the patient"));
    EXPECT_EQ(accessibleName(f->FOUT), QStringLiteral("Outside Patient"));
    EXPECT_TRUE(ui::captionFaults(f).isEmpty()) << ui::captionFaults(f).join(QLatin1Char('\n')).toStdString();
}

// A closed drop-down says its caption and the entry it shows: the entry is
// its value and its text (how a screen reader on the desktop's bus reads a
// drop-down's value).
TEST_F(Captions, ADropDownIsReadByItsCaptionAndItsValue)
{
    CaptionForm* f = shown();
    f->FCompany->setFocus();
    QTest::keyClick(f->FCompany, Qt::Key_Down);

    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(f->FCompany);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::ComboBox);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Category of the patient"));
    EXPECT_EQ(a->text(QAccessible::Value), QStringLiteral("Staff"));
    QAccessibleTextInterface* text = a->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(0, text->characterCount()), QStringLiteral("Staff"));

    // A drop-down made after the form was shown is read the same way.
    auto* later = new QComboBox(f);
    later->addItems({QStringLiteral("OPD"), QStringLiteral("Casualty")});
    QAccessibleInterface* b = QAccessible::queryAccessibleInterface(later);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->textInterface(), nullptr);
    EXPECT_EQ(b->textInterface()->text(0, -1), QStringLiteral("OPD"));
    EXPECT_EQ(b->text(QAccessible::Value), QStringLiteral("OPD"));
}

// A check box whose caption is only its access key, a label of its own
// beside it: the square alone is drawn, and Alt+letter still ticks it.
TEST_F(Captions, AKeyOnlyCheckBoxDrawsItsSquareAloneAndKeepsItsKey)
{
    CaptionForm* f = shown();
    auto* bare = new QCheckBox(f);
    bare->setGeometry(f->FOUT->geometry().translated(0, 40));
    bare->show();
    EXPECT_EQ(f->FOUT->grab().toImage(), bare->grab().toImage());
    EXPECT_EQ(f->FOUT->text(), QStringLiteral("&P"));
    f->FName->setFocus();
    QTest::keyClick(f, Qt::Key_P, Qt::AltModifier);
    // The key presses the box as a click does, shown pressed for a moment.
    EXPECT_TRUE(QTest::qWaitFor([f] { return f->FOUT->isChecked(); }));
    EXPECT_EQ(accessibleName(f->FOUT), QStringLiteral("Outside Patient"));

    // One without a label that stands for it is read by the label beside it.
    auto* alone = new QCheckBox(QStringLiteral("&R"), f);
    alone->setObjectName(QStringLiteral("CVisit"));
    alone->setGeometry(10, 150, 32, 19);
    auto* beside = new QLabel(QStringLiteral("Regno From"), f);
    beside->setGeometry(44, 150, 100, 19);
    alone->show();
    beside->show();
    EXPECT_EQ(ui::captionFaults(f).filter(QStringLiteral("CVisit")),
              QStringList{QStringLiteral("CVisit \"&R\": draws a lone letter beside its square")});
    ui::nameBoxes(f);
    EXPECT_TRUE(ui::captionFaults(f).filter(QStringLiteral("CVisit")).isEmpty());
    EXPECT_EQ(accessibleName(alone), QStringLiteral("Regno From"));

    // A check box given a transparent background draws no square at all.
    auto* clear = new QCheckBox(QStringLiteral("Credit"), f);
    clear->setObjectName(QStringLiteral("FCredit"));
    clear->setGeometry(300, 150, 100, 19);
    clear->setStyleSheet(QStringLiteral("QCheckBox { background: transparent; }"));
    clear->show();
    EXPECT_EQ(ui::captionFaults(f).filter(QStringLiteral("FCredit")),
              QStringList{QStringLiteral("FCredit \"Credit\": draws no square")});
}

TEST_F(Captions, AWideCaptionGrowsIntoFreeRoomOrShrinksItsType)
{
    CaptionForm* f = shown();
    const QFont formFont = f->font();
    QLabel* wide = caption(f, "Label2");
    EXPECT_GT(wide->width(), ui::px(300));
    EXPECT_EQ(wide->font(), formFont);
    EXPECT_LE(wide->geometry().right(), f->FCompany->x());

    QLabel* hemmed = caption(f, "Label3");
    EXPECT_LT(hemmed->font().pointSizeF(), formFont.pointSizeF());
    EXPECT_LT(hemmed->geometry().right(), f->TAdvance->x());
    EXPECT_LE(hemmed->fontMetrics().horizontalAdvance(hemmed->text()), hemmed->contentsRect().width());
    // Grown or shrunk, a caption's text stops two pixels short of the box
    // beside it: drawn up to its border it would read as part of the box.
    EXPECT_LE(hemmed->x() + hemmed->fontMetrics().horizontalAdvance(hemmed->text()), f->TAdvance->x() - 2);
    EXPECT_LE(wide->x() + wide->fontMetrics().horizontalAdvance(wide->text()), f->FCompany->x() - 2);
    // Even where the whole caption would just reach the box's border.
    auto* tight = new QLabel(QStringLiteral("Net Amount"), f);
    const int need = tight->fontMetrics().horizontalAdvance(tight->text());
    tight->setGeometry(10, 150, need - 4, 17);
    auto* box = new QLineEdit(f);
    box->setGeometry(10 + need, 148, 80, 21);
    tight->setBuddy(box);
    tight->show();
    box->show();
    ui::fitLabel(tight);
    EXPECT_LE(tight->x() + tight->fontMetrics().horizontalAdvance(tight->text()), box->x() - 2);
    EXPECT_EQ(tight->x(), 10);

    // A shorter caption gets its type and place back at the next show.
    hemmed->setText(QStringLiteral("Adv"));
    f->hide();
    f->show();
    EXPECT_EQ(hemmed->font(), formFont);
    EXPECT_EQ(hemmed->width(), ui::px(780));
}

TEST_F(Captions, TheCheckReportsACutCaptionAStrayAmpersandAndAnUnnamedBox)
{
    CaptionForm* f = shown();
    auto* cut = new QLabel(QStringLiteral("A caption far too long for it"), f);
    cut->setObjectName(QStringLiteral("LCut"));
    cut->setGeometry(10, 150, 40, 17);
    auto* stray = new QLabel(QStringLiteral("&Doc."), f);
    stray->setObjectName(QStringLiteral("LStray"));
    stray->setGeometry(300, 150, 100, 17);
    auto* unnamed = new QComboBox(f);
    unnamed->addItem(QStringLiteral("General"));
    unnamed->setGeometry(450, 150, 100, 20);
    for (QWidget* w : {static_cast<QWidget*>(cut), static_cast<QWidget*>(stray), static_cast<QWidget*>(unnamed)})
        w->show();
    const QStringList faults = ui::captionFaults(f);
    ASSERT_EQ(faults.size(), 3) << faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(faults[0].startsWith(QStringLiteral("LCut \"A caption far too long for it\": cut"))) << faults[0].toStdString();
    EXPECT_EQ(faults[1], QStringLiteral("LStray \"&Doc.\": draws its '&' (no box to move to)"));
    EXPECT_EQ(faults[2], QStringLiteral("QComboBox: read by its entry (\"General\"), no name"));
}

TEST_F(Captions, GridHeadingsShrinkAndAColumnWidensForItsLongestValue)
{
    CaptionForm* f = shown();
    auto* grid = new ui::FlexGrid(f);
    grid->setObjectName(QStringLiteral("Fgrid"));
    grid->setGeometry(10, 150, 580, 48);
    grid->setCols(3);
    grid->setColWidth(0, 500);
    grid->setColWidth(1, 1000);
    grid->setColWidth(2, 1000);
    for (int c = 0; c < 3; ++c)
        grid->setTextMatrix(0, c, QStringList{QStringLiteral("Sl No"), QStringLiteral("Item"), QStringLiteral("Expiry")}[c]);
    grid->setTextMatrix(1, 2, QStringLiteral("14/12/2026"));
    grid->show();
    ui::fitHeadings(grid);
    ui::fitColumn(grid, 2, QStringLiteral("00/00/0000"));
    EXPECT_TRUE(ui::captionFaults(grid->parentWidget()).filter(QStringLiteral("Fgrid ")).isEmpty())
        << ui::captionFaults(f).join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(grid->colWidth(2), 1000);
}

}  // namespace
