/*
 * Turns a password into one text holding scheme, iteration count, salt and derived key, and checks
 * typed passwords against such texts. VerifyPassword reads salt and count back from the stored
 * text and repeats the derivation, so hashes made with another count still verify. The shared
 * g_iterations affects only new hashes and the question whether an old one needs replacing.
 */
#include "fun_Password.h"

#include <QPasswordDigestor>
#include <QRandomGenerator>

#include <openssl/evp.h>

namespace {
const QString kScheme = QStringLiteral("PBKDF2-SHA256");
constexpr int kHashBytes = 32;
int g_iterations = kPasswordIterations;

// The iterations of a stored hash; 0 when the field is no count in range.
int IterationsOf(const QString &stored)
{
    bool ok = false;
    // Section 1 lies between the first two "$". The upper bound limits how long a damaged count
    // could keep a sign-on busy.
    const int iterations = stored.section(u'$', 1, 1).toInt(&ok);
    return ok && iterations > 0 && iterations <= 10000000 ? iterations : 0;
}

// The same PBKDF2 as Qt's digestor, which wrote the hashes of older
// installations, at a quarter of its time: at today's iteration count Qt's
// would hold a sign-on for seconds.
QByteArray Derive(const QString &plain, const QByteArray &salt, int iterations)
{
    const QByteArray password = plain.toUtf8();
    QByteArray key(kHashBytes, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), kHashBytes,
                          reinterpret_cast<unsigned char *>(key.data())) == 1)
        return key;
    // Reached when OpenSSL reports failure. The same inputs give the same 32 bytes here, so hashes
    // from either path verify on the other.
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password, salt,
                                              iterations, kHashBytes);
}

bool ConstantTimeEqual(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    // Gathers the differences of all bytes instead of leaving at the first, so the time taken does
    // not show where two hashes part.
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= (unsigned char)(a[i] ^ b[i]);
    return diff == 0;
}
} // namespace

QString HashPassword(const QString &plain)
{
    QByteArray salt(16, Qt::Uninitialized);
    // The random salt makes two hashes of one password differ, so stored texts cannot be compared
    // with each other, only verified.
    for (auto &c : salt)
        c = char(QRandomGenerator::system()->generate() & 0xff);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kScheme)
        .arg(g_iterations)
        .arg(QString::fromLatin1(salt.toHex().toUpper()),
             QString::fromLatin1(Derive(plain, salt, g_iterations).toHex().toUpper()));
}

bool IsPasswordHash(const QString &stored)
{
    // Exactly three "$" mean four parts, which VerifyPassword relies on when it takes parts 2 and
    // 3 without a check.
    return stored.startsWith(kScheme + u'$', Qt::CaseInsensitive) && stored.count(u'$') == 3;
}

bool VerifyPassword(const QString &typed, const QString &stored)
{
    if (!IsPasswordHash(stored))
        return typed == stored;
    const QStringList parts = stored.split(u'$');
    const int iterations = IterationsOf(stored);
    if (iterations == 0)
        return false;
    const QByteArray salt = QByteArray::fromHex(parts.at(2).toLatin1());
    const QByteArray hash = QByteArray::fromHex(parts.at(3).toLatin1());
    return ConstantTimeEqual(Derive(typed, salt, iterations), hash);
}

bool PasswordNeedsRehash(const QString &stored)
{
    // An unreadable count is 0 and therefore asks for a new hash, too. At 600000, a hash of 100000
    // is due and one of 600000 is not.
    return !IsPasswordHash(stored) || IterationsOf(stored) < g_iterations;
}

void SetPasswordIterationsForTests(int iterations)
{
    g_iterations = iterations > 0 ? iterations : kPasswordIterations;
}
