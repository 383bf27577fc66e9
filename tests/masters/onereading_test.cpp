// The masters read a typed amount as every document reads it: a number of
// more significant digits than the database keeps is refused in words that
// name the box, rather than stored as another number; fifteen digits are
// stored as typed. Through the ward, bed and stock item screens, wherever a
// box takes that many digits, on both engines.
#include "beds_fixture.h"
#include "support/dropdown.h"
#include "support/screens.h"

#include "common/ui/msgbox.h"
#include "masters/bedm.h"
#include "masters/itemsm.h"
#include "masters/wardm.h"

#include <QListWidget>
#include <QPushButton>

#include <functional>

using tst::exec;
using tst::rowsOf;

namespace {

// Routine / General with two beds at 100 + 10 and 200 + 20; the item
// "paracetamol".
class OneReadingOfAmounts : public tst::ScreensOnBothEngines {
protected:
    void SetUp() override
    {
        if (!startScreens(
                {QStringLiteral("Ward Master"), QStringLiteral("Bed Master"), QStringLiteral("Stores Master")}))
            return;
        masterstest::addWard(QStringLiteral("Routine"), QStringLiteral("General"), 2);
        for (int i = 1; i <= 2; ++i)
            masterstest::addBed({i, QStringLiteral("Routine"), QStringLiteral("General"), QStringLiteral("G%1").arg(i),
                                 100.0 * i, 10.0 * i});
        exec(QStringLiteral("insert into ItemsM values ('T', '08:00:00', 1, 'paracetamol', 'B-17', 42.75, 12.5, 100, "
                            "10, ?, 'Strip', 'Tablet', 'su', ?)"),
             {QDate(2027, 6, 30), QDate(2026, 11, 2)});
    }
    static QStringList everything()
    {
        return rowsOf(QStringLiteral("select * from WardM order by Active, ICode")) +
               rowsOf(QStringLiteral("select * from BedM order by Active, ICode")) +
               rowsOf(QStringLiteral("select * from ItemsM order by Active, Name"));
    }
};

TEST_P(OneReadingOfAmounts, MoreDigitsThanANumberKeepsAreRefusedNamingTheBox)
{
    const auto wardAdvance = [](const QString& typed) {
        auto* f = open<masters::WardM>("WardM");
        f->CCompany->setCurrentIndex(f->CCompany->findText(QStringLiteral("Routine")));
        const QRect first = f->LWard->visualItemRect(f->LWard->item(0));
        QTest::mouseClick(f->LWard->viewport(), Qt::LeftButton, {}, first.center());
        typeOver(f->TWardAdvance, typed);
        return f->BSave;
    };
    const auto bedFill = [](QLineEdit* masters::BedM::*fill) {
        return [fill](const QString& typed) {
            auto* f = open<masters::BedM>("BedM");
            f->FCompany->setCurrentIndex(f->FCompany->findText(QStringLiteral("Routine")));
            f->FWard->setCurrentIndex(f->FWard->findText(QStringLiteral("General")));
            typeOver(f->*fill, typed);
            QTest::keyClick(f->*fill, Qt::Key_Return);  // into every row of its column
            return f->BSave;
        };
    };
    const auto itemIssue = [](const QString& typed) {
        auto* f = open<masters::ItemsM>("ItemsM");
        tst::clickEntry(f->FName, QStringLiteral("paracetamol"));
        typeOver(f->FIssue, typed);
        return f->BSave;
    };
    const struct {
        const char* caption;  // as the refusal names the box
        std::function<QPushButton*(const QString&)> type;
        const char* stored;  // a query of the value the save stores
    } boxes[] = {
        {"Row 1: Ward Advance", wardAdvance, "select WardAdvance from WardM where Active = 'T'"},
        {"Row 1: Bed Charges", bedFill(&masters::BedM::FBedCharges),
         "select distinct Charges from BedM where Active = 'T'"},
        {"Row 1: Nursing Charge", bedFill(&masters::BedM::FNursingCharges),
         "select distinct NCharges from BedM where Active = 'T'"},
        {"Issue", itemIssue, "select Issue from ItemsM where Active = 'T'"},
    };
    const QString sixteen = QStringLiteral("12345678901234.56");
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.caption);
        const QStringList before = everything();
        QPushButton* save = b.type(sixteen);
        ui::script::clearShown();
        QTest::mouseClick(save, Qt::LeftButton);
        EXPECT_EQ(ui::script::shown(),
                  QStringList{QString::fromLatin1(b.caption) + " has more than 15 significant digits: \"" + sixteen +
                              "\". Nothing was saved."});
        EXPECT_EQ(everything(), before);
        ui::forms().unloadAll();

        ui::script::clearShown();
        QTest::mouseClick(b.type(QStringLiteral("1234567890123.45")), Qt::LeftButton);
        EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::last().toStdString();
        EXPECT_EQ(rowsOf(QString::fromLatin1(b.stored)), QStringList{"1234567890123.45"});
        ui::forms().unloadAll();
    }
}

TEST_ON_BOTH_ENGINES(OneReadingOfAmounts);

}  // namespace
