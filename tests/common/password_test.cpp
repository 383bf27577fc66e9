// The stored form of a password: a salted digest that fits its column. What
// databases of older installations hold that is no digest (the reversible
// form of the users' passwords, the plain ones of the reports and the master
// password) is compared with nothing.
#include "common/password.h"

#include <gtest/gtest.h>

namespace {

TEST(StoredPassword, DigestFitsTheColumnAndChecksTheWholePassword)
{
    const QString stored = password::hash(QStringLiteral("Secret#20"));
    EXPECT_EQ(stored.size(), 20);
    EXPECT_TRUE(stored.startsWith(QLatin1Char('*')));
    EXPECT_FALSE(stored.contains(QStringLiteral("Secret")));
    EXPECT_FALSE(password::isPlain(stored));
    EXPECT_TRUE(password::isCurrentDigest(stored));
    const struct {
        const char* typed;
        bool accepted;
    } cases[] = {{"Secret#20", true}, {"Secret#", false}, {"secret#20", false}, {"Secret#200", false}, {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(password::verify(stored, QString::fromUtf8(c.typed)), c.accepted) << c.typed;
    // Padded as a fixed-width column gives it back.
    EXPECT_TRUE(password::verify(stored + QStringLiteral("   "), QStringLiteral("Secret#20")));
    // The same password gets a new salt each time.
    EXPECT_NE(password::hash(QStringLiteral("Secret#20")), stored);
    EXPECT_TRUE(password::verify(password::hash(QString()), QString()));
    EXPECT_FALSE(password::verify(password::hash(QString()), QStringLiteral("x")));
}

// Digests of the earlier form ("$", 20,000 rounds), as earlier versions
// stored them, are still read; they are no current digest.
TEST(StoredPassword, EarlierDigestsAreStillRead)
{
    const struct {
        const char* stored;
        const char* typed;
        bool accepted;
    } cases[] = {
        {"$kQJ/4xBVIN3UMpJ9+K8", "Secret#20", true},
        {"$kQJ/4xBVIN3UMpJ9+K8", "secret#20", false},
        {"$kQJ/4xBVIN3UMpJ9+K8", "Secret#2", false},
        {"$kQJ/4xBVtnlqGEtt5M4", "Open9", true},
        {"$kQJ/4xBVPPT/rbuucTs", "", true},
        {"$kQJ/4xBVPPT/rbuucTs", " ", false},
        // The same salt and digest under the current marker: other rounds.
        {"*kQJ/4xBVIN3UMpJ9+K8", "Secret#20", false},
    };
    for (const auto& c : cases) {
        const QString stored = QString::fromLatin1(c.stored);
        EXPECT_EQ(password::verify(stored, QString::fromUtf8(c.typed)), c.accepted) << c.stored << " / " << c.typed;
        EXPECT_EQ(password::matchesStoredForm(stored, QString::fromUtf8(c.typed)), c.accepted) << c.stored;
        EXPECT_TRUE(password::isDigest(stored)) << c.stored;
        EXPECT_FALSE(password::isPlain(stored)) << c.stored;
        EXPECT_EQ(password::storedForm(stored), stored) << c.stored;
    }
    EXPECT_FALSE(password::isCurrentDigest(QStringLiteral("$kQJ/4xBVIN3UMpJ9+K8")));
    EXPECT_FALSE(password::isCurrentDigest(QStringLiteral("R208209210")));
    EXPECT_FALSE(password::isCurrentDigest(QStringLiteral("Open9")));
}

// Whatever is no digest opens nothing, for no typed password: the reversible
// form that older installations gave the users' passwords ("R" and three
// digits a character: "abc" was "R208209210", the empty password "R"), a
// value stored as typed (the master password's and the reports' of older
// installations), a digest cut short or with a character that is none of
// the form's, and for a user the empty value. Each could have been read
// back, or written there, by whoever reaches the table.
TEST(StoredPassword, WhatIsNoDigestOpensNothing)
{
    const struct {
        const char* stored;
        const char* typed;
    } cases[] = {
        {"R208209210", "abc"},
        {"R208209210          ", "abc"},  // padded by its column
        {"R", ""},
        {"", ""},
        {"Open9", "Open9"},
        {" Open9 ", "Open9"},
        {"$plain", "$plain"},
        {"*kQJ/4xBVIN3UMpJ9+K", "Secret#20"},    // one short
        {"*kQJ/4xBVIN3UMpJ9+K8x", "Secret#20"},  // one too many
        {"$kQJ/4xBV!N3UMpJ9+K8", "Secret#20"},   // no base64
    };
    for (const auto& c : cases) {
        const QString stored = QString::fromLatin1(c.stored);
        EXPECT_FALSE(password::verify(stored, QString::fromLatin1(c.typed))) << c.stored;
        EXPECT_FALSE(password::isDigest(stored)) << c.stored;
        EXPECT_EQ(password::isPlain(stored), !stored.trimmed().isEmpty()) << c.stored;
        // A report's password: only the empty value opens, with an empty one.
        EXPECT_EQ(password::matchesStoredForm(stored, QString::fromLatin1(c.typed)),
                  stored.trimmed().isEmpty() && !*c.typed)
            << c.stored;
    }
}

// Report definitions keep their passwords empty or as a digest; a plain
// value of an older installation opens nothing, not even as it was typed.
TEST(StoredPassword, ReportFormKeepsDigestsAndOpensNothingElse)
{
    EXPECT_EQ(password::storedForm(QString()), QString());
    const QString digest = password::storedForm(QStringLiteral("abc"));
    EXPECT_TRUE(password::isDigest(digest));
    EXPECT_EQ(password::storedForm(digest), digest);
    EXPECT_TRUE(password::matchesStoredForm(digest + QStringLiteral("  "), QStringLiteral("abc")));
    EXPECT_FALSE(password::matchesStoredForm(digest, QStringLiteral("abc ")));
    EXPECT_FALSE(password::isDigest(QStringLiteral("$plain")));
    EXPECT_FALSE(password::isDigest(QStringLiteral("*plain")));
    EXPECT_FALSE(password::matchesStoredForm(QStringLiteral(" $plain "), QStringLiteral("$plain")));
    EXPECT_FALSE(password::matchesStoredForm(QStringLiteral("Plain"), QStringLiteral("Plain")));
    EXPECT_FALSE(password::matchesStoredForm(QStringLiteral("Plain"), QString()));
    EXPECT_TRUE(password::matchesStoredForm(QString(), QString()));
    EXPECT_TRUE(password::matchesStoredForm(QStringLiteral("   "), QString()));
    EXPECT_FALSE(password::matchesStoredForm(QString(), QStringLiteral(" ")));
    // A plain value is saved again as its digest, which then opens.
    const QString saved = password::storedForm(QStringLiteral("Plain"));
    EXPECT_TRUE(password::matchesStoredForm(saved, QStringLiteral("Plain")));
}

}  // namespace
