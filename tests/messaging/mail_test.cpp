// Mail without a window, on both engines: what a send stores and refuses,
// what each user's inbox and trash list, and what a move to the trash takes.
#include "support/schemadb.h"

#include "common/clock.h"
#include "common/db/dataenv.h"
#include "messaging/mail.h"
#include "messaging/quickmessages.h"
#include "messaging/recipients.h"
#include "schema/maintenance.h"

using tst::exec;
using tst::rowsOf;
using tst::scalar;

namespace {

// Writes the row straight into UserMaster by position, so the values must follow the table's
// column order. The flag decides the tests below: "T" is a current user, "F" one who may no longer
// receive mail.
void addUser(const QString& name, const char* active = "T")
{
    exec(QStringLiteral("insert into UserMaster values (?, 'UPD', 2, ?, ?, '', 'Nursing', ?, ?, ?)"),
         {QString::fromLatin1(active), name, tst::digestOf(QStringLiteral("pw")), QDate(2026, 12, 1), QDate(2026, 12, 1),
          QDate(2026, 12, 1)});
}

// A mail row as another workstation may have left it.
void addMail(const char* active, const QString& to, const QString& from, const QString& subject, const QDate& day,
             const QString& time, const QString& body = QStringLiteral("body"))
{
    // The values go by position: flag, code, number, subject, body, recipient, AllUser, priority,
    // sender, day, time. The row skips the checks of sendMail and does not take its time from the
    // clock, so a test can set subjects with blanks and days of its choice. The priority is fixed,
    // which is why such mail lists as "N|...".
    exec(QStringLiteral("insert into MessageD values (?, 'INS', 1, ?, ?, ?, 'N', 'N', ?, ?, ?)"),
         {QString::fromLatin1(active), subject, body, to, from, day, time});
}

// Flattens each mail to one line and keeps the order mailsFor gave, so a single comparison checks
// the fields, the order and the number of mails.
QStringList listed(const QString& user, messaging::MailBox box)
{
    QStringList out;
    for (const messaging::Mail& m : messaging::mailsFor(user, box))
        out << QStringList{m.priority, m.from, m.subject, m.date, m.time, m.body}.join(QLatin1Char('|'));
    return out;
}

// The defaults fill a draft that would be accepted, so a case names just the part it is about.
messaging::Draft draft(const QString& to, const QString& subject, const QString& body = QStringLiteral("Bring the chart."),
                       const QString& priority = QStringLiteral("Low"))
{
    return {to, subject, body, priority};
}

class Mail : public tst::SchemaDbTest {
protected:
    void SetUp() override
    {
        tst::SchemaDbTest::SetUp();
        // A skip in the base's set-up returns from that function alone; without this test the
        // inserts would run with no database prepared.
        if (IsSkipped())
            return;
        for (const char* u : {"A", "B", "C"})
            addUser(QString::fromLatin1(u));
    }
};

TEST_P(Mail, ASentMailIsListedForItsRecipientOnly)
{
    // The recipient is given with blanks around the name and the priority as a whole word; the row
    // below holds "B" and "H".
    const messaging::SendOutcome out =
        messaging::sendMail(QStringLiteral("A"), draft(QStringLiteral(" B "), QStringLiteral("Ward round"),
                                                       QStringLiteral("  At ten."), QStringLiteral("High")));
    EXPECT_EQ(out.refusal, messaging::Refusal::None);
    // The expected text lacks the two blanks before the body, while the inbox line below has them.
    // This comparison therefore cannot show that the body is kept as typed; the listing does.
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, Code, ICode, MSubject, Message, ToUser, AllUser, Priority, UserID, "
                                    "DateUp, TimeUP from MessageD")),
              QStringList{"T|INS|1|Ward round|At ten.|B|N|H|A|14/12/2026|09:15:30"});
    EXPECT_EQ(listed(QStringLiteral("B"), messaging::MailBox::Inbox),
              QStringList{"H|A|Ward round|14/12/2026|09:15:30|  At ten."});
    EXPECT_TRUE(listed(QStringLiteral("A"), messaging::MailBox::Inbox).isEmpty());
    EXPECT_TRUE(listed(QStringLiteral("B"), messaging::MailBox::Trash).isEmpty());
    // An empty user name gets an empty list, not everybody's mail.
    EXPECT_TRUE(listed(QString(), messaging::MailBox::Inbox).isEmpty());

    // A mail to oneself; the lists run by date, the older first.
    Clock::set(QDateTime(QDate(2026, 12, 13), QTime(8, 0, 0)));
    // The clock now stands a day before the first mail, so the order of sending and the order by
    // date differ. The note sent second must list first, which a list in order of insertion would
    // fail.
    messaging::sendMail(QStringLiteral("B"), draft(QStringLiteral("B"), QStringLiteral("note"), QStringLiteral("x"),
                                                   QStringLiteral("Normal")));
    EXPECT_EQ(listed(QStringLiteral("B"), messaging::MailBox::Inbox),
              (QStringList{"N|B|note|13/12/2026|08:00:00|x", "H|A|Ward round|14/12/2026|09:15:30|  At ten."}));
}

TEST_P(Mail, SendRefusesBeforeWritingAnything)
{
    // A current user with eleven letters, one more than a mail row takes. Since the user exists,
    // the refusal must be RecipientTooLong and not NoSuchRecipient.
    addUser(QStringLiteral("Elevenchars"));
    addUser(QStringLiteral("Retired"), "F");
    // One character past the limits of 40 and 255; the exact limits are sent at the end of the
    // test.
    const QString fortyOne(41, QLatin1Char('s'));
    const QString body256(256, QLatin1Char('b'));
    struct Case {
        const char* what;
        QString from;
        messaging::Draft draft;
        messaging::Refusal refusal;
        QString message;
    };
    // Each case spoils one thing in an otherwise good mail, so the refusal expected does not hang
    // on which check comes first.
    const Case cases[] = {
        {"nobody logged in", QString(), draft(QStringLiteral("B"), QStringLiteral("s")), messaging::Refusal::NotLoggedIn,
         QStringLiteral("Please Login to use Messaging")},
        {"no body", QStringLiteral("A"), draft(QStringLiteral("B"), QStringLiteral("s"), QString()),
         messaging::Refusal::Empty, QStringLiteral("Subject and Message Cannot be Empty")},
        {"no subject", QStringLiteral("A"), draft(QStringLiteral("B"), QString()), messaging::Refusal::Empty,
         QStringLiteral("Subject and Message Cannot be Empty")},
        {"unknown recipient", QStringLiteral("A"), draft(QStringLiteral("Nobody"), QStringLiteral("s")),
         messaging::Refusal::NoSuchRecipient, QStringLiteral("Select the User First")},
        {"empty recipient", QStringLiteral("A"), draft(QStringLiteral("  "), QStringLiteral("s")),
         messaging::Refusal::NoSuchRecipient, QStringLiteral("Select the User First")},
        {"retired user", QStringLiteral("A"), draft(QStringLiteral("Retired"), QStringLiteral("s")),
         messaging::Refusal::NoSuchRecipient, QStringLiteral("Select the User First")},
        {"name too long for the row", QStringLiteral("A"), draft(QStringLiteral("Elevenchars"), QStringLiteral("s")),
         messaging::Refusal::RecipientTooLong,
         QStringLiteral("Elevenchars cannot receive mail: a recipient's name may have at most 10 characters.")},
        {"subject too long", QStringLiteral("A"), draft(QStringLiteral("B"), fortyOne), messaging::Refusal::TooWide,
         QStringLiteral("Subject can hold at most 40 characters (41 given)")},
        {"body too long", QStringLiteral("A"), draft(QStringLiteral("B"), QStringLiteral("s"), body256),
         messaging::Refusal::TooWide, QStringLiteral("Message can hold at most 255 characters (256 given)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const messaging::SendOutcome out = messaging::sendMail(c.from, c.draft);
        EXPECT_EQ(out.refusal, c.refusal);
        EXPECT_EQ(out.message, c.message);
    }
    // Counted once after all the cases: a row left by one refused mail is enough to fail.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from MessageD")).toInt(), 0);

    // Blanks are text; the widest subject and body fit.
    EXPECT_EQ(messaging::sendMail(QStringLiteral("A"), draft(QStringLiteral("B"), QStringLiteral(" "), QStringLiteral(" ")))
                  .refusal,
              messaging::Refusal::None);
    EXPECT_EQ(messaging::sendMail(QStringLiteral("A"), draft(QStringLiteral("B"), QString(40, QLatin1Char('s')),
                                                             QString(255, QLatin1Char('b'))))
                  .refusal,
              messaging::Refusal::None);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from MessageD")).toInt(), 2);
}

// The five rows share parts of their key on purpose: the same subject and time on two days, from
// two senders, to two recipients, and once a second later. A move that matched on too few columns
// would flag more than one row.
TEST_P(Mail, TrashTakesTheMailShownAndNoOtherOfThatSubjectAndTime)
{
    const QString odd = QStringLiteral("it's -- ; ' or '1'='1");
    // Stored with blanks around the subject but listed as "Stock", so the move to the trash must
    // find the row although the mail shown lacks those blanks.
    addMail("T", QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("  Stock "), QDate(2026, 12, 10),
            QStringLiteral("10:00:00"));
    addMail("T", QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("Stock"), QDate(2026, 12, 11),
            QStringLiteral("10:00:00"));
    addMail("T", QStringLiteral("C"), QStringLiteral("A"), QStringLiteral("Stock"), QDate(2026, 12, 11),
            QStringLiteral("10:00:00"));
    addMail("T", QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("Stock"), QDate(2026, 12, 11),
            QStringLiteral("10:00:01"));
    addMail("T", QStringLiteral("B"), QStringLiteral("A"), odd, QDate(2026, 12, 12), QStringLiteral("11:00:00"));

    // The first mail of B's inbox; the one of that subject and time from C, a day later, stays.
    const QList<messaging::Mail> inbox = messaging::mailsFor(QStringLiteral("B"), messaging::MailBox::Inbox);
    // Asserted, because first() and last() below need a filled list. Of the five rows four are
    // B's; the other one is addressed to C.
    ASSERT_EQ(inbox.size(), 4);
    messaging::trashMail(QStringLiteral("B"), inbox.first());
    // ToUser is part of the order because two rows share the 11th and 10:00:00; without it their
    // places would be left to the engine.
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, ToUser, UserID, TimeUP from MessageD order by DateUp, TimeUP, ToUser")),
              (QStringList{"D|B|A|10:00:00", "T|B|C|10:00:00", "T|C|A|10:00:00", "T|B|A|10:00:01", "T|B|A|11:00:00"}));
    EXPECT_EQ(listed(QStringLiteral("B"), messaging::MailBox::Trash), QStringList{"N|A|Stock|10/12/2026|10:00:00|body"});

    // A subject full of SQL is only a value.
    EXPECT_EQ(listed(QStringLiteral("B"), messaging::MailBox::Inbox).last(),
              QStringLiteral("N|A|%1|12/12/2026|11:00:00|body").arg(odd));
    // The list read before the first move still serves, as a mail is found by its contents and not
    // by its place in the inbox.
    messaging::trashMail(QStringLiteral("B"), inbox.last());
    EXPECT_EQ(rowsOf(QStringLiteral("select Active from MessageD order by DateUp, TimeUP, ToUser")),
              (QStringList{"D", "T", "T", "T", "D"}));
}

// The names stand on both sides of each rule: ten characters pass and eleven do not, blanks around
// a name are dropped, and "a" is not "A", whichever engine compares them.
TEST_P(Mail, RecipientCheckWantsACurrentUserWhoseNameFits)
{
    addUser(QStringLiteral("Tenchars10"));
    addUser(QStringLiteral("Elevenchars"));
    addUser(QStringLiteral("Gone"), "F");
    const std::pair<const char*, messaging::Recipient> cases[] = {
        {"A", messaging::Recipient::Ok},          {"  A ", messaging::Recipient::Ok},
        {"Tenchars10", messaging::Recipient::Ok}, {"Elevenchars", messaging::Recipient::TooLong},
        {"Gone", messaging::Recipient::NotAUser}, {"", messaging::Recipient::NotAUser},
        {"a", messaging::Recipient::NotAUser},    {"A' or '1'='1", messaging::Recipient::NotAUser},
    };
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(messaging::checkRecipient(QString::fromLatin1(name)), expected);
    }
}

// The same purge treats two tables differently: a trashed mail in MessageD keeps its row, since
// the trash still lists it, while a cleared row in MessageM goes.
TEST_P(Mail, PurgeKeepsTrashedMailAndRemovesClearedQuickMessages)
{
    addMail("D", QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("Stock"), QDate(2026, 12, 10),
            QStringLiteral("10:00:00"));
    messaging::sendQuickMessage(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("gone"));
    // Clears exactly the messages just listed, so "kept" has to be sent after this line to
    // survive.
    messaging::clearQuickMessages(QStringLiteral("B"), messaging::quickMessages(QStringLiteral("B")));
    messaging::sendQuickMessage(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("kept"));
    {
        // The inner block ends the scope before the rows are read back.
        db::OpenScope r(db::D().R());
        schema::purgeTable(*r, QStringLiteral("MessageD"));
        schema::purgeTable(*r, QStringLiteral("MessageM"));
    }
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, MSubject from MessageD")), QStringList{"D|Stock"});
    EXPECT_EQ(rowsOf(QStringLiteral("select Active, Message from MessageM")), QStringList{"T|kept"});
}

// The TEST_P bodies above run through an instantiation, which this supplies.
TEST_ON_BOTH_ENGINES(Mail);

// Needs no database, hence a plain TEST. The subject is trimmed, and a "Re: " already there is not
// recognised, so answers to answers pile them up.
TEST(ReplySubject, PutsReInFrontAndKeepsThirtyFiveCharacters)
{
    EXPECT_EQ(messaging::replySubject(QStringLiteral("  Stock  ")), QStringLiteral("Re: Stock"));
    EXPECT_EQ(messaging::replySubject(QStringLiteral("Re: Stock")), QStringLiteral("Re: Re: Stock"));
    EXPECT_EQ(messaging::replySubject(QString()), QStringLiteral("Re: "));
    const QString forty = QStringLiteral("0123456789012345678901234567890123456789");
    // Four characters of "Re: " and the first 31 of the forty make 35, which stays within the 40 a
    // subject may have.
    EXPECT_EQ(messaging::replySubject(forty), QStringLiteral("Re: 0123456789012345678901234567890"));
}

}  // namespace
