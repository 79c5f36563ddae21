#include <QTest>

#include "TestProgramFolder.h"
#include "examsetup/BankUpdate.h"
#include "storage/Connection.h"

// A newer bank takes the user's progress by question and choice text: answers follow their choices, marks, saved
// copies, simulation selections, graded tests and the settings row come over, and a failure changes nothing. The
// two fixture banks and what differs between them: tests/fixtures/revision-old/README.md.
class TestBankUpdate : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestProgramFolder> m_old;
    std::unique_ptr<TestProgramFolder> m_new;
    BankUpdate::Summary m_summary;

    bool carry(QString* error = nullptr)
    {
        storage::Connection::closeAllShared();
        m_summary = {};
        QString local;
        const bool ok = BankUpdate::CarryProgress(m_old->connectString(), m_new->connectString(), &m_summary,
                                                  error ? error : &local);
        storage::Connection::closeAllShared();
        return ok;
    }

    QVariant newValue(const QString& column, int id)
    {
        return m_new->scalar(QStringLiteral("SELECT %1 FROM Question WHERE ID = %2").arg(column).arg(id));
    }

private slots:
    void init()
    {
        storage::Connection::closeAllShared();
        m_old = std::make_unique<TestProgramFolder>(QStringLiteral("revision-old"));
        m_new = std::make_unique<TestProgramFolder>(QStringLiteral("revision-new"));
        QVERIFY2(m_old->isValid(), qPrintable(m_old->errorString()));
        QVERIFY2(m_new->isValid(), qPrintable(m_new->errorString()));
    }

    void cleanup()
    {
        storage::Connection::closeAllShared();
        m_old.reset();
        m_new.reset();
    }

    void answersFollowTheirChoices_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("labels"); // the four choices' labels of the service
        QTest::newRow("lettered choices") << "Alaska" << QStringList{"A", "B", "C", "D"};
        QTest::newRow("numbered choices") << "Vermont" << QStringList{"1", "2", "3", "4"};
    }

    void answersFollowTheirChoices()
    {
        QFETCH(QString, state);
        QFETCH(QStringList, labels);
        QVERIFY(m_old->configureExam(state, true));
        const auto set = [&](int id, const QString& column, const QString& label) {
            return m_old->exec(
                QStringLiteral("UPDATE Question SET %1 = '%2' WHERE ID = %3").arg(column, label).arg(id));
        };
        // "A fee simple estate" (old B, new D); its saved copy "A life estate" (old A, new B).
        QVERIFY(set(1, QStringLiteral("PracticeQuestionAnswer"), labels[1]));
        QVERIFY(set(1, QStringLiteral("SavedPracticeAnswer"), labels[0]));
        QVERIFY(set(2, QStringLiteral("PracticeQuestionAnswer"), labels[2])); // unchanged question
        QVERIFY(set(3, QStringLiteral("PracticeQuestionAnswer"), labels[0])); // a question the new bank lacks
        QVERIFY(set(6, QStringLiteral("PracticeQuestionAnswer"), labels[2])); // "A recording": no longer offered
        QVERIFY(m_old->exec(QStringLiteral("UPDATE Question SET PracticeQuestionMarkedYN = 1 WHERE ID IN (3, 4)")));

        QVERIFY(carry());
        QCOMPARE(newValue(QStringLiteral("PracticeQuestionAnswer"), 2).toString(), labels[3]);
        QCOMPARE(newValue(QStringLiteral("SavedPracticeAnswer"), 2).toString(), labels[1]);
        QCOMPARE(newValue(QStringLiteral("PracticeQuestionAnswer"), 3).toString(), labels[2]);
        QVERIFY(newValue(QStringLiteral("PracticeQuestionAnswer"), 6).isNull());
        QCOMPARE(newValue(QStringLiteral("PracticeQuestionMarkedYN"), 4).toInt(), 1);
        // The new first question was never answered, and nothing else was.
        QCOMPARE(m_new
                     ->scalar(QStringLiteral("SELECT count(*) FROM Question WHERE PracticeQuestionAnswer IS NOT NULL "
                                             "OR PracticeQuestionMarkedYN <> 0"))
                     .toInt(),
                 3);
        QCOMPARE(m_summary.questionsLeft, 1);
        QCOMPARE(m_summary.questionsCarried, 4);
        // The exam is stored again on the new bank: its pool takes the new question, in the service's labels.
        QCOMPARE(m_new->scalar(QStringLiteral("SELECT count(*) FROM Question WHERE PracticeQuestionYN = 1")).toInt(),
                 6);
        QCOMPARE(newValue(QStringLiteral("CorrectAnswer"), 1).toString(), labels[2]);
        QCOMPARE(newValue(QStringLiteral("QuestionNo"), 1).toInt(), 1);
    }

    void settingsRowPointsAtTheNewBank()
    {
        QVERIFY(m_old->configureExam(QStringLiteral("Nebraska"), false));
        QVERIFY(m_old->exec(QStringLiteral("UPDATE Licensing SET LastQuestionID = 2, LastCategory = 'Property "
                                           "Ownership', ProgressSetAsideYN = 1")));
        QVERIFY(carry());
        const QVector<QVariantList> row = m_new->rows(QStringLiteral(
            "SELECT StateID, IsSalesperson, AppCaption, LastQuestionID, LastCategory, ProgressSetAsideYN, "
            "AboutVersionInfo, AboutEMail FROM Licensing"));
        QCOMPARE(row.size(), 1);
        QCOMPARE(row[0][0].toInt(), 28);
        QCOMPARE(row[0][1].toInt(), 0);
        QCOMPARE(row[0][2].toString(), m_old->scalar(QStringLiteral("SELECT AppCaption FROM Licensing")).toString());
        QCOMPARE(row[0][3].toInt(), 3); // "Whose life measures a life estate?" moved from 2 to 3
        QCOMPARE(row[0][4].toString(), QStringLiteral("Property Ownership"));
        QCOMPARE(row[0][5].toInt(), 1);
        QVERIFY2(row[0][6].toString().contains(QStringLiteral("Database Revision: 2026-06-01")),
                 qPrintable(row[0][6].toString()));
        QCOMPARE(row[0][7].toString(), QStringLiteral("support@velloran.example"));
        // The broker's pool with the simulation.
        QCOMPARE(m_new->scalar(QStringLiteral("SELECT count(*) FROM Question WHERE PracticeQuestionYN = 1")).toInt(),
                 8);
    }

    void lastQuestionGoneStartsAtHome()
    {
        QVERIFY(m_old->configureExam(QStringLiteral("Alaska"), true));
        QVERIFY(m_old->exec(
            QStringLiteral("UPDATE Licensing SET LastQuestionID = 3, LastCategory = 'Property Ownership'")));
        QVERIFY(carry());
        QCOMPARE(m_new->scalar(QStringLiteral("SELECT LastQuestionID FROM Licensing")).toInt(), 0);
        QCOMPARE(m_new->scalar(QStringLiteral("SELECT LastCategory FROM Licensing")).toString(), QString());
    }

    void simulationSelectionsFollowTheirChoices()
    {
        QVERIFY(m_old->configureExam(QStringLiteral("Nebraska"), false));
        // Scenario 7 submitted with "Disclose the tank" (25, new 26); scenario 8 with "Order a title report" (29) and
        // "Block the lane" (31, gone); the saved copy of scenario 8 holds "Disclose the lane" (30).
        QVERIFY(
            m_old->exec(QStringLiteral("UPDATE Broker_Answers SET UserSelected = 1 WHERE AnswerID IN (25, 29, 31)")));
        QVERIFY(m_old->exec(QStringLiteral("UPDATE Broker_Answers SET SavedUserSelected = 1 WHERE AnswerID = 30")));
        QVERIFY(m_old->exec(QStringLiteral("UPDATE Question SET PracticeQuestionAnswer = 'Y', SavedBrokerAnswer = 'Y' "
                                           "WHERE ID IN (7, 8)")));
        QVERIFY(carry());
        QCOMPARE(m_new->column(QStringLiteral("SELECT AnswerID FROM Broker_Answers WHERE UserSelected = 1 ORDER BY 1")),
                 (QVariantList{26, 29}));
        QCOMPARE(m_new->column(QStringLiteral("SELECT AnswerID FROM Broker_Answers WHERE SavedUserSelected = 1")),
                 (QVariantList{30}));
        QCOMPARE(m_new->column(QStringLiteral("SELECT ID FROM Question WHERE PracticeQuestionAnswer = 'Y' AND "
                                              "SavedBrokerAnswer = 'Y' ORDER BY 1")),
                 (QVariantList{7, 8}));
        QCOMPARE(m_summary.choicesLeft, 1);
    }

    void gradedTestsComeOverWhole()
    {
        QVERIFY(m_old->exec(QStringLiteral("INSERT INTO Exam (ID, FinishDate, QuestionCnt, AnsweredCnt, CorrectCnt, "
                                           "ScorePct) VALUES (4, '2026-03-02 10:15:00', 5, 5, 4, 0.8), "
                                           "(7, '2026-04-09 18:40:00', 5, 3, 1, 0.2)")));
        QVERIFY(m_old->exec(QStringLiteral("INSERT INTO ExamResults (ExamID, TopicName, QuestionCnt, AnsweredCnt, "
                                           "CorrectCnt, ScorePct) VALUES (4, 'Contracts', 2, 2, 2, 1.0), "
                                           "(4, 'Property Ownership', 3, 3, 2, 0.667), (7, 'Contracts', 2, 1, 0, 0)")));
        QVERIFY(carry());
        const QString exams = QStringLiteral("SELECT ID, FinishDate, QuestionCnt, AnsweredCnt, CorrectCnt, ScorePct "
                                             "FROM Exam ORDER BY ID");
        const QString results = QStringLiteral("SELECT * FROM ExamResults ORDER BY ExamID, TopicName");
        QCOMPARE(m_new->rows(exams), m_old->rows(exams));
        QCOMPARE(m_new->rows(results), m_old->rows(results));
        QCOMPARE(m_summary.testsCarried, 2);
    }

    void testInProgressComesOverOnlyWhole_data()
    {
        QTest::addColumn<QString>("testQuestions");
        QTest::addColumn<bool>("carried");
        QTest::newRow("every question in the new bank") << "1, 5" << true;
        QTest::newRow("a question the new bank lacks") << "1, 3, 5" << false;
    }

    void testInProgressComesOverOnlyWhole()
    {
        QFETCH(QString, testQuestions);
        QFETCH(bool, carried);
        QVERIFY(m_old->exec(QStringLiteral("UPDATE Question SET TestQuestionYN = 1, TestQuestionNo = ID, "
                                           "TestQuestionAnswer = 'A' WHERE ID IN (%1)")
                                .arg(testQuestions)));
        QVERIFY(carry());
        const QVector<QVariantList> test =
            m_new->rows(QStringLiteral("SELECT ID, TestQuestionNo, TestQuestionAnswer FROM Question WHERE "
                                       "TestQuestionYN = 1 OR TestQuestionNo IS NOT NULL OR TestQuestionAnswer IS NOT "
                                       "NULL ORDER BY ID"));
        if (carried) {
            // Question 1's "A life estate" is B in the new bank.
            QCOMPARE(test, (QVector<QVariantList>{{2, 1, "B"}, {5, 5, "A"}}));
        } else {
            QVERIFY(test.isEmpty());
        }
        QCOMPARE(m_summary.testDropped, !carried);
    }

    void progressColumnsOfALaterProgramComeOverWhenBothBanksHaveThem()
    {
        QVERIFY(m_old->exec(QStringLiteral("ALTER TABLE Question ADD COLUMN FirstTryAnswer TEXT")));
        QVERIFY(m_old->exec(QStringLiteral("ALTER TABLE Question ADD COLUMN ReviewNote TEXT")));
        QVERIFY(m_new->exec(QStringLiteral("ALTER TABLE Question ADD COLUMN FirstTryAnswer TEXT")));
        QVERIFY(m_old->exec(QStringLiteral("UPDATE Question SET FirstTryAnswer = 'A', ReviewNote = 'x' WHERE ID = 1")));
        QVERIFY(carry());
        QCOMPARE(newValue(QStringLiteral("FirstTryAnswer"), 2).toString(), QStringLiteral("B"));
    }

    void aFailureLeavesTheNewBankAsItWas()
    {
        QVERIFY(m_old->configureExam(QStringLiteral("Alaska"), true));
        QVERIFY(m_old->exec(QStringLiteral("UPDATE Question SET PracticeQuestionAnswer = 'B' WHERE ID = 1")));
        QVERIFY(m_old->exec(QStringLiteral("INSERT INTO Exam (ID, QuestionCnt) VALUES (1, 5)")));
        // A bank whose graded tests cannot be written: everything written before that is undone.
        QVERIFY(m_new->exec(QStringLiteral("DROP TABLE Exam")));
        QString error;
        QVERIFY(!carry(&error));
        QVERIFY2(error.contains(QStringLiteral("Exam")), qPrintable(error));
        QCOMPARE(m_new->scalar(QStringLiteral("SELECT count(*) FROM Question WHERE PracticeQuestionAnswer IS NOT NULL"))
                     .toInt(),
                 0);
        QCOMPARE(m_new->scalar(QStringLiteral("SELECT count(*) FROM Licensing")).toInt(), 0);
        // The old bank is only read.
        QCOMPARE(m_old->scalar(QStringLiteral("SELECT PracticeQuestionAnswer FROM Question WHERE ID = 1")).toString(),
                 QStringLiteral("B"));
    }
};

QTEST_GUILESS_MAIN(TestBankUpdate)
#include "test_bankupdate.moc"
