#include "storage/PageCipher.h"

#include "storage/CipherKey.h"

#include <QByteArray>
#include <sqlite3.h>

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <immintrin.h>
#include <sys/random.h>

// SQLCipher's provider interface: exported by the library, declared in a header it does not install.
extern "C" {
int sqlcipher_register_provider(void* provider);
void* sqlcipher_get_provider();
void* sqlcipher_malloc(int size);
int sqlcipher_openssl_setup(void* provider);
}

namespace storage::detail {

namespace {

constexpr int kKeySize = 32;
constexpr int kBlockSize = 16;
constexpr int kMacSize = SHA_DIGEST_LENGTH;
constexpr char kCipherName[] = "aes-256-cbc";

// The provider table of SQLCipher 3.4: twenty functions, in this order.
struct Provider
{
    int (*activate)(void* ctx);
    int (*deactivate)(void* ctx);
    const char* (*get_provider_name)(void* ctx);
    int (*add_random)(void* ctx, void* buffer, int length);
    int (*random)(void* ctx, void* buffer, int length);
    int (*hmac)(void* ctx, unsigned char* key, int keySize, unsigned char* in, int inSize, unsigned char* in2,
                int in2Size, unsigned char* out);
    int (*kdf)(void* ctx, const unsigned char* pass, int passSize, unsigned char* salt, int saltSize, int rounds,
               int keySize, unsigned char* key);
    int (*cipher)(void* ctx, int mode, unsigned char* key, int keySize, unsigned char* iv, unsigned char* in,
                  int inSize, unsigned char* out);
    int (*set_cipher)(void* ctx, const char* name);
    const char* (*get_cipher)(void* ctx);
    int (*get_key_sz)(void* ctx);
    int (*get_iv_sz)(void* ctx);
    int (*get_block_sz)(void* ctx);
    int (*get_hmac_sz)(void* ctx);
    int (*ctx_copy)(void* target, void* source);
    int (*ctx_cmp)(void* a, void* b);
    int (*ctx_init)(void** ctx);
    int (*ctx_free)(void** ctx);
    int (*fips_status)(void* ctx);
    const char* (*get_provider_version)(void* ctx);
};
constexpr int kProviderSlots = int(sizeof(Provider) / sizeof(void*));
static_assert(kProviderSlots == 20);

// ---- AES-256 with the AES instructions --------------------------------------------------------------------------

#define VELLORAN_AES __attribute__((target("aes,sse4.1")))

struct RoundKeys
{
    __m128i k[15];
};

VELLORAN_AES inline __m128i spread(__m128i key)
{
    key = _mm_xor_si128(key, _mm_slli_si128(key, 4));
    key = _mm_xor_si128(key, _mm_slli_si128(key, 4));
    return _mm_xor_si128(key, _mm_slli_si128(key, 4));
}

// The key schedule's two alternating steps: the first with the round constant on the word rotated and
// substituted, the second with the word substituted only.
#define VELLORAN_EVEN(i, rcon)                                                                                         \
    k[i] = _mm_xor_si128(spread(k[i - 2]), _mm_shuffle_epi32(_mm_aeskeygenassist_si128(k[i - 1], rcon), 0xff))
#define VELLORAN_ODD(i)                                                                                                \
    k[i] = _mm_xor_si128(spread(k[i - 2]), _mm_shuffle_epi32(_mm_aeskeygenassist_si128(k[i - 1], 0), 0xaa))

VELLORAN_AES void encryptionKeys(const unsigned char* key, RoundKeys& keys)
{
    __m128i* k = keys.k;
    k[0] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(key));
    k[1] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(key + 16));
    VELLORAN_EVEN(2, 0x01);
    VELLORAN_ODD(3);
    VELLORAN_EVEN(4, 0x02);
    VELLORAN_ODD(5);
    VELLORAN_EVEN(6, 0x04);
    VELLORAN_ODD(7);
    VELLORAN_EVEN(8, 0x08);
    VELLORAN_ODD(9);
    VELLORAN_EVEN(10, 0x10);
    VELLORAN_ODD(11);
    VELLORAN_EVEN(12, 0x20);
    VELLORAN_ODD(13);
    VELLORAN_EVEN(14, 0x40);
}
#undef VELLORAN_EVEN
#undef VELLORAN_ODD

// The equivalent inverse cipher's keys: the encryption keys in reverse, the inner ones through InvMixColumns.
VELLORAN_AES void decryptionKeys(const unsigned char* key, RoundKeys& keys)
{
    RoundKeys forward;
    encryptionKeys(key, forward);
    keys.k[0] = forward.k[14];
    for (int i = 1; i < 14; ++i)
        keys.k[i] = _mm_aesimc_si128(forward.k[14 - i]);
    keys.k[14] = forward.k[0];
    OPENSSL_cleanse(&forward, sizeof forward);
}

VELLORAN_AES void cbcEncrypt(const RoundKeys& keys, const unsigned char* iv, const unsigned char* in, int blocks,
                             unsigned char* out)
{
    const __m128i* k = keys.k;
    __m128i chain = _mm_loadu_si128(reinterpret_cast<const __m128i*>(iv));
    for (int b = 0; b < blocks; ++b) {
        __m128i x = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in) + b), chain);
        x = _mm_xor_si128(x, k[0]);
        for (int r = 1; r < 14; ++r)
            x = _mm_aesenc_si128(x, k[r]);
        chain = _mm_aesenclast_si128(x, k[14]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out) + b, chain);
    }
}

// Blocks are independent in deciphering: four at a time keep the AES unit busy. Each block's ciphertext is read
// before any plaintext is written, so `out` may be `in`.
VELLORAN_AES void cbcDecrypt(const RoundKeys& keys, const unsigned char* iv, const unsigned char* in, int blocks,
                             unsigned char* out)
{
    const __m128i* k = keys.k;
    const auto* src = reinterpret_cast<const __m128i*>(in);
    auto* dst = reinterpret_cast<__m128i*>(out);
    __m128i chain = _mm_loadu_si128(reinterpret_cast<const __m128i*>(iv));
    int b = 0;
    for (; b + 4 <= blocks; b += 4) {
        const __m128i c0 = _mm_loadu_si128(src + b), c1 = _mm_loadu_si128(src + b + 1),
                      c2 = _mm_loadu_si128(src + b + 2), c3 = _mm_loadu_si128(src + b + 3);
        __m128i x0 = _mm_xor_si128(c0, k[0]), x1 = _mm_xor_si128(c1, k[0]), x2 = _mm_xor_si128(c2, k[0]),
                x3 = _mm_xor_si128(c3, k[0]);
        for (int r = 1; r < 14; ++r) {
            x0 = _mm_aesdec_si128(x0, k[r]);
            x1 = _mm_aesdec_si128(x1, k[r]);
            x2 = _mm_aesdec_si128(x2, k[r]);
            x3 = _mm_aesdec_si128(x3, k[r]);
        }
        _mm_storeu_si128(dst + b, _mm_xor_si128(_mm_aesdeclast_si128(x0, k[14]), chain));
        _mm_storeu_si128(dst + b + 1, _mm_xor_si128(_mm_aesdeclast_si128(x1, k[14]), c0));
        _mm_storeu_si128(dst + b + 2, _mm_xor_si128(_mm_aesdeclast_si128(x2, k[14]), c1));
        _mm_storeu_si128(dst + b + 3, _mm_xor_si128(_mm_aesdeclast_si128(x3, k[14]), c2));
        chain = c3;
    }
    for (; b < blocks; ++b) {
        const __m128i c = _mm_loadu_si128(src + b);
        __m128i x = _mm_xor_si128(c, k[0]);
        for (int r = 1; r < 14; ++r)
            x = _mm_aesdec_si128(x, k[r]);
        _mm_storeu_si128(dst + b, _mm_xor_si128(_mm_aesdeclast_si128(x, k[14]), chain));
        chain = c;
    }
}

bool hasAesInstructions()
{
    static const bool has = __builtin_cpu_supports("aes") && __builtin_cpu_supports("sse4.1");
    return has;
}

// ---- The provider -------------------------------------------------------------------------------------------------

// Each cipher context's own state: whether the cipher SQLCipher asked for is the one provided here.
struct Context
{
    bool aes256cbc = true;
};

int ok(void*) { return SQLITE_OK; }
int none(void*) { return 0; }
const char* providerName(void*) { return "velloran"; }
const char* providerVersion(void*) { return "1"; }
int addRandom(void*, void*, int) { return SQLITE_OK; }

int systemRandom(void*, void* buffer, int length)
{
    auto* p = static_cast<unsigned char*>(buffer);
    while (length > 0) {
        const ssize_t n = getrandom(p, size_t(length), 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return SQLITE_ERROR;
        }
        p += n;
        length -= int(n);
    }
    return SQLITE_OK;
}

int mac(void*, unsigned char* key, int keySize, unsigned char* in, int inSize, unsigned char* in2, int in2Size,
        unsigned char* out)
{
    hmacSha1(key, keySize, in, inSize, in2, in2Size, out);
    return SQLITE_OK;
}

int derive(void*, const unsigned char* pass, int passSize, unsigned char* salt, int saltSize, int rounds, int keySize,
           unsigned char* key)
{
    pbkdf2HmacSha1(QByteArray::fromRawData(reinterpret_cast<const char*>(pass), passSize),
                   QByteArray::fromRawData(reinterpret_cast<const char*>(salt), saltSize), rounds, key, keySize);
    return SQLITE_OK;
}

int pageCipher(void* ctx, int mode, unsigned char* key, int keySize, unsigned char* iv, unsigned char* in, int size,
               unsigned char* out)
{
    if (!static_cast<Context*>(ctx)->aes256cbc || keySize != kKeySize) return SQLITE_ERROR;
    return aes256Cbc(mode == 1, key, iv, in, size, out) ? SQLITE_OK : SQLITE_ERROR;
}

int setCipher(void* ctx, const char* name)
{
    static_cast<Context*>(ctx)->aes256cbc = name && sqlite3_stricmp(name, kCipherName) == 0;
    return static_cast<Context*>(ctx)->aes256cbc ? SQLITE_OK : SQLITE_ERROR;
}

const char* cipherName(void*) { return kCipherName; }
int keySize(void*) { return kKeySize; }
int blockSize(void*) { return kBlockSize; }
int macSize(void*) { return kMacSize; }

int copyContext(void* target, void* source)
{
    *static_cast<Context*>(target) = *static_cast<Context*>(source);
    return SQLITE_OK;
}

// SQLCipher's comparison: nonzero when the two are alike.
int sameContext(void* a, void* b) { return static_cast<Context*>(a)->aes256cbc == static_cast<Context*>(b)->aes256cbc; }

int newContext(void** ctx)
{
    *ctx = new (std::nothrow) Context;
    return *ctx ? SQLITE_OK : SQLITE_NOMEM;
}

int freeContext(void** ctx)
{
    delete static_cast<Context*>(*ctx);
    *ctx = nullptr;
    return SQLITE_OK;
}

constexpr Provider kProvider = {.activate = ok,
                                .deactivate = ok,
                                .get_provider_name = providerName,
                                .add_random = addRandom,
                                .random = systemRandom,
                                .hmac = mac,
                                .kdf = derive,
                                .cipher = pageCipher,
                                .set_cipher = setCipher,
                                .get_cipher = cipherName,
                                .get_key_sz = keySize,
                                .get_iv_sz = blockSize,
                                .get_block_sz = blockSize,
                                .get_hmac_sz = macSize,
                                .ctx_copy = copyContext,
                                .ctx_cmp = sameContext,
                                .ctx_init = newContext,
                                .ctx_free = freeContext,
                                .fips_status = none,
                                .get_provider_version = providerVersion};

// Whether the SQLCipher in use fills a provider table of exactly this size: its own OpenSSL provider is set up
// into a marked buffer, and the marks after the twentieth slot must be left alone.
bool tableMatches()
{
    constexpr int kSlots = 32;
    void* table[kSlots];
    std::memset(table, 0xa5, sizeof table);
    void* marked;
    std::memset(&marked, 0xa5, sizeof marked);
    sqlcipher_openssl_setup(table);
    for (int i = 0; i < kSlots; ++i) {
        const bool set = table[i] != marked;
        if (set != (i < kProviderSlots) || (set && !table[i])) return false;
    }
    return std::strcmp(reinterpret_cast<const char* (*)(void*)>(table[2])(nullptr), "openssl") == 0;
}

bool available()
{
    static const bool usable = hasAesInstructions() && tableMatches();
    return usable;
}

std::atomic<bool> g_enabled{true};

// Puts the program's provider (`own`) or SQLCipher's in place, unless the one in place is already that one: a copy
// made with SQLCipher's allocator, which frees it. SQLCipher takes and drops its provider holding the static master
// mutex; so does this.
void registerProvider(bool own)
{
    // SQLCipher's allocator is SQLite's, set up by its initialisation (which opening a handle also does).
    if (sqlite3_initialize() != SQLITE_OK) return;
    sqlite3_mutex* master = sqlite3_mutex_alloc(SQLITE_MUTEX_STATIC_MASTER);
    sqlite3_mutex_enter(master);
    const auto* current = static_cast<const Provider*>(sqlcipher_get_provider());
    if (!current || (current->cipher == kProvider.cipher) != own) {
        if (auto* table = static_cast<Provider*>(sqlcipher_malloc(int(sizeof(Provider))))) {
            if (own)
                *table = kProvider;
            else
                sqlcipher_openssl_setup(table);
            sqlcipher_register_provider(table);
        }
    }
    sqlite3_mutex_leave(master);
}

} // namespace

bool usePageCipher()
{
    if (!g_enabled.load() || !available()) return false;
    registerProvider(true);
    return true;
}

void setPageCipherEnabled(bool enabled)
{
    g_enabled.store(enabled);
    if (!enabled && available()) registerProvider(false);
}

bool aes256Cbc(bool encrypt, const unsigned char* key, const unsigned char* iv, const unsigned char* in, int size,
               unsigned char* out)
{
    if (size < 0 || size % kBlockSize != 0 || !hasAesInstructions()) return false;
    RoundKeys keys;
    if (encrypt) {
        encryptionKeys(key, keys);
        cbcEncrypt(keys, iv, in, size / kBlockSize, out);
    } else {
        decryptionKeys(key, keys);
        cbcDecrypt(keys, iv, in, size / kBlockSize, out);
    }
    OPENSSL_cleanse(&keys, sizeof keys);
    return true;
}

void hmacSha1(const unsigned char* key, int keySize, const unsigned char* a, int aSize, const unsigned char* b,
              int bSize, unsigned char* out)
{
    SHA_CTX inner, outer;
    hmacSha1KeyStates(key, keySize, inner, outer);
    SHA1_Update(&inner, a, size_t(aSize));
    SHA1_Update(&inner, b, size_t(bSize));
    unsigned char innerDigest[kMacSize];
    SHA1_Final(innerDigest, &inner);
    SHA1_Update(&outer, innerDigest, sizeof innerDigest);
    SHA1_Final(out, &outer);
    OPENSSL_cleanse(innerDigest, sizeof innerDigest);
    OPENSSL_cleanse(&inner, sizeof inner);
    OPENSSL_cleanse(&outer, sizeof outer);
}

} // namespace storage::detail
