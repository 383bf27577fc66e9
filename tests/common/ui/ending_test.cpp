// The program asked to end by a signal (SIGTERM from `kill`, Ctrl-C, a
// desktop logging out) while a box waits for an answer on a screen that
// nobody may see: the box closes unanswered, the window under it unloads as
// its user would close it, every event loop ends, and what the handler says
// after goes to the terminal instead of another box. Work that runs on a
// thread of its own meanwhile (Busy) is stopped, and the program ends once
// its handler has taken the failure.
#include "support/realbox.h"

#include "common/db/interrupt.h"
#include "common/ui/busy.h"
#include "common/ui/form.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <thread>

#include <gmock/gmock.h>

namespace {

// A screen whose Ask button shows a box of the given kind and then, as
// screens do, tells the outcome in a second box.
class Asking : public ui::Form {
public:
    Asking() : ui::Form(QStringLiteral("Asking"))
    {
        BAsk = control<QPushButton>(QStringLiteral("BAsk"), QStringLiteral("&Ask"));
        connect(BAsk, &QPushButton::clicked, this, [this] {
            trail << QStringLiteral("answered ") + ask();
            ui::msgBox(QStringLiteral("Nothing was saved."));
            trail << QStringLiteral("handler ended");
        });
        connect(this, &ui::Form::unloaded, this, [] { trail << QStringLiteral("unloaded"); });
    }
    std::function<QString()> ask;
    QPushButton* BAsk;
    static inline QStringList trail;
};

TEST(EndOnSignal, ABoxWaitingForAnAnswerKeepsNeitherItsWindowNorTheProgram)
{
    struct Case {
        const char* kind;
        std::function<QString()> ask;
        const char* answer;  // taken unanswered: the one that goes no further
    };
    const Case cases[] = {
        {"YesNo", [] { return ui::msgBox(QStringLiteral("Save the bill?"), ui::Buttons::YesNo) == ui::Answer::Yes
                              ? QStringLiteral("Yes")
                              : QStringLiteral("No"); },
         "No"},
        {"OkCancel", [] { return ui::msgBox(QStringLiteral("Delete?"), ui::Buttons::OkCancel) == ui::Answer::Ok
                                 ? QStringLiteral("Ok")
                                 : QStringLiteral("Cancel"); },
         "Cancel"},
        {"input", [] { return ui::inputBox(QStringLiteral("Name of the section")).isNull() ? QStringLiteral("nothing")
                                                                                            : QStringLiteral("a name"); },
         "nothing"},
    };
    const tst::RealBoxes realBoxes;
    ui::forms().add<Asking>(QStringLiteral("Asking"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Asking::trail.clear();
        auto* f = ui::forms().access<Asking>(QStringLiteral("Asking"));
        f->ask = c.ask;
        f->show();
        bool boxOpened = false;
        const tst::EndsOrIsEnded guard;
        QTimer::singleShot(0, [&] {
            // Once the box waits in its own loop, the signal comes.
            QTimer::singleShot(0, [&] {
                boxOpened = QApplication::activeModalWidget() != nullptr;
                std::raise(SIGTERM);
            });
            QTest::mouseClick(f->BAsk, Qt::LeftButton);
        });
        testing::internal::CaptureStderr();
        const int code = QApplication::exec();
        const std::string terminal = testing::internal::GetCapturedStderr();
        // The box's end asked the loop to quit once more (the program ends
        // once no box waits); the loop has returned already, and the next
        // case's box is to wait in a loop of its own.
        QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
        EXPECT_TRUE(boxOpened);
        EXPECT_TRUE(guard.ended()) << "the program went on under its box";
        EXPECT_EQ(code, 0);
        EXPECT_EQ(Asking::trail, (QStringList{QStringLiteral("unloaded"), QStringLiteral("answered ") + c.answer,
                                              QStringLiteral("handler ended")}));
        EXPECT_THAT(terminal, testing::HasSubstr("Nothing was saved."));
        EXPECT_FALSE(QApplication::activeModalWidget());
        EXPECT_FALSE(ui::forms().find(QStringLiteral("Asking")));
        QCoreApplication::processEvents();
    }
}

// A search that runs until it is stopped: the signal stops it as its
// Cancel would, the handler says so on the terminal, and the program ends.
TEST(EndOnSignal, WorkOnItsOwnThreadIsStoppedAndTheProgramEnds)
{
    ui::forms().add<Asking>(QStringLiteral("Searching"));
    Asking::trail.clear();
    auto* f = ui::forms().access<Asking>(QStringLiteral("Searching"));
    std::atomic<bool> giveUp{false};
    f->ask = [&] {
        ui::Busy busy(f, QStringLiteral("Searching..."));
        try {
            busy.run([&] {
                while (!db::interrupt::requested() && !giveUp)
                    std::this_thread::yield();
                if (db::interrupt::requested())
                    throw db::interrupt::cancelledError();
            });
        } catch (const db::DbError& e) {
            ui::msgBox(ui::cancelledText(e, QStringLiteral("The search")));
            return QStringLiteral("stopped");
        }
        return QStringLiteral("done");
    };
    f->show();
    bool endedBySignal = true;
    QTimer guard;
    guard.setSingleShot(true);
    guard.callOnTimeout([&] {
        endedBySignal = false;
        giveUp = true;
        QTimer::singleShot(0, [] {
            ui::forms().unloadAll();
            QCoreApplication::exit(1);
        });
    });
    guard.start(20000);
    QTimer::singleShot(0, [&] {
        // Once the work runs, the signal comes.
        QTimer::singleShot(0, [] { std::raise(SIGTERM); });
        QTest::mouseClick(f->BAsk, Qt::LeftButton);
    });
    testing::internal::CaptureStderr();
    const int code = QApplication::exec();
    const std::string terminal = testing::internal::GetCapturedStderr();
    QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
    EXPECT_TRUE(endedBySignal) << "the program went on after its work";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Asking::trail, (QStringList{QStringLiteral("answered stopped"), QStringLiteral("handler ended"),
                                          QStringLiteral("unloaded")}));
    EXPECT_THAT(terminal, testing::HasSubstr("The search was cancelled."));
    EXPECT_FALSE(ui::forms().find(QStringLiteral("Searching")));
    QCoreApplication::processEvents();
}

}  // namespace
