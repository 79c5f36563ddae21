#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "platform/ShellServices.h"
#include "platform/SingleInstance.h"

using namespace platform;

class TestShellServices : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    QString makeFile(const QString& name, bool executable)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("content");
        f.close();
        QFile::Permissions perms = QFile::ReadOwner | QFile::WriteOwner;
        if (executable)
            perms |= QFile::ExeOwner;
        f.setPermissions(perms);
        return path;
    }

private slots:
    void init() { ShellSeam::record(true); }
    void cleanup() { ShellSeam::record(false); }

    void opensAddressesAndDocumentsButNeverPrograms_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opened");
        QTest::newRow("web address") << "https://videos.velloran.example/study" << true;
        QTest::newRow("plain http") << "http://example.org/a?b=c" << true;
        QTest::newRow("mail link") << "mailto:support@velloran.example?subject=Velloran Help Needed" << true;
        QTest::newRow("document") << "@doc" << true;
        QTest::newRow("document as file address") << "@fileurl" << true;
        QTest::newRow("executable file") << "@exe" << false;
        QTest::newRow("missing document") << "@missing" << false;
        QTest::newRow("folder") << "@dir" << false;
        QTest::newRow("script address") << "javascript:alert(1)" << false;
        QTest::newRow("empty") << "" << false;
    }

    void opensAddressesAndDocumentsButNeverPrograms()
    {
        QFETCH(QString, address);
        QFETCH(bool, opened);
        if (address == QLatin1String("@doc"))
            address = makeFile(QStringLiteral("Velloran Definitions.htm"), false);
        else if (address == QLatin1String("@fileurl"))
            address = QUrl::fromLocalFile(makeFile(QStringLiteral("page.htm"), false)).toString();
        else if (address == QLatin1String("@exe"))
            address = makeFile(QStringLiteral("tool.sh"), true);
        else if (address == QLatin1String("@missing"))
            address = m_dir.filePath(QStringLiteral("nothing.htm"));
        else if (address == QLatin1String("@dir"))
            address = m_dir.path();
        QCOMPARE(openWithDefaultProgram(address), opened);
        QCOMPARE(ShellSeam::opened().size(), opened ? 1 : 0);
    }

    void startsTheFirstProgramFound()
    {
        QVERIFY(!startProgram({QStringLiteral("no-such-calculator-here")}));
        QVERIFY(startProgram({QStringLiteral("no-such-calculator-here"), QStringLiteral("sh")}));
        QCOMPARE(ShellSeam::started().size(), 1);
        QVERIFY(ShellSeam::started().first().endsWith(QStringLiteral("/sh")));
    }

    void oneCopyAtATime()
    {
        using R = SingleInstance::Result;
        const QString lock = m_dir.filePath(QStringLiteral("running.lock"));
        SingleInstance first(lock);
        QCOMPARE(first.tryAcquire(), R::Acquired);
        SingleInstance second(lock);
        QCOMPARE(second.tryAcquire(), R::HeldByAnother);
        first.release();
        QCOMPARE(second.tryAcquire(), R::Acquired);
    }

    void theLockIsTheSystemsAndDiesWithItsHolder()
    {
        using R = SingleInstance::Result;
        const QString path = m_dir.filePath(QStringLiteral("shared.lock"));
        // Another process holds it, as a running copy would.
        QProcess holder;
        holder.start(
            QStringLiteral("sh"),
            {QStringLiteral("-c"), QStringLiteral("exec 9>\"$0\" && flock -n 9 && echo held && exec sleep 30"), path});
        QVERIFY(holder.waitForReadyRead(10000));
        QCOMPARE(holder.readAll(), QByteArray("held\n"));
        SingleInstance lock(path);
        QCOMPARE(lock.tryAcquire(), R::HeldByAnother);
        QVERIFY(lock.errorString().isEmpty());
        // Killed, it leaves the file behind but not the lock.
        holder.kill();
        QVERIFY(holder.waitForFinished());
        QVERIFY(QFile::exists(path));
        QCOMPARE(lock.tryAcquire(), R::Acquired);
        QCOMPARE(lock.tryAcquire(), R::Acquired);
        // A released lock leaves no file.
        lock.release();
        QVERIFY(!QFile::exists(path));
        QCOMPARE(lock.tryAcquire(), R::Acquired);
    }

    void aLockFileLeftBehindIsTakenOver()
    {
        // Such as an earlier build's, naming a process that has gone.
        const QString path = m_dir.filePath(QStringLiteral("left.lock"));
        QFile left(path);
        QVERIFY(left.open(QIODevice::WriteOnly));
        left.write("999999\nvelloran\nsomehost\n");
        left.close();
        {
            SingleInstance lock(path);
            QCOMPARE(lock.tryAcquire(), SingleInstance::Result::Acquired);
            QFile mine(path);
            QVERIFY(mine.open(QIODevice::ReadOnly));
            QCOMPARE(mine.readAll(), QByteArray::number(QCoreApplication::applicationPid()) + '\n');
        }
        QVERIFY2(!QFile::exists(path), "the lock ends with its holder");
    }

    void theLockLiesBesideTheData()
    {
        // Two copies with different temporary folders agree on the lock of one bank.
        const QString bank = m_dir.filePath(QStringLiteral("Velloran.db"));
        QCOMPARE(SingleInstance::lockPathFor(bank), bank + QStringLiteral(".lock"));
        qputenv("TMPDIR", m_dir.filePath(QStringLiteral("elsewhere")).toLocal8Bit());
        QCOMPARE(SingleInstance::lockPathFor(bank), bank + QStringLiteral(".lock"));
        qunsetenv("TMPDIR");
    }

    void aLockThatCannotBeMadeIsNoOtherCopy()
    {
        SingleInstance lock(m_dir.filePath(QStringLiteral("no-such-folder/Velloran.db.lock")));
        QCOMPARE(lock.tryAcquire(), SingleInstance::Result::Failed);
        QVERIFY2(lock.errorString().contains(QStringLiteral("does not exist")), qPrintable(lock.errorString()));
    }
};

QTEST_MAIN(TestShellServices)
#include "test_shellservices.moc"
