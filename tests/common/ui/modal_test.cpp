// A window closed while one of its boxes waits (an accessibility tool
// presses its Exit, the program is asked to end): the program goes on, the
// box is deleted once, the handler that showed it ends on a window that is
// still there, and the window goes once that handler has ended. Boxes of
// every kind, shown for real.
#include "support/realbox.h"

#include "common/ui/form.h"
#include "common/ui/modal.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A screen whose Ask button shows a box and, once it has returned, writes
// the answer into its own box and into the trail: a handler that goes on
// working on its window after the box, as every screen's handlers do.
class Desk : public ui::Form {
public:
    Desk() : ui::Form(QStringLiteral("Desk"))
    {
        FAnswer = control<QLineEdit>(QStringLiteral("FAnswer"));
        BAsk = control<QPushButton>(QStringLiteral("BAsk"), QStringLiteral("&Ask"));
        BExit = control<QPushButton>(QStringLiteral("BExit"), QStringLiteral("E&xit"));
        BAsk->move(0, 40);
        BExit->move(0, 80);
        connect(BAsk, &QPushButton::clicked, this, [this] { ask(); });
        connect(BExit, &QPushButton::clicked, this, [this] { close(); });
    }

    std::function<QString()> box;
    static inline QStringList trail;

    QLineEdit* FAnswer;
    QPushButton* BAsk;
    QPushButton* BExit;

private:
    void ask()
    {
        const QString a = box();
        FAnswer->setText(a);
        trail << QStringLiteral("answered ") + FAnswer->text();
    }
};

QString said(ui::Answer a)
{
    switch (a) {
    case ui::Answer::Ok:
        return QStringLiteral("Ok");
    case ui::Answer::Cancel:
        return QStringLiteral("Cancel");
    case ui::Answer::Yes:
        return QStringLiteral("Yes");
    case ui::Answer::No:
        return QStringLiteral("No");
    }
    return {};
}

class ClosingUnderABox : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::forms().add<Desk>(QStringLiteral("Desk"));
        Desk::trail.clear();
    }
    void TearDown() override
    {
        ui::forms().unloadAll();
        QCoreApplication::processEvents();
    }

    static Desk* open()
    {
        auto* f = ui::forms().access<Desk>(QStringLiteral("Desk"));
        f->show();
        QApplication::setActiveWindow(f);
        return f;
    }

    const tst::RealBoxes realBoxes;
};

TEST_F(ClosingUnderABox, EveryKindOfBoxOutlivesItsWindowAndTheHandlerEndsOnIt)
{
    struct Case {
        const char* kind;
        std::function<QString()> box;
        const char* how;   // the answer given once the window has closed
        bool byExit;       // Exit pressed through accessibility, else close()
        const char* answer;
    };
    const Case cases[] = {
        {"Ok", [] { return said(ui::msgBox(QStringLiteral("Receipt Not Found"))); }, "OK", true, "Ok"},
        {"OkCancel", [] { return said(ui::msgBox(QStringLiteral("Save User ::su"), ui::Buttons::OkCancel)); }, "OK",
         false, "Ok"},
        {"OkCancel unanswered",
         [] { return said(ui::msgBox(QStringLiteral("Save User ::su"), ui::Buttons::OkCancel)); }, "", true, "Cancel"},
        {"YesNo", [] { return said(ui::msgBox(QStringLiteral("Register?"), ui::Buttons::YesNo)); }, "Yes", true, "Yes"},
        {"YesNo unanswered", [] { return said(ui::msgBox(QStringLiteral("Register?"), ui::Buttons::YesNo)); }, "",
         false, "No"},
        {"YesNoCancel", [] { return said(ui::msgBox(QStringLiteral("Keep?"), ui::Buttons::YesNoCancel)); }, "No", true,
         "No"},
        {"input", [] { return ui::inputBox(QStringLiteral("Name of the section")); }, "Ward A", true, "Ward A"},
        {"password", [] { return ui::passwordBox(QStringLiteral("Password of su")); }, "s3cret", false, "s3cret"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.kind);
        Desk::trail.clear();
        QPointer<Desk> f = open();
        f->box = k.box;
        tst::CloseUnderBox under;
        under.arm(
            f, [f, byExit = k.byExit] { byExit ? tst::pressByAccessibility(f->BExit) : void(f->close()); },
            {QString::fromLatin1(k.how)});
        QTest::mouseClick(f->BAsk, Qt::LeftButton);

        EXPECT_TRUE(under.closed);
        // The handler ran on to its end once, on its window, hidden by now.
        EXPECT_EQ(Desk::trail, QStringList{QStringLiteral("answered ") + QString::fromLatin1(k.answer)});
        ASSERT_TRUE(f) << "the window went while its handler still ran";
        EXPECT_FALSE(f->isVisible());
        EXPECT_FALSE(ui::forms().find(QStringLiteral("Desk")));
        EXPECT_FALSE(QApplication::activeModalWidget());
        QCoreApplication::processEvents();
        EXPECT_FALSE(f) << "the closed window is still there";
    }
}

// A box shown from within another box's loop, and a second box shown by the
// same handler after the first: the window waits for the outermost box and
// for its handler.
TEST_F(ClosingUnderABox, TheWindowWaitsForTheOutermostBoxAndItsHandler)
{
    QPointer<Desk> f = open();
    QPointer<Desk> seen;
    f->box = [&] {
        // The inner box opens inside the outer box's loop; the window is
        // closed under the inner one.
        QTimer::singleShot(0, [&] {
            tst::CloseUnderBox under;
            under.arm(f, [&] { tst::pressByAccessibility(f->BExit); }, {QStringLiteral("OK")});
            ui::msgBox(QStringLiteral("inner"));
            seen = f;
            tst::answer(QApplication::activeModalWidget(), QStringLiteral("Yes"));
        });
        const ui::Answer outer = ui::msgBox(QStringLiteral("outer"), ui::Buttons::YesNo);
        EXPECT_TRUE(f) << "gone after the outer box";
        // A further box of the same handler: still there after it.
        QTimer::singleShot(0, [] { tst::answer(QApplication::activeModalWidget(), QStringLiteral("OK")); });
        ui::msgBox(QStringLiteral("Saved"));
        EXPECT_TRUE(f) << "gone under the handler's second box";
        return said(outer);
    };
    QTest::mouseClick(f->BAsk, Qt::LeftButton);
    EXPECT_TRUE(seen);
    EXPECT_EQ(Desk::trail, QStringList{"answered Yes"});
    ASSERT_TRUE(f);
    QCoreApplication::processEvents();
    EXPECT_FALSE(f);
}

// Every open form unloaded while a box waits (the end of the program, or
// of a test): each is hidden and goes after the box, never under it.
TEST_F(ClosingUnderABox, UnloadingEveryFormWaitsForTheBox)
{
    QPointer<Desk> f = open();
    f->box = [&] {
        QTimer::singleShot(0, [&] {
            ui::forms().unloadAll();
            EXPECT_TRUE(f);
            EXPECT_FALSE(f->isVisible());
            tst::answer(QApplication::activeModalWidget(), QStringLiteral("OK"));
        });
        return said(ui::msgBox(QStringLiteral("Database Not Available : TERMINATING")));
    };
    QTest::mouseClick(f->BAsk, Qt::LeftButton);
    EXPECT_EQ(Desk::trail, QStringList{"answered Ok"});
    QCoreApplication::processEvents();
    EXPECT_FALSE(f);
    // With no box waiting, unloading deletes at once, as it always did.
    QPointer<Desk> g = open();
    ui::forms().unloadAll();
    EXPECT_FALSE(g);
}

// The last window closed while its box waits: the program does not end
// under the box; it ends once the box has been answered.
TEST_F(ClosingUnderABox, TheProgramEndsOnlyOnceTheBoxIsAnswered)
{
    QApplication::closeAllWindows();
    QCoreApplication::processEvents();
    const bool quits = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(true);
    QPointer<Desk> f = open();
    f->box = [] { return said(ui::msgBox(QStringLiteral("Save?"), ui::Buttons::YesNo)); };
    // Exit pressed through accessibility while the box waits; the box
    // answered a turn of the loop after the window has closed, when a
    // program ending under it would have closed it already.
    QObject::connect(f, &ui::Form::unloaded, f, [] {
        QTimer::singleShot(0, [] {
            QTimer::singleShot(0, [] { tst::answer(QApplication::activeModalWidget(), QStringLiteral("Yes")); });
        });
    });
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] { tst::pressByAccessibility(f->BExit); });
        QTest::mouseClick(f->BAsk, Qt::LeftButton);
    });
    bool endedByItself = true;
    QTimer guard;
    guard.callOnTimeout([&] {
        endedByItself = false;
        QCoreApplication::quit();
    });
    guard.start(20000);
    QApplication::exec();
    QApplication::setQuitOnLastWindowClosed(quits);
    EXPECT_TRUE(endedByItself);
    EXPECT_EQ(Desk::trail, QStringList{"answered Yes"});  // not closed unanswered by the ending program
    QCoreApplication::processEvents();
    EXPECT_FALSE(f);
}

}  // namespace
