#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

#include "storage/AppSettings.h"
#include "storage/Connection.h"
#include "storage/Recordset.h"

// The installed program (the Debian package unpacked into a read-only root by installed.sh): laid out as a desktop
// program, and keeping the user's progress in the user's data folder, never in its own.
class TestInstalled : public QObject
{
    Q_OBJECT

    QDir m_root;
    QString m_programFolder;

    QVariant scalar(const storage::ConnectString& cs, const QString& sql)
    {
        storage::Recordset rs;
        if (!QFileInfo::exists(cs.databasePath) || !rs.open(cs, sql) || rs.recordCount() == 0) return {};
        rs.moveFirst();
        return rs.value(0);
    }

    QStringList programFiles() const
    {
        QStringList files;
        QDir dir(m_programFolder);
        for (const QFileInfo& info : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            files << info.fileName();
        return files;
    }

    // Starts the installed program with `home` as the user's home; true once the start sequence has opened the bank
    // (it writes the settings row when there is none).
    bool start(QProcess& process, const QString& home, const storage::ConnectString& userBank)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(m_root.filePath(QStringLiteral("usr/bin/velloran")), {});
        if (!process.waitForStarted()) return false;
        QDeadlineTimer deadline(30000);
        while (scalar(userBank, QStringLiteral("SELECT count(*) FROM Licensing")).toInt() != 1) {
            storage::Connection::closeAllShared();
            if (deadline.hasExpired() || process.state() != QProcess::Running) {
                qWarning("The program did not open its bank in the user's data folder.");
                return false;
            }
            QTest::qWait(200);
        }
        return process.state() == QProcess::Running;
    }

    bool end(QProcess& process)
    {
        storage::Connection::closeAllShared();
        if (::kill(pid_t(process.processId()), SIGTERM) != 0 || !process.waitForFinished(20000)) return false;
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

private slots:
    void initTestCase()
    {
        const QString root = qEnvironmentVariable("VELLORAN_INSTALL_ROOT");
        if (root.isEmpty()) QSKIP("run by installed.sh on an unpacked package");
        m_root = QDir(root);
        m_programFolder = m_root.filePath(QStringLiteral("usr/lib/velloran"));
    }

    void installsAsADesktopProgram()
    {
        for (const char* path :
             {"usr/lib/velloran/velloran", "usr/lib/velloran/Velloran.db", "usr/lib/velloran/Velloran.ini",
              "usr/lib/velloran/Definitions/Velloran Definitions.htm",
              "usr/share/applications/org.velloran.Velloran.desktop",
              "usr/share/metainfo/org.velloran.Velloran.metainfo.xml",
              "usr/share/icons/hicolor/48x48/apps/org.velloran.Velloran.png",
              "usr/share/icons/hicolor/256x256/apps/org.velloran.Velloran.png", "usr/share/doc/velloran/copyright"})
            QVERIFY2(QFileInfo(m_root.filePath(QLatin1String(path))).isFile(), path);
        const QFileInfo launcher(m_root.filePath(QStringLiteral("usr/bin/velloran")));
        QVERIFY(launcher.isSymLink());
        QCOMPARE(launcher.canonicalFilePath(),
                 QFileInfo(m_programFolder + QStringLiteral("/velloran")).canonicalFilePath());
        // The default bank is the sample bank, with nobody's progress in it.
        const storage::AppSettings settings = storage::AppSettings::load(m_programFolder);
        QVERIFY(!settings.databasePassword.isEmpty());
        const storage::ConnectString bank{settings.databasePath(), settings.databasePassword};
        QCOMPARE(scalar(bank, QStringLiteral("SELECT count(*) FROM Licensing")).toInt(), 0);
        QCOMPARE(scalar(bank, QStringLiteral("SELECT count(*) FROM Question WHERE PracticeQuestionAnswer IS NOT NULL"))
                     .toInt(),
                 0);
        storage::Connection::closeAllShared();
    }

    void keepsTheProgressInTheUsersDataFolder()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString dataFolder = home.filePath(QStringLiteral(".local/share/Velloran"));
        const storage::AppSettings settings = storage::AppSettings::load(m_programFolder);
        const storage::ConnectString userBank{dataFolder + QStringLiteral("/Velloran.db"), settings.databasePassword};
        const QStringList before = programFiles();

        // The first start copies the bank into the user's data folder, and locks that copy.
        QProcess first;
        QVERIFY(start(first, home.path(), userBank));
        QVERIFY(QFileInfo::exists(dataFolder + QStringLiteral("/Velloran.db.lock")));
        QVERIFY(end(first));
        QCOMPARE(programFiles(), before);

        // Answers given there are stored by the next run's Exit, in the same copy.
        {
            storage::Connection cn;
            QString error;
            QVERIFY2(cn.open(userBank, &error), qPrintable(error));
            QVERIFY2(
                cn.execute(QStringLiteral("UPDATE Question SET PracticeQuestionAnswer = 'B' WHERE ID IN (2, 3, 5)"),
                           &error),
                qPrintable(error));
            QVERIFY(cn.execute(QStringLiteral("DELETE FROM Licensing")));
        }
        storage::Connection::closeAllShared();
        QProcess second;
        QVERIFY(start(second, home.path(), userBank));
        QVERIFY(end(second));
        QCOMPARE(
            scalar(userBank, QStringLiteral("SELECT count(*) FROM Question WHERE SavedPracticeAnswer = 'B'")).toInt(),
            3);
        QVERIFY(!QFileInfo::exists(dataFolder + QStringLiteral("/Velloran.db.lock")));
        QCOMPARE(programFiles(), before);
        storage::Connection::closeAllShared();
    }
};

QTEST_GUILESS_MAIN(TestInstalled)
#include "test_installed.moc"
