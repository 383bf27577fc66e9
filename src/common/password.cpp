#include "common/password.h"

#include "common/runtime.h"

#include <QRandomGenerator>

#include <openssl/evp.h>

#include <stdexcept>

namespace password {

namespace {

constexpr int SaltBytes = 6;    // 8 characters of base64
constexpr int DigestBytes = 8;  // 11 characters of base64, unpadded
constexpr int StoredLength = 20;

// The digest forms by their first character; the first is the one made now.
struct Form {
    char marker;
    int rounds;
};
constexpr Form Forms[] = {{'*', CurrentRounds}, {'$', 20000}};

const auto B64 = QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals;

// The digest form that a stored value starts with; none for any other value.
const Form* formOf(const QString& stored)
{
    if (stored.isEmpty())
        return nullptr;
    for (const Form& f : Forms)
        if (stored.front() == QLatin1Char(f.marker))
            return &f;
    return nullptr;
}

// PBKDF2-HMAC-SHA256 by OpenSSL: several times faster per round than Qt's
// QPasswordDigestor, so that the same wait at the login buys that many more
// rounds (bench/password_bench compares the two). The digest is the same.
QByteArray digest(const QString& password, const QByteArray& salt, int rounds)
{
    const QByteArray text = password.toUtf8();
    QByteArray out(DigestBytes, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(text.constData(), int(text.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                          int(salt.size()), rounds, EVP_sha256(), DigestBytes,
                          reinterpret_cast<unsigned char*>(out.data())) != 1)
        throw std::runtime_error("the password digest could not be computed");
    return out;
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
    const Form& current = Forms[0];
    return QLatin1Char(current.marker) + QString::fromLatin1(salt.toBase64(B64)) +
           QString::fromLatin1(digest(password, salt, current.rounds).toBase64(B64));
}

bool isCurrentDigest(const QString& stored)
{
    return isDigest(stored) && formOf(rt::trimBlanks(stored)) == &Forms[0];
}

bool verify(const QString& stored, const QString& typed)
{
    if (!isDigest(stored))
        return false;
    const QString s = rt::trimBlanks(stored);
    const Form* form = formOf(s);
    const QByteArray salt = QByteArray::fromBase64(s.mid(1, 8).toLatin1());
    const QByteArray expected = QByteArray::fromBase64(s.mid(9).toLatin1());
    return sameBytes(digest(typed, salt, form->rounds), expected);
}

bool isDigest(const QString& stored)
{
    const QString s = rt::trimBlanks(stored);
    if (s.size() != StoredLength || !formOf(s))
        return false;
    const auto strict = QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors;
    const auto salt = QByteArray::fromBase64Encoding(s.mid(1, 8).toLatin1(), strict);
    const auto digest = QByteArray::fromBase64Encoding(s.mid(9).toLatin1(), strict);
    return salt && digest && salt.decoded.size() == SaltBytes && digest.decoded.size() == DigestBytes;
}

bool isPlain(const QString& stored)
{
    return !rt::trimBlanks(stored).isEmpty() && !isDigest(stored);
}

QString storedForm(const QString& value)
{
    if (value.isEmpty() || isDigest(value))
        return value;
    return hash(value);
}

bool matchesStoredForm(const QString& stored, const QString& typed)
{
    if (rt::trimBlanks(stored).isEmpty())
        return typed.isEmpty();
    return verify(stored, typed);
}

}  // namespace password
