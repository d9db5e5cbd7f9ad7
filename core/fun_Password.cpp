#include "fun_Password.h"

#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace {
const QString kScheme = QStringLiteral("PBKDF2-SHA256");
constexpr int kIterations = 20000;
constexpr int kHashBytes = 32;

QByteArray Derive(const QString &plain, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, plain.toUtf8(), salt,
                                              iterations, kHashBytes);
}

bool ConstantTimeEqual(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= (unsigned char)(a[i] ^ b[i]);
    return diff == 0;
}
} // namespace

QString HashPassword(const QString &plain)
{
    QByteArray salt(16, Qt::Uninitialized);
    for (auto &c : salt)
        c = char(QRandomGenerator::system()->generate() & 0xff);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kScheme)
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toHex().toUpper()),
             QString::fromLatin1(Derive(plain, salt, kIterations).toHex().toUpper()));
}

bool IsPasswordHash(const QString &stored)
{
    return stored.startsWith(kScheme + u'$', Qt::CaseInsensitive) && stored.count(u'$') == 3;
}

bool VerifyPassword(const QString &typed, const QString &stored)
{
    if (!IsPasswordHash(stored))
        return typed == stored;
    const QStringList parts = stored.split(u'$');
    bool ok = false;
    const int iterations = parts.at(1).toInt(&ok);
    if (!ok || iterations <= 0 || iterations > 10000000)
        return false;
    const QByteArray salt = QByteArray::fromHex(parts.at(2).toLatin1());
    const QByteArray hash = QByteArray::fromHex(parts.at(3).toLatin1());
    return ConstantTimeEqual(Derive(typed, salt, iterations), hash);
}
