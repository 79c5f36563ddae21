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
#include <atomic>
#include <cstdint>
#include <cstring>
#include <future>
#include <immintrin.h>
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

// Wipes each of `objects` (keys, states, pads: whatever the derivation leaves of the password behind it).
template <typename... T>
void wipe(T&... objects)
{
    (OPENSSL_cleanse(&objects, sizeof objects), ...);
}

void digestOf(const SHA_CTX& state, unsigned char* out)
{
    putBigEndian(out, state.h0);
    putBigEndian(out + 4, state.h1);
    putBigEndian(out + 8, state.h2);
    putBigEndian(out + 12, state.h3);
    putBigEndian(out + 16, state.h4);
}

// ---- The rounds with the processor's SHA instructions ----------------------------------------------------------
// A SHA-1 state as those instructions hold it: A to D in one register (A in the top lane), E in the top lane of
// another.
struct ShaState
{
    __m128i abcd;
    __m128i e;
};

#define VELLORAN_SHA __attribute__((target("sha,sse4.1")))

// Compresses one 64-byte message per chain (its four registers of big-endian words, the first word in the top lane)
// into `from`'s states, the chains' instructions interleaved.
template <int N>
VELLORAN_SHA __attribute__((always_inline)) inline void compress(ShaState* to, const ShaState* from,
                                                                  const __m128i (*message)[4])
{
    __m128i w[N][20];
    for (int c = 0; c < N; ++c)
        for (int k = 0; k < 4; ++k)
            w[c][k] = message[c][k];
#pragma GCC unroll 16
    for (int k = 4; k < 20; ++k)
        for (int c = 0; c < N; ++c)
            w[c][k] = _mm_sha1msg2_epu32(_mm_xor_si128(_mm_sha1msg1_epu32(w[c][k - 4], w[c][k - 3]), w[c][k - 2]),
                                         w[c][k - 1]);
    __m128i abcd[N], previous[N], e[N];
    for (int c = 0; c < N; ++c) {
        abcd[c] = from[c].abcd;
        e[c] = _mm_add_epi32(from[c].e, w[c][0]);
    }
    // Twenty steps of four rounds, the round function changing every five steps.
#define VELLORAN_STEP(k, f)                                                                                            \
    for (int c = 0; c < N; ++c) {                                                                                      \
        if (k) e[c] = _mm_sha1nexte_epu32(previous[c], w[c][k]);                                                       \
        previous[c] = abcd[c];                                                                                         \
        abcd[c] = _mm_sha1rnds4_epu32(abcd[c], e[c], f);                                                               \
    }
    VELLORAN_STEP(0, 0) VELLORAN_STEP(1, 0) VELLORAN_STEP(2, 0) VELLORAN_STEP(3, 0) VELLORAN_STEP(4, 0)
    VELLORAN_STEP(5, 1) VELLORAN_STEP(6, 1) VELLORAN_STEP(7, 1) VELLORAN_STEP(8, 1) VELLORAN_STEP(9, 1)
    VELLORAN_STEP(10, 2) VELLORAN_STEP(11, 2) VELLORAN_STEP(12, 2) VELLORAN_STEP(13, 2) VELLORAN_STEP(14, 2)
    VELLORAN_STEP(15, 3) VELLORAN_STEP(16, 3) VELLORAN_STEP(17, 3) VELLORAN_STEP(18, 3) VELLORAN_STEP(19, 3)
#undef VELLORAN_STEP
    for (int c = 0; c < N; ++c) {
        to[c].e = _mm_sha1nexte_epu32(previous[c], from[c].e);
        to[c].abcd = _mm_add_epi32(abcd[c], from[c].abcd);
    }
}

VELLORAN_SHA ShaState stateOf(const SHA_CTX& c)
{
    return {_mm_set_epi32(int(c.h0), int(c.h1), int(c.h2), int(c.h3)), _mm_set_epi32(int(c.h4), 0, 0, 0)};
}

std::uint32_t bigEndianWord(const unsigned char* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
}

// Rounds 2 to `iterations` of N chains: `u` holds each chain's first-round digest, and `t` their running XOR.
// The same computation as the loop over SHA1_Transform in pbkdf2HmacSha1, with each 20-byte message kept in
// registers instead of written out as a padded block and read back.
template <int N>
VELLORAN_SHA void roundsWithShaInstructions(const SHA_CTX& innerState, const SHA_CTX& outerState,
                                            const unsigned char (*u)[kDigest], unsigned char (*t)[kDigest],
                                            int iterations)
{
    ShaState inner[N], outer[N], digest[N], sum[N];
    const __m128i mark = _mm_set_epi32(0, int(0x80000000u), 0, 0), zero = _mm_setzero_si128(),
                  bits = _mm_set_epi32(0, 0, 0, (kBlock + kDigest) * 8), topLane = _mm_set_epi32(-1, 0, 0, 0);
    for (int c = 0; c < N; ++c) {
        inner[c] = stateOf(innerState);
        outer[c] = stateOf(outerState);
        const unsigned char* p = u[c];
        digest[c] = {_mm_set_epi32(int(bigEndianWord(p)), int(bigEndianWord(p + 4)), int(bigEndianWord(p + 8)),
                                   int(bigEndianWord(p + 12))),
                     _mm_set_epi32(int(bigEndianWord(p + 16)), 0, 0, 0)};
        sum[c] = digest[c];
    }
    __m128i message[N][4];
    ShaState half[N];
    for (int round = 1; round < iterations; ++round) {
        for (int c = 0; c < N; ++c) {
            message[c][0] = digest[c].abcd;
            message[c][1] = _mm_or_si128(digest[c].e, mark);
            message[c][2] = zero;
            message[c][3] = bits;
        }
        compress<N>(half, inner, message);
        for (int c = 0; c < N; ++c) {
            message[c][0] = half[c].abcd;
            message[c][1] = _mm_or_si128(_mm_and_si128(half[c].e, topLane), mark);
        }
        compress<N>(digest, outer, message);
        for (int c = 0; c < N; ++c) {
            digest[c].e = _mm_and_si128(digest[c].e, topLane);
            sum[c].abcd = _mm_xor_si128(sum[c].abcd, digest[c].abcd);
            sum[c].e = _mm_xor_si128(sum[c].e, digest[c].e);
        }
    }
    for (int c = 0; c < N; ++c) {
        alignas(16) std::uint32_t abcd[4], e[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(abcd), sum[c].abcd);
        _mm_store_si128(reinterpret_cast<__m128i*>(e), sum[c].e);
        putBigEndian(t[c], abcd[3]);
        putBigEndian(t[c] + 4, abcd[2]);
        putBigEndian(t[c] + 8, abcd[1]);
        putBigEndian(t[c] + 12, abcd[0]);
        putBigEndian(t[c] + 16, e[3]);
        wipe(abcd, e);
    }
    wipe(message, half, digest, sum, inner, outer);
}

std::atomic<bool> g_shaInstructionsAllowed{true};

bool useShaInstructions()
{
    static const bool has = __builtin_cpu_supports("sha") != 0 && __builtin_cpu_supports("sse4.1") != 0;
    return has && g_shaInstructionsAllowed.load(std::memory_order_relaxed);
}

} // namespace

void setShaInstructionsAllowed(bool allowed) { g_shaInstructionsAllowed.store(allowed); }

void hmacSha1KeyStates(const unsigned char* key, int keySize, SHA_CTX& inner, SHA_CTX& outer)
{
    unsigned char block[kBlock] = {};
    if (keySize > kBlock)
        SHA1(key, size_t(keySize), block);
    else
        std::memcpy(block, key, size_t(keySize));
    unsigned char pad[kBlock];
    for (int i = 0; i < kBlock; ++i)
        pad[i] = block[i] ^ 0x36;
    SHA1_Init(&inner);
    SHA1_Update(&inner, pad, kBlock);
    for (int i = 0; i < kBlock; ++i)
        pad[i] = block[i] ^ 0x5c;
    SHA1_Init(&outer);
    SHA1_Update(&outer, pad, kBlock);
    wipe(block, pad);
}

void pbkdf2HmacSha1(const QByteArray& password, const QByteArray& salt, int iterations, unsigned char* out,
                    int length)
{
    // HMAC's inner and outer states after their padded key block: every later message starts from a copy.
    SHA_CTX inner, outer;
    hmacSha1KeyStates(reinterpret_cast<const unsigned char*>(password.constData()), int(password.size()), inner,
                      outer);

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
    const bool shaInstructions = useShaInstructions();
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
        int round = 1;
        if (shaInstructions) {
            if (chains == 2)
                roundsWithShaInstructions<2>(inner, outer, u, t, iterations);
            else
                roundsWithShaInstructions<1>(inner, outer, u, t, iterations);
            round = iterations;
        }
        // Each step copies and transforms both chains before it reads either result: with the two transforms
        // back to back the processor runs them together, where a step per chain waits on each hash in turn.
        for (; round < iterations; ++round) {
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
    wipe(block, u, t, c, inner, outer);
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
