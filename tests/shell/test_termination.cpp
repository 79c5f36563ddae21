#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <csignal>
#include <unistd.h>

#include "TestProgramFolder.h"
#include "platform/SingleInstance.h"

// The real program, started as a process of its own and ended by a termination signal or by the end of its display,
// stores what File > Exit stores.
class TestTermination : public QObject
{
    Q_OBJECT

private slots:
    void signalEndsTheProgramAsExitDoes_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }

    void signalEndsTheProgramAsExitDoes()
    {
        QFETCH(int, signalNumber);
        // A fresh bank: the start sequence writes the settings row, which tells the test the program is up.
        TestProgramFolder folder;
        QVERIFY2(folder.isValid(), qPrintable(folder.errorString()));
        const QString program = folder.filePath(QStringLiteral("velloran"));
        QVERIFY(QFile::copy(QStringLiteral(VELLORAN_EXE), program));
        QVERIFY(folder.exec(QStringLiteral("UPDATE Question SET PracticeQuestionAnswer = 'B' WHERE ID <= 5")));

        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.start(program, {});
        QVERIFY(process.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(folder.scalar(QStringLiteral("SELECT count(*) FROM Licensing")).toInt() == 1, 20000);
        QVERIFY(process.state() == QProcess::Running);

        QCOMPARE(::kill(pid_t(process.processId()), signalNumber), 0);
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        verifyStoredAsExitStores(folder);
    }

    // The desktop session ends under the program: its display goes away (an X server that ends with the session).
    void theDisplayGoingAwayStoresAsExitDoes()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) QSKIP("no Xvfb to end");
        TestProgramFolder folder;
        QVERIFY2(folder.isValid(), qPrintable(folder.errorString()));
        const QString program = folder.filePath(QStringLiteral("velloran"));
        QVERIFY(QFile::copy(QStringLiteral(VELLORAN_EXE), program));
        QVERIFY(folder.exec(QStringLiteral("UPDATE Question SET PracticeQuestionAnswer = 'B' WHERE ID <= 5")));

        // A display of its own: Xvfb writes the number it took to the pipe it is given.
        int pipe[2];
        QCOMPARE(::pipe(pipe), 0);
        QProcess display;
        display.setChildProcessModifier([&] { ::close(pipe[0]); });
        display.start(QStringLiteral("Xvfb"),
                      {QStringLiteral("-displayfd"), QString::number(pipe[1]), QStringLiteral("-screen"),
                       QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                       QStringLiteral("tcp")});
        ::close(pipe[1]);
        QVERIFY(display.waitForStarted());
        QByteArray number;
        char c;
        while (::read(pipe[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(pipe[0]);
        QVERIFY2(!number.isEmpty(), "Xvfb gave no display");

        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + QString::fromLatin1(number));
        env.remove(QStringLiteral("SESSION_MANAGER"));
        process.setProcessEnvironment(env);
        process.start(program, {});
        QVERIFY(process.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(folder.scalar(QStringLiteral("SELECT count(*) FROM Licensing")).toInt() == 1, 20000);
        QVERIFY(process.state() == QProcess::Running);

        display.terminate();
        QVERIFY(display.waitForFinished(20000));
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        verifyStoredAsExitStores(folder);
    }

private:
    // Exit's store ran: the saved copy holds the answers, and the lock was given back.
    static void verifyStoredAsExitStores(TestProgramFolder& folder)
    {
        QCOMPARE(folder.scalar(QStringLiteral("SELECT count(*) FROM Question WHERE SavedPracticeAnswer = 'B'")).toInt(),
                 5);
        platform::SingleInstance next(platform::SingleInstance::lockPathFor(folder.databasePath()));
        QCOMPARE(next.tryAcquire(), platform::SingleInstance::Result::Acquired);
    }
};

QTEST_GUILESS_MAIN(TestTermination)
#include "test_termination.moc"
