// The mail box's right withdrawn while its windows stay open: an
// administrator's User Master at another workstation takes "Mail Box" from
// user B, whose inbox and compose window are open. Every click that reads
// or writes mail asks for the right again and, without it, says "Right Not
// Assigned: Mail Box" and does nothing. With the right, each does what it
// did before. (The main window's quick messages are no part of the mail
// box and need no right: they go on as before.)
#include "support/schemadb.h"
#include "support/seconddesk.h"

#include "common/session.h"
#include "common/ui/flexgrid.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "messaging/mailboxlist.h"
#include "messaging/mcomp.h"
#include "messaging/minbox.h"
#include "shell/form1.h"
#include "shell/formlist.h"
#include "shell/usermaster_data.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

using tst::exec;
using tst::rowsOf;

namespace {

const QString Refusal = QStringLiteral("Right Not Assigned: Mail Box");
const QStringList RightsOfB{QStringLiteral("Mail Box"), QStringLiteral("Patient Search")};

void addUser(const QString& name)
{
    exec(QStringLiteral("insert into UserMaster values ('T', 'UPD', 2, ?, ?, '', 'Nursing', ?, ?, ?)"),
         {name, tst::digestOf(QStringLiteral("pw")), QDate(2026, 12, 1), QDate(2026, 12, 1), QDate(2026, 12, 1)});
}

void mailToB(db::Connection& c, const QString& from, const QString& subject, const QDate& day)
{
    c.execute(QStringLiteral("insert into MessageD (Active, Code, ICode, MSubject, Message, ToUser, AllUser, Priority, "
                             "UserID, DateUp, TimeUP) values ('T', 'INS', 1, ?, 'Ten boxes', 'B', 'N', 'N', ?, ?, "
                             "'10:00:00')"),
              {subject, from, day});
}

void noteToB(db::Connection& c, const QString& text, const QDate& day)
{
    c.execute(QStringLiteral("insert into MessageM (Active, Code, ICode, Message, ToUser, AllUser, Priority, UserID, "
                             "DateUp) values ('T', 'INS', 1, ?, 'B', 'N', 'O', 'A', ?)"),
              {text, day});
}

// Every mail and quick message, whoever holds it, in a fixed order.
QStringList stored()
{
    QStringList rows;
    for (const QString& r : rowsOf(QStringLiteral("select Active, UserID, ToUser, MSubject from MessageD")))
        rows << QStringLiteral("mail|") + r;
    for (const QString& r : rowsOf(QStringLiteral("select Active, UserID, ToUser, Message from MessageM")))
        rows << QStringLiteral("note|") + r;
    rows.sort();
    return rows;
}

const QStringList AtStart{"mail|T|A|B|Stock", "note|T|A|B|ward round at ten"};

class MailRight : public tst::SchemaDbTest {
protected:
    void SetUp() override
    {
        tst::SchemaDbTest::SetUp();
        if (IsSkipped())
            return;
        registerForms();
        for (const char* u : {"A", "B", "C"})
            addUser(QString::fromLatin1(u));
    }
    void TearDown() override
    {
        Session::logout();
        tst::SchemaDbTest::TearDown();
    }

    // Another workstation, from which the administrator works and the other
    // users send.
    template <class Work>
    void onDeskB(Work&& work)
    {
        tst::SecondDesk(connectionString()).run(std::forward<Work>(work));
    }

    // B's desk as every case finds it: B holds the mail box's right, logs in
    // on the main window (which lists A's quick message) and opens the inbox
    // from its menu button (which lists A's mail).
    void startDesk()
    {
        exec(QStringLiteral("delete from MessageD"));
        exec(QStringLiteral("delete from MessageM"));
        onDeskB([](db::Connection& c) {
            shell::saveUserRights(c, QStringLiteral("B"), RightsOfB);
            mailToB(c, QStringLiteral("A"), QStringLiteral("Stock"), QDate(2026, 12, 10));
            noteToB(c, QStringLiteral("ward round at ten"), QDate(2026, 12, 10));
        });
        main = ui::forms().access<shell::Form1>(QStringLiteral("Form1"));
        ASSERT_NE(main, nullptr);
        // The tick of the quick messages is the test's to give.
        main->Timer1->stop();
        main->show();
        QApplication::setActiveWindow(main);
        QTest::mouseClick(main->MBLogin, Qt::LeftButton);
        QTest::keyClicks(main->Login, QStringLiteral("B"));
        QTest::keyClick(main->Login, Qt::Key_Return);
        QTest::keyClicks(main->Password, QStringLiteral("pw"));
        QTest::keyClick(main->Password, Qt::Key_Return);
        ASSERT_EQ(Session::userId(), QStringLiteral("B"));
        main->BB[64]->click();  // "Mail Box"
        ASSERT_NE(inbox(), nullptr);
        QApplication::setActiveWindow(inbox());
    }

    static messaging::MInbox* inbox() { return window<messaging::MInbox>("MInbox"); }
    static messaging::MComp* compose() { return window<messaging::MComp>("MComp"); }
    template <class T>
    static T* window(const char* name)
    {
        return dynamic_cast<T*>(ui::forms().find(QString::fromLatin1(name)));
    }

    void doubleClickFirstMail()
    {
        ui::FlexGrid* g = inbox()->Ginbox;
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(1, 2)).center());
    }

    void typeMail()
    {
        messaging::MComp* c = compose();
        ASSERT_NE(c, nullptr);
        QApplication::setActiveWindow(c);
        c->FTo->setFocus();
        QTest::keyClicks(c->FTo, QStringLiteral("A"));
        QTest::keyClicks(c->FSubject, QStringLiteral("Ward round"));
        QTest::keyClicks(c->FMessage, QStringLiteral("At ten"));
    }

    // What B's windows show: the inbox's subjects, the mail open in its
    // reading frame, the compose window's boxes, the sent view's and the
    // trash's first row, the quick message being typed and those listed.
    QString screen() const
    {
        QCoreApplication::processEvents();
        QStringList parts;
        if (const messaging::MInbox* f = inbox()) {
            QStringList subjects;
            for (int row = 1; row < f->Ginbox->rows(); ++row)
                if (!f->Ginbox->textMatrix(row, 2).isEmpty())
                    subjects << f->Ginbox->textMatrix(row, 2);
            parts << QStringLiteral("inbox[%1]").arg(subjects.join(QLatin1Char(',')));
            if (f->FMessage->isVisible())
                parts << QStringLiteral("reading[%1]").arg(f->FFSubject->text());
        }
        if (const messaging::MComp* c = compose())
            parts << QStringLiteral("compose[%1,%2,%3]")
                         .arg(c->FTo->currentText(), c->FSubject->text(), c->FMessage->toPlainText());
        for (const char* view : {"MSent", "MTrash"})
            if (const auto* l = window<messaging::MailBoxList>(view))
                parts << QStringLiteral("%1[%2]").arg(QLatin1String(view), l->Grid->textMatrix(1, 2));
        if (main->MMessage->isVisible())
            parts << QStringLiteral("typing[%1]").arg(main->MMessage->text());
        parts << QStringLiteral("notes[%1]").arg(tst::itemsOf(main->LMessage).join(QLatin1Char(',')));
        return parts.join(QLatin1Char(' '));
    }

    shell::Form1* main = nullptr;
};

TEST_P(MailRight, EveryClickOnMailAsksForTheRightOfThatMoment)
{
    using Step = std::function<void()>;
    const QString atStart = QStringLiteral("inbox[Stock] notes[A : ward round at ten]");
    struct Case {
        const char* what;
        Step before;  // B's steps up to the click, and what other desks do meanwhile
        Step click;
        QString refusal;      // said without the right
        QStringList written;  // the mail and messages after the click with the right (without it: as before)
        QString shownWith;
        QString shownWithout;
    };
    const Case cases[] = {
        {"Mail Box loads the inbox again",
         [&] { onDeskB([](db::Connection& c) { mailToB(c, QStringLiteral("C"), QStringLiteral("Late"), QDate(2026, 12, 11)); }); },
         [&] { QTest::mouseClick(inbox()->BMailBox, Qt::LeftButton); }, Refusal,
         {"mail|T|A|B|Stock", "mail|T|C|B|Late", "note|T|A|B|ward round at ten"},
         QStringLiteral("inbox[Stock,Late] notes[A : ward round at ten]"), atStart},
        {"a double-click opens a mail", nullptr, [&] { doubleClickFirstMail(); }, Refusal, AtStart,
         QStringLiteral("inbox[Stock] reading[Stock] notes[A : ward round at ten]"), atStart},
        {"Delete moves the mail read to the trash", [&] { doubleClickFirstMail(); },
         [&] { QTest::mouseClick(inbox()->FFDelete, Qt::LeftButton); }, Refusal,
         {"mail|D|A|B|Stock", "note|T|A|B|ward round at ten"},
         QStringLiteral("inbox[No mail in the inbox] notes[A : ward round at ten]"),
         QStringLiteral("inbox[Stock] reading[Stock] notes[A : ward round at ten]")},
        {"Reply answers the mail read", [&] { doubleClickFirstMail(); },
         [&] { QTest::mouseClick(inbox()->FFReply, Qt::LeftButton); }, Refusal, AtStart,
         QStringLiteral("inbox[Stock] compose[A,Re: Stock,] notes[A : ward round at ten]"),
         QStringLiteral("inbox[Stock] reading[Stock] notes[A : ward round at ten]")},
        {"Compose opens the compose window", nullptr, [&] { QTest::mouseClick(inbox()->BCompose, Qt::LeftButton); },
         Refusal, AtStart, QStringLiteral("inbox[Stock] compose[,,] notes[A : ward round at ten]"), atStart},
        {"Send sends the mail typed",
         [&] {
             QTest::mouseClick(inbox()->BCompose, Qt::LeftButton);
             typeMail();
         },
         [&] { QTest::mouseClick(compose()->BSend, Qt::LeftButton); }, Refusal,
         {"mail|T|A|B|Stock", "mail|T|B|A|Ward round", "note|T|A|B|ward round at ten"}, atStart,
         QStringLiteral("inbox[Stock] compose[A,Ward round,At ten] notes[A : ward round at ten]")},
        {"Sent lists the mail sent", nullptr, [&] { QTest::mouseClick(inbox()->BSent, Qt::LeftButton); }, Refusal,
         AtStart, QStringLiteral("inbox[Stock] MSent[No mail sent] notes[A : ward round at ten]"), atStart},
        {"Trash lists the mail trashed", nullptr, [&] { QTest::mouseClick(inbox()->BTrash, Qt::LeftButton); }, Refusal,
         AtStart, QStringLiteral("inbox[Stock] MTrash[No mail in the trash] notes[A : ward round at ten]"), atStart},
    };
    for (const Case& c : cases) {
        for (const bool withdrawn : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (withdrawn ? ", the right withdrawn" : ", with the right"));
            startDesk();
            if (HasFatalFailure())
                return;
            ASSERT_EQ(screen(), atStart);
            if (c.before)
                c.before();
            if (withdrawn)
                onDeskB([](db::Connection& d) { shell::saveUserRights(d, QStringLiteral("B"), {QStringLiteral("Patient Search")}); });
            const QStringList before = stored();
            ui::script::clearShown();
            c.click();
            if (withdrawn) {
                EXPECT_EQ(ui::script::shown(), c.refusal.isEmpty() ? QStringList() : QStringList{c.refusal});
                EXPECT_EQ(stored(), before);
                EXPECT_EQ(screen(), c.shownWithout);
            } else {
                EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::shown().join(QLatin1Char('|')).toStdString();
                EXPECT_EQ(stored(), c.written);
                EXPECT_EQ(screen(), c.shownWith);
            }
            ui::forms().unloadAll();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            Session::logout();
        }
    }
}

TEST_ON_BOTH_ENGINES(MailRight);

}  // namespace
