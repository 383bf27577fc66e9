// The mail windows driven as users would: composing and sending, reading,
// answering and trashing mail in the inbox, the trash and the sent view, and
// how the windows follow the user logged in on the main window.
#include "support/schemadb.h"

#include "common/session.h"
#include "common/ui/captions.h"
#include "common/ui/flexgrid.h"
#include "common/ui/msgbox.h"
#include "common/ui/registry.h"
#include "common/ui/twips.h"
#include "messaging/mailboxlist.h"
#include "messaging/mcomp.h"
#include "messaging/minbox.h"
#include "messaging/mread.h"
#include "shell/form1.h"
#include "shell/formlist.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using tst::exec;
using tst::rowsOf;
using tst::scalar;

namespace {

// Serves as the right stored for a user and as the one handed to the session, so the two must stay
// the same text.
const QString MailBoxRight = QStringLiteral("Mail Box");

// Adds a current user and one UserMenuM row for each right, numbered from 0. The password is "pw"
// for all of them, which the main window's logIn takes as its default.
void addUser(const QString& name, const QStringList& rights)
{
    exec(QStringLiteral("insert into UserMaster values ('T', 'UPD', 2, ?, ?, '', 'Nursing', ?, ?, ?)"),
         {name, tst::digestOf(QStringLiteral("pw")), QDate(2026, 12, 1), QDate(2026, 12, 1), QDate(2026, 12, 1)});
    int i = 0;
    for (const QString& r : rights)
        exec(QStringLiteral("insert into UserMenuM values ('T', 'USR', ?, ?, ?, ?, 'T', 'T', ?)"),
             {i++, name, r, r, QDate(2026, 12, 1)});
}

// Puts a mail into the table behind the windows' backs: an open list does not show it until it
// loads again.
void addMail(const char* active, const QString& to, const QString& from, const QString& subject, const QDate& day,
             const QString& time, const QString& body = QStringLiteral("body"))
{
    exec(QStringLiteral("insert into MessageD values (?, 'INS', 1, ?, ?, ?, 'N', 'N', ?, ?, ?)"),
         {QString::fromLatin1(active), subject, body, to, from, day, time});
}

// Row 0 is the fixed row of headings, so the mails start at row 1.
QStringList headings(const ui::FlexGrid* g)
{
    QStringList h;
    for (int c = 0; c < g->cols(); ++c)
        h << g->textMatrix(0, c);
    return h;
}

// Six columns give five bars: an emptied row reads "|||||", and a sentence standing in the subject
// column reads "||No mail in the inbox|||".
QString rowText(const ui::FlexGrid* g, int row)
{
    QStringList cells;
    for (int c = 0; c < g->cols(); ++c)
        cells << g->textMatrix(row, c);
    return cells.join(QLatin1Char('|'));
}

// Sends a real mouse event to the middle of the subject cell, so the grid finds the row from the
// position as it would for a user. The row counts the headings as 0. The event goes directly to
// the viewport, whatever lies over it.
void doubleClick(ui::FlexGrid* g, int row)
{
    const QRect cell = g->visualRect(g->model()->index(row, 2));
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cell.center());
}

// The mail windows with their users, on one engine (Base tst::SchemaTest)
// or on both (tst::SchemaDbTest).
template <class Base>
class MailBoxOn : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (this->IsSkipped())
            return;
        // The windows are opened by name below, so the names must be registered first.
        registerForms();
        // The order of these inserts matters: the recipient box lists users as stored, and a test
        // below compares the whole list.
        for (const char* u : {"A", "B", "C"})
            addUser(QString::fromLatin1(u), {MailBoxRight});
        // May open the mail box, yet has a name one letter too long to receive mail.
        addUser(QStringLiteral("Elevenchars"), {MailBoxRight});
        // Has a right, but not the one for mail; a login as this user must close the mail windows.
        addUser(QStringLiteral("Clerk"), {QStringLiteral("Ward Master")});
    }
    void TearDown() override
    {
        // Comes before the base's tear-down because open windows react when the user changes, and
        // should do so while what the base set up still stands.
        Session::logout();
        Base::TearDown();
    }

    // As the main window's login does: the earlier user goes first.
    static void logInAs(const QString& name)
    {
        Session::logout();
        // Passes the rights in a list and needs no main window. MailWithMainWindow below takes the
        // way through the login panel instead.
        tst::logIn(name, {QStringLiteral("Login"), MailBoxRight});
    }
    template <class T>
    static T* open(const char* name)
    {
        // Null when the name gives a window of another type. The window is made the active one
        // because focus and typed keys depend on it.
        auto* f = dynamic_cast<T*>(ui::forms().show(QString::fromLatin1(name)));
        QApplication::setActiveWindow(f);
        return f;
    }
    static messaging::MInbox* inbox() { return open<messaging::MInbox>("MInbox"); }
    // Looks the window up without opening it, so null means it is closed. That is how the tests
    // tell a sent mail, which closes the window, from a refused one.
    static messaging::MComp* compose() { return dynamic_cast<messaging::MComp*>(ui::forms().find(QStringLiteral("MComp"))); }
    // This and viewsDisabled both ask for all three buttons, so neither is the opposite of the
    // other: a mixed state fails both. BMailBox is left out because it can still be used while a
    // mail is being read.
    static bool viewsEnabled(const messaging::MInbox* f)
    {
        return f->BCompose->isEnabled() && f->BSent->isEnabled() && f->BTrash->isEnabled();
    }
    static bool viewsDisabled(const messaging::MInbox* f)
    {
        return !f->BCompose->isEnabled() && !f->BSent->isEnabled() && !f->BTrash->isEnabled();
    }
};

// Window behaviour is tested on one engine; the second fixture carries the engine as its parameter
// and is kept for the test that has to hold on both.
class MailBox : public MailBoxOn<tst::SchemaTest> {};
class MailBoxOnEngines : public MailBoxOn<tst::SchemaDbTest> {};

// First of the window tests: a picture once looked for is remembered, found or not.
TEST_F(MailBox, ButtonPicturesAreFoundWhateverTheirLetterCase)
{
    // The file is named in capitals, so on a file system that minds letter case a lookup in the
    // wrong case would miss it.
    QTemporaryDir dir;
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::yellow);
    ASSERT_TRUE(img.save(dir.filePath(QStringLiteral("BUTTON.JPG")), "JPG"));
    // Must come before the first mail window is opened, since a failed lookup would be remembered
    // and the buttons would stay bare.
    ui::addPictureFolder(dir.path());
    logInAs(QStringLiteral("A"));
    auto* f = inbox();
    for (QPushButton* b : {f->BMailBox, f->BCompose, f->BSent, f->BTrash})
        EXPECT_FALSE(b->icon().isNull()) << b->objectName().toStdString();
    f->BCompose->click();
    for (QPushButton* b : {compose()->BSend, compose()->Command2, compose()->Command3})
        EXPECT_FALSE(b->icon().isNull()) << b->objectName().toStdString();
}

// Checks the look of the empty inbox first, then that the sentence standing in place of a mail
// cannot be read, chosen or answered.
TEST_F(MailBox, InboxOfAUserWithoutMailSaysSoAndOffersNothingToRead)
{
    logInAs(QStringLiteral("A"));
    auto* f = inbox();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Messages"));
    // Sizes are given in twips and turned into pixels by ui::px.
    EXPECT_EQ(f->size(), QSize(ui::px(8505), ui::px(7065)));
    EXPECT_EQ(f->Label1->text(), QStringLiteral("INBOX"));
    EXPECT_EQ(f->Ginbox->rows(), 2);
    EXPECT_EQ(f->Ginbox->fixedRows(), 1);
    EXPECT_EQ(f->Ginbox->fixedCols(), 0);
    EXPECT_EQ(headings(f->Ginbox), (QStringList{"", "From", "Subject", "Date", "Time", "Time"}));
    // The date column and the narrow start of the body widen where the
    // date or the heading needs more room at the desktop's font.
    const int widths[] = {250, 1500, 4000, 1000, 1000, 300};
    for (int c = 0; c < 6; ++c)
        if (c == 3 || c == 5)
            EXPECT_GE(f->Ginbox->colWidth(c), ui::twips(ui::px(widths[c]))) << c;
        else
            EXPECT_EQ(f->Ginbox->colWidth(c), ui::twips(ui::px(widths[c]))) << c;
    // Only the entries that name the grid count here; other faults of the window are not judged.
    EXPECT_TRUE(ui::captionFaults(f).filter(QStringLiteral("Ginbox ")).isEmpty());
    EXPECT_EQ(rowText(f->Ginbox, 1), QStringLiteral("||No mail in the inbox|||"));
    EXPECT_EQ(f->Ginbox->rows(), 2);
    // The sentence is drawn as text, not as a chosen row, even once the list has the focus.
    f->Ginbox->setFocus();
    // An item view may pick a current cell by itself when it gets the focus, so the selection and
    // the current index are both checked after setFocus.
    EXPECT_TRUE(f->Ginbox->selectedItems().isEmpty());
    EXPECT_FALSE(f->Ginbox->currentIndex().isValid());
    // isHidden asks whether the frame itself was hidden, and does not depend on the state of the
    // window around it.
    EXPECT_TRUE(f->FMessage->isHidden());
    // The reading frame lies exactly over the list, so a mail being read covers it.
    EXPECT_EQ(f->FMessage->geometry(), f->Ginbox->geometry());
    EXPECT_TRUE(viewsEnabled(f));
    EXPECT_EQ(f->FFDelete->text(), QStringLiteral("Delete"));
    EXPECT_EQ(f->FFReply->text(), QStringLiteral("Reply"));
    EXPECT_EQ(f->FFClose->text(), QStringLiteral("Close"));

    // The line that says so is no mail: a double-click opens no empty
    // reading frame, and the buttons stay as they were.
    doubleClick(f->Ginbox, 1);
    EXPECT_TRUE(f->FMessage->isHidden());
    EXPECT_TRUE(f->FFUserID->text().isEmpty());
    EXPECT_TRUE(f->FFSubject->text().isEmpty());
    EXPECT_TRUE(viewsEnabled(f));
    EXPECT_TRUE(f->BMailBox->isEnabled());

    // The reading window that no screen opens says where mail is read
    // instead of standing empty.
    auto* read = open<messaging::MRead>("MRead");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->windowTitle(), QStringLiteral("Message box - Read"));
    EXPECT_EQ(read->Label1->text(), messaging::MRead::NothingToReadText);
    EXPECT_TRUE(read->Label1->isVisible());
    EXPECT_TRUE(ui::captionFaults(read).isEmpty()) << ui::captionFaults(read).join(QLatin1Char('\n')).toStdString();
}

// Follows one mail from the compose window through the table to the other user's inbox, with a
// second mail to the sender himself to show that the lists stay apart.
TEST_F(MailBox, MailComposedByAReachesBsInboxOnly)
{
    logInAs(QStringLiteral("A"));
    auto* f = inbox();
    f->BCompose->click();
    messaging::MComp* c = compose();
    ASSERT_NE(c, nullptr);
    // Lets whatever the load has queued run first. Checked earlier, an empty recipient box would
    // prove little, as a late event could still fill it.
    QCoreApplication::processEvents();
    EXPECT_EQ(c->windowTitle(), QStringLiteral("Message box - Compose"));
    // "su" is not added by this fixture. "Elevenchars" is offered although a mail to that name is
    // refused: the box does not filter by length, the send does.
    EXPECT_EQ(tst::itemsOf(c->FTo), (QStringList{"su", "A", "B", "C", "Elevenchars", "Clerk"}));  // as stored, unsorted
    EXPECT_TRUE(c->FTo->currentText().isEmpty());  // the load's "Low" sent no keystroke
    EXPECT_EQ(tst::itemsOf(c->FPrioiry), (QStringList{"Low", "Normal", "High"}));
    EXPECT_EQ(c->FPrioiry->currentText(), QStringLiteral("Low"));
    EXPECT_EQ(c->Command2->text(), QStringLiteral("&To"));
    EXPECT_EQ(c->Command3->text(), QStringLiteral("Sub&ject"));
    EXPECT_EQ(c->BSend->text(), QStringLiteral("&Send"));
    EXPECT_EQ(c->Label1->text(), QStringLiteral("COMPOSE"));

    c->FTo->setEditText(QStringLiteral("B"));
    QTest::keyClicks(c->FSubject, QStringLiteral("Ward round"));
    c->FMessage->setPlainText(QStringLiteral("At ten, bed 4."));
    // The third entry, "High", which is stored as "H".
    c->FPrioiry->setCurrentIndex(2);
    c->BSend->click();
    EXPECT_EQ(compose(), nullptr);  // Send closes the window
    // Messages that would have stopped a user are collected by the script; an empty list means the
    // mail went without one.
    EXPECT_TRUE(ui::script::shown().isEmpty());

    // A mail to oneself shows at the next load.
    f->BCompose->click();
    compose()->FTo->setEditText(QStringLiteral("A"));
    compose()->FSubject->setText(QStringLiteral("note"));
    compose()->FMessage->setPlainText(QStringLiteral("to self"));
    compose()->BSend->click();
    EXPECT_EQ(rowText(f->Ginbox, 1), QStringLiteral("||No mail in the inbox|||"));  // no reload by itself
    f->BMailBox->click();
    EXPECT_EQ(rowText(f->Ginbox, 1), QStringLiteral("L|A|note|14/12/2026|09:15:30|to self"));
    // One row of headings and one mail: the mail to B, sent by the same user, is not in A's inbox.
    EXPECT_EQ(f->Ginbox->rows(), 2);

    // The inbox stays open through the change of user and is the same object. Its list must change
    // with no click on BMailBox.
    logInAs(QStringLiteral("B"));
    EXPECT_EQ(rowText(f->Ginbox, 1), QStringLiteral("H|A|Ward round|14/12/2026|09:15:30|At ten, bed 4."));
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, Code, ICode, ToUser, AllUser, Priority, UserID from MessageD "
                                    "order by ToUser")),
              (QStringList{"T|INS|1|A|N|L|A", "T|INS|1|B|N|H|A"}));
}

// Opening a mail locks the three view buttons; reload and Close both free them, but just Close
// hides the frame.
TEST_F(MailBox, ReadingCloseAndReloadSetTheButtons)
{
    addMail("T", QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("Stock"), QDate(2026, 12, 10),
            QStringLiteral("10:00:00"), QStringLiteral("  Ten boxes of gloves."));
    logInAs(QStringLiteral("B"));
    auto* f = inbox();
    doubleClick(f->Ginbox, 1);
    EXPECT_EQ(f->FFUserID->text(), QStringLiteral("A"));
    EXPECT_EQ(f->FFSubject->text(), QStringLiteral("Stock"));
    // The two blanks before the text are part of the mail and must reach the reader.
    EXPECT_EQ(f->FFMessage->toPlainText(), QStringLiteral("  Ten boxes of gloves."));
    EXPECT_FALSE(f->FMessage->isHidden());
    EXPECT_TRUE(viewsDisabled(f));

    f->BMailBox->click();  // reloads and leaves the frame shown
    EXPECT_FALSE(f->FMessage->isHidden());
    EXPECT_TRUE(viewsEnabled(f));
    EXPECT_EQ(rowText(f->Ginbox, 1), QStringLiteral("N|A|Stock|10/12/2026|10:00:00|  Ten boxes of gloves."));

    f->FFClose->click();
    EXPECT_TRUE(f->FMessage->isHidden());
    EXPECT_TRUE(viewsEnabled(f));
    // Reading, reloading and closing leave the mail's flag as it was.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from MessageD where Active = 'T'")).toInt(), 1);
}

// Deletes B's three mails one by one, out of order, and compares the table after each step or two.
// The trash window is opened after the first delete and stays open, to show that it keeps the
// state it was loaded with.
TEST_F(MailBox, DeleteMovesTheMailReadToTheTrashAndNoOther)
{
    const QString odd = QStringLiteral("it's -- ; ' or '1'='1");
    addMail("T", QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("Stock"), QDate(2026, 12, 10), QStringLiteral("10:00:00"));
    addMail("T", QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("Stock"), QDate(2026, 12, 11), QStringLiteral("10:00:00"));
    addMail("T", QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("Stock"), QDate(2026, 12, 11), QStringLiteral("10:00:00"));
    addMail("T", QStringLiteral("B"), QStringLiteral("A"), odd, QDate(2026, 12, 12), QStringLiteral("11:00:00"));
    logInAs(QStringLiteral("B"));
    auto* f = inbox();
    // The headings and B's three mails; the fourth row in the table is C's.
    EXPECT_EQ(f->Ginbox->rows(), 4);
    EXPECT_EQ(rowText(f->Ginbox, 3), QStringLiteral("N|A|%1|12/12/2026|11:00:00|body").arg(odd));

    // C's mail goes; A's of the same subject and time, a day earlier, stays.
    doubleClick(f->Ginbox, 2);
    // Row 2 is the mail of the 11th, as the list runs by date. Checking the sender makes sure the
    // right one of the two "Stock" mails is open before it is deleted.
    EXPECT_EQ(f->FFUserID->text(), QStringLiteral("C"));
    f->FFDelete->click();
    EXPECT_TRUE(f->FMessage->isHidden());
    EXPECT_TRUE(viewsEnabled(f));
    EXPECT_EQ(f->Ginbox->rows(), 4);  // the freed row stays, empty
    EXPECT_EQ(rowText(f->Ginbox, 1), QStringLiteral("N|A|Stock|10/12/2026|10:00:00|body"));
    EXPECT_EQ(rowText(f->Ginbox, 2), QStringLiteral("N|A|%1|12/12/2026|11:00:00|body").arg(odd));
    EXPECT_EQ(rowText(f->Ginbox, 3), QStringLiteral("|||||"));
    // The second and third rows share a day, and the recipient decides their order. C's copy of
    // the same subject, day and time keeps its "T".
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, ToUser, UserID from MessageD order by DateUp, ToUser")),
              (QStringList{"T|B|A", "D|B|C", "T|C|A", "T|B|A"}));

    f->BTrash->click();
    // Trash and sent view are one class under two names, so the name and not the type tells which
    // of them was found.
    auto* t = dynamic_cast<messaging::MailBoxList*>(ui::forms().find(QStringLiteral("MTrash")));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->windowTitle(), QStringLiteral("Message box - Trash"));
    EXPECT_EQ(t->Label1->text(), QStringLiteral("TRASH"));
    // The grids keep the names they had as screens of their own.
    EXPECT_EQ(t->Grid->objectName(), QStringLiteral("Ginbox"));
    EXPECT_EQ(headings(t->Grid), headings(f->Ginbox));
    EXPECT_EQ(t->Grid->rows(), 2);
    EXPECT_EQ(rowText(t->Grid, 1), QStringLiteral("N|C|Stock|11/12/2026|10:00:00|body"));

    // The odd subject is only a value: Delete finds it and nothing else.
    doubleClick(f->Ginbox, 2);
    f->FFDelete->click();
    // By date and recipient these are B's mail of the 10th, B's of the 11th, C's and the odd one,
    // so two of B's are now in the trash.
    EXPECT_EQ(rowsOf(QStringLiteral("select Active from MessageD order by DateUp, ToUser")),
              (QStringList{"T", "D", "T", "D"}));
    EXPECT_EQ(rowText(f->Ginbox, 1), QStringLiteral("N|A|Stock|10/12/2026|10:00:00|body"));
    doubleClick(f->Ginbox, 1);
    f->FFDelete->click();
    // With the last mail gone the sentence takes the first row, and the row below it is blank.
    EXPECT_EQ(rowText(f->Ginbox, 1), QStringLiteral("||No mail in the inbox|||"));
    EXPECT_EQ(rowText(f->Ginbox, 2), QStringLiteral("|||||"));
    // Rows left below an emptied list hold nothing to read.
    for (int row : {1, 2}) {
        // Row 1 holds the sentence and row 2 nothing; neither may open the frame.
        doubleClick(f->Ginbox, row);
        EXPECT_TRUE(f->FMessage->isHidden()) << row;
    }

    // The trash is not reloaded while open, and a double-click does nothing.
    EXPECT_EQ(t->Grid->rows(), 2);
    doubleClick(t->Grid, 1);
    // B has three mails in the trash by now, so a reload would make four rows with the headings.
    // Two rows and the same window show that a second click merely finds the open one.
    f->BTrash->click();
    EXPECT_EQ(ui::forms().find(QStringLiteral("MTrash")), t);
    EXPECT_EQ(t->Grid->rows(), 2);
    EXPECT_EQ(rowText(t->Grid, 1), QStringLiteral("N|C|Stock|11/12/2026|10:00:00|body"));
    EXPECT_EQ(rowsOf(QStringLiteral("select Active from MessageD order by DateUp, ToUser")),
              (QStringList{"D", "D", "T", "D"}));
}

// Covers both states of the compose window: Reply opens it when it is closed, and fills it again
// when it is open.
TEST_F(MailBox, ReplyAddressesTheSenderWithReInFront)
{
    addMail("T", QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("Re: Stock"), QDate(2026, 12, 10),
            QStringLiteral("10:00:00"));
    addMail("T", QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("0123456789012345678901234567890123456789"),
            QDate(2026, 12, 11), QStringLiteral("10:00:00"));
    logInAs(QStringLiteral("B"));
    auto* f = inbox();
    doubleClick(f->Ginbox, 1);
    // Reply also puts the reading frame away and frees the view buttons, as Close does.
    f->FFReply->click();
    messaging::MComp* c = compose();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->isVisible());
    EXPECT_TRUE(f->FMessage->isHidden());
    EXPECT_TRUE(viewsEnabled(f));
    QApplication::setActiveWindow(c);
    // The fields are read after the queued events have run, so a value that the load would put in
    // later is caught too.
    QCoreApplication::processEvents();
    EXPECT_EQ(c->FTo->currentText(), QStringLiteral("A"));
    EXPECT_EQ(c->FSubject->text(), QStringLiteral("Re: Re: Stock"));
    EXPECT_EQ(c->FPrioiry->currentText(), QStringLiteral("Low"));
    // The mail answered is not quoted.
    EXPECT_TRUE(c->FMessage->toPlainText().isEmpty());

    // With the window open, Reply overwrites recipient and subject and keeps the body.
    c->FMessage->setPlainText(QStringLiteral("draft"));
    doubleClick(f->Ginbox, 2);
    f->FFReply->click();
    // The same object as before: a second Reply opens no second window.
    EXPECT_EQ(compose(), c);
    QCoreApplication::processEvents();
    EXPECT_EQ(c->FTo->currentText(), QStringLiteral("C"));
    // "Re: " and the first 31 of the 40 characters, 35 in all.
    EXPECT_EQ(c->FSubject->text(), QStringLiteral("Re: 0123456789012345678901234567890"));
    EXPECT_EQ(c->FMessage->toPlainText(), QStringLiteral("draft"));

    c->BSend->click();
    // Both mails set up at the start are addressed to B, so the query finds just the answer.
    EXPECT_EQ(rowsOf(QStringLiteral("select ToUser, UserID, MSubject, Message from MessageD where Active = 'T' "
                                    "and ToUser = 'C'")),
              QStringList{"C|B|Re: 0123456789012345678901234567890|draft"});
}

// The name typed into the recipient box is the recipient: the list follows
// the typing to the entry it names and never on to the next user, and a
// name that is no user's is refused. The priority typed stays as typed.
TEST_P(MailBoxOnEngines, TheTypedNameIsTheRecipient)
{
    logInAs(QStringLiteral("A"));
    struct Case {
        const char* to;
        const char* refusal;
    };
    // "su" and "B" are users and an empty refusal means the mail goes. "Cl" is the beginning of
    // "Clerk" and must not be completed to it; "Zed" begins no name at all.
    for (const Case& k : {Case{"su", ""}, Case{"B", ""}, Case{"Cl", "Select the User First"},
                          Case{"Zed", "Select the User First"}}) {
        SCOPED_TRACE(k.to);
        // Forgets the messages of the round before, since the check below compares the whole list.
        ui::script::clearShown();
        inbox()->BCompose->click();
        messaging::MComp* c = compose();
        QApplication::setActiveWindow(c);
        c->FTo->setFocus();
        QTest::keyClicks(c->FTo, QString::fromLatin1(k.to));
        // Events may post further events; several passes let them run out, so that a late
        // completion of the name would show.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(c->FTo->currentText(), QString::fromLatin1(k.to));
        // The search wants the whole name in the same letter case, so "Cl" gives -1 and skips the
        // check. For "B" it proves that the list has moved along with the text and does not stand
        // on a neighbour.
        if (const int named = c->FTo->findText(QString::fromLatin1(k.to)); named >= 0) {
            EXPECT_EQ(c->FTo->currentIndex(), named);  // the list stands on the user typed
        }
        QTest::keyClicks(c->FSubject, QStringLiteral("Stock"));
        QTest::keyClicks(c->FMessage, QStringLiteral("Ten boxes"));
        c->FPrioiry->setFocus();
        // The load put "Low" here; without clearing it the typed letter would be added to that
        // word.
        c->FPrioiry->clearEditText();
        QTest::keyClicks(c->FPrioiry, QStringLiteral("H"));
        // A priority cut short stays as typed, and "H" is what the row holds in the end.
        EXPECT_EQ(c->FPrioiry->currentText(), QStringLiteral("H"));
        c->BSend->click();
        if (*k.refusal) {
            EXPECT_EQ(ui::script::shown(), QStringList{QString::fromLatin1(k.refusal)});
            ASSERT_EQ(compose(), c);
            EXPECT_EQ(c->FTo->currentText(), QString::fromLatin1(k.to));
            // A refused mail keeps its window open, so it is closed by hand and the next round
            // starts with fresh fields.
            c->close();
        } else {
            EXPECT_TRUE(ui::script::shown().isEmpty());
            EXPECT_EQ(compose(), nullptr);
        }
    }
    // Four rounds leave two rows, as the refused ones write nothing. "B" sorts before "su" whether
    // or not an engine minds letter case, so the order holds on both.
    EXPECT_EQ(rowsOf(QStringLiteral("select ToUser, UserID, MSubject, Priority from MessageD order by ToUser")),
              (QStringList{"B|A|Stock|H", "su|A|Stock|H"}));
}

// One window goes through all the cases. Each sets the three fields anew, so nothing is carried
// over from the case before.
TEST_F(MailBox, SendRefusalsKeepTheWindowAndItsContents)
{
    logInAs(QStringLiteral("A"));
    inbox()->BCompose->click();
    messaging::MComp* c = compose();
    QApplication::setActiveWindow(c);
    struct Case {
        const char* to;
        const char* subject;
        const char* body;
        QString shown;
    };
    // The long subject is forty digits and an "x", one character too many. The two recipients that
    // are no users, "Zed" and the empty one, share a message.
    const Case cases[] = {
        {"B", "Stock", "", QStringLiteral("Subject and Message Cannot be Empty")},
        {"B", "", "Ten boxes", QStringLiteral("Subject and Message Cannot be Empty")},
        {"Zed", "Stock", "Ten boxes", QStringLiteral("Select the User First")},
        {"", "Stock", "Ten boxes", QStringLiteral("Select the User First")},
        {"Elevenchars", "Stock", "Ten boxes",
         QStringLiteral("Elevenchars cannot receive mail: a recipient's name may have at most 10 characters.")},
        {"B", "0123456789012345678901234567890123456789x", "Ten boxes",
         QStringLiteral("Subject can hold at most 40 characters (41 given)")},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.shown.toStdString() + " " + k.to);
        ui::script::clearShown();
        c->FTo->setEditText(QString::fromLatin1(k.to));
        c->FSubject->setText(QString::fromLatin1(k.subject));
        c->FMessage->setPlainText(QString::fromLatin1(k.body));
        // Moves the focus away from the recipient box first; otherwise it might still be there
        // from the case before, and the check below would prove nothing.
        c->BSend->setFocus();
        c->BSend->click();
        EXPECT_EQ(ui::script::shown(), QStringList{k.shown});
        ASSERT_EQ(compose(), c);
        EXPECT_EQ(c->FTo->currentText(), QString::fromLatin1(k.to));
        EXPECT_EQ(c->FSubject->text(), QString::fromLatin1(k.subject));
        EXPECT_EQ(c->FMessage->toPlainText(), QString::fromLatin1(k.body));
        // Picks the refusals about the recipient by their wording: "Select the User First" has
        // "User", the one about the long name has "recipient", and those about subject and body
        // have neither. A change of wording could drop the focus check without a failure.
        if (k.shown.contains(QStringLiteral("User")) || k.shown.contains(QStringLiteral("recipient"))) {
            EXPECT_EQ(QApplication::focusWidget(), c->FTo);
        }
    }
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from MessageD")).toInt(), 0);
}

// The windows open without a user, but the mail lying in the table for B must be neither shown nor
// changed.
TEST_F(MailBox, WithNobodyLoggedInNothingIsSentTrashedOrAnswered)
{
    addMail("T", QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("Stock"), QDate(2026, 12, 10), QStringLiteral("10:00:00"));
    auto* f = inbox();
    // Blank, and not "No mail in the inbox": that sentence is for a user whose inbox is empty.
    EXPECT_EQ(rowText(f->Ginbox, 1), QStringLiteral("|||||"));
    doubleClick(f->Ginbox, 1);
    // click() works on a button that is hidden with its frame, so Delete and Reply are tried with
    // no mail open.
    f->FFDelete->click();
    f->FFReply->click();
    EXPECT_EQ(compose(), nullptr);
    EXPECT_TRUE(f->FMessage->isHidden());  // an empty row holds nothing to read
    f->BMailBox->click();
    f->BCompose->click();
    compose()->FTo->setEditText(QStringLiteral("B"));
    compose()->FSubject->setText(QStringLiteral("s"));
    compose()->FMessage->setPlainText(QStringLiteral("b"));
    compose()->BSend->click();
    EXPECT_NE(compose(), nullptr);
    // Counts the messages over the whole test, the opening included. Not all of the steps above
    // give one, so a step that gains or loses its message changes the number.
    EXPECT_EQ(ui::script::shown(), QStringList(3, QStringLiteral("Please Login to use Messaging")));
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, ToUser from MessageD")), QStringList{"T|B"});
}

// The sent view lists what the user sent, to whom, wherever the recipient
// keeps it; the trash and the sent view say so when they have nothing.
TEST_F(MailBox, SentViewListsTheUsersMailAndEmptyListsSaySo)
{
    logInAs(QStringLiteral("A"));
    auto* f = inbox();
    f->BSent->click();
    auto* sent = dynamic_cast<messaging::MailBoxList*>(ui::forms().find(QStringLiteral("MSent")));
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->windowTitle(), QStringLiteral("Message box - Sent"));
    EXPECT_EQ(sent->size(), QSize(ui::px(8775), ui::px(5835)));
    EXPECT_EQ(sent->Grid->objectName(), QStringLiteral("Gsent"));
    // The second heading is "To" here, where inbox and trash have "From"; the others are the same.
    EXPECT_EQ(headings(sent->Grid), (QStringList{"", "To", "Subject", "Date", "Time", "Time"}));
    EXPECT_EQ(rowText(sent->Grid, 1), QStringLiteral("||No mail sent|||"));
    // Closed so that the next click on BSent builds the list again; the pointer is fetched anew
    // further down for the same reason.
    sent->close();

    f->BTrash->click();
    auto* t = dynamic_cast<messaging::MailBoxList*>(ui::forms().find(QStringLiteral("MTrash")));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Grid->rows(), 2);
    EXPECT_EQ(rowText(t->Grid, 1), QStringLiteral("||No mail in the trash|||"));
    // The trash offers no button, so nothing can be put back or removed from there.
    EXPECT_TRUE(t->findChildren<QPushButton*>().isEmpty());
    t->close();

    // A's mail to B, and B's to A, which is not A's to list; B trashes A's.
    f->BCompose->click();
    compose()->FTo->setEditText(QStringLiteral("B"));
    compose()->FSubject->setText(QStringLiteral("Stock"));
    compose()->FMessage->setPlainText(QStringLiteral("Count the stock"));
    compose()->BSend->click();
    addMail("T", QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("Answer"), QDate(2026, 12, 10),
            QStringLiteral("10:00:00"));
    // Stands for B moving the mail to the trash. The flag belongs to the recipient's side, and A's
    // sent view must go on listing the mail.
    exec(QStringLiteral("update MessageD set Active = 'D' where ToUser = 'B'"));
    f->BSent->click();
    sent = dynamic_cast<messaging::MailBoxList*>(ui::forms().find(QStringLiteral("MSent")));
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->Grid->textMatrix(1, 1), QStringLiteral("B"));
    EXPECT_EQ(sent->Grid->textMatrix(1, 2), QStringLiteral("Stock"));
    EXPECT_EQ(sent->Grid->textMatrix(1, 5), QStringLiteral("Count the stock"));
    QStringList subjects;
    // Blank rows may stand below the mails, so the subjects are gathered from the filled rows
    // instead of relying on the number of rows. B's "Answer" must not be among them.
    for (int row = 1; row < sent->Grid->rows(); ++row)
        if (!sent->Grid->textMatrix(row, 2).isEmpty())
            subjects << sent->Grid->textMatrix(row, 2);
    EXPECT_EQ(subjects, QStringList{QStringLiteral("Stock")});

    // The next user sees the list of his own.
    logInAs(QStringLiteral("C"));
    EXPECT_EQ(rowText(sent->Grid, 1), QStringLiteral("||No mail sent|||"));

    // Three questions to the registry: has() knows the name although the window was not opened,
    // find() gives null as long as there is none, and access() hands one out.
    EXPECT_TRUE(ui::forms().has(QStringLiteral("MRead")));
    EXPECT_EQ(ui::forms().find(QStringLiteral("MRead")), nullptr);
    EXPECT_EQ(ui::forms().access(QStringLiteral("MRead"))->windowTitle(), QStringLiteral("Message box - Read"));
}

// ---- with the main window ----

class MailWithMainWindow : public MailBox {
protected:
    void SetUp() override
    {
        MailBox::SetUp();
        // Taken after the base's set-up, which registers the window's name and adds the users that
        // log in here.
        main = ui::forms().access<shell::Form1>(QStringLiteral("Form1"));
        main->show();
    }
    // Logs in through the fields of the main window. It is also used while somebody is logged in,
    // which is how the tests change users; a wrong password can be passed to have the attempt
    // refused.
    void logIn(const QString& name, const QString& pw = QStringLiteral("pw"))
    {
        main->MBLogin->click();
        main->Login->setText(name);
        main->Password->setText(pw);
        main->FrameLogin->click();
    }
    // Fetched again for each test; the fixture does not delete it.
    shell::Form1* main = nullptr;
};

// One set of windows lives through four logins: A, B, a refused attempt and a user without the
// right. A and B each have one mail in the inbox and one in the trash, named after them, so a list
// left over from the other user shows at once.
TEST_F(MailWithMainWindow, OpenWindowsFollowTheUserLoggedIn)
{
    addMail("T", QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("For A"), QDate(2026, 12, 10), QStringLiteral("10:00:00"));
    addMail("T", QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("For B"), QDate(2026, 12, 10), QStringLiteral("10:00:00"));
    addMail("D", QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("Old A"), QDate(2026, 12, 9), QStringLiteral("10:00:00"));
    addMail("D", QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("Old B"), QDate(2026, 12, 9), QStringLiteral("10:00:00"));
    logIn(QStringLiteral("A"));
    // The menu button that opens the inbox, here with the rights of the user who logged in.
    main->BB[64]->click();
    auto* f = dynamic_cast<messaging::MInbox*>(ui::forms().find(QStringLiteral("MInbox")));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(rowText(f->Ginbox, 1), QStringLiteral("N|C|For A|10/12/2026|10:00:00|body"));
    f->BTrash->click();
    auto* t = dynamic_cast<messaging::MailBoxList*>(ui::forms().find(QStringLiteral("MTrash")));
    EXPECT_EQ(rowText(t->Grid, 1), QStringLiteral("N|C|Old A|09/12/2026|10:00:00|body"));
    f->BCompose->click();
    compose()->FTo->setEditText(QStringLiteral("B"));
    compose()->FSubject->setText(QStringLiteral("draft"));
    compose()->FMessage->setPlainText(QStringLiteral("not yet"));
    // Leaves a mail of A's open on purpose, next to the unsent draft: both would show A's text to
    // the next user.
    doubleClick(f->Ginbox, 1);

    logIn(QStringLiteral("B"));
    EXPECT_EQ(compose(), nullptr);  // A's draft is not sent
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from MessageD where MSubject = 'draft'")).toInt(), 0);
    EXPECT_TRUE(f->FMessage->isHidden());
    // Hiding the frame is not enough; the fields must be emptied too, or A's mail would still be
    // in them.
    EXPECT_TRUE(f->FFUserID->text().isEmpty());
    EXPECT_TRUE(f->FFSubject->text().isEmpty());
    EXPECT_TRUE(f->FFMessage->toPlainText().isEmpty());
    // The open mail had locked these buttons, so the change of user has to free them as Close
    // would.
    EXPECT_TRUE(viewsEnabled(f));
    EXPECT_EQ(rowText(f->Ginbox, 1), QStringLiteral("N|C|For B|10/12/2026|10:00:00|body"));
    EXPECT_EQ(rowText(t->Grid, 1), QStringLiteral("N|C|Old B|09/12/2026|10:00:00|body"));

    // A refused attempt leaves nobody logged in: nothing is listed.
    logIn(QStringLiteral("B"), QStringLiteral("wrong"));
    EXPECT_EQ(rowText(f->Ginbox, 1), QStringLiteral("|||||"));
    EXPECT_EQ(rowText(t->Grid, 1), QStringLiteral("|||||"));
    // The refused attempt empties the lists but leaves the window open, unlike the login that
    // follows.
    EXPECT_NE(ui::forms().find(QStringLiteral("MInbox")), nullptr);

    // A user without the mail box right closes the mail windows.
    logIn(QStringLiteral("Clerk"));
    EXPECT_EQ(ui::forms().find(QStringLiteral("MInbox")), nullptr);
    EXPECT_EQ(ui::forms().find(QStringLiteral("MTrash")), nullptr);
}

// The quick message bar picks its recipient from a list, and that list may be older than the
// table. The test shows that the user is looked up when the message is sent.
TEST_F(MailWithMainWindow, QuickMessageBarRefusesAUserRetiredAfterTheLogin)
{
    logIn(QStringLiteral("A"));
    // Changes the table directly, so the main window, already open, is not told about it.
    exec(QStringLiteral("update UserMaster set Active = 'F' where Name = 'B'"));
    ui::script::clearShown();
    main->Bto->click();
    main->MUser->setCurrentIndex(main->MUser->findText(QStringLiteral("B")));
    main->MMessage->setText(QStringLiteral("hello"));
    // Return in the message field is what sends.
    QTest::keyClick(main->MMessage, Qt::Key_Return);
    EXPECT_EQ(ui::script::shown(), QStringList{"Select the User First"});
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from MessageM")).toInt(), 0);

    // A current user chosen next is accepted, so the refusal came from B's state and did not block
    // the bar.
    main->MUser->setCurrentIndex(main->MUser->findText(QStringLiteral("C")));
    main->MMessage->setText(QStringLiteral("hello"));
    QTest::keyClick(main->MMessage, Qt::Key_Return);
    EXPECT_EQ(rowsOf(QStringLiteral("select ToUser, UserID, Message from MessageM")), QStringList{"C|A|hello"});
}

// Supplies the engines for the one TEST_P of this file; the TEST_F tests need no such line.
TEST_ON_BOTH_ENGINES(MailBoxOnEngines);

}  // namespace
