// The stored form of a password: a salted digest that fits its column, and
// the old reversible form that databases of older installations still hold.
#include "common/password.h"

#include <gtest/gtest.h>

namespace {

TEST(StoredPassword, DigestFitsTheColumnAndChecksTheWholePassword)
{
    const QString stored = password::hash(QStringLiteral("Secret#20"));
    EXPECT_EQ(stored.size(), 20);
    EXPECT_TRUE(stored.startsWith(QLatin1Char('*')));
    EXPECT_FALSE(stored.contains(QStringLiteral("Secret")));
    EXPECT_FALSE(password::isLegacy(stored));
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
        EXPECT_FALSE(password::isLegacy(stored)) << c.stored;
        EXPECT_EQ(password::storedForm(stored), stored) << c.stored;
    }
    EXPECT_FALSE(password::isCurrentDigest(QStringLiteral("$kQJ/4xBVIN3UMpJ9+K8")));
    EXPECT_FALSE(password::isCurrentDigest(password::encodeLegacy(QStringLiteral("abc"))));
    EXPECT_FALSE(password::isCurrentDigest(QStringLiteral("Open9")));
}

TEST(StoredPassword, OldReversibleFormIsStillRead)
{
    EXPECT_EQ(password::encodeLegacy(QString()), QStringLiteral("R"));
    const QString abc = password::encodeLegacy(QStringLiteral("abc"));
    EXPECT_EQ(abc.size(), 10);
    EXPECT_TRUE(abc.startsWith(QLatin1Char('R')));
    EXPECT_TRUE(password::isLegacy(abc));
    const struct {
        QString stored;
        const char* typed;
        bool accepted;
    } cases[] = {
        {abc, "abc", true},
        {abc, "ABC", false},
        {abc, "abcd", false},
        {abc + QStringLiteral("          "), "abc", true},  // padded by its column
        {QStringLiteral("R"), "", true},
        {QString(), "", true},
        {QString(), "x", false},
        {password::encodeLegacy(QStringLiteral("longpassword")), "longpa", true},
        // Only six were kept: a longer typed password is not cut to fit them.
        {password::encodeLegacy(QStringLiteral("longpassword")), "longpassXYZ", false},
        {password::encodeLegacy(QStringLiteral("longpassword")), "longpassword", false},
        {password::encodeLegacy(QStringLiteral("longpassword")), "longp", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(password::verify(c.stored, QString::fromUtf8(c.typed)), c.accepted) << c.stored.toStdString() << " / " << c.typed;
    for (const char* text : {"a", "Zz9#!~", "      ", "\xc3\xa9t\xc3\xa9"})
        EXPECT_EQ(password::decodeLegacy(password::encodeLegacy(QString::fromUtf8(text))), QString::fromUtf8(text)) << text;
}

// Report definitions keep their passwords empty, as a digest, or (older
// ones) as plain text compared without its blanks but exactly otherwise.
TEST(StoredPassword, ReportFormKeepsDigestsAndReadsOlderPlainValues)
{
    EXPECT_EQ(password::storedForm(QString()), QString());
    const QString digest = password::storedForm(QStringLiteral("abc"));
    EXPECT_TRUE(password::isDigest(digest));
    EXPECT_EQ(password::storedForm(digest), digest);
    EXPECT_TRUE(password::matchesStoredForm(digest + QStringLiteral("  "), QStringLiteral("abc")));
    EXPECT_FALSE(password::matchesStoredForm(digest, QStringLiteral("abc ")));
    EXPECT_FALSE(password::isDigest(QStringLiteral("$plain")));
    EXPECT_FALSE(password::isDigest(QStringLiteral("*plain")));
    EXPECT_FALSE(password::isDigest(QStringLiteral("*kQJ/4xBVIN3UMpJ9+K")));  // one short
    EXPECT_FALSE(password::isDigest(password::encodeLegacy(QStringLiteral("abc"))));
    EXPECT_TRUE(password::matchesStoredForm(QStringLiteral(" $plain "), QStringLiteral("$plain")));
    EXPECT_FALSE(password::matchesStoredForm(QStringLiteral("Plain"), QStringLiteral("plain")));
    EXPECT_TRUE(password::matchesStoredForm(QString(), QString()));
    EXPECT_FALSE(password::matchesStoredForm(QString(), QStringLiteral(" ")));
}

TEST(StoredPassword, SecretsCompareExactly)
{
    EXPECT_TRUE(password::sameSecret(QStringLiteral("a"), QStringLiteral("a")));
    EXPECT_FALSE(password::sameSecret(QStringLiteral("a"), QStringLiteral("b")));
    EXPECT_FALSE(password::sameSecret(QStringLiteral("a"), QStringLiteral("a ")));
}

}  // namespace
