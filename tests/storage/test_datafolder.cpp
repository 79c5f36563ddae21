/*
 * Unit tests for storage::DataFolder. They build folders and banks in temporary directories,
 * change write permissions to act out installed or portable copies, and then check where Choose
 * sends the bank, what ReadRevision returns or reports, and how IsNewer orders revision strings.
 * Tests that take rows get them from a matching _data method. cleanup closes the shared
 * connections after each test.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "TestProgramFolder.h"
#include "storage/DataFolder.h"

using namespace storage;

// Where the bank is kept: a program folder the user may write keeps it, any other sends it to the user's data
// folder; and what a bank's revision is and whether another is newer.
class TestDataFolder : public QObject
{
    Q_OBJECT

    static void setWritable(const QString& path, bool writable)
    {
        // Making a path writable only adds the owner and user bits, while making it read-only
        // clears all four write bits. This makes sure no other class of user can still write to
        // it.
        QFile::Permissions p = QFile::permissions(path);
        const QFile::Permissions write = QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther;
        QFile::setPermissions(path, writable ? (p | QFile::WriteOwner | QFile::WriteUser) : (p & ~write));
    }

private slots:
    void choosesTheProgramFolderOnlyWhenItIsWritable_data()
    {
        QTest::addColumn<bool>("folderWritable");
        QTest::addColumn<bool>("bankWritable");
        QTest::addColumn<bool>("folderExists");
        QTest::addColumn<bool>("programFolder");
        // A writable program folder is chosen only when the folder exists and both the folder and
        // the bank in it are writable; every other row expects the user folder.
        QTest::newRow("a writable copy (build tree, USB stick)") << true << true << true << true;
        QTest::newRow("an installed copy in a read-only folder") << false << false << true << false;
        QTest::newRow("a read-only bank in a writable folder") << true << false << true << false;
        QTest::newRow("a folder that is gone") << true << true << false << false;
    }

    void choosesTheProgramFolderOnlyWhenItIsWritable()
    {
        QFETCH(bool, folderWritable);
        QFETCH(bool, bankWritable);
        QFETCH(bool, folderExists);
        QFETCH(bool, programFolder);
        QTemporaryDir root;
        const QString program = root.filePath(QStringLiteral("program"));
        const QString user = root.filePath(QStringLiteral("user/Velloran"));
        if (folderExists) {
            QVERIFY(QDir().mkpath(program));
            QFile bank(program + QStringLiteral("/Velloran.db"));
            QVERIFY(bank.open(QIODevice::WriteOnly));
            bank.close();
            // The bank's bits are set before the folder's, because once the folder is read-only
            // the bank inside it still has to be reachable.
            setWritable(bank.fileName(), bankWritable);
            setWritable(program, folderWritable);
        }
        QCOMPARE(DataFolder::Choose(program, user), programFolder ? program : user);
        // Write access is given back so that QTemporaryDir can delete the folder's contents when
        // it is destroyed.
        if (folderExists) setWritable(program, true);
    }

    void revisionIsReadWithoutWritingBesideTheBank_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("plain bank") << QString();
        // This password holds a space and single quotes, so it is not a plain word.
        QTest::newRow("encrypted bank") << QStringLiteral("s3cret 'pw'");
    }

    void revisionIsReadWithoutWritingBesideTheBank()
    {
        QFETCH(QString, password);
        TestProgramFolder folder(QStringLiteral("revision-old"), password);
        QVERIFY2(folder.isValid(), qPrintable(folder.errorString()));
        // The file list is taken before anything is made read-only. If ReadRevision left any file
        // beside the bank, the comparison below would fail.
        const QStringList before = QDir(folder.path()).entryList(QDir::Files);
        setWritable(folder.databasePath(), false);
        setWritable(folder.path(), false);
        QString revision;
        QString error;
        QVERIFY2(DataFolder::ReadRevision(folder.connectString(), &revision, &error), qPrintable(error));
        QCOMPARE(revision, QStringLiteral("2026-01-15"));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), before);
        setWritable(folder.path(), true);
        setWritable(folder.databasePath(), true);
    }

    void revisionOfABankWithoutOneIsEmpty()
    {
        TestProgramFolder folder(QStringLiteral("revision-old"));
        QVERIFY2(folder.isValid(), qPrintable(folder.errorString()));
        QVERIFY(folder.exec(QStringLiteral("DELETE FROM Setting WHERE ID = 13")));
        // The shared connections are closed so that the connection used by exec is not left open
        // when ReadRevision opens the bank.
        Connection::closeAllShared();
        // The variable is seeded with "x" to prove that ReadRevision clears it, rather than
        // leaving it untouched, when it succeeds.
        QString revision = QStringLiteral("x");
        QVERIFY(DataFolder::ReadRevision(folder.connectString(), &revision));
        QCOMPARE(revision, QString());
    }

    void revisionOfAMissingOrForeignFileIsAnError()
    {
        TestProgramFolder folder(QStringLiteral("revision-old"), QStringLiteral("right"));
        QVERIFY2(folder.isValid(), qPrintable(folder.errorString()));
        QString revision;
        QString error;
        // The connect string is built as a pair of path and password, and here the password is
        // empty.
        QVERIFY(!DataFolder::ReadRevision({folder.filePath(QStringLiteral("none.db")), QString()}, &revision, &error));
        QVERIFY2(error.contains(QStringLiteral("does not exist")), qPrintable(error));
        error.clear();
        // A real bank opened with the wrong password must fail, and it must say why.
        QVERIFY(!DataFolder::ReadRevision({folder.databasePath(), QStringLiteral("wrong")}, &revision, &error));
        QVERIFY(!error.isEmpty());
    }

    void newerRevision_data()
    {
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("newer");
        QTest::newRow("a later date") << "2026-06-01"
                                      << "2026-01-15" << true;
        QTest::newRow("the same date") << "2026-01-15"
                                       << "2026-01-15" << false;
        QTest::newRow("an earlier date") << "2025-12-31"
                                         << "2026-01-15" << false;
        // Parts are compared as numbers. For example, 10 beats 9, even though the character "1"
        // sorts before "9".
        QTest::newRow("numbers, not letters") << "1.10"
                                              << "1.9" << true;
        // When the shared parts are equal, the version with an extra part is the newer one, so
        // "1.2.1" beats "1.2".
        QTest::newRow("a longer version") << "1.2.1"
                                          << "1.2" << true;
        QTest::newRow("a later letter") << "2026-06-01b"
                                        << "2026-06-01a" << true;
        // A bank with no revision counts as older than any offered revision. An empty candidate is
        // never newer.
        QTest::newRow("a bank without revision") << "2026-06-01"
                                                 << "" << true;
        QTest::newRow("no revision offered") << ""
                                             << "2026-01-15" << false;
    }

    void newerRevision()
    {
        QFETCH(QString, candidate);
        QFETCH(QString, current);
        QFETCH(bool, newer);
        QCOMPARE(DataFolder::IsNewer(candidate, current), newer);
    }

    // QTest calls this after every test function, so no shared connection carries over into the
    // next test.
    void cleanup() { Connection::closeAllShared(); }
};

// This builds main on a QCoreApplication with no GUI, which is enough for these storage tests.
QTEST_GUILESS_MAIN(TestDataFolder)
#include "test_datafolder.moc"
