/*
 * Checks the program's SQLCipher page provider against known answers and against SQLCipher's own
 * provider. Its AES-256-CBC routine is compared with fixed vectors and with OpenSSL at many
 * lengths, including in place. Its HMAC-SHA1 routine is compared with OpenSSL's HMAC over a key
 * and two message pieces. Whole encrypted banks are then written with one provider and read,
 * checked and updated with the other, and a bank with one flipped byte must fail to read. keyWith
 * picks the provider that the next Handle keys with. init skips every test when the program's
 * provider cannot be installed, and cleanup re-enables it after each test.
 */
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sqlite3.h>

#include "storage/PageCipher.h"

namespace {

// Each byte is drawn on its own from the global generator in 0..255, so zero bytes can occur. A
// size of 0 gives an empty array, which the zero-block case of the AES loop relies on.
QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes)
        c = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

// Views the array's storage as unsigned bytes for the C interfaces. The pointer is valid only
// while the array lives unchanged.
const unsigned char* u(const QByteArray& bytes) { return reinterpret_cast<const unsigned char*>(bytes.constData()); }

// Reference AES-256-CBC from OpenSSL. The buffer gets one spare block because EVP_CipherFinal_ex
// may write after the update output. The result is then cut to the bytes actually produced, so
// with padding off a 64-byte input gives 64 bytes.
QByteArray openSslAes(bool encrypt, const QByteArray& key, const QByteArray& iv, const QByteArray& in)
{
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // Frees the context on the single return path and also if a QByteArray allocation throws.
    const auto release = qScopeGuard([&] { EVP_CIPHER_CTX_free(ctx); });
    QByteArray out(in.size() + 16, '\0');
    int n = 0, last = 0;
    EVP_CipherInit_ex(ctx, EVP_aes_256_cbc(), nullptr, u(key), u(iv), encrypt ? 1 : 0);
    // With padding off the output is exactly as long as the input, which is the form the program's
    // routine produces, so the two can be compared byte for byte.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n, u(in), int(in.size()));
    EVP_CipherFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + n, &last);
    out.resize(n + last);
    return out;
}

// Runs the program's routine into a buffer of the input's size. A false return becomes the text
// "failed", so the caller's hex comparison reports a mismatch instead of comparing a zeroed
// buffer.
QByteArray ours(bool encrypt, const QByteArray& key, const QByteArray& iv, const QByteArray& in)
{
    QByteArray out(in.size(), '\0');
    if (!storage::detail::aes256Cbc(encrypt, u(key), u(iv), u(in), int(in.size()),
                                    reinterpret_cast<unsigned char*>(out.data())))
        return "failed";
    return out;
}

// A bank file keyed with `passphrase`, by the provider in place when it is keyed.
struct Handle
{
    // The connection this Handle owns, closed in the destructor.
    sqlite3* db = nullptr;
    // Open and key results are not checked here; a bad open or key shows later as an "error: "
    // string from scalar or a false from exec.
    Handle(const QString& path, const char* passphrase)
    {
        // SQLCipher drops its provider when its last handle closes: the program's is put back before each keying.
        storage::detail::usePageCipher();
        // SQLITE_OPEN_CREATE lets the first Handle on a new temporary path create the bank.
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr);
        // The length comes from qstrlen, so the key is the passphrase's characters without the
        // terminating NUL.
        sqlite3_key(db, passphrase, int(qstrlen(passphrase)));
    }
    // Each Handle closes at the end of its block in the tests, so the next keyWith applies to a
    // fresh connection.
    ~Handle() { sqlite3_close(db); }
    // The first column of the first row, or the error's text.
    QByteArray scalar(const char* sql) const
    {
        sqlite3_stmt* st = nullptr;
        // Every failure is returned as text starting "error: ", which the tests detect with
        // startsWith rather than a separate status.
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return "error: " + QByteArray(sqlite3_errmsg(db));
        // Only one step is taken, so just the first row counts. SQLITE_DONE on an empty result is
        // reported as an error string too, and a NULL first column becomes an empty array.
        const int rc = sqlite3_step(st);
        QByteArray value = rc == SQLITE_ROW ? QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)))
                                            : "error: " + QByteArray(sqlite3_errmsg(db));
        // The statement is finalized before returning; the early return above happens only when
        // prepare failed.
        sqlite3_finalize(st);
        return value;
    }
    // sqlite3_exec runs every statement in the string in turn and stops at the first failure, so
    // true means all of them succeeded.
    bool exec(const char* sql) const { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
};

// The provider that keys the next handle: the program's, or SQLCipher's own.
bool keyWith(bool own)
{
    // The flag alone decides when own is false, and the function then returns true at once. When
    // own is true the program's provider is installed now and its success is returned, so a false
    // result means the test cannot run that case.
    storage::detail::setPageCipherEnabled(own);
    return !own || storage::detail::usePageCipher();
}

} // namespace

// QtTest runs these private slots in declaration order, calling init before each test function and
// cleanup after it.
class TestPageCipher : public QObject
{
    Q_OBJECT
private slots:
    void init();
    // A test that switched to SQLCipher's provider through keyWith(false) would otherwise leave
    // the next test on it.
    void cleanup() { storage::detail::setPageCipherEnabled(true); }
    void aesIsAes256Cbc();
    void hmacIsHmacSha1();
    void banksReadEitherWay_data();
    void banksReadEitherWay();
    void aDamagedPageIsRefused();
};

void TestPageCipher::init()
{
    // A false result means the program's provider cannot stand in, so each test is skipped rather
    // than failed.
    if (!storage::detail::usePageCipher()) QSKIP("this processor or this SQLCipher keeps SQLCipher's own provider");
}

// First a fixed four-block vector in both directions, then random keys, IVs and data against
// OpenSSL, then a length that is not whole blocks.
void TestPageCipher::aesIsAes256Cbc()
{
    // NIST SP 800-38A, F.2.5 and F.2.6.
    const QByteArray key = QByteArray::fromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    const QByteArray iv = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
    const QByteArray plain = QByteArray::fromHex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                                                 "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
    const QByteArray cipher = QByteArray::fromHex("f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
                                                  "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b");
    // The vector is exactly four blocks, the group size the routine deciphers at a time.
    QCOMPARE(ours(true, key, iv, plain).toHex(), cipher.toHex());
    QCOMPARE(ours(false, key, iv, cipher).toHex(), plain.toHex());

    // Against OpenSSL, at sizes around the four blocks deciphered at a time and at a page's (1024 less the IV and
    // the MAC's reserve).
    for (int blocks : {0, 1, 3, 4, 5, 7, 8, 9, 61, 253}) {
        // The length is blocks*16 bytes. The counts 3,4,5 and 7,8,9 sit just below, at and just
        // above one and two groups of four, and 0 is an empty input.
        const QByteArray k = randomBytes(32), v = randomBytes(16), data = randomBytes(blocks * 16);
        // OpenSSL with padding off serves as the reference, so enciphered has the same length as
        // data.
        const QByteArray enciphered = openSslAes(true, k, v, data);
        QCOMPARE(ours(true, k, v, data).toHex(), enciphered.toHex());
        QCOMPARE(ours(false, k, v, enciphered).toHex(), data.toHex());
        // In place, as a page may be.
        QByteArray inPlace = enciphered;
        auto* p = reinterpret_cast<unsigned char*>(inPlace.data());
        // Input and output are the same buffer. CBC deciphering needs each ciphertext block as the
        // chaining value for the next block, so an in-place routine must keep it before
        // overwriting.
        QVERIFY(storage::detail::aes256Cbc(false, u(k), u(v), p, int(inPlace.size()), p));
        QCOMPARE(inPlace.toHex(), data.toHex());
    }
    unsigned char out[32];
    // 17 bytes is not a multiple of the 16-byte block, and the routine must refuse it by returning
    // false.
    QVERIFY(!storage::detail::aes256Cbc(true, u(key), u(iv), u(plain), 17, out));
}

// The program's HMAC takes the key and two message pieces; both checks require the result to equal
// HMAC over the pieces joined in order.
void TestPageCipher::hmacIsHmacSha1()
{
    unsigned char mac[20];
    // RFC 2202, test case 2, with its message in two pieces.
    const QByteArray jefe("Jefe"), first("what do ya "), second("want for nothing?");
    // The known message is split at an arbitrary point, so a result that matches proves the two
    // pieces are hashed as one continuous message.
    storage::detail::hmacSha1(u(jefe), int(jefe.size()), u(first), int(first.size()), u(second), int(second.size()),
                              mac);
    QCOMPARE(QByteArray(reinterpret_cast<char*>(mac), 20).toHex(), QByteArray("effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"));
    // Keys shorter than, as long as and longer than SHA-1's block; a page and its number, as SQLCipher passes them.
    for (int keySize : {0, 20, 32, 64, 65, 200}) {
        // SHA-1's block is 64 bytes. Keys of 0, 20 and 32 bytes are padded, 64 fits exactly, and
        // 65 and 200 must first be hashed down. The 992-byte page and 4-byte number are the two
        // pieces.
        const QByteArray key = randomBytes(keySize), page = randomBytes(992), number = randomBytes(4);
        storage::detail::hmacSha1(u(key), keySize, u(page), int(page.size()), u(number), 4, mac);
        unsigned char expected[20];
        unsigned int size = 0;
        // The reference sees the page followed by the number, so equality also pins down the order
        // of the two pieces.
        const QByteArray whole = page + number;
        HMAC(EVP_sha1(), key.constData(), keySize, u(whole), size_t(whole.size()), expected, &size);
        QCOMPARE(QByteArray(reinterpret_cast<char*>(mac), 20).toHex(),
                 QByteArray(reinterpret_cast<char*>(expected), int(size)).toHex());
    }
}

// Each row names the provider that writes the bank and the one that reads it. Every row uses the
// program's provider at least once.
void TestPageCipher::banksReadEitherWay_data()
{
    QTest::addColumn<bool>("writtenByOurs");
    QTest::addColumn<bool>("readByOurs");
    QTest::newRow("SQLCipher's bank, read here") << false << true;
    QTest::newRow("this bank, read by SQLCipher") << true << false;
    QTest::newRow("this bank, read here") << true << true;
}

// Pages enciphered by either provider are read, and checked, by the other: the program's provider changes nothing
// in the file's format.
void TestPageCipher::banksReadEitherWay()
{
    QFETCH(bool, writtenByOurs);
    QFETCH(bool, readByOurs);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bank.db"));
    // The wrong passphrase used near the end differs from this one only in its last character.
    const char* passphrase = "Tq8v-Lm4r2Wz";
    // With writtenByOurs false this is always true; with it true it fails only if the program's
    // provider cannot be installed.
    QVERIFY(keyWith(writtenByOurs));
    {
        // The block closes this Handle before the reader keys, so the reader works with a fresh
        // connection to the finished file.
        Handle bank(path, passphrase);
        QCOMPARE(bank.scalar("PRAGMA cipher_provider"), writtenByOurs ? QByteArray("velloran") : QByteArray("openssl"));
        // SQLite's printf with a precision on %c repeats the character, so row i holds 100 + i %
        // 300 copies of one letter. The 400 rows fill many pages.
        QVERIFY(bank.exec("CREATE TABLE Question (ID INTEGER PRIMARY KEY, Body TEXT);"
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                          "INSERT INTO Question SELECT i, printf('%.*c', 100 + i % 300, 'a' + i % 26) FROM n;"));
    }
    QVERIFY(keyWith(readByOurs));
    {
        Handle bank(path, passphrase);
        QCOMPARE(bank.scalar("PRAGMA cipher_provider"), readByOurs ? QByteArray("velloran") : QByteArray("openssl"));
        // integrity_check reads every page, so each page is deciphered and its MAC checked by the
        // reader's provider.
        QCOMPARE(bank.scalar("PRAGMA integrity_check"), QByteArray("ok"));
        // The expected total repeats the insert's formula, so for example i = 299 adds 399 and i =
        // 300 adds 100.
        int length = 0;
        for (int i = 1; i <= 400; ++i)
            length += 100 + i % 300;
        QCOMPARE(bank.scalar("SELECT count(*) || ' ' || sum(length(Body)) FROM Question"),
                 "400 " + QByteArray::number(length));
        // Written by the reader too: the pages it changes are read back by the writer's provider.
        QVERIFY(bank.exec("UPDATE Question SET Body = 'x' WHERE ID % 2 = 0"));
    }
    // The writer's provider comes back to read the pages the reader changed.
    QVERIFY(keyWith(writtenByOurs));
    Handle bank(path, passphrase);
    // The update set every even ID from 2 to 400, which is 200 rows.
    QCOMPARE(bank.scalar("SELECT count(*) FROM Question WHERE Body = 'x'"), QByteArray("200"));
    QCOMPARE(bank.scalar("PRAGMA integrity_check"), QByteArray("ok"));
    // Opened while bank is still open, so the provider installed for bank is also the one this
    // connection keys with.
    Handle wrong(path, "Tq8v-Lm4r2Wy");
    // Reading sqlite_master forces the first page to be read and checked, which fails under the
    // wrong key.
    QVERIFY(wrong.scalar("SELECT count(*) FROM sqlite_master").startsWith("error: "));
}

// A page whose MAC no longer matches is an error, never data.
void TestPageCipher::aDamagedPageIsRefused()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bank.db"));
    {
        // Keyed with the program's provider, which init installed and cleanup left enabled.
        Handle bank(path, "pw");
        // 50 rows of 500 bytes hold about 25000 bytes of text, enough to fill many pages.
        QVERIFY(bank.exec("CREATE TABLE T (Body TEXT);"
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50) "
                          "INSERT INTO T SELECT printf('%.*c', 500, 'q') FROM n;"));
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // The file is checked to be larger than five 1024-byte pages, so the damaged offset lies
    // inside the file.
    QVERIFY(file.size() > 5 * 1024);
    // With 1024-byte pages, page five covers bytes 4096 to 5119, so 4196 falls inside it.
    file.seek(4 * 1024 + 100); // inside the fifth page
    char byte = 0;
    file.getChar(&byte);
    // getChar moved the position one byte on, so the same offset is sought again before writing.
    file.seek(4 * 1024 + 100);
    // Only the lowest bit of one byte changes, the smallest damage a MAC must still catch.
    file.putChar(char(byte ^ 0x01));
    file.close();
    Handle bank(path, "pw");
    // This answer confirms that the program's provider, not SQLCipher's, is the one that refuses
    // the damaged page.
    QCOMPARE(bank.scalar("PRAGMA cipher_provider"), QByteArray("velloran"));
    // The comparison forces a scan of every row of T, so the damaged page is read. Its failed MAC
    // makes the step fail, and scalar returns the error text.
    QVERIFY(bank.scalar("SELECT count(*) FROM T WHERE Body = printf('%.*c', 500, 'q')").startsWith("error: "));
}

// Builds a main with a QCoreApplication and no GUI, which is enough for signal spies and file
// work.
QTEST_GUILESS_MAIN(TestPageCipher)
#include "test_pagecipher.moc"
