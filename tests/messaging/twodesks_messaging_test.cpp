// Two workstations on the mail box and the quick messages: desk A is the
// screen under test, desk B another workstation whose mail and messages
// reach the tables, or whose Delete trashes the same mail, while A still
// shows its list. A's Delete trashes the mail it shows and no other, and
// "Delete Old Messages" removes the messages its list shows, not those that
// came after the list was drawn.
#include "support/schemadb.h"
#include "support/seconddesk.h"

#include "common/db/rows.h"
#include "common/db/transaction.h"
#include "common/session.h"
#include "common/ui/flexgrid.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "messaging/minbox.h"
#include "messaging/shownrows.h"
#include "schema/tables.h"
#include "shell/form1.h"
#include "shell/formlist.h"

#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <functional>

using tst::exec;
using tst::rowsOf;

namespace {

// The right's name is used both in the users' stored rights and in the session login of the mail
// cases, so the two cannot drift apart.
const QString MailBoxRight = QStringLiteral("Mail Box");

// Stores a user with password "pw", the one the quick message cases type at the main window, and
// with the mail box's right.
void addUser(const QString& name)
{
    exec(QStringLiteral("insert into UserMaster values ('T', 'UPD', 2, ?, ?, '', 'Nursing', ?, ?, ?)"),
         {name, tst::digestOf(QStringLiteral("pw")), QDate(2026, 12, 1), QDate(2026, 12, 1), QDate(2026, 12, 1)});
    exec(QStringLiteral("insert into UserMenuM values ('T', 'USR', 0, ?, ?, ?, 'T', 'T', ?)"),
         {name, MailBoxRight, MailBoxRight, QDate(2026, 12, 1)});
}

// One mail to B, as a send on any workstation stores it.
struct MailRow {
    QString from;
    QDate day;
    // The defaults make two mails differ only where a case says so: FromA and FromCNextDay share
    // time, subject and body and differ in sender and day.
    QString time = QStringLiteral("10:00:00");
    QString subject = QStringLiteral("Stock");
    QString body = QStringLiteral("Ten boxes of gloves.");
};

// The values stand in MessageD's column order, from Active to TimeUP. The plain insert with eleven
// placeholders binds them by position, so a value moved or added here must be moved or added there
// too.
QVariantList mailValues(const MailRow& m)
{
    return {QStringLiteral("T"), QStringLiteral("INS"), 1, m.subject, m.body, QStringLiteral("B"), QStringLiteral("N"),
            QStringLiteral("N"), m.from, m.day, m.time};
}

const MailRow FromA{QStringLiteral("A"), QDate(2026, 12, 10)};
const MailRow FromCNextDay{QStringLiteral("C"), QDate(2026, 12, 11)};

// B's mail, each as its state, sender and day, sorted (mails alike in
// everything have no order of their own).
QStringList mailOfB()
{
    // A row reads like "T|A|10/12/2026": T for a mail still in the inbox, D for one in the trash.
    QStringList rows = rowsOf(QStringLiteral("select Active, UserID, DateUp from MessageD where ToUser = 'B'"));
    rows.sort();
    return rows;
}

QStringList quickMessages()
{
    // No day is read, so two messages with the same text and sender differ here at most by their
    // state: T while listed, F once removed.
    QStringList rows = rowsOf(QStringLiteral("select Active, UserID, Message from MessageM where ToUser = 'B'"));
    rows.sort();
    return rows;
}

class TwoDesksMessaging : public tst::SchemaDbTest {
protected:
    void SetUp() override
    {
        tst::SchemaDbTest::SetUp();
        // A skip in the base SetUp only leaves that function. Without this check the users would
        // be inserted although the test is skipped.
        if (IsSkipped())
            return;
        registerForms();
        for (const char* u : {"A", "B", "C"})
            addUser(QString::fromLatin1(u));
    }
    void TearDown() override
    {
        // The session is shared by the whole process, so the user is logged out here and does not
        // stay logged in for the next test.
        Session::logout();
        tst::SchemaDbTest::TearDown();
    }

    // Opens the mail in the given row, counted from 1 below the heading. visualRect answers in
    // viewport coordinates, so the click goes to the viewport and not to the grid itself.
    static void doubleClick(ui::FlexGrid* g, int row)
    {
        const QRect cell = g->visualRect(g->model()->index(row, 2));
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cell.center());
    }
};

using DeskB = std::function<void(db::Connection&)>;

DeskB mailSentOnB(const MailRow& m)
{
    // The mail is captured by value because the step is built with the case table and runs later,
    // when the reference passed in may be gone.
    return [m](db::Connection& c) { const db::TableDef& t = schema::table(QStringLiteral("MessageD"));
        db::insertRow(c, t, tst::inColumnOrder(t, mailValues(m))); };
}

// Desk B's Delete of `count` of B's mails alike to `m`, as its inbox trashes them.
DeskB trashedOnB(const MailRow& m, int count)
{
    // ASSERT_EQ returns from this lambda only, not from the test. If fewer or more than `count`
    // mails were marked, the commit below is not reached.
    return [m, count](db::Connection& c) {
        messaging::ShownRow row;
        row.table = &schema::table(QStringLiteral("MessageD"));
        // Together with the number and the day below, these texts name every column of the mail
        // except Active. Mails alike in all of them cannot be told apart, which is why a count
        // goes with the row.
        row.texts = {{QStringLiteral("ToUser"), QStringLiteral("B")}, {QStringLiteral("Code"), QStringLiteral("INS")},
                     {QStringLiteral("MSubject"), m.subject},         {QStringLiteral("Message"), m.body},
                     {QStringLiteral("AllUser"), QStringLiteral("N")}, {QStringLiteral("Priority"), QStringLiteral("N")},
                     {QStringLiteral("UserID"), m.from},              {QStringLiteral("TimeUP"), m.time}};
        row.numberColumn = QStringLiteral("ICode");
        row.number = 1;
        row.dayColumn = QStringLiteral("DateUp");
        row.day = m.day;
        db::SaveTransaction tx(c, {QStringLiteral("MessageD")});
        ASSERT_EQ(messaging::markAsShown(c, row, QStringLiteral("D"), count), count);
        tx.commit();
    };
}

// Each case fills the inbox, opens its first mail, lets desk B act and only then clicks Delete.
// Desk B's step has to come after the inbox is loaded, or the screen would already show its result
// and nothing would have changed behind it.
TEST_P(TwoDesksMessaging, DeleteTrashesTheMailReadAndNoOther)
{
    const QString gone = QStringLiteral(
        "Another workstation changed the mail \"Stock\" from A since this screen was loaded (where it is: \"the inbox\" "
        "on this screen, \"the trash\" now). Nothing was saved: press Mail Box to load the inbox again.");
    struct Case {
        const char* what;
        QList<MailRow> inbox;  // B's mail when the inbox opens; the first is read and deleted
        DeskB meanwhile;
        // Compared with the sorted rows of mailOfB, so D rows come before T rows.
        QStringList after;
        // Empty when Delete is expected to succeed, which also means that the reading frame
        // closes.
        QString told;
    };
    // The cases of two equal mails turn on how many are left. Desk B trashes one of two, so one is
    // left for A's Delete and both end as D without a message. Desk B trashes both, so none is
    // left and A is told.
    const Case cases[] = {
        {"one mail on one workstation", {FromA}, nullptr, {"D|A|10/12/2026"}, {}},
        {"a mail of that subject and time listed beside it stays", {FromA, FromCNextDay}, nullptr,
         {"D|A|10/12/2026", "T|C|11/12/2026"}, {}},
        {"a mail of that subject and time arriving meanwhile stays", {FromA}, mailSentOnB(FromCNextDay),
         {"D|A|10/12/2026", "T|C|11/12/2026"}, {}},
        {"of two mails alike in everything one goes", {FromA, FromA}, nullptr, {"D|A|10/12/2026", "T|A|10/12/2026"}, {}},
        {"of two mails alike, each workstation trashes one", {FromA, FromA}, trashedOnB(FromA, 1),
         {"D|A|10/12/2026", "D|A|10/12/2026"}, {}},
        {"of two mails alike, both trashed at another workstation meanwhile is said", {FromA, FromA},
         trashedOnB(FromA, 2), {"D|A|10/12/2026", "D|A|10/12/2026"}, gone},
        {"a mail trashed at another workstation meanwhile is said", {FromA},
         [](db::Connection& c) { c.execute(QStringLiteral("update MessageD set Active = 'D' where ToUser = 'B'")); },
         {"D|A|10/12/2026"}, gone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one table, so a D row of the case before would otherwise turn up in this
        // one's result.
        exec(QStringLiteral("delete from MessageD"));
        for (const MailRow& m : c.inbox)
            exec(QStringLiteral("insert into MessageD values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"), mailValues(m));
        tst::logIn(QStringLiteral("B"), {QStringLiteral("Login"), MailBoxRight});
        auto* f = dynamic_cast<messaging::MInbox*>(ui::forms().show(QStringLiteral("MInbox")));
        ASSERT_NE(f, nullptr);
        QApplication::setActiveWindow(f);
        doubleClick(f->Ginbox, 1);
        // isHidden tells whether the frame itself was hidden, whatever the state of the windows
        // around it.
        ASSERT_FALSE(f->FMessage->isHidden());
        // Makes sure that row 1 is A's mail. In the case with C's mail beside it, a different
        // order would have the test delete the wrong one.
        ASSERT_EQ(f->FFUserID->text(), QStringLiteral("A"));
        if (c.meanwhile)
            tst::SecondDesk(connectionString()).run(c.meanwhile);
        // Drops what was said while the inbox opened, so the checks below see only what the Delete
        // click says.
        ui::script::clearShown();
        QTest::mouseClick(f->FFDelete, Qt::LeftButton);
        EXPECT_EQ(mailOfB(), c.after);
        if (c.told.isEmpty()) {
            EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::shown().join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(f->FMessage->isHidden());
        } else {
            EXPECT_EQ(ui::script::shown(), QStringList{c.told});
            // The mail stays open as it was read.
            EXPECT_FALSE(f->FMessage->isHidden());
            EXPECT_EQ(f->FFSubject->text(), QStringLiteral("Stock"));
        }
        ui::forms().unloadAll();
        // Objects given to deleteLater go only when their DeferredDelete events are delivered.
        // Sending them here clears such leftovers before the next case opens its own inbox.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The list is drawn at login, desk B acts, and then the button is clicked. The table is checked
// first, and a refresh afterwards shows what a later look at the list would bring.
TEST_P(TwoDesksMessaging, DeleteOldMessagesRemovesOnlyTheMessagesListed)
{
    // Sender, receiver and day are fixed, so two calls with the same text store messages equal in
    // every value given here. The third case needs that: one of two equal rows must go to F and
    // the other stay T.
    const auto sentOnB = [](const QString& text) -> DeskB {
        return [text](db::Connection& c) {
            const db::TableDef& t = schema::table(QStringLiteral("MessageM"));
            db::insertRow(c, t,
                          tst::inColumnOrder(t, {QStringLiteral("T"), QStringLiteral("INS"), 1, text, QStringLiteral("B"),
                                                 QStringLiteral("N"), QStringLiteral("O"), QStringLiteral("A"),
                                                 tst::fixedNow().date()}));
        };
    };
    const QString round = QStringLiteral("ward round at ten");
    struct Case {
        const char* what;
        DeskB meanwhile;
        QStringList after;
        QStringList listedNext;  // the list at the next refresh
    };
    const Case cases[] = {
        {"one workstation", nullptr, {"F|A|ward round at ten"}, {}},
        {"a message arriving after the list was drawn stays", sentOnB(QStringLiteral("bed 4 is free")),
         {"F|A|ward round at ten", "T|A|bed 4 is free"}, {"A : bed 4 is free"}},
        {"a message alike in everything arriving after stays", sentOnB(round),
         {"F|A|ward round at ten", "T|A|ward round at ten"}, {"A : ward round at ten"}},
        {"messages removed at another workstation meanwhile stay removed",
         [](db::Connection& c) { c.execute(QStringLiteral("update MessageM set Active = 'F' where ToUser = 'B'")); },
         {"F|A|ward round at ten"}, {}},
    };
    // One main window serves all the cases, each of which logs in on it again.
    auto* main = ui::forms().access<shell::Form1>(QStringLiteral("Form1"));
    ASSERT_NE(main, nullptr);
    main->show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec(QStringLiteral("delete from MessageM"));
        // Has to be stored before the login, which draws the list from the table.
        tst::SecondDesk(connectionString()).run(sentOnB(round));
        // The login draws the list at once.
        main->MBLogin->click();
        main->Login->setText(QStringLiteral("B"));
        main->Password->setText(QStringLiteral("pw"));
        main->FrameLogin->click();
        // Exactly one message may be listed before desk B acts, shown as sender, colon and text.
        // Otherwise the counts after the click would prove nothing.
        ASSERT_EQ(tst::itemsOf(main->LMessage), QStringList{"A : ward round at ten"});
        if (c.meanwhile)
            tst::SecondDesk(connectionString()).run(c.meanwhile);
        ui::script::clearShown();
        QTest::mouseClick(main->BDelAll, Qt::LeftButton);
        EXPECT_TRUE(ui::script::shown().isEmpty()) << ui::script::shown().join(QLatin1Char('|')).toStdString();
        // The list is empty right after the click in every case, even where a message that came
        // meanwhile is still T in the table. That one appears only with the refresh below.
        EXPECT_EQ(main->LMessage->count(), 0);
        EXPECT_EQ(quickMessages(), c.after);
        // Called directly, so the check does not wait for the window's timer.
        main->refreshMessages();
        EXPECT_EQ(tst::itemsOf(main->LMessage), c.listedNext);
    }
}

TEST_ON_BOTH_ENGINES(TwoDesksMessaging);

}  // namespace
