#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "TestProgramFolder.h"
#include "platform/MsgBox.h"
#include "shell/UserBank.h"
#include "storage/Connection.h"

using platform::MsgBoxSeam::shown;

// The user's copy of the bank for a program folder the user cannot write: made at the first start, offered the
// progress-keeping update when the program brings a newer bank, and left alone otherwise.
class TestUserBank : public QObject
{
    Q_OBJECT

    // The installed program's folder, holding the newer bank.
    std::unique_ptr<TestProgramFolder> m_program;
    // The user's data folder, holding the bank the user has worked in.
    std::unique_ptr<TestProgramFolder> m_user;

    storage::AppSettings settings() const
    {
        storage::AppSettings s = m_program->settings();
        s.dataFolder = m_user->path();
        return s;
    }

    QString userRevision() const
    {
        storage::Connection::closeAllShared();
        return m_user->scalar(QStringLiteral("SELECT SettingValue FROM Setting WHERE ID = 13")).toString();
    }

private slots:
    void init()
    {
        storage::Connection::closeAllShared();
        m_program = std::make_unique<TestProgramFolder>(QStringLiteral("revision-new"), QStringLiteral("pw"));
        m_user = std::make_unique<TestProgramFolder>(QStringLiteral("revision-old"), QStringLiteral("pw"));
        QVERIFY2(m_program->isValid(), qPrintable(m_program->errorString()));
        QVERIFY2(m_user->isValid(), qPrintable(m_user->errorString()));
        QVERIFY(m_user->configureExam(QStringLiteral("Alaska"), true));
        QVERIFY(m_user->exec(QStringLiteral("UPDATE Question SET PracticeQuestionAnswer = 'B' WHERE ID = 1")));
        storage::Connection::closeAllShared();
        platform::MsgBoxSeam::script();
    }

    void cleanup()
    {
        platform::MsgBoxSeam::stop();
        storage::Connection::closeAllShared();
        QFile::setPermissions(m_program->databasePath(), QFile::ReadOwner | QFile::WriteOwner);
        m_user.reset();
        m_program.reset();
    }

    void firstStartCopiesTheDefaultBankForTheUser()
    {
        QTemporaryDir home;
        storage::AppSettings s = m_program->settings();
        s.dataFolder = home.filePath(QStringLiteral("share/Velloran"));
        // The installed bank is read-only; the user's copy must not be.
        QVERIFY(
            QFile::setPermissions(m_program->databasePath(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        QVERIFY(UserBank::Prepare(s));
        QVERIFY(shown().isEmpty());
        QFile copy(s.databasePath());
        QVERIFY(copy.exists());
        QVERIFY(copy.permissions() & QFile::WriteOwner);
        storage::Connection cn;
        QString error;
        QVERIFY2(cn.open({s.databasePath(), s.databasePassword}, &error), qPrintable(error));
        QVERIFY2(cn.execute(QStringLiteral("UPDATE Question SET PracticeQuestionAnswer = 'C' WHERE ID = 2"), &error),
                 qPrintable(error));
    }

    void aNewerBankIsOfferedAndTheProgressCarried()
    {
        // An answer to a question the new bank no longer holds.
        QVERIFY(m_user->exec(QStringLiteral("UPDATE Question SET PracticeQuestionAnswer = 'A' WHERE ID = 3")));
        storage::Connection::closeAllShared();
        const QByteArray before = [&] {
            QFile f(m_user->databasePath());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        platform::MsgBoxSeam::script({platform::vbYes});
        QVERIFY(UserBank::Prepare(settings()));
        QCOMPARE(shown().size(), 2);
        QCOMPARE(shown()[0].buttons, platform::Buttons::YesNo);
        QVERIFY2(shown()[0].text.contains(QStringLiteral("revision 2026-06-01")), qPrintable(shown()[0].text));
        QVERIFY2(shown()[0].text.contains(QStringLiteral("revision 2026-01-15")), qPrintable(shown()[0].text));
        // One question of the old bank is not in the new one: the user is told, and where it is kept.
        const QString backup = m_user->filePath(QStringLiteral("Velloran 2026-01-15.db"));
        QVERIFY2(shown()[1].text.contains(QDir::toNativeSeparators(backup)), qPrintable(shown()[1].text));
        QCOMPARE(userRevision(), QStringLiteral("2026-06-01"));
        QCOMPARE(m_user->scalar(QStringLiteral("SELECT PracticeQuestionAnswer FROM Question WHERE ID = 2")).toString(),
                 QStringLiteral("D"));
        QFile kept(backup);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), before);
        QVERIFY(!QFile::exists(m_user->databasePath() + QStringLiteral(".new")));
        // The next start finds the bank up to date.
        shown().clear();
        QVERIFY(UserBank::Prepare(settings()));
        QVERIFY(shown().isEmpty());
    }

    void declinedUpdateKeepsTheBankAndAsksAgain()
    {
        platform::MsgBoxSeam::script({platform::vbNo});
        QVERIFY(UserBank::Prepare(settings()));
        QCOMPARE(shown().size(), 1);
        QCOMPARE(userRevision(), QStringLiteral("2026-01-15"));
        QCOMPARE(m_user->scalar(QStringLiteral("SELECT PracticeQuestionAnswer FROM Question WHERE ID = 1")).toString(),
                 QStringLiteral("B"));
        QCOMPARE(QDir(m_user->path()).entryList({QStringLiteral("*.db")}), QStringList{QStringLiteral("Velloran.db")});
        platform::MsgBoxSeam::script({platform::vbNo});
        QVERIFY(UserBank::Prepare(settings()));
        QCOMPARE(shown().size(), 1);
    }

    void aBankOfTheSameOrANewerRevisionIsNotTouched()
    {
        QVERIFY(m_user->exec(QStringLiteral("UPDATE Setting SET SettingValue = '2026-07-01' WHERE ID = 13")));
        storage::Connection::closeAllShared();
        QVERIFY(UserBank::Prepare(settings()));
        QVERIFY(shown().isEmpty());
        QCOMPARE(userRevision(), QStringLiteral("2026-07-01"));
    }

    void aFailedUpdateKeepsTheCurrentBank()
    {
        // The new bank cannot take the graded tests.
        QVERIFY(m_program->exec(QStringLiteral("DROP TABLE Exam")));
        storage::Connection::closeAllShared();
        platform::MsgBoxSeam::script({platform::vbYes});
        QVERIFY(UserBank::Prepare(settings()));
        QCOMPARE(shown().size(), 2);
        QCOMPARE(shown()[1].icon, platform::Icon::Exclamation);
        QCOMPARE(userRevision(), QStringLiteral("2026-01-15"));
        QCOMPARE(m_user->scalar(QStringLiteral("SELECT PracticeQuestionAnswer FROM Question WHERE ID = 1")).toString(),
                 QStringLiteral("B"));
        QCOMPARE(QDir(m_user->path()).entryList({QStringLiteral("*.db")}), QStringList{QStringLiteral("Velloran.db")});
    }

    void backupNamesNeverReplaceAFile()
    {
        QTemporaryDir dir;
        QCOMPARE(UserBank::BackupPath(dir.path(), QStringLiteral("2026-01-15")),
                 dir.filePath(QStringLiteral("Velloran 2026-01-15.db")));
        QFile(dir.filePath(QStringLiteral("Velloran 2026-01-15.db"))).open(QIODevice::WriteOnly);
        QCOMPARE(UserBank::BackupPath(dir.path(), QStringLiteral("2026-01-15")),
                 dir.filePath(QStringLiteral("Velloran 2026-01-15 (2).db")));
        QCOMPARE(UserBank::BackupPath(dir.path(), QStringLiteral("../x y")),
                 dir.filePath(QStringLiteral("Velloran ..-x-y.db")));
        QCOMPARE(UserBank::BackupPath(dir.path(), QString()), dir.filePath(QStringLiteral("Velloran old.db")));
    }
};

QTEST_MAIN(TestUserBank)
#include "test_userbank.moc"
