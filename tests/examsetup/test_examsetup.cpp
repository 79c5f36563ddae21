#include <QTest>

#include "TestProgramFolder.h"
#include "examsetup/ExamSetup.h"
#include "storage/Connection.h"
#include "storage/Sql.h"

// The exam setup as the setup window, the start-up and the tests share it: the pool of each exam, the numbering,
// the numbered answers of a numbering service, and one transaction for all of it.
class TestExamSetup : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestProgramFolder> m_folder;
    storage::Connection m_cn;

    ExamSetup::StateExam state(const QString& name)
    {
        const auto found = ExamSetup::FindState(m_cn, name);
        return found ? *found : ExamSetup::StateExam{};
    }

    QString ids(const QString& where)
    {
        QStringList list;
        for (const QVariant& v : m_folder->column(QStringLiteral("SELECT ID FROM Question WHERE ") + where +
                                                  QStringLiteral(" ORDER BY ID")))
            list << v.toString();
        return list.join(u',');
    }

private slots:
    void init()
    {
        storage::Connection::closeAllShared();
        m_folder = std::make_unique<TestProgramFolder>();
        QVERIFY2(m_folder->isValid(), qPrintable(m_folder->errorString()));
        QVERIFY(m_folder->createSettingsRow());
        QVERIFY(m_cn.open(m_folder->connectString()));
    }

    void cleanup()
    {
        m_cn.close();
        storage::Connection::closeAllShared();
        m_folder.reset();
    }

    void stateListHoldsTheActiveStatesByName()
    {
        QVector<ExamSetup::StateExam> states;
        QVERIFY(ExamSetup::ReadStates(m_cn, &states));
        QStringList names;
        for (const auto& s : states)
            names << s.stateName;
        QCOMPARE(names, (QStringList{"--", "Alaska", "Nebraska", "Vermont"}));
        QVERIFY(!ExamSetup::FindState(m_cn, QStringLiteral("Ohio"))); // inactive
        QCOMPARE(state(QStringLiteral("nebraska")).tsName, QStringLiteral("Orvane"));
    }

    void poolQueryNamesTheExamsFlag_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<bool>("salesperson");
        QTest::addColumn<QString>("flag");
        QTest::newRow("salesperson") << "Brisden" << true << "Question.IsBrisdenSalesperson) = Yes";
        QTest::newRow("broker") << "Brisden" << false << "Question.IsBrisdenBroker) = Yes";
        QTest::newRow("Orvane broker") << "Orvane" << false << "Question.IsOrvaneBrokerQ) = Yes";
        QTest::newRow("Orvane salesperson") << "Orvane" << true << "Question.IsOrvaneSalesperson) = Yes";
    }

    void poolQueryNamesTheExamsFlag()
    {
        QFETCH(QString, service);
        QFETCH(bool, salesperson);
        QFETCH(QString, flag);
        const QString sql = ExamSetup::QuestionPoolSql(service, salesperson, 28);
        QVERIFY(sql.contains(flag));
        QVERIFY(sql.contains(QStringLiteral("(((Topic.StateID) = 28))")));
        QCOMPARE(ExamSetup::IsOrvaneBrokerPool(sql), service == QLatin1String("Orvane") && !salesperson);
    }

    void aServiceNameThatIsNoPlainNameNeverReachesSql_data()
    {
        QTest::addColumn<QString>("service");
        QTest::newRow("apostrophe") << "O'Brien";
        QTest::newRow("quote") << "Bris\"den";
        QTest::newRow("clause") << "X) = 1 Or 1=1) Or ((Question.IsX";
        QTest::newRow("blank") << "Two Words";
        QTest::newRow("empty") << "";
    }

    void aServiceNameThatIsNoPlainNameNeverReachesSql()
    {
        QFETCH(QString, service);
        QVERIFY(ExamSetup::QuestionPoolSql(service, true, 2).isEmpty());
        ExamSetup::StateExam s = state(QStringLiteral("Alaska"));
        s.tsName = service;
        QString error;
        QVERIFY(!ExamSetup::Store(m_cn, s, true, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(
            m_folder->scalar(QStringLiteral("SELECT count(*) FROM Question WHERE PracticeQuestionYN = True")).toInt(),
            0);
        QVERIFY(m_folder->scalar(QStringLiteral("SELECT AppCaption FROM Licensing")).isNull());
    }

    void storeMarksAndNumbersThePool_data()
    {
        QTest::addColumn<QString>("stateName");
        QTest::addColumn<bool>("salesperson");
        QTest::addColumn<QString>("pool");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("orvaneBroker");
        QTest::newRow("Alaska salesperson") << "Alaska" << true << "1,2,3,4,7,8,9,10,11,12,13"
                                            << "Velloran Brisden Real Estate Salesperson" << false;
        QTest::newRow("Nebraska broker") << "Nebraska" << false << "1,2,4,5,6,7,8,10,11,12,13,14,15,16,17,18,19,20,21"
                                         << "Velloran Orvane Real Estate Broker" << true;
        QTest::newRow("Vermont salesperson, numbered") << "Vermont" << true << "1,2,3,4,7,8,10,11,12,13"
                                                       << "Velloran Quillon Real Estate Salesperson" << false;
    }

    void storeMarksAndNumbersThePool()
    {
        QFETCH(QString, stateName);
        QFETCH(bool, salesperson);
        QFETCH(QString, pool);
        QFETCH(QString, caption);
        QFETCH(bool, orvaneBroker);
        const ExamSetup::StateExam s = state(stateName);
        QString error;
        const auto stored = ExamSetup::Store(m_cn, s, salesperson, &error);
        QVERIFY2(stored, qPrintable(error));
        QCOMPARE(stored->caption, caption);
        QCOMPARE(stored->orvaneBrokerExam, orvaneBroker);
        QCOMPARE(stored->numericQuestions, s.numericQuestions);
        QCOMPARE(stored->poolSize, int(pool.count(u',') + 1));
        QCOMPARE(ids(QStringLiteral("PracticeQuestionYN = True")), pool);
        // SQLite's planner learns the pool's size with it: how many questions the pool flag picks out.
        QCOMPARE(m_folder
                     ->scalar(QStringLiteral("SELECT stat FROM sqlite_stat1 WHERE idx = 'Question_PoolReference'"))
                     .toString()
                     .section(u' ', 0, 0),
                 m_folder->scalar(QStringLiteral("SELECT count(*) FROM Question")).toString());
        QCOMPARE(m_folder->scalar(QStringLiteral("SELECT AppCaption FROM Licensing")).toString(), caption);
        QCOMPARE(m_folder->scalar(QStringLiteral("SELECT StateID FROM Licensing")).toInt(), s.stateId);
        QCOMPARE(m_folder->scalar(QStringLiteral("SELECT IsSalesperson FROM Licensing")).toBool(), salesperson);
        QCOMPARE(ExamSetup::IsOrvaneBrokerPool(
                     m_folder->scalar(QStringLiteral("SELECT QuestionPool FROM Licensing")).toString()),
                 orvaneBroker);
        // Numbers run from 1 in each category (in each case of a simulation), in reference then ID order.
        QCOMPARE(
            m_folder->scalar(QStringLiteral("SELECT min(QuestionNo) FROM Question WHERE PracticeQuestionYN = True"))
                .toInt(),
            1);
        if (orvaneBroker) {
            QCOMPARE(ids(QStringLiteral("ID IN (19, 20, 21) AND QuestionNo = 1")), QStringLiteral("19,21"));
            QCOMPARE(ids(QStringLiteral("ID = 20 AND QuestionNo = 2")), QStringLiteral("20"));
        }
        // A numbering service's letters become numbers: A = 1 ... D = 4.
        if (s.numericQuestions) {
            QCOMPARE(m_folder->scalar(QStringLiteral("SELECT CorrectAnswer FROM Question WHERE ID = 1")).toString(),
                     QStringLiteral("2"));
            QCOMPARE(m_folder->scalar(QStringLiteral("SELECT CorrectAnswer FROM Question WHERE ID = 4")).toString(),
                     QStringLiteral("4"));
        } else {
            QCOMPARE(m_folder->scalar(QStringLiteral("SELECT CorrectAnswer FROM Question WHERE ID = 1")).toString(),
                     QStringLiteral("B"));
        }
    }

    void aFailureHalfwayLeavesNothingChanged()
    {
        // The eighth question written fails: the settings row and the first seven must not stay.
        QVERIFY(m_folder->exec(QStringLiteral("CREATE TRIGGER fail_pool BEFORE UPDATE OF QuestionNo ON Question "
                                              "WHEN NEW.ID = 11 BEGIN SELECT RAISE(ABORT, 'disk trouble'); END")));
        QString error;
        QVERIFY(!ExamSetup::Store(m_cn, state(QStringLiteral("Alaska")), true, &error));
        QVERIFY2(error.contains(QStringLiteral("disk trouble")), qPrintable(error));
        QCOMPARE(
            m_folder->scalar(QStringLiteral("SELECT count(*) FROM Question WHERE PracticeQuestionYN = True")).toInt(),
            0);
        QVERIFY(m_folder->scalar(QStringLiteral("SELECT AppCaption FROM Licensing")).isNull());
        QVERIFY(m_folder->scalar(QStringLiteral("SELECT QuestionPool FROM Licensing")).isNull());
        // The connection is usable afterwards, and a second try without the fault succeeds.
        QVERIFY(m_folder->exec(QStringLiteral("DROP TRIGGER fail_pool")));
        QVERIFY2(ExamSetup::Store(m_cn, state(QStringLiteral("Alaska")), true, &error), qPrintable(error));
        QCOMPARE(
            m_folder->scalar(QStringLiteral("SELECT count(*) FROM Question WHERE PracticeQuestionYN = True")).toInt(),
            11);
    }

    void withoutASettingsRowNothingIsMarked()
    {
        QVERIFY(m_folder->exec(QStringLiteral("DELETE FROM Licensing")));
        QString error;
        QVERIFY(!ExamSetup::Store(m_cn, state(QStringLiteral("Alaska")), true, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(
            m_folder->scalar(QStringLiteral("SELECT count(*) FROM Question WHERE PracticeQuestionYN = True")).toInt(),
            0);
    }
};

QTEST_GUILESS_MAIN(TestExamSetup)
#include "test_examsetup.moc"
