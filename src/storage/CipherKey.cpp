#include "storage/CipherKey.h"

#include <QFile>
#include <sqlite3.h>

// The one-block SHA-1 interface is marked deprecated in OpenSSL 3 but is still part of it; PBKDF2 needs exactly
// that block function on a kept state, which the EVP interface offers only through a copy per block.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace storage::detail {

namespace {

constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;
constexpr int kRounds = 64000;
constexpr int kBlock = SHA_CBLOCK; // 64
constexpr int kDigest = SHA_DIGEST_LENGTH; // 20

void putBigEndian(unsigned char* p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

void digestOf(const SHA_CTX& state, unsigned char* out)
{
    putBigEndian(out, state.h0);
    putBigEndian(out + 4, state.h1);
    putBigEndian(out + 8, state.h2);
    putBigEndian(out + 12, state.h3);
    putBigEndian(out + 16, state.h4);
}

} // namespace

void pbkdf2HmacSha1(const QByteArray& password, const QByteArray& salt, int iterations, unsigned char* out,
                    int length)
{
    // HMAC's inner and outer states after their padded key block: every later message starts from a copy.
    unsigned char key[kBlock] = {};
    if (password.size() > kBlock)
        SHA1(reinterpret_cast<const unsigned char*>(password.constData()), size_t(password.size()), key);
    else
        std::memcpy(key, password.constData(), size_t(password.size()));
    unsigned char pad[kBlock];
    SHA_CTX inner, outer;
    for (int i = 0; i < kBlock; ++i)
        pad[i] = key[i] ^ 0x36;
    SHA1_Init(&inner);
    SHA1_Update(&inner, pad, kBlock);
    for (int i = 0; i < kBlock; ++i)
        pad[i] = key[i] ^ 0x5c;
    SHA1_Init(&outer);
    SHA1_Update(&outer, pad, kBlock);

    // From the second round on, both hashes read one 20-byte message after the 64-byte key block: one block
    // each, padded once here (the 0x80 mark and the length in bits, (64 + 20) * 8, at the end).
    unsigned char block[kBlock] = {};
    block[kDigest] = 0x80;
    block[kBlock - 2] = static_cast<unsigned char>(((kBlock + kDigest) * 8) >> 8);
    block[kBlock - 1] = static_cast<unsigned char>((kBlock + kDigest) * 8);

    unsigned char u[kDigest], t[kDigest];
    for (std::uint32_t index = 1; length > 0; ++index) {
        unsigned char counter[4];
        putBigEndian(counter, index);
        SHA_CTX c = inner;
        SHA1_Update(&c, salt.constData(), size_t(salt.size()));
        SHA1_Update(&c, counter, sizeof counter);
        SHA1_Final(u, &c);
        c = outer;
        SHA1_Update(&c, u, kDigest);
        SHA1_Final(u, &c);
        std::memcpy(t, u, kDigest);
        for (int round = 1; round < iterations; ++round) {
            std::memcpy(block, u, kDigest);
            c = inner;
            SHA1_Transform(&c, block);
            digestOf(c, block);
            c = outer;
            SHA1_Transform(&c, block);
            digestOf(c, u);
            for (int i = 0; i < kDigest; ++i)
                t[i] ^= u[i];
        }
        const int n = std::min(length, kDigest);
        std::memcpy(out, t, size_t(n));
        out += n;
        length -= n;
    }
    OPENSSL_cleanse(key, sizeof key);
    OPENSSL_cleanse(pad, sizeof pad);
    OPENSSL_cleanse(block, sizeof block);
    OPENSSL_cleanse(u, sizeof u);
    OPENSSL_cleanse(t, sizeof t);
    OPENSSL_cleanse(&inner, sizeof inner);
    OPENSSL_cleanse(&outer, sizeof outer);
}

QByteArray rawKeyText(const QByteArray& passphrase, const QByteArray& salt)
{
    unsigned char key[kKeyBytes];
    pbkdf2HmacSha1(passphrase, salt, kRounds, key, kKeyBytes);
    static const char digits[] = "0123456789ABCDEF";
    QByteArray text(3 + 2 * kKeyBytes, Qt::Uninitialized);
    char* p = text.data();
    *p++ = 'x';
    *p++ = '\'';
    for (unsigned char byte : key) {
        *p++ = digits[byte >> 4];
        *p++ = digits[byte & 0x0f];
    }
    *p = '\'';
    OPENSSL_cleanse(key, sizeof key);
    return text;
}

QByteArray fileSalt(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray salt = file.read(kSaltBytes);
    return salt.size() == kSaltBytes ? salt : QByteArray();
}

bool applyKey(sqlite3* db, const QString& password, const QByteArray& salt)
{
    QByteArray key = password.toUtf8();
    if (salt.size() == kSaltBytes) {
        QByteArray derived = rawKeyText(key, salt);
        OPENSSL_cleanse(key.data(), size_t(key.size()));
        key.swap(derived);
    }
    const bool keyed = sqlite3_key(db, key.constData(), int(key.size())) == SQLITE_OK;
    OPENSSL_cleanse(key.data(), size_t(key.size()));
    return keyed;
}

} // namespace storage::detail
