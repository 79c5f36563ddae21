#include <QCheckBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "PracticeSession.h"
#include "forms/Module1.h"
#include "practice/frmAnswers.h"
#include "practice/frmQuestion.h"
#include "shell/frmHome.h"
#include "shell/frmMenu.h"
#include "shell/frmWhereToStart.h"
#include "storage/PracticeProgress.h"
#include "storage/Recordset.h"

using namespace Module1;

// Whatever way the user leaves and comes back (either Home, Part 1, Exit, the program killed, a practice test made
// and graded or left), no practice answer or mark is lost; and Erase Answers erases for good.
class TestProgressKeeping : public PracticeTestCase
{
    Q_OBJECT
    int m_question = 0;

    bool run(const QString& step)
    {
        using storage::PracticeProgress::Restore;
        using storage::PracticeProgress::SetAside;
        if (step == QLatin1String("answer C")) {
            s->openCategory(QStringLiteral("Property Ownership"));
            m_question = s->currentId();
            return clickText(Forms::get<frmAnswers>()->RichTextBox2, QStringLiteral("C)"));
        }
        if (step == QLatin1String("mark")) {
            s->openCategory(QStringLiteral("Property Ownership"));
            m_question = s->currentId();
            QTest::mouseClick(Forms::get<frmQuestion>()->Check1, Qt::LeftButton);
            return Forms::get<frmQuestion>()->Check1->isChecked();
        }
        if (step == QLatin1String("strip Home")) {
            Forms::get<frmMenu>()->Label1_Click(0);
            return Forms::loaded<frmHome>();
        }
        if (step == QLatin1String("menu Home")) {
            s->main->mnuHome_Click();
            return Forms::loaded<frmHome>();
        }
        if (step == QLatin1String("strip Erase")) {
            platform::MsgBoxSeam::script({platform::vbYes});
            Forms::get<frmMenu>()->Label1_Click(2);
            return true;
        }
        if (step == QLatin1String("Exit") || step == QLatin1String("kill")) {
            if (step == QLatin1String("Exit")) s->main->mnuExit_Click();
            // A killed program stores nothing: its windows and main window simply go away.
            Forms::unloadAll();
            Forms::flushDeleted();
            s->main.reset();
            ResetState();
            storage::Connection::closeAllShared();
            return s->start(15000, 10000);
        }
        if (step == QLatin1String("test") || step == QLatin1String("grade")) {
            storage::Connection cn;
            if (!cn.open(s->folder.connectString())) return false;
            TestMode = step == QLatin1String("test");
            return TestMode ? SetAside(cn) : Restore(cn);
        }
        if (step == QLatin1String("Part 1")) {
            // From wherever the program stands, the home page and its Part 1, as the user would reach them.
            Forms::unload<frmWhereToStart>();
            QuestionSet::UnloadPracticeWindows();
            Forms::show<frmHome>();
            return clickText(Forms::get<frmHome>()->Frame1[0]->text(), QStringLiteral("Part 1"));
        }
        qWarning("unknown step %s", qPrintable(step));
        return false;
    }

private slots:
    void init() { start(); }

    void cleanup() { endSession(); }

    void theBankFileAloneHoldsTheProgressSoonAfterAWrite_data()
    {
        QTest::addColumn<QString>("after");
        QTest::newRow("idle") << "idle";
        QTest::newRow("Home") << "strip Home";
    }

    void theBankFileAloneHoldsTheProgressSoonAfterAWrite()
    {
        QFETCH(QString, after);
        QVERIFY(run(QStringLiteral("answer C")));
        auto answerInFileAlone = [&] {
            // What a user who copies only Velloran.db would take along.
            QTemporaryDir copy;
            const QString path = copy.filePath(QStringLiteral("Velloran.db"));
            if (!QFile::copy(s->folder.databasePath(), path)) return QString();
            storage::Connection cn;
            storage::Recordset rs;
            if (!cn.open({path, QString()}) ||
                !rs.open(cn,
                         QStringLiteral("SELECT PracticeQuestionAnswer FROM Question WHERE ID = %1").arg(m_question)) ||
                rs.recordCount() == 0)
                return QString();
            const QString answer = rs.value(0).toString();
            rs.close();
            cn.close();
            storage::Connection::closeShared({path, QString()});
            return answer;
        };
        if (after == QLatin1String("idle"))
            QTRY_COMPARE_WITH_TIMEOUT(answerInFileAlone(), QStringLiteral("C"), 5000);
        else {
            QVERIFY(run(after));
            QCOMPARE(answerInFileAlone(), QStringLiteral("C"));
        }
    }

    void sequences_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("answer"); // "" = none
        QTest::addColumn<bool>("marked");
        auto row = [](const char* name, const QStringList& steps, const char* answer, bool marked = false) {
            QTest::newRow(name) << steps << QString::fromLatin1(answer) << marked;
        };
        row("strip Home, Part 1", {"answer C", "strip Home", "Part 1"}, "C");
        row("menu Home, Part 1", {"answer C", "menu Home", "Part 1"}, "C");
        row("killed, Part 1", {"answer C", "kill", "Part 1"}, "C");
        row("mark, killed, Part 1", {"mark", "kill", "Part 1"}, "", true);
        row("Exit, Part 1", {"answer C", "Exit", "Part 1"}, "C");
        row("Home twice, Part 1 twice", {"answer C", "menu Home", "Part 1", "strip Home", "Part 1"}, "C");
        row("test graded", {"answer C", "strip Home", "test", "grade", "Part 1"}, "C");
        row("test left by Home, then Exit", {"answer C", "strip Home", "test", "strip Home", "Exit", "Part 1"}, "C");
        row("test left by Home, then menu Home",
            {"answer C", "strip Home", "test", "strip Home", "menu Home", "Part 1"}, "C");
        row("killed during a test", {"answer C", "strip Home", "test", "kill", "Part 1"}, "C");
        row("a second test after a test left", {"answer C", "strip Home", "test", "test", "grade", "Part 1"}, "C");
        row("erase, Home, Part 1", {"answer C", "strip Erase", "strip Home", "Part 1"}, "");
        row("erase, Exit, Part 1", {"answer C", "strip Erase", "Exit", "Part 1"}, "");
        row("erase during a test, graded", {"answer C", "strip Home", "test", "strip Erase", "grade", "Part 1"}, "");
        row("erase during a test, left", {"answer C", "strip Home", "test", "strip Erase", "kill", "Part 1"}, "");
    }

    void sequences()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, answer);
        QFETCH(bool, marked);
        for (const QString& step : steps)
            QVERIFY2(run(step), qPrintable(step));
        QVERIFY(m_question > 0);
        const QVariant stored = s->folder.scalar(
            QStringLiteral("SELECT PracticeQuestionAnswer FROM Question WHERE ID = %1").arg(m_question));
        QCOMPARE(stored.isNull() ? QString() : stored.toString(), answer);
        QCOMPARE(
            s->folder
                .scalar(QStringLiteral("SELECT PracticeQuestionMarkedYN FROM Question WHERE ID = %1").arg(m_question))
                .toBool(),
            marked);
    }
};

QTEST_MAIN(TestProgressKeeping)
#include "test_progresskeeping.moc"
