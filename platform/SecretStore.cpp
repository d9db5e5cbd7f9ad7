/*
 * Turns a secret into a prefixed base64 text and back. Protect encrypts with a keystream drawn
 * from the key and a fresh nonce, then adds a tag over the result; Unprotect picks the key by
 * prefix, checks the tag and only then decrypts. Both share the key file beside the settings file,
 * which only Protect creates.
 */
#include "SecretStore.h"

#include "Registry.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QSysInfo>

namespace SecretStore {
namespace {

// sealed1: the key derived from the machine id (readable by every local
// user); sealed2: the random key of the private key file.
const QString kMachinePrefix = QStringLiteral("sealed1:");
const QString kPrefix = QStringLiteral("sealed2:");

QString KeyFile()
{
    // Follows Registry::File(), so pointing the registry at another file also changes which key is
    // used.
    return QFileInfo(Registry::File()).absolutePath() + QStringLiteral("/seal.key");
}

// The key of the private key file beside the settings file, made on first
// use; empty when it can be neither read nor made.
QByteArray FileKey(bool make)
{
    const QString path = KeyFile();
    {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) {
            // One byte more than a key, so that a longer file is told apart from a valid one.
            const QByteArray key = f.read(33);
            if (key.size() == 32)
                return key;
            // An empty file counts as not yet filled and may get a key. Any other wrong size is
            // left untouched, since overwriting it would destroy what it holds.
            if (!key.isEmpty() || !make)
                return QByteArray();
        }
    }
    if (!make)
        return QByteArray();
    // Must come before the write, so that the key bytes only go into a file already narrowed to
    // its owner.
    Registry::MakePrivateFile(path);
    QByteArray key(32, Qt::Uninitialized);
    for (auto &c : key)
        c = char(QRandomGenerator::system()->generate() & 0xff);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(key) != key.size() || !f.flush())
        return QByteArray();
    return key;
}

QByteArray MachineKey()
{
    QByteArray id;
    for (const char *path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        QFile f(QString::fromLatin1(path));
        if (f.open(QIODevice::ReadOnly)) {
            id = f.readAll().trimmed();
            if (!id.isEmpty())
                break;
        }
    }
    if (id.isEmpty())
        id = QSysInfo::machineUniqueId();
    if (id.isEmpty())
        id = QSysInfo::machineHostName().toUtf8();
    // The text and its order are part of the key: any change here and existing "sealed1:" values
    // no longer open.
    return QCryptographicHash::hash("Orvane/Vantry secret seal\n" + id, QCryptographicHash::Sha256);
}

// Keystream: SHA-256(key | nonce | counter) blocks.
QByteArray Xor(const QByteArray &data, const QByteArray &key, const QByteArray &nonce)
{
    // XOR undoes itself, so this both seals and opens. Byte 40 uses block 1, byte 8.
    QByteArray out = data;
    QByteArray block;
    for (int i = 0; i < out.size(); ++i) {
        if (i % 32 == 0) {
            QByteArray counter = QByteArray::number(i / 32);
            block = QCryptographicHash::hash(key + nonce + counter, QCryptographicHash::Sha256);
        }
        out[i] = char(out[i] ^ block[i % 32]);
    }
    return out;
}

QByteArray Tag(const QByteArray &key, const QByteArray &nonce, const QByteArray &cipher)
{
    return QMessageAuthenticationCode::hash(nonce + cipher, key, QCryptographicHash::Sha256);
}

} // namespace

QString Protect(const QString &plain)
{
    if (plain.isEmpty())
        return QString();
    const QByteArray key = FileKey(true);
    if (key.isEmpty())
        return QString();
    QByteArray nonce(16, Qt::Uninitialized);
    for (auto &c : nonce)
        c = char(QRandomGenerator::system()->generate() & 0xff);
    // Layout is 16 bytes nonce, 32 bytes tag, then the cipher: a 5-byte text gives 53 bytes, 72
    // base64 characters after the prefix.
    const QByteArray cipher = Xor(plain.toUtf8(), key, nonce);
    return kPrefix + QString::fromLatin1((nonce + Tag(key, nonce, cipher) + cipher).toBase64());
}

QString Unprotect(const QString &stored)
{
    if (!IsProtected(stored))
        return stored;
    const bool old = stored.startsWith(kMachinePrefix);
    // Both prefixes have the same length, so one offset serves either.
    const QByteArray raw = QByteArray::fromBase64(stored.mid(kPrefix.size()).toLatin1());
    if (raw.size() < 48)
        return QString();
    // Opening never makes a key, as a new one could not match the tag.
    const QByteArray key = old ? MachineKey() : FileKey(false);
    if (key.isEmpty())
        return QString();
    const QByteArray nonce = raw.left(16), tag = raw.mid(16, 32), cipher = raw.mid(48);
    if (Tag(key, nonce, cipher) != tag)
        return QString();
    return QString::fromUtf8(Xor(cipher, key, nonce));
}

bool IsProtected(const QString &stored)
{
    return stored.startsWith(kPrefix) || stored.startsWith(kMachinePrefix);
}

} // namespace SecretStore
