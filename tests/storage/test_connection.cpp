/*
 * Qt Test suite for the storage layer's Connection. It covers opening plain and
 * SQLCipher-encrypted banks, the messages a failed open gives, PBKDF2-HMAC-SHA1 key derivation and
 * keys derived ahead, shared per-file handles and kept prepared statements, table key lookup, SQL
 * and stored-query execution, transactions, and loading the ini into AppSettings. Each slot builds
 * its own TestProgramFolder, a scratch folder holding a database and an ini. Each slot then checks
 * Connection's results against direct queries through the folder's scalar, rows and exec helpers.
 * Shared handles outlive a Connection, so a test that needs a fresh handle calls closeShared or
 * closeAllShared first.
 */
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTest>
#include <openssl/evp.h>

#include "TestProgramFolder.h"
#include "storage/AppSettings.h"
#include "storage/CipherKey.h"
#include "storage/Connection.h"
#include "storage/DataFolder.h"
#include "storage/Recordset.h"
#include "storage/SqliteUtil.h"

using storage::Connection;
using storage::ConnectString;

// QTest runs each private slot in declaration order; a slot with a _data twin runs once for each
// row that twin adds.
class TestConnection : public QObject
{
    Q_OBJECT
private slots:
    void opensTheBank();
    void reportsOpenErrors_data();
    void reportsOpenErrors();
    void encryptedBankNeedsItsPassword();
    void derivesTheKeyAsSqlCipherDoes_data();
    void derivesTheKeyAsSqlCipherDoes();
    void aBankKeyedOtherwiseStillOpens();
    void aKeyDerivedAheadGoesOnlyToItsBank();
    void sharesOneHandlePerFile();
    void keepsARepeatedWritePrepared();
    void knowsEachTablesKey();
    void executeTranslatesAccessSql();
    void executeReportsErrors();
    void storedQueryRunsInOneTransaction();
    void unknownStoredQuery();
    void storedQueriesJoinTheCallersTransaction();
    void transactionGuardRollsBackUnlessCommitted();
    void readsTheIni();
    void iniDefaults();
    void aboutTextsAreBounded();
};

// The default folder's connect string opens without a password, and close must clear both isOpen
// and the shared use of the handle.
void TestConnection::opensTheBank()
{
    TestProgramFolder folder;
    QVERIFY2(folder.isValid(), qPrintable(folder.errorString()));
    Connection conn;
    QString error;
    QVERIFY2(conn.open(folder.connectString(), &error), qPrintable(error));
    QVERIFY(conn.isOpen());
    QVERIFY(conn.handle());
    conn.close();
    QVERIFY(!conn.isOpen());
}

// Each row names what is put at the database path, the password given, and the phrase the error
// must carry. The "bank" row keeps the folder's unencrypted database, so a password given to a
// plain file is reported as wrong, like any unreadable file.
void TestConnection::reportsOpenErrors_data()
{
    QTest::addColumn<QString>("file"); // what lies at the database path ("" = nothing)
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("cause");

    QTest::newRow("missing file") << ""
                                  << ""
                                  << "the file does not exist";
    QTest::newRow("missing file, with a password") << ""
                                                   << "pw"
                                                   << "the file does not exist";
    QTest::newRow("text file") << "text"
                               << ""
                               << "the password is wrong or the file is not a Velloran database";
    QTest::newRow("text file, with a password") << "text"
                                                << "pw"
                                                << "the password is wrong or the file is not a Velloran database";
    QTest::newRow("empty file") << "empty"
                                << ""
                                << "the file is empty, not a Velloran database";
    QTest::newRow("plain bank opened with a password")
        << "bank"
        << "pw"
        << "the password is wrong or the file is not a Velloran database";
}

void TestConnection::reportsOpenErrors()
{
    QFETCH(QString, file);
    QFETCH(QString, password);
    QFETCH(QString, cause);

    TestProgramFolder folder;
    QVERIFY(folder.isValid());
    const QString path = folder.databasePath();
    // Every case but "bank" deletes the folder's database first. The missing-file rows then leave
    // nothing at the path, and the text and empty rows write their own file there.
    if (file != QLatin1String("bank")) QVERIFY(QFile::remove(path));
    if (file == QLatin1String("text"))
        QVERIFY(folder.writeFile(QStringLiteral("Velloran.db"), "This is not a database, only some text.\n"));
    else if (file == QLatin1String("empty"))
        QVERIFY(folder.writeFile(QStringLiteral("Velloran.db"), QByteArray()));
    // The file's bytes are taken before the open, so the later compare proves a failed open wrote
    // no header and changed no content. Missing-file rows keep an empty array and check that the
    // file is absent instead.
    const QByteArray before = file.isEmpty() ? QByteArray() : [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();

    Connection conn;
    QString error;
    QVERIFY(!conn.open({path, password}, &error));
    QVERIFY(!conn.isOpen());
    // The error names the path in native separators, for example backslashes on Windows, matching
    // how the file system shows it.
    QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
    QVERIFY2(error.contains(cause), qPrintable(error));
    // The password must not appear in the message; the check is waived only when the scratch path
    // itself happens to contain "pw".
    QVERIFY(!error.contains(QStringLiteral("pw")) || path.contains(QStringLiteral("pw")));

    // Nothing is created or changed.
    if (file.isEmpty()) {
        QVERIFY(!QFile::exists(path));
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }
    // The folder starts with the ini and the database. With the database removed only the ini
    // remains, so a count of 1 shows that the open created no file, neither an empty database nor
    // a journal.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), file.isEmpty() ? 1 : 2); // the ini (and the file)
}

void TestConnection::encryptedBankNeedsItsPassword()
{
    // The folder keys its bank with this password and records it in the ini, which the last check
    // reads back through settings().
    TestProgramFolder folder(QStringLiteral("mini"), QStringLiteral("Tq8v-Lm4r2Wz"));
    QVERIFY2(folder.isValid(), qPrintable(folder.errorString()));
    QFile raw(folder.databasePath());
    QVERIFY(raw.open(QIODevice::ReadOnly));
    // A plain SQLite file starts with the 16-byte header "SQLite format 3" and a NUL. Its absence
    // shows that even page one is encrypted.
    QVERIFY(!raw.read(16).startsWith("SQLite format 3")); // encrypted from the first page on

    // Both an empty password and one differing only in its last character must be reported as a
    // wrong password, not as a damaged file.
    for (const QString& wrong : {QString(), QStringLiteral("Tq8v-Lm4r2Wy")}) {
        Connection conn;
        QString error;
        QVERIFY(!conn.open({folder.databasePath(), wrong}, &error));
        QVERIFY2(error.contains(QStringLiteral("the password is wrong")), qPrintable(error));
    }
    Connection conn;
    QString error;
    QVERIFY2(conn.open(folder.connectString(), &error), qPrintable(error));
    // Counting real rows shows that decryption works past the header, not only that the open
    // succeeded.
    QCOMPARE(folder.scalar(QStringLiteral("SELECT count(*) FROM Question")).toInt(), 21);
    QCOMPARE(folder.settings().databasePassword, QStringLiteral("Tq8v-Lm4r2Wz"));
}

void TestConnection::derivesTheKeyAsSqlCipherDoes_data()
{
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("salt");
    QTest::addColumn<int>("iterations");
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("expected"); // hex; empty: whatever OpenSSL's own PBKDF2 gives
    // RFC 6070's vectors, then keys longer than a SHA-1 block (hashed first) and one exactly a block long, and
    // outputs of one, two and three blocks (the blocks' rounds run two at a time).
    QTest::newRow("1 round") << QByteArray("password") << QByteArray("salt") << 1 << 20
                             << QByteArray("0c60c80f961f0e71f3a9b524af6012062fe037a6");
    QTest::newRow("2 rounds") << QByteArray("password") << QByteArray("salt") << 2 << 20
                              << QByteArray("ea6c014dc72d6f8ccd1ed92ace1d41f0d8de8957");
    QTest::newRow("4096 rounds") << QByteArray("password") << QByteArray("salt") << 4096 << 20
                                 << QByteArray("4b007901b765489abead49d926f721d065a429c1");
    // 25 bytes of output take one full 20-byte block and the first 5 bytes of a second.
    QTest::newRow("two blocks of output") << QByteArray("passwordPASSWORDpassword")
                                          << QByteArray("saltSALTsaltSALTsaltSALTsaltSALTsalt") << 4096 << 25
                                          << QByteArray("3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038");
    // The NULs inside password and salt must count as bytes, so the derivation has to use the
    // arrays' sizes, not C-string lengths.
    QTest::newRow("NUL bytes") << QByteArray("pass\0word", 9) << QByteArray("sa\0lt", 5) << 4096 << 16
                               << QByteArray("56fa6aa75548099dcc37d7f03425e0c3");
    // 64 bytes is exactly one SHA-1 block, the longest key HMAC uses without hashing it first.
    QTest::newRow("64-byte password") << QByteArray(64, 'k') << QByteArray(16, '\x9c') << 1000 << 32 << QByteArray();
    QTest::newRow("3000-byte password") << QByteArray(3000, 'p') << QByteArray(16, '\x01') << 1000 << 32
                                        << QByteArray();
    QTest::newRow("empty password") << QByteArray() << QByteArray(16, '\xff') << 1000 << 32 << QByteArray();
    // 50 bytes needs three 20-byte blocks, the third cut to its first 10 bytes.
    QTest::newRow("three blocks of output") << QByteArray("pw") << QByteArray(16, '\x42') << 100 << 50 << QByteArray();
    // 80 bytes is exactly four 20-byte blocks, so the last block is used whole; 3 rounds keep the
    // row fast.
    QTest::newRow("four blocks of output") << QByteArray("pw") << QByteArray(16, '\x42') << 3 << 80 << QByteArray();
}

// The derivation runs twice, once with the SHA instruction path allowed and once forced off. Both
// results must match each other and the reference. On a processor without those instructions, both
// runs take the portable path.
void TestConnection::derivesTheKeyAsSqlCipherDoes()
{
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, salt);
    QFETCH(int, iterations);
    QFETCH(int, length);
    QFETCH(QByteArray, expected);
    // With the processor's SHA instructions where it has them, and without.
    QByteArray ours(length, '\0'), portable(length, '\0');
    storage::detail::pbkdf2HmacSha1(password, salt, iterations, reinterpret_cast<unsigned char*>(ours.data()),
                                    length);
    // This switch is process-wide. It is set back to true before any check can fail, so a mismatch
    // cannot leave later rows on the portable path.
    storage::detail::setShaInstructionsAllowed(false);
    storage::detail::pbkdf2HmacSha1(password, salt, iterations, reinterpret_cast<unsigned char*>(portable.data()),
                                    length);
    storage::detail::setShaInstructionsAllowed(true);
    QCOMPARE(portable.toHex(), ours.toHex());
    if (expected.isEmpty()) {
        // For rows without a published vector, OpenSSL's own PKCS5_PBKDF2_HMAC_SHA1 gives the
        // reference, and a zero return from it fails the row.
        QByteArray theirs(length, '\0');
        QVERIFY(PKCS5_PBKDF2_HMAC_SHA1(password.constData(), int(password.size()),
                                       reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()),
                                       iterations, length, reinterpret_cast<unsigned char*>(theirs.data())));
        expected = theirs.toHex();
    }
    QCOMPARE(ours.toHex(), expected);
}

// The key derived here reads a bank SQLCipher keyed from its passphrase; a bank SQLCipher keyed with other
// settings than its defaults is not read by it, and still opens, through the passphrase.
void TestConnection::aBankKeyedOtherwiseStillOpens()
{
    TestProgramFolder folder(QStringLiteral("mini"), QStringLiteral("Tq8v-Lm4r2Wz"));
    QVERIFY2(folder.isValid(), qPrintable(folder.errorString()));
    // The lambda opens the file read-only through SQLite directly, bypassing Connection, applies
    // the given key, and reports whether the schema can be read. Only the exec's result is judged.
    const auto readsWith = [](const QString& path, const QByteArray& key) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_key(db, key.constData(), int(key.size()));
        const int rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        const bool reads = rc == SQLITE_OK;
        sqlite3_close(db);
        return reads;
    };
    // The salt taken from the bank must be 16 bytes, the size of the salt SQLCipher keeps per
    // database.
    const QByteArray salt = storage::detail::fileSalt(folder.databasePath());
    QCOMPARE(salt.size(), 16);
    const QByteArray rawKey = storage::detail::rawKeyText("Tq8v-Lm4r2Wz", salt);
    // The raw key form x'…' with 64 hex digits is 2 + 64 + 1 = 67 characters: a 32-byte key that
    // SQLCipher uses as is, without deriving again.
    QVERIFY(rawKey.startsWith("x'") && rawKey.endsWith('\'') && rawKey.size() == 67);
    QVERIFY(readsWith(folder.databasePath(), rawKey));
    // A password differing in its last character yields a key that cannot read the bank, so the
    // raw key truly depends on the password.
    QVERIFY(!readsWith(folder.databasePath(), storage::detail::rawKeyText("Tq8v-Lm4r2Wy", salt)));

    // A bank keyed with 4,000 rounds instead of SQLCipher's 64,000, by a SQLCipher whose default that is.
    const auto setDefaultRounds = [](int rounds) {
        sqlite3* db = nullptr;
        sqlite3_open(":memory:", &db);
        const QByteArray pragma = "PRAGMA cipher_default_kdf_iter = " + QByteArray::number(rounds);
        const int rc = sqlite3_exec(db, pragma.constData(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return rc == SQLITE_OK;
    };
    const QString other = QDir(folder.path()).filePath(QStringLiteral("Other.db"));
    QVERIFY(setDefaultRounds(4000));
    // The guard puts back 64,000 rounds when the test leaves, even after a failed check, so later
    // tests key with SQLCipher's defaults.
    const auto restore = qScopeGuard([&] { setDefaultRounds(64000); });
    {
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(other).constData(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
                 SQLITE_OK);
        // The bank is keyed with the 12-byte passphrase itself, so SQLCipher derives its key with
        // 4,000 rounds.
        QCOMPARE(sqlite3_key(db, "Tq8v-Lm4r2Wz", 12), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db,
                              "CREATE TABLE Setting (ID INTEGER PRIMARY KEY, SettingValue TEXT);"
                              "INSERT INTO Setting VALUES (13, '2026-12-17')",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);
    }
    // The raw key derived at the default rounds cannot read this bank, so the successes that
    // follow can only come through the passphrase path.
    QVERIFY(!readsWith(other, storage::detail::rawKeyText("Tq8v-Lm4r2Wz", storage::detail::fileSalt(other))));
    QString error;
    QString revision;
    QVERIFY2(storage::DataFolder::ReadRevision({other, QStringLiteral("Tq8v-Lm4r2Wz")}, &revision, &error),
             qPrintable(error));
    QCOMPARE(revision, QStringLiteral("2026-12-17"));
    {
        Connection conn;
        QVERIFY2(conn.open({other, QStringLiteral("Tq8v-Lm4r2Wz")}, &error), qPrintable(error));
        storage::Recordset rs;
        QVERIFY(rs.open(conn, QStringLiteral("SELECT SettingValue FROM Setting")));
        QCOMPARE(rs.recordCount(), 1);
    }
    // Dropping every shared handle here means the wrong-password open below cannot reuse the
    // handle already keyed above.
    Connection::closeAllShared();
    // A wrong password is still named as such, by either way in.
    Connection conn;
    QVERIFY(!conn.open({other, QStringLiteral("Tq8v-Lm4r2Wy")}, &error));
    QVERIFY2(error.contains(QStringLiteral("the password is wrong")), qPrintable(error));
    // The revision reader, the second way into the bank, also refuses the wrong password.
    QVERIFY(!storage::DataFolder::ReadRevision({other, QStringLiteral("Tq8v-Lm4r2Wy")}, &revision, &error));
}

// A key derived ahead is the key derived on the spot, and only an open of the bank and password it was derived for
// takes it.
void TestConnection::aKeyDerivedAheadGoesOnlyToItsBank()
{
    using storage::detail::keysAhead;
    using storage::detail::rawKeyText;
    // Two 16-byte salts and two passwords differing in one character give three distinct keys,
    // which tell the cache entries apart.
    const QByteArray salt(16, '\x11'), otherSalt(16, '\x22');
    const QByteArray onTheSpot = rawKeyText("pw", salt), otherSaltOnTheSpot = rawKeyText("pw", otherSalt),
                     otherPasswordOnTheSpot = rawKeyText("pv", salt);
    QVERIFY(onTheSpot != otherSaltOnTheSpot && onTheSpot != otherPasswordOnTheSpot);
    // keysAhead counts keys derived and not yet taken; none exist at the start.
    QCOMPARE(keysAhead(), 0);
    storage::detail::deriveAhead("pw", salt);
    storage::detail::deriveAhead("pw", salt);                   // asked twice, derived once
    storage::detail::deriveAhead("pw", QByteArray(15, '\x11')); // no salt of a bank
    QCOMPARE(keysAhead(), 1);
    // Lookups for another salt or another password derive on the spot and leave the waiting key in
    // place.
    QCOMPARE(rawKeyText("pw", otherSalt), otherSaltOnTheSpot);
    QCOMPARE(rawKeyText("pv", salt), otherPasswordOnTheSpot);
    QCOMPARE(keysAhead(), 1);
    // The matching lookup takes the waiting key and removes it, dropping the count from 1 to 0.
    QCOMPARE(rawKeyText("pw", salt), onTheSpot);
    QCOMPARE(keysAhead(), 0);
    QCOMPARE(rawKeyText("pw", salt), onTheSpot); // taken once; derived again after

    // Through the connection: a bank without a password, or none at all, derives nothing; the open takes the key.
    TestProgramFolder folder(QStringLiteral("mini"), QStringLiteral("Tq8v-Lm4r2Wz"));
    QVERIFY2(folder.isValid(), qPrintable(folder.errorString()));
    Connection::deriveKeyAhead({folder.databasePath(), QString()});
    Connection::deriveKeyAhead({QDir(folder.path()).filePath(QStringLiteral("none.db")), QStringLiteral("x")});
    QCOMPARE(keysAhead(), 0);
    // A key derived for a wrong password is kept as well; with the right one that makes 2.
    Connection::deriveKeyAhead({folder.databasePath(), QStringLiteral("Tq8v-Lm4r2Wy")}); // a wrong password
    Connection::deriveKeyAhead({folder.databasePath(), QStringLiteral("Tq8v-Lm4r2Wz")});
    QCOMPARE(keysAhead(), 2);
    QString error;
    {
        Connection conn;
        QVERIFY2(conn.open({folder.databasePath(), QStringLiteral("Tq8v-Lm4r2Wz")}, &error), qPrintable(error));
        storage::Recordset rs;
        QVERIFY(rs.open(conn, QStringLiteral("SELECT count(*) FROM sqlite_master")));
    }
    // The successful open took only the right password's key; the wrong one is still waiting.
    QCOMPARE(keysAhead(), 1);
    // With no shared handle left, the next open must key the file itself, and that open takes the
    // waiting wrong-password key.
    Connection::closeAllShared();
    Connection wrong;
    QVERIFY(!wrong.open({folder.databasePath(), QStringLiteral("Tq8v-Lm4r2Wy")}, &error));
    QVERIFY2(error.contains(QStringLiteral("the password is wrong")), qPrintable(error));
    QCOMPARE(keysAhead(), 0);
}

// Two folders give two files. Connections with the same connect string share one sqlite3 handle,
// while the other file gets its own.
void TestConnection::sharesOneHandlePerFile()
{
    TestProgramFolder a, b;
    Connection a1, a2, b1;
    QVERIFY(a1.open(a.connectString()));
    QVERIFY(a2.open(a.connectString()));
    QVERIFY(b1.open(b.connectString()));
    QCOMPARE(a1.handle(), a2.handle());
    QVERIFY(a1.handle() != b1.handle());

    // A handle still in use survives closeShared until its last user closes.
    Connection::closeShared(a.connectString());
    // a1 still writes after closeShared, so the handle stays open while any Connection holds it.
    QVERIFY(a1.execute(QStringLiteral("UPDATE Topic SET TopicCode = 'X' WHERE ID = 1")));
    a1.close();
    a2.close();
    Connection again;
    // A new open after the last close sees "X", which shows the write reached the file.
    QVERIFY(again.open(a.connectString()));
    QCOMPARE(a.scalar(QStringLiteral("SELECT TopicCode FROM Topic WHERE ID = 1")).toString(), QStringLiteral("X"));
}

// A write repeated row by row is prepared once per file: each use gets it reset and unbound, a use inside another
// gets a statement of its own, and a file closed for good takes its kept statements with it.
void TestConnection::keepsARepeatedWritePrepared()
{
    TestProgramFolder folder;
    const QByteArray sql = "UPDATE Topic SET TopicCode = ? WHERE ID = ?";
    // The lambda borrows the kept statement for sql and binds code and id unless id is 0. It
    // returns the statement pointer if one step completes, and null otherwise. Comparing the
    // pointers shows whether the same prepared statement was handed out.
    const auto write = [&](Connection& cn, const QVariant& code, int id) {
        storage::detail::Statement st;
        if (!cn.reusable(sql, st)) return static_cast<sqlite3_stmt*>(nullptr);
        if (id) {
            st.bind(1, code);
            st.bind(2, id);
        }
        return sqlite3_step(st.get()) == SQLITE_DONE ? st.get() : nullptr;
    };
    Connection cn;
    QVERIFY(cn.open(folder.connectString()));
    sqlite3_stmt* first = write(cn, QStringLiteral("A"), 1);
    QVERIFY(first);
    Connection other;
    QVERIFY(other.open(folder.connectString()));
    // A second Connection to the same file gets the same statement, because statements are kept
    // per shared handle.
    QCOMPARE(write(other, QStringLiteral("B"), 2), first);
    // Nothing is left bound from the last use: stepped unbound, it writes no row (none has ID Null).
    QVERIFY(folder.exec(QStringLiteral("UPDATE Topic SET TopicCode = 'Z' WHERE ID = 2")));
    // Stepped with nothing bound, the WHERE ID = NULL matches no row, so row 2 keeps the "Z" just
    // written. A leftover binding would have set it back to "B".
    QCOMPARE(write(cn, QVariant(), 0), first);
    QCOMPARE(folder.rows(QStringLiteral("SELECT ID, TopicCode FROM Topic WHERE ID IN (1, 2) ORDER BY ID")),
             QVector<QVariantList>({{1LL, QStringLiteral("A")}, {2LL, QStringLiteral("Z")}}));
    {
        // Binding and stepping directly on a borrowed statement works. Once the step is done the
        // statement is no longer busy and can be lent again, still the same pointer.
        storage::detail::Statement busy;
        QVERIFY(cn.reusable(sql, busy));
        busy.bind(1, QStringLiteral("C"));
        busy.bind(2, 3);
        QVERIFY(sqlite3_step(busy.get()) == SQLITE_DONE);
        QVERIFY(sqlite3_stmt_busy(busy.get()) == 0);
        QVERIFY(busy.get() == first);
    }
    // A statement that is still stepping is not handed out twice.
    {
        // A SELECT left on its first row is still busy, so a second request for the same SQL gets
        // a new statement that starts again at ID 1.
        storage::detail::Statement reading;
        QVERIFY(cn.reusable("SELECT ID FROM Topic ORDER BY ID", reading));
        QCOMPARE(sqlite3_step(reading.get()), SQLITE_ROW);
        storage::detail::Statement again;
        QVERIFY(cn.reusable("SELECT ID FROM Topic ORDER BY ID", again));
        QVERIFY(again.get() != reading.get());
        QCOMPARE(sqlite3_step(again.get()), SQLITE_ROW);
        QCOMPARE(sqlite3_column_int(again.get(), 0), 1);
    }
    // Past 32 shapes the one lent longest ago makes room; one lent all along stays, and every one still runs.
    for (int shape = 0; shape < 40; ++shape) {
        storage::detail::Statement other;
        QVERIFY(cn.reusable(QByteArray("SELECT ") + QByteArray::number(shape), other));
        QCOMPARE(sqlite3_step(other.get()), SQLITE_ROW);
        QCOMPARE(sqlite3_column_int(other.get(), 0), shape);
        QCOMPARE(write(cn, QStringLiteral("E"), 5), first);
    }
    // A statement that does not prepare says so, and is not kept.
    storage::detail::Statement wrong;
    // A failed prepare returns false and leaves SQLite's error message on the shared handle.
    QVERIFY(!cn.reusable("UPDATE NoSuchTable SET X = 1", wrong));
    QVERIFY(QString::fromUtf8(sqlite3_errmsg(cn.handle())).contains(QStringLiteral("NoSuchTable")));
    cn.close();
    other.close();
    // After both closes, closeShared really ends the handle. The reopen must prepare the write
    // afresh, and it still writes row 4.
    Connection::closeShared(folder.connectString());
    QVERIFY(cn.open(folder.connectString()));
    QVERIFY(write(cn, QStringLiteral("D"), 4));
    QCOMPARE(folder.scalar(QStringLiteral("SELECT TopicCode FROM Topic WHERE ID = 4")).toString(), QStringLiteral("D"));
}

// The key a Recordset writes a row back by: a single INTEGER PRIMARY KEY, or none. Read once per file, and again
// once a statement may have changed the schema.
void TestConnection::knowsEachTablesKey()
{
    TestProgramFolder folder;
    Connection cn;
    QVERIFY(cn.open(folder.connectString()));
    // The lookup ignores case. A table without a single INTEGER PRIMARY KEY, or a missing table,
    // gives an empty string.
    QCOMPARE(cn.keyColumn(QStringLiteral("Question")), QStringLiteral("ID"));
    QCOMPARE(cn.keyColumn(QStringLiteral("question")), QStringLiteral("ID"));
    QCOMPARE(cn.keyColumn(QStringLiteral("ExamResults")), QString());
    QCOMPARE(cn.keyColumn(QStringLiteral("NoSuchTable")), QString());
    // A CREATE run through execute makes the next lookup read the new table rather than reuse an
    // earlier miss.
    QVERIFY(cn.execute(QStringLiteral("CREATE TABLE Keyed (Code INTEGER PRIMARY KEY, Name TEXT)")));
    QCOMPARE(cn.keyColumn(QStringLiteral("Keyed")), QStringLiteral("Code"));
    // In any case, and after a comment.
    QVERIFY(cn.execute(QStringLiteral("drop table Keyed")));
    QVERIFY(cn.execute(QStringLiteral("/* again */ Create Table Keyed (Name TEXT, Number INTEGER PRIMARY KEY)")));
    QCOMPARE(cn.keyColumn(QStringLiteral("Keyed")), QStringLiteral("Number"));
    QVERIFY(cn.execute(QStringLiteral("DROP TABLE Keyed")));
    // A two-column primary key is not a single key, so the lookup gives empty.
    QVERIFY(cn.execute(QStringLiteral("CREATE TABLE Keyed (A INTEGER, B INTEGER, PRIMARY KEY (A, B))")));
    QCOMPARE(cn.keyColumn(QStringLiteral("Keyed")), QString());
    QVERIFY(cn.execute(QStringLiteral("DROP TABLE Keyed")));
    // A TEXT primary key is not an INTEGER PRIMARY KEY, so this also gives empty.
    QVERIFY(cn.execute(QStringLiteral("CREATE TABLE Keyed (Code TEXT PRIMARY KEY)")));
    QCOMPARE(cn.keyColumn(QStringLiteral("Keyed")), QString());
}

void TestConnection::executeTranslatesAccessSql()
{
    TestProgramFolder folder;
    Connection conn;
    QVERIFY(conn.open(folder.connectString()));
    QString error;
    // True and IIf are Access forms that execute rewrites for SQLite. The stored 1 and "a" show
    // that both were evaluated.
    QVERIFY2(conn.execute(QStringLiteral("UPDATE Question SET PracticeQuestionYN = True, "
                                         "CorrectAnswer = IIf(CorrectAnswer = 'A', 'a', CorrectAnswer) WHERE ID = 2"),
                          &error),
             qPrintable(error));
    QCOMPARE(folder.scalar(QStringLiteral("SELECT PracticeQuestionYN FROM Question WHERE ID = 2")).toInt(), 1);
    QCOMPARE(folder.scalar(QStringLiteral("SELECT CorrectAnswer FROM Question WHERE ID = 2")).toString(),
             QStringLiteral("a"));
}

void TestConnection::executeReportsErrors()
{
    TestProgramFolder folder;
    Connection conn;
    QString error;
    // Execute on a Connection that is not open fails and still fills in the error.
    QVERIFY(!conn.execute(QStringLiteral("UPDATE Question SET PracticeQuestionYN = 1"), &error));
    QVERIFY(!error.isEmpty()); // not open
    QVERIFY(conn.open(folder.connectString()));
    QVERIFY(!conn.execute(QStringLiteral("UPDATE NoSuchTable SET x = 1"), &error));
    QVERIFY2(error.contains(QStringLiteral("NoSuchTable")), qPrintable(error));
    // A Yes/No column holds 0 or 1 only.
    QVERIFY(!conn.execute(QStringLiteral("UPDATE Question SET PracticeQuestionYN = -1"), &error));
}

void TestConnection::storedQueryRunsInOneTransaction()
{
    TestProgramFolder folder;
    // Every question gets an answer first, so a NULL count of 0 afterwards proves the rollback.
    QVERIFY(folder.exec(QStringLiteral("UPDATE Question SET PracticeQuestionAnswer = 'A'")));
    // The first statement of Broken would clear all answers; the second fails on a missing table.
    QVERIFY(folder.exec(
        QStringLiteral("INSERT INTO StoredQuery (Name, SqlText) VALUES ('Broken', "
                       "'UPDATE Question SET PracticeQuestionAnswer = NULL; UPDATE NoSuchTable SET x = 1;')")));
    Connection conn;
    QVERIFY(conn.open(folder.connectString()));
    QString error;
    // The error names both the stored query and the table that failed.
    QVERIFY(!conn.executeStored(QStringLiteral("Broken"), &error));
    QVERIFY2(error.contains(QStringLiteral("Broken")) && error.contains(QStringLiteral("NoSuchTable")),
             qPrintable(error));
    // The first statement is rolled back with the second.
    QCOMPARE(
        folder.scalar(QStringLiteral("SELECT count(*) FROM Question WHERE PracticeQuestionAnswer IS NULL")).toInt(), 0);
    // The handle is usable afterwards, and a stored query also runs by its bare name through execute, with spaces
    // and a ';' around it.
    QVERIFY2(conn.execute(QStringLiteral(" Application_EraseAnswers ;\n"), &error), qPrintable(error));
    // All 21 answers were cleared by Application_EraseAnswers, run by bare name through execute.
    QCOMPARE(
        folder.scalar(QStringLiteral("SELECT count(*) FROM Question WHERE PracticeQuestionAnswer IS NULL")).toInt(),
        21);
}

void TestConnection::unknownStoredQuery()
{
    TestProgramFolder folder;
    Connection conn;
    QVERIFY(conn.open(folder.connectString()));
    QString error;
    // A name absent from StoredQuery fails, and the message names the query.
    QVERIFY(!conn.executeStored(QStringLiteral("Application_Nothing"), &error));
    QVERIFY2(error.contains(QStringLiteral("Application_Nothing")), qPrintable(error));
}

// The caller's transaction takes in the stored queries, the plain statements and the recordsets' writes, on any
// connection to the file; its rollback undoes them all, and a failing stored query undoes only itself.
void TestConnection::storedQueriesJoinTheCallersTransaction()
{
    TestProgramFolder folder;
    QVERIFY(folder.exec(QStringLiteral("UPDATE Question SET PracticeQuestionAnswer = 'A'")));
    QVERIFY(folder.exec(QStringLiteral("INSERT INTO StoredQuery (Name, SqlText) VALUES ('Broken', "
                                       "'UPDATE Question SET TestQuestionNo = 7; UPDATE NoSuchTable SET x = 1;')")));
    const QString answered = QStringLiteral("SELECT count(*) FROM Question WHERE PracticeQuestionAnswer IS NOT NULL");
    Connection conn;
    QVERIFY(conn.open(folder.connectString()));
    QString error;
    QVERIFY2(conn.beginTransaction(&error), qPrintable(error));
    QVERIFY(conn.inTransaction());
    QVERIFY(!conn.beginTransaction(&error)); // no nesting

    QVERIFY2(conn.executeStored(QStringLiteral("Application_EraseAnswers"), &error), qPrintable(error));
    QVERIFY(conn.inTransaction());
    QCOMPARE(folder.scalar(answered).toInt(), 0); // seen inside the transaction
    storage::Recordset exam;
    // A recordset on the same connection adds an Exam row inside the caller's transaction.
    QVERIFY(exam.open(conn, QStringLiteral("Select * From Exam")));
    exam.addNew();
    exam.setValue(QStringLiteral("QuestionCnt"), 5);
    QVERIFY2(exam.update(&error), qPrintable(error));
    // Broken fails, yet only its own change is undone: TestQuestionNo stays unset while the erased
    // answers and the new Exam row remain.
    QVERIFY(!conn.executeStored(QStringLiteral("Broken"), &error));
    QVERIFY(conn.inTransaction()); // the failure undid the broken query alone
    QCOMPARE(folder.scalar(QStringLiteral("SELECT count(*) FROM Question WHERE TestQuestionNo = 7")).toInt(), 0);
    QCOMPARE(folder.scalar(QStringLiteral("SELECT count(*) FROM Exam")).toInt(), 1);

    // The rollback undoes both the stored query and the recordset write, so the 21 answers come
    // back and the Exam row is gone.
    conn.rollback();
    QVERIFY(!conn.inTransaction());
    QCOMPARE(folder.scalar(answered).toInt(), 21);
    QCOMPARE(folder.scalar(QStringLiteral("SELECT count(*) FROM Exam")).toInt(), 0);

    QVERIFY(conn.beginTransaction());
    QVERIFY(conn.executeStored(QStringLiteral("Application_EraseAnswers")));
    QVERIFY2(conn.commit(&error), qPrintable(error));
    // Closing the shared handle makes the check read from a new handle, so the count reflects what
    // was committed to the file.
    Connection::closeShared(folder.connectString()); // read back through a new handle
    QCOMPARE(folder.scalar(answered).toInt(), 0);
    QVERIFY(!conn.commit(&error)); // nothing left to commit
}

void TestConnection::transactionGuardRollsBackUnlessCommitted()
{
    TestProgramFolder folder;
    const QString marked = QStringLiteral("SELECT count(*) FROM Question WHERE TestQuestionYN = 1");
    Connection conn;
    QVERIFY(conn.open(folder.connectString()));
    {
        // The guard is left without commit, so its destructor rolls back and no question is
        // marked.
        storage::Transaction transaction(conn);
        QVERIFY(transaction.begin());
        QVERIFY(conn.execute(QStringLiteral("UPDATE Question SET TestQuestionYN = True WHERE ID < 4")));
    }
    QVERIFY(!conn.inTransaction());
    QCOMPARE(folder.scalar(marked).toInt(), 0);
    {
        storage::Transaction transaction(conn);
        QVERIFY(transaction.begin());
        QVERIFY(conn.execute(QStringLiteral("UPDATE Question SET TestQuestionYN = True WHERE ID < 4")));
        QVERIFY(transaction.commit());
    }
    // Three questions have an ID below 4, so the committed update marks 3.
    QCOMPARE(folder.scalar(marked).toInt(), 3);
}

void TestConnection::readsTheIni()
{
    TestProgramFolder folder;
    // Values containing commas must come back whole, and surrounding double quotes are stripped.
    QVERIFY(folder.writeFile(QStringLiteral("Velloran.ini"),
                             "[Database]\nPassword=Tq8v-Lm4r2Wz\n"
                             "[About]\nOwnershipLine1=Line one, with a comma.\nOwnershipLine2=\"Quoted, too\"\n"
                             "Questions=Q\nSupport=S\nSupportEmail=help@example.org\n"
                             "[Programs]\nCalculator=kcalc;xcalc\nDefinitionsPage=Defs/page.htm\n"));
    // Loaded with a trailing slash, programFolder comes back without it and still matches the
    // folder's path.
    const storage::AppSettings s = storage::AppSettings::load(folder.path() + QStringLiteral("/"));
    QCOMPARE(s.programFolder, folder.path());
    QCOMPARE(s.databasePath(), folder.databasePath());
    QCOMPARE(s.databasePassword, QStringLiteral("Tq8v-Lm4r2Wz"));
    QCOMPARE(s.ownershipLine1, QStringLiteral("Line one, with a comma."));
    QCOMPARE(s.ownershipLine2, QStringLiteral("Quoted, too"));
    QCOMPARE(s.aboutQuestions, QStringLiteral("Q"));
    QCOMPARE(s.aboutSupport, QStringLiteral("S"));
    QCOMPARE(s.supportEmail, QStringLiteral("help@example.org"));
    QCOMPARE(s.calculator, QStringLiteral("kcalc;xcalc"));
    QCOMPARE(s.definitionsPage, QStringLiteral("Defs/page.htm"));
}

void TestConnection::iniDefaults()
{
    TestProgramFolder folder;
    // With no ini at all, the password is empty, the calculator has a non-empty default, and the
    // definitions page has its built-in path.
    QVERIFY(QFile::remove(folder.filePath(QStringLiteral("Velloran.ini"))));
    const storage::AppSettings s = storage::AppSettings::load(folder.path());
    QVERIFY(s.databasePassword.isEmpty());
    QVERIFY(!s.calculator.isEmpty());
    QCOMPARE(s.definitionsPage, QStringLiteral("Definitions/Velloran Definitions.htm"));
}

// An oversized About text in the ini is cut, so it cannot fill the settings row and hang the About box; the
// password and texts within the bound are read whole.
void TestConnection::aboutTextsAreBounded()
{
    constexpr int bound = storage::AppSettings::maxAboutText;
    const QByteArray huge(1 << 20, 'q');
    const QByteArray exact(bound, 'e');
    // The password is not subject to the bound; its 3000 bytes come back whole.
    const QByteArray password(3000, 'p');
    // A character outside the first plane straddling the bound is dropped whole rather than cut in half.
    const QByteArray straddling = QByteArray(bound - 1, 's') + "\xF0\x9F\x98\x80" + "tail";
    TestProgramFolder folder;
    QVERIFY(folder.writeFile(QStringLiteral("Velloran.ini"),
                             "[Database]\nPassword=" + password + "\n[About]\nOwnershipLine1=" + huge +
                                 "\nOwnershipLine2=\"" + huge + "\"\nQuestions=" + exact + "\nSupport=" + straddling +
                                 "\nSupportEmail=" + huge + "\n"));
    const storage::AppSettings s = storage::AppSettings::load(folder.path());
    // The 1 MiB values are cut to exactly the bound, whether they are quoted or not.
    QCOMPARE(s.ownershipLine1, QString(bound, 'q'));
    QCOMPARE(s.ownershipLine2, QString(bound, 'q'));
    QCOMPARE(s.supportEmail, QString(bound, 'q'));
    // A value exactly at the bound is kept whole.
    QCOMPARE(s.aboutQuestions, QString::fromLatin1(exact));
    QCOMPARE(s.aboutSupport, QString(bound - 1, 's'));
    QCOMPARE(s.databasePassword, QString::fromLatin1(password));
}

QTEST_GUILESS_MAIN(TestConnection)
#include "test_connection.moc"
