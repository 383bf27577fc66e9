#include "common/password.h"

#include "common/runtime.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace password {

namespace {

constexpr int LegacyOffset = 111;
constexpr int LegacyLength = 6;
constexpr int Iterations = 20000;
constexpr int SaltBytes = 6;    // 8 characters of base64
constexpr int DigestBytes = 8;  // 11 characters of base64, unpadded
const QChar Marker = QLatin1Char('$');

const auto B64 = QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals;

QByteArray digest(const QString& password, const QByteArray& salt)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, Iterations,
                                              DigestBytes);
}

bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    // Constant time: every byte is compared whatever the first difference.
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace

QString loginLengthRefusal(const QString& password)
{
    if (password.size() <= LoginLength)
        return {};
    return QStringLiteral("At most %1 characters: the login's Password box holds no more, so a longer password "
                          "could never be typed there.")
        .arg(LoginLength);
}

QString hash(const QString& password)
{
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    for (char& c : salt)
        c = char(QRandomGenerator::system()->bounded(256));
    return Marker + QString::fromLatin1(salt.toBase64(B64)) + QString::fromLatin1(digest(password, salt).toBase64(B64));
}

bool isLegacy(const QString& stored)
{
    return !rt::trimBlanks(stored).startsWith(Marker);
}

bool verify(const QString& stored, const QString& typed)
{
    const QString s = rt::trimBlanks(stored);
    // The older form kept six characters only: a longer typed password
    // cannot be the one it holds, and is refused rather than cut to fit.
    if (isLegacy(s))
        return typed.size() <= LegacyLength && decodeLegacy(s) == typed;
    const QByteArray salt = QByteArray::fromBase64(s.mid(1, 8).toLatin1());
    const QByteArray expected = QByteArray::fromBase64(s.mid(9).toLatin1());
    return salt.size() == SaltBytes && sameBytes(digest(typed, salt), expected);
}

QString encodeLegacy(const QString& password)
{
    QString out = QStringLiteral("R");
    for (const QChar c : password.left(LegacyLength))
        out += QStringLiteral("%1").arg((c.unicode() & 0xFF) + LegacyOffset, 3, 10, QLatin1Char('0'));
    return out;
}

QString decodeLegacy(const QString& stored)
{
    const QString rest = stored.mid(1);
    QString out;
    for (int g = 0; g < 7; ++g) {
        const int v = int(rt::val(rest.mid(g * 3, 3)));
        if (v > LegacyOffset)
            out += QChar(v - LegacyOffset);
    }
    return out;
}

bool sameSecret(const QString& typed, const QString& secret)
{
    const QByteArray a = QCryptographicHash::hash(typed.toUtf8(), QCryptographicHash::Sha256);
    const QByteArray b = QCryptographicHash::hash(secret.toUtf8(), QCryptographicHash::Sha256);
    return sameBytes(a, b);
}

bool isDigest(const QString& stored)
{
    const QString s = rt::trimBlanks(stored);
    if (s.size() != 20 || !s.startsWith(Marker))
        return false;
    const auto strict = QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors;
    const auto salt = QByteArray::fromBase64Encoding(s.mid(1, 8).toLatin1(), strict);
    const auto digest = QByteArray::fromBase64Encoding(s.mid(9).toLatin1(), strict);
    return salt && digest && salt.decoded.size() == SaltBytes && digest.decoded.size() == DigestBytes;
}

QString storedForm(const QString& value)
{
    if (value.isEmpty() || isDigest(value))
        return value;
    return hash(value);
}

bool matchesStoredForm(const QString& stored, const QString& typed)
{
    const QString s = rt::trimBlanks(stored);
    if (s.isEmpty())
        return typed.isEmpty();
    if (isDigest(s))
        return verify(s, typed);
    return sameSecret(typed, s);
}

}  // namespace password
