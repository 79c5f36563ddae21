#include "storage/CipherKey.h"

#include "storage/PageCipher.h"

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
#include <future>
#include <mutex>
#include <vector>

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
    // The output blocks' chains of rounds are independent: two of them run side by side, so that the processor
    // overlaps one's hashing with the other's (each chain alone waits on its last hash at every step).
    unsigned char block[2][kBlock] = {};
    for (auto& b : block) {
        b[kDigest] = 0x80;
        b[kBlock - 2] = static_cast<unsigned char>(((kBlock + kDigest) * 8) >> 8);
        b[kBlock - 1] = static_cast<unsigned char>((kBlock + kDigest) * 8);
    }
    unsigned char u[2][kDigest], t[2][kDigest];
    SHA_CTX c[2];
    for (std::uint32_t index = 1; length > 0; index += 2) {
        const int chains = length > kDigest ? 2 : 1;
        for (int k = 0; k < chains; ++k) {
            unsigned char counter[4];
            putBigEndian(counter, index + std::uint32_t(k));
            c[k] = inner;
            SHA1_Update(&c[k], salt.constData(), size_t(salt.size()));
            SHA1_Update(&c[k], counter, sizeof counter);
            SHA1_Final(u[k], &c[k]);
            c[k] = outer;
            SHA1_Update(&c[k], u[k], kDigest);
            SHA1_Final(u[k], &c[k]);
            std::memcpy(t[k], u[k], kDigest);
        }
        // Each step copies and transforms both chains before it reads either result: with the two transforms
        // back to back the processor runs them together, where a step per chain waits on each hash in turn.
        for (int round = 1; round < iterations; ++round) {
            for (int k = 0; k < chains; ++k) {
                std::memcpy(block[k], u[k], kDigest);
                c[k] = inner;
            }
            for (int k = 0; k < chains; ++k)
                SHA1_Transform(&c[k], block[k]);
            for (int k = 0; k < chains; ++k) {
                digestOf(c[k], block[k]);
                c[k] = outer;
            }
            for (int k = 0; k < chains; ++k)
                SHA1_Transform(&c[k], block[k]);
            for (int k = 0; k < chains; ++k) {
                digestOf(c[k], u[k]);
                for (int i = 0; i < kDigest; ++i)
                    t[k][i] ^= u[k][i];
            }
        }
        for (int k = 0; k < chains; ++k) {
            const int n = std::min(length, kDigest);
            std::memcpy(out, t[k], size_t(n));
            out += n;
            length -= n;
        }
    }
    OPENSSL_cleanse(key, sizeof key);
    OPENSSL_cleanse(pad, sizeof pad);
    OPENSSL_cleanse(block, sizeof block);
    OPENSSL_cleanse(u, sizeof u);
    OPENSSL_cleanse(t, sizeof t);
    OPENSSL_cleanse(c, sizeof c);
    OPENSSL_cleanse(&inner, sizeof inner);
    OPENSSL_cleanse(&outer, sizeof outer);
}

namespace {

QByteArray deriveKeyText(const QByteArray& passphrase, const QByteArray& salt)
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

// Keys being derived ahead, each taken by the first rawKeyText() that asks for it.
struct Ahead
{
    QByteArray passphrase;
    QByteArray salt;
    std::shared_future<QByteArray> key;
};

struct AheadTable
{
    std::mutex mutex;
    std::vector<Ahead> entries;

    // The entry for passphrase and salt, or end(); with the mutex held.
    std::vector<Ahead>::iterator find(const QByteArray& passphrase, const QByteArray& salt)
    {
        return std::find_if(entries.begin(), entries.end(),
                            [&](const Ahead& entry) { return entry.passphrase == passphrase && entry.salt == salt; });
    }

    ~AheadTable()
    {
        for (Ahead& entry : entries) {
            QByteArray key = entry.key.get();
            OPENSSL_cleanse(key.data(), size_t(key.size()));
        }
    }
};

AheadTable& aheadTable()
{
    static AheadTable table;
    return table;
}

} // namespace

void deriveAhead(const QByteArray& passphrase, const QByteArray& salt)
{
    if (salt.size() != kSaltBytes) return;
    AheadTable& table = aheadTable();
    const std::lock_guard<std::mutex> hold(table.mutex);
    if (table.find(passphrase, salt) != table.entries.end()) return;
    table.entries.push_back(
        {passphrase, salt, std::async(std::launch::async, deriveKeyText, passphrase, salt).share()});
}

int keysAhead()
{
    AheadTable& table = aheadTable();
    const std::lock_guard<std::mutex> hold(table.mutex);
    return int(table.entries.size());
}

QByteArray rawKeyText(const QByteArray& passphrase, const QByteArray& salt)
{
    std::shared_future<QByteArray> ahead;
    {
        AheadTable& table = aheadTable();
        const std::lock_guard<std::mutex> hold(table.mutex);
        const auto it = table.find(passphrase, salt);
        if (it != table.entries.end()) {
            ahead = it->key;
            table.entries.erase(it);
        }
    }
    return ahead.valid() ? ahead.get() : deriveKeyText(passphrase, salt);
}

QByteArray fileSalt(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray salt = file.read(kSaltBytes);
    return salt.size() == kSaltBytes ? salt : QByteArray();
}

QList<QByteArray> keyingSalts(const QString& path, const QString& password)
{
    const QByteArray salt = password.isEmpty() ? QByteArray() : fileSalt(path);
    return salt.isEmpty() ? QList<QByteArray>{QByteArray()} : QList<QByteArray>{salt, QByteArray()};
}

bool applyKey(sqlite3* db, const QString& password, const QByteArray& salt)
{
    QByteArray key = password.toUtf8();
    if (salt.size() == kSaltBytes) {
        QByteArray derived = rawKeyText(key, salt);
        OPENSSL_cleanse(key.data(), size_t(key.size()));
        key.swap(derived);
    }
    // The handle's cipher contexts take their provider when the key is set.
    usePageCipher();
    const bool keyed = sqlite3_key(db, key.constData(), int(key.size())) == SQLITE_OK;
    OPENSSL_cleanse(key.data(), size_t(key.size()));
    return keyed;
}

} // namespace storage::detail
