// The program's own SQL texts, run on the mini bank (tests/fixtures/mini/README.md has its figures), and the bank's
// stored queries and views.

#include <QTest>

#include "TestProgramFolder.h"
#include "storage/Connection.h"
#include "storage/Recordset.h"
#include "storage/Sql.h"

using storage::quoteText;

namespace {

// The question set sources, with a category name embedded as the program embeds it.
QString practiceSource(const QString& name)
{
    // Each apostrophe in the name is doubled so that a name like Owner's Rights and Duties stays
    // inside one SQL literal, as 'Owner''s Rights and Duties'. The copy is needed because
    // QString::replace changes its object and name is const. Rows come by topic, then reference
    // name, then QuestionNo, so Property Ownership gives 1 and 2 under Estates in Land before 4, 5
    // and 6 under Liens and Encumbrances.
    return "SELECT Topic.TopicType, Topic.TopicName, Reference.ReferenceName, Reference.ReferenceSection, Question.* "
           "FROM (Topic INNER JOIN Reference ON Topic.ID = Reference.TopicID) INNER JOIN Question ON Reference.ID = "
           "Question.ReferenceID Where (((Topic.TopicName) = '" +
           QString(name).replace("'", "''") +
           "') And ((Question.PracticeQuestionYN) = True))  ORDER BY Topic.TopicName, Reference.ReferenceName, "
           "PracticeQuestionYN, QuestionNo";
}

// Same topic and pool filter as practiceSource, with the joins nested the other way. It sorts only
// by ReferenceName, so the order within one reference is not fixed by the text; that is why its
// data row compares only ReferenceName.
QString resumeSource(const QString& name)
{
    return "SELECT Topic.TopicType, Topic.TopicName, Reference.ReferenceName, Reference.ReferenceSection, Question.* "
           "FROM Topic INNER JOIN (Reference INNER JOIN Question ON Reference.ID = Question.ReferenceID) ON Topic.ID = "
           "Reference.TopicID Where (((Topic.TopicName) = '" +
           QString(name).replace("'", "''") +
           "') And ((Question.PracticeQuestionYN) = True)) ORDER BY Reference.ReferenceName";
}

// The condition is pasted in before the parenthesis that closes the WHERE clause, so it must begin
// with " And" and keep its own parentheses balanced. An empty condition leaves the whole pool of
// the category. For example, " And (PracticeQuestionAnswer is null)" on Property Ownership leaves
// 4, 5 and 6, because init answered 1 and 2.
QString reviewSource(const QString& name, const QString& condition)
{
    return "SELECT Topic.TopicType, Topic.TopicName, Reference.ReferenceName, Reference.ReferenceSection, Question.* "
           "FROM Topic INNER JOIN (Reference INNER JOIN Question ON Reference.ID = Question.ReferenceID) ON Topic.ID = "
           "Reference.TopicID Where (((Topic.TopicName) = '" +
           QString(name).replace("'", "''") + "') " + "And ((Question.PracticeQuestionYN) = True)" + condition +
           ") ORDER BY QuestionNo";
}

// Selects questions across every topic by TestQuestionYN, not by category. The condition is
// spliced in before the final parenthesis, as in reviewSource. Sorting by TestQuestionNo gives the
// test's own order: init numbered 7, 15 and 2 as 1, 2 and 3, so the unfiltered review reads 7; 15;
// 2.
QString testReviewSource(const QString& condition)
{
    return "SELECT Topic.TopicType, Topic.TopicName, Reference.ReferenceName, Reference.ReferenceSection, Question.* "
           "FROM Topic INNER JOIN (Reference INNER JOIN Question ON Reference.ID = Question.ReferenceID) ON Topic.ID = "
           "Reference.TopicID Where " +
           QString("(((Question.TestQuestionYN) = True)") + condition + ") ORDER BY TestQuestionNo";
}

// own names a Topic column and fills both %1 places, in the select list and in GROUP BY, so both
// use the same column. Count(Question.ID) counts pool questions per topic. Because the joins are
// all inner, a topic without an ExamQuestionCounts row for the Licensing row's TestingServiceID
// drops out.
QString countQuery(const QString& own)
{
    return QString(
               "SELECT Topic.TopicType, Topic.TopicName, Reference.TopicID, ExamQuestionCounts.QuestionCount, "
               "Topic.%1 AS StateLawQuestionCount, Count(Question.ID) AS CountOfID FROM Topic INNER JOIN ((Licensing "
               "INNER JOIN (Reference INNER JOIN ExamQuestionCounts ON Reference.TopicID = "
               "ExamQuestionCounts.TopicID) ON Licensing.TestingServiceID = ExamQuestionCounts.TestingServiceID) "
               "INNER JOIN Question ON Reference.ID = Question.ReferenceID) ON Topic.ID = Reference.TopicID Where "
               "(((Question.PracticeQuestionYN) = True)) GROUP BY Topic.TopicType, Topic.TopicName, "
               "Reference.TopicID, ExamQuestionCounts.QuestionCount, Topic.%1 ORDER BY Topic.TopicName")
        .arg(own);
}

// Every question flagged for the open test, sorted by ID rather than by test number, so its row
// expects 2, 7, 15 with test numbers 3, 1, 2.
const char* const kTestSource =
    "SELECT Topic.TopicType, Topic.TopicName, Reference.ReferenceName, Reference.ReferenceSection, Question.* FROM "
    "Topic INNER JOIN (Reference INNER JOIN Question ON Reference.ID = Question.ReferenceID) ON Topic.ID = "
    "Reference.TopicID Where (((Question.TestQuestionYN) = True)) ORDER BY Question.ID";

// The practice progress columns, one row per question in ID order. Tests take this before and
// after storing, erasing and restoring, then compare the two whole results. The test answer
// columns are left out, so those comparisons judge practice progress only.
const char* const kProgress =
    "SELECT ID, PracticeQuestionAnswer, PracticeQuestionMarkedYN, PracticeFirstAnswer FROM Question ORDER BY ID";

} // namespace

// Each private slot is a Qt Test function. A slot ending in _data supplies the rows that the slot
// of the same name, without the suffix, runs once each.
class TestBankQueries : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init before each test function and before each of its data rows, so no row
    // sees another row's writes.
    void init();
    void cleanup();

    void programQueriesRun_data();
    void programQueriesRun();
    void results_data();
    void results();
    void resultsOfTheTest_data();
    void resultsOfTheTest();
    void storeEraseAndRestorePracticeProgress();
    void erasingLeavesTheSavedCopy();
    void storeAndRestoreSimulationProgress();
    void answersResetClearsOnlyChoices();
    void storedQueriesWriteOnlyWhatChanges_data();
    void storedQueriesWriteOnlyWhatChanges();
    void categoryWithApostrophe();
    void aBankOfAnEarlierBuildGetsTheFirstTryColumns();
    void aBankOfAnEarlierBuildGetsThePoolIndexes();

private:
    // Returns an error text in place of rows so that a failing query shows up inside the QCOMPARE
    // mismatch rather than as a separate failure.
    QString rowsAsText(const QString& sql, const QString& fields);
    // Owned by the test object, created in init and released in cleanup, so each run has its own
    // folder and bank.
    std::unique_ptr<TestProgramFolder> m_folder;
};

// Every test starts from the Nebraska broker's exam with a little progress:
// practice answers 1 = B (right, after a first try of A) and 2 = B (wrong at once), marks on 2 and 10, an open test of
// 7, 15 and 2 (numbered 1, 2, 3) with 7 answered right and 2 answered wrong, choice 2 (AnswerID 83) of scenario 21
// selected, and two graded tests.
void TestBankQueries::init()
{
    m_folder = std::make_unique<TestProgramFolder>();
    QVERIFY2(m_folder->isValid(), qPrintable(m_folder->errorString()));
    QVERIFY(m_folder->configureExam("Nebraska", false));
    QVERIFY(m_folder->exec("UPDATE Question SET PracticeQuestionAnswer = 'B' WHERE ID IN (1, 2)"));
    QVERIFY(m_folder->exec("UPDATE Question SET PracticeFirstAnswer = IIf(ID = 1, 'A', 'B') WHERE ID IN (1, 2)"));
    QVERIFY(m_folder->exec("UPDATE Question SET PracticeQuestionMarkedYN = True WHERE ID IN (2, 10)"));
    // The nested IIf maps ID 7 to 1 and ID 15 to 2; any other ID in the list, here only 2, gets 3.
    QVERIFY(m_folder->exec("UPDATE Question SET TestQuestionYN = True, TestQuestionNo = "
                           "IIf(ID = 7, 1, IIf(ID = 15, 2, 3)) WHERE ID IN (2, 7, 15)"));
    // Question 15 is left without a test answer, which is the case the "not answered" and "test
    // review: unanswered" rows rely on.
    QVERIFY(m_folder->exec("UPDATE Question SET TestQuestionAnswer = IIf(ID = 7, 'C', 'B') WHERE ID IN (2, 7)"));
    QVERIFY(m_folder->exec("UPDATE Broker_Answers SET UserSelected = True WHERE AnswerID = 83"));
    // The two Exam rows take IDs 1 and 2 in insertion order. The test history row reads them back
    // as 2 then 1, and ExamResults below points at ExamID 1.
    QVERIFY(m_folder->exec("INSERT INTO Exam (QuestionCnt, AnsweredCnt, CorrectCnt, ScorePct) VALUES (6, 0, 0, 0)"));
    QVERIFY(m_folder->exec("INSERT INTO Exam (QuestionCnt, AnsweredCnt, CorrectCnt, ScorePct) VALUES (6, 6, 3, 0.5)"));
    QVERIFY(
        m_folder->exec("INSERT INTO ExamResults (ExamID, TopicName, QuestionCnt, AnsweredCnt, CorrectCnt, ScorePct) "
                       "VALUES (1, 'Property Ownership', 2, 0, 0, 0), (1, 'Owner''s Rights and Duties', 1, 0, 0, 0)"));
}

void TestBankQueries::cleanup()
{
    // Releasing the folder here lets the next run's init build a new one.
    m_folder.reset();
}

// The rows of sql, each as its fields' values joined by "|".
QString TestBankQueries::rowsAsText(const QString& sql, const QString& fields)
{
    storage::Recordset rs;
    QString error;
    // The error text is returned rather than asserted, so the caller's comparison shows the
    // message.
    if (!rs.open(m_folder->connectString(), sql, &error)) return "error: " + error;
    QStringList rows;
    // An empty result skips the loop and yields an empty string.
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        QStringList values;
        // The field list is split on bare commas, so it must not contain spaces. The values of
        // each row are joined by "|" in the order the fields are given.
        for (const QString& field : fields.split(',')) {
            // A missing field ends the whole call with a text listing the fields that do exist, so
            // a misspelt name fails the comparison readably.
            if (!rs.hasField(field)) return "no field " + field + " in " + rs.fieldNames().join(',');
            // Flags read back as 0 or 1 through toString, which is why the expected texts write
            // booleans as digits.
            values << rs.value(field).toString();
        }
        rows << values.join('|');
    }
    return rows.join("; ");
}

void TestBankQueries::programQueriesRun_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QString>("expected"); // rows in order, "; " between rows, "|" between fields

    // The Licensing table holds the single settings row; its values come from init's configureExam
    // call.
    QTest::newRow("settings row") << "Select * From Licensing"
                                  << "AppCaption,IsSalesperson,TestingServiceID"
                                  << "Velloran Orvane Real Estate Broker|0|2";
    QTest::newRow("revision") << "Select SettingValue From Setting where ID =13"
                              << "SettingValue"
                              << "2026-01-15";
    // There is no ORDER BY, so this row pins the order in which the database returns rows, as its
    // name says. Topics of type 2 are left out, which excludes the simulation. A topic is kept
    // when its StateID is 0 or matches the Licensing StateID; 28 is Nebraska in the setup states
    // row.
    QTest::newRow("category list, in the database's order")
        << "SELECT Topic.TopicType, Topic.TopicName, Topic.StateID AS TopicStateID, Topic.TopicCode, Licensing.StateID "
           "AS MyStateID, Licensing.IsSalesperson, Licensing.TestingServiceID From Licensing, Topic WHERE "
           "(((Topic.TopicType)<>2) AND ((Topic.StateID)=0 Or (Topic.StateID)=[Licensing].[StateID]))"
        << "TopicName,TopicStateID,MyStateID"
        << "Introduction|0|28; Property Ownership|0|28; Owner's Rights and Duties|0|28; Contracts and Agency|0|28; "
           "Nebraska License Law|28|28";
    QTest::newRow("videos") << "Select * From VideosWebSite"
                            << "VideosPath"
                            << "https://videos.velloran.example/mini";
    // Question 2's choices, with AnswerIDs 5 to 8 numbered 1 to 4.
    QTest::newRow("choices of a question")
        << "SELECT Broker_Answers.* From Broker_Answers WHERE (((Broker_Answers.QuestionID)=2)) ORDER BY "
           "Broker_Answers.AnswerID"
        << "AnswerID,AnswerNo"
        << "5|1; 6|2; 7|3; 8|4";
    QTest::newRow("glossary") << "Select * From GlossaryTerm"
                              << "Term"
                              << "Fee simple; Lien; Bundle of rights; Owner`s title insurance; Agency; "
                                 "Listing agreement; Easement; Material fact";
    // The Property Ownership pool holds five questions across two references.
    QTest::newRow("practice source") << practiceSource("Property Ownership") << "ID,QuestionNo,ReferenceName"
                                     << "1|1|Estates in Land; 2|2|Estates in Land; 4|3|Liens and Encumbrances; "
                                        "5|4|Liens and Encumbrances; 6|5|Liens and Encumbrances";
    // Question 2 comes first here because this source sorts by ID, even though its test number is
    // 3.
    QTest::newRow("test source") << kTestSource << "ID,TopicName,TestQuestionNo"
                                 << "2|Property Ownership|3; 7|Owner's Rights and Duties|1; 15|Nebraska License Law|2";
    QTest::newRow("resume source") << resumeSource("Contracts and Agency") << "ReferenceName"
                                   << "Agency; Agency; Contracts; Contracts; Contracts";
    // HAVING filters on grouped columns, so the counts are per reference of the simulation topic.
    // Reference 7 holds questions 19 and 20, and reference 8 holds 21, which gives 7|2 and 8|1.
    QTest::newRow("scenario counts")
        << "SELECT Reference.ID, Count(Topic.ID) AS CountOfID FROM Topic INNER JOIN (Reference INNER JOIN Question ON "
           "Reference.ID = Question.ReferenceID) ON Topic.ID = Reference.TopicID GROUP BY Topic.TopicName, "
           "Question.PracticeQuestionYN, Reference.ID HAVING (((Topic.TopicName)='Listing a Rural Property') AND "
           "((Question.PracticeQuestionYN)=True)) ORDER BY Topic.TopicName, Question.PracticeQuestionYN"
        << "ID,CountOfID"
        << "7|2; 8|1";
    QTest::newRow("review: all") << reviewSource("Property Ownership", "") << "ID"
                                 << "1; 2; 4; 5; 6";
    QTest::newRow("review: unanswered") << reviewSource("Property Ownership", " And (PracticeQuestionAnswer is null)")
                                        << "ID"
                                        << "4; 5; 6";
    QTest::newRow("review: answered") << reviewSource("Property Ownership", " And (PracticeQuestionAnswer is not null)")
                                      << "ID"
                                      << "1; 2";
    // Only question 2 was answered wrongly; question 1's answer B matches, so it counts as right.
    QTest::newRow("review: missed") << reviewSource(
                                           "Property Ownership",
                                           " And (PracticeQuestionAnswer is not null) And (PracticeQuestionAnswer "
                                           "<> Question.CorrectAnswer)")
                                    << "ID"
                                    << "2";
    // Question 10 is also marked, but it lies in Contracts and Agency, so only 2 remains here.
    QTest::newRow("review: marked") << reviewSource("Property Ownership", " And (PracticeQuestionMarkedYN = True)")
                                    << "ID"
                                    << "2";
    QTest::newRow("test review: all") << testReviewSource("") << "ID"
                                      << "7; 15; 2";
    QTest::newRow("test review: unanswered") << testReviewSource(" AND (TestQuestionAnswer is null)") << "ID"
                                             << "15";
    QTest::newRow("test review: answered") << testReviewSource(" AND (TestQuestionAnswer is not null)") << "ID"
                                           << "7; 2";
    QTest::newRow("test review: missed")
        << testReviewSource(" AND (TestQuestionAnswer is not null) And (TestQuestionAnswer <> Question.CorrectAnswer)")
        << "ID"
        << "2";
    // Test review reads the practice mark column, because marks made during a test land there. Of
    // the test questions, only 2 is marked.
    QTest::newRow("test review: marked") << testReviewSource(" AND (PracticeQuestionMarkedYN = True)") << "ID"
                                         << "2";
    // The results view lists every topic, the simulation included, in name order.
    QTest::newRow("results") << "SELECT * From Application_Results"
                             << "TopicName"
                             << "Contracts and Agency; Listing a Rural Property; Nebraska License Law; "
                                "Owner's Rights and Duties; Property Ownership";
    // Only topics holding at least one test question appear: those of questions 2, 7 and 15.
    QTest::newRow("test results") << "SELECT * From Application_ResultsTest"
                                  << "TopicName"
                                  << "Nebraska License Law; Owner's Rights and Duties; Property Ownership";
    // For example, Property Ownership has 5 pool questions, an exam count of 2 and a salesperson
    // state-law count of 0. Nebraska License Law has an exam count of 0 but 2 state-law questions.
    QTest::newRow("salesperson counts")
        << countQuery("Exam_QuestionCount_Salesperson")
        << "TopicID,TopicName,QuestionCount,StateLawQuestionCount,CountOfID"
        << "4|Contracts and Agency|2|0|5; 5|Nebraska License Law|0|2|4; 3|Owner's Rights and Duties|1|0|2; "
           "2|Property Ownership|2|0|5";
    // The broker column gives Nebraska License Law a state-law count of 1, against 2 in the
    // salesperson column.
    QTest::newRow("broker counts") << countQuery("Exam_QuestionCount_Broker") << "TopicName,StateLawQuestionCount"
                                   << "Contracts and Agency|0; Nebraska License Law|1; Owner's Rights and Duties|0; "
                                      "Property Ownership|0";
    // Topic 3 is Owner's Rights and Duties, as the salesperson counts show. Question 7, already in
    // the open test, reads 1, while 8 reads 0.
    QTest::newRow("a category's pool for the test")
        << "SELECT Question.ID, Question.TestQuestionYN, Question.TestQuestionNo FROM Reference INNER JOIN Question ON "
           "Reference.ID = Question.ReferenceID Where (((Reference.TopicID) = 3) And ((Question.PracticeQuestionYN) = "
           "True)) ORDER BY Reference.ReferenceName"
        << "ID,TestQuestionYN"
        << "7|1; 8|0";
    // IDs come from the two inserts in init, newest first.
    QTest::newRow("test history") << "Select * From Exam Order by ID DESC"
                                  << "ID,QuestionCnt,ScorePct"
                                  << "2|6|0.5; 1|6|0";
    QTest::newRow("test report") << "Select * From ExamResults where ExamID = 1"
                                 << "TopicName,QuestionCnt"
                                 << "Property Ownership|2; Owner's Rights and Duties|1";
    QTest::newRow("simulation list") << "Select * from Topic Where TopicType = 2 Order by TopicName"
                                     << "ID,TopicName"
                                     << "6|Listing a Rural Property";
    // The IIf blanks the explanation of each unselected choice. After init only choice 2 (AnswerID
    // 83) is selected, so only its text shows.
    QTest::newRow("scenario choices with explanations")
        << "SELECT Broker_Answers.*, IIf([UserSelected]=True,[ExplanationText],'') AS Explanation From Broker_Answers "
           "Where (((Broker_Answers.QuestionID) = 21)) ORDER BY Broker_Answers.AnswerNo"
        << "AnswerNo,Explanation"
        << "1|; 2|Zoning decides whether a lot can be divided.; 3|; 4|";
    // PointValue may be negative, as choices 3 and 5 show. This is the per-scenario report,
    // limited to question 20.
    QTest::newRow("scenario report")
        << "SELECT Topic.TopicName, Reference.ReferenceName, Question.QuestionText, Question.ID, "
           "Broker_Answers.AnswerNo, "
           "Broker_Answers.AnswerText, Broker_Answers.ExplanationText, Broker_Answers.UserSelected, "
           "Broker_Answers.PointValue FROM Topic INNER JOIN (Reference INNER JOIN (Question INNER JOIN Broker_Answers "
           "ON Question.ID = Broker_Answers.QuestionID) ON Reference.ID = Question.ReferenceID) ON Topic.ID = "
           "Reference.TopicID Where (((Question.ID) = 20) And ((Question.ReferenceID) = 7)) ORDER BY "
           "Broker_Answers.AnswerNo"
        << "ID,AnswerNo,PointValue,ReferenceName"
        << "20|1|2|Case 1: The Hendricks Farm; 20|2|2|Case 1: The Hendricks Farm; 20|3|-1|Case 1: The Hendricks Farm; "
           "20|4|1|Case 1: The Hendricks Farm; 20|5|-2|Case 1: The Hendricks Farm";
    // The same columns for the whole of reference 7. Sorting by question, then choice number,
    // keeps each scenario's choices together.
    QTest::newRow("simulation report")
        << "SELECT Topic.TopicName, Reference.ReferenceName, Question.QuestionText, Question.ID, "
           "Broker_Answers.AnswerNo, "
           "Broker_Answers.AnswerText, Broker_Answers.ExplanationText, Broker_Answers.UserSelected, "
           "Broker_Answers.PointValue FROM ((Topic INNER JOIN Reference ON Topic.ID = Reference.TopicID) INNER JOIN "
           "Question ON Reference.ID = Question.ReferenceID) INNER JOIN Broker_Answers ON Question.ID = "
           "Broker_Answers.QuestionID Where (((Question.ReferenceID) = 7)) ORDER BY Question.ID, "
           "Broker_Answers.AnswerNo"
        << "ID,AnswerNo"
        << "19|1; 19|2; 19|3; 19|4; 20|1; 20|2; 20|3; 20|4; 20|5";
    // Only states and testing services that are both active appear, in name order, so "--" sorts
    // ahead of the letters.
    QTest::newRow("setup states")
        << "SELECT State.ID as StateID, State.StateName, State.IsSalesPerson, State.SalesPersonName, State.IsBroker, "
           "State.BrokerName, TestingService.ID as TestingServiceID, TestingService.TSName, "
           "TestingService.NumericQuestionsYN FROM TestingService INNER JOIN State ON TestingService.ID = "
           "State.TestingServiceID Where (((State.IsActive) = True) And ((TestingService.IsActive) = True)) ORDER BY "
           "State.StateName"
        << "StateID,StateName,IsSalesPerson,IsBroker,TestingServiceID,TSName,NumericQuestionsYN"
        << "60|--|0|0|1|Brisden|0; 2|Alaska|1|0|1|Brisden|0; 28|Nebraska|1|1|2|Orvane|0; 46|Vermont|1|1|3|Quillon|1";
    // The WHERE clause is an Or of two groups. Common topics (StateID 0) give only questions whose
    // IsOrvaneBrokerQ flag is set, while topics of state 28 give all their questions, whatever
    // that flag holds. Yes is the Access boolean word.
    QTest::newRow("question pool")
        << "SELECT Topic.TopicType, Topic.TopicName, Reference.ReferenceName, Question.ID, "
           "Question.PracticeQuestionYN, "
           "Question.QuestionNo, Question.CorrectAnswer FROM (Topic INNER JOIN Reference ON Topic.ID = "
           "Reference.TopicID) INNER JOIN Question ON Reference.ID = Question.ReferenceID Where (((Topic.StateID) = 0) "
           "And ((Question.IsOrvaneBrokerQ) = Yes)) Or (((Topic.StateID) = 28)) ORDER BY Topic.TopicName, "
           "Reference.ReferenceName, Question.ID"
        << "ID,QuestionNo"
        << "10|1; 11|2; 12|3; 13|4; 14|5; 19|1; 20|2; 21|1; 15|1; 16|2; 17|3; 18|4; 7|1; 8|2; 1|1; 2|2; 4|3; 5|4; 6|5";
}

void TestBankQueries::programQueriesRun()
{
    QFETCH(QString, sql);
    QFETCH(QString, fields);
    QFETCH(QString, expected);
    // Each text is written in Access dialect. Translating it must leave no True literal behind, or
    // SQLite would not see a boolean comparison.
    QVERIFY(!storage::translateAccessSql(sql).contains("True"));
    QCOMPARE(rowsAsText(sql, fields), expected);
}

void TestBankQueries::results_data()
{
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("counts"); // questions|answered|correct|missed|marked

    // Five pool questions. Answered are 1 and 2: 1 is right and 2 is missed. The one mark is on 2,
    // since 10 belongs to another topic.
    QTest::newRow("answered, right and wrong") << "Property Ownership"
                                               << "5|2|1|1|1";
    // The single mark is question 10's.
    QTest::newRow("nothing answered, one mark") << "Contracts and Agency"
                                                << "5|0|0|0|1";
    QTest::newRow("nothing at all") << "Owner's Rights and Duties"
                                    << "2|0|0|0|0";
    QTest::newRow("state topic") << "Nebraska License Law"
                                 << "4|0|0|0|0";
    // The three scenario questions are 19, 20 and 21. The test function answers 19 with Y, which
    // gives one answered and one correct.
    QTest::newRow("simulation, one scenario submitted") << "Listing a Rural Property"
                                                        << "3|1|1|0|0";
}

void TestBankQueries::results()
{
    QFETCH(QString, topic);
    QFETCH(QString, counts);
    // The update runs for every data row but only affects the simulation topic; the other topics'
    // counts do not include question 19.
    QVERIFY(m_folder->exec("UPDATE Question SET PracticeQuestionAnswer = 'Y' WHERE ID = 19"));
    const QString row = rowsAsText("SELECT * From Application_Results WHERE TopicName = " + quoteText(topic),
                                   "CountQuestions,CountAnswered,CountCorrect,CountMissed,CountMarked");
    QCOMPARE(row, counts);
    // A question outside the pool counts nowhere, whatever it holds.
    QVERIFY(m_folder->exec("UPDATE Question SET PracticeQuestionAnswer = 'A', PracticeQuestionMarkedYN = True "
                           "WHERE PracticeQuestionYN = False"));
    QCOMPARE(rowsAsText("SELECT * From Application_Results WHERE TopicName = " + quoteText(topic),
                        "CountQuestions,CountAnswered,CountCorrect,CountMissed,CountMarked"),
             counts);
}

void TestBankQueries::resultsOfTheTest_data()
{
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("counts");
    // Question 2 was answered B, which is wrong, and it carries a practice mark, so the test
    // counts read 1|1|0|1|1.
    QTest::newRow("answered wrong, marked in practice") << "Property Ownership"
                                                        << "1|1|0|1|1";
    QTest::newRow("answered right") << "Owner's Rights and Duties"
                                    << "1|1|1|0|0";
    // Question 15 is in the test but has no answer.
    QTest::newRow("not answered") << "Nebraska License Law"
                                  << "1|0|0|0|0";
}

void TestBankQueries::resultsOfTheTest()
{
    QFETCH(QString, topic);
    QFETCH(QString, counts);
    QCOMPARE(rowsAsText("SELECT * From Application_ResultsTest WHERE TopicName = " + quoteText(topic),
                        "CountQuestions,CountAnswered,CountCorrect,CountMissed,CountMarked"),
             counts);
}

void TestBankQueries::storeEraseAndRestorePracticeProgress()
{
    // Snapshot of the practice progress set up by init, to compare once grading puts it back.
    const QVector<QVariantList> before = m_folder->rows(kProgress);
    storage::Connection conn;
    QVERIFY(conn.open(m_folder->connectString()));
    QString error;
    // A new practice test: set the progress aside and start from nothing.
    QVERIFY2(conn.executeStored("Application_StorePart1", &error), qPrintable(error));
    QVERIFY2(conn.executeStored("Application_EraseAnswers", &error), qPrintable(error));
    // Erase must clear answers, marks, test flags, test numbers and first tries together; the
    // count is 0 only if none of these survive on any question.
    QCOMPARE(m_folder
                 ->scalar("SELECT count(*) FROM Question WHERE PracticeQuestionAnswer IS NOT NULL OR "
                          "TestQuestionAnswer IS NOT NULL OR PracticeQuestionMarkedYN = True OR TestQuestionYN = True "
                          "OR TestQuestionNo IS NOT NULL OR PracticeFirstAnswer IS NOT NULL")
                 .toInt(),
             0);
    // With no TestQuestionYN left, the test results view has no rows.
    QVERIFY(m_folder->rows("SELECT * From Application_ResultsTest").isEmpty()); // grading finds no questions
    // The test is taken: marks made during it land in the practice column.
    QVERIFY(m_folder->exec("UPDATE Question SET TestQuestionYN = True, TestQuestionNo = 1, TestQuestionAnswer = 'A', "
                           "PracticeQuestionMarkedYN = True WHERE ID = 4"));
    // Grading puts the practice progress back, exactly.
    QVERIFY2(conn.executeStored("Application_ReStorePart1", &error), qPrintable(error));
    // The mark placed on question 4 during the test is undone too, since the restore writes the
    // saved practice values back.
    QCOMPARE(m_folder->rows(kProgress), before);
    // The restore leaves the test answer in place, so grading can still read it.
    QCOMPARE(m_folder->scalar("SELECT TestQuestionAnswer FROM Question WHERE ID = 4").toString(), QString("A"));
}

void TestBankQueries::erasingLeavesTheSavedCopy()
{
    const QVector<QVariantList> before = m_folder->rows(kProgress);
    // exec is given a stored query's name here and in later tests, the same queries that
    // executeStored ran above.
    QVERIFY(m_folder->exec("Application_StorePart1"));
    QVERIFY(m_folder->exec("Application_EraseAnswers"));
    QVERIFY(m_folder->exec("UPDATE Question SET PracticeQuestionAnswer = 'D' WHERE ID = 5"));
    // Erasing again after the answer on 5 must not touch the saved copy, so the restore below
    // still returns init's progress.
    QVERIFY(m_folder->exec("Application_EraseAnswers"));
    QVERIFY(m_folder->exec("Application_ReStorePart1"));
    QCOMPARE(m_folder->rows(kProgress), before);
    // A second store replaces the saved copy.
    QVERIFY(m_folder->exec("Application_EraseAnswers"));
    // Stores the empty progress left by the erase, replacing the copy taken earlier. The restore
    // then overwrites question 5's D with null, leaving no answers at all.
    QVERIFY(m_folder->exec("Application_StorePart1"));
    QVERIFY(m_folder->exec("UPDATE Question SET PracticeQuestionAnswer = 'D' WHERE ID = 5"));
    QVERIFY(m_folder->exec("Application_ReStorePart1"));
    QCOMPARE(m_folder->scalar("SELECT count(*) FROM Question WHERE PracticeQuestionAnswer IS NOT NULL").toInt(), 0);
}

void TestBankQueries::storeAndRestoreSimulationProgress()
{
    const char* const choices = "SELECT AnswerID FROM Broker_Answers WHERE UserSelected = True ORDER BY AnswerID";
    // Together with AnswerID 83 from init, four choices are now selected.
    QVERIFY(m_folder->exec("UPDATE Broker_Answers SET UserSelected = True WHERE AnswerID IN (73, 77, 78)"));
    QVERIFY(m_folder->exec("UPDATE Question SET PracticeQuestionAnswer = 'Y' WHERE ID = 19"));
    // Home: both stores.
    QVERIFY(m_folder->exec("Application_StorePart1"));
    QVERIFY(m_folder->exec("Application_StoreBroker"));
    // Erase Answers from the main menu.
    QVERIFY(m_folder->exec("Application_EraseAnswers"));
    // Erasing practice answers does not clear the choices; this reset is the step that does, as
    // the checks below expect.
    QVERIFY(m_folder->exec("Application_Broker_AnswersReset"));
    QVERIFY(m_folder->column(choices).isEmpty());
    QVERIFY(m_folder->scalar("SELECT PracticeQuestionAnswer FROM Question WHERE ID = 19").isNull());
    // Opening Part 1 from the home page: both restores, practice first.
    QVERIFY(m_folder->exec("Application_ReStorePart1"));
    QVERIFY(m_folder->exec("Application_ReStoreBroker"));
    // Choice 83 was selected before the store, so it comes back with the three new ones.
    QCOMPARE(m_folder->column(choices), QVariantList({73, 77, 78, 83}));
    QCOMPARE(m_folder->scalar("SELECT PracticeQuestionAnswer FROM Question WHERE ID = 19").toString(), QString("Y"));
    // Question 20 was never answered, so restoring leaves it null.
    QVERIFY(m_folder->scalar("SELECT PracticeQuestionAnswer FROM Question WHERE ID = 20").isNull());
    QCOMPARE(m_folder->scalar("SELECT PracticeQuestionAnswer FROM Question WHERE ID = 1").toString(), QString("B"));

    // The simulation copy holds the scenarios' marks even when a later practice store saw them erased.
    QVERIFY(m_folder->exec("Application_EraseAnswers"));
    QVERIFY(m_folder->exec("Application_StorePart1"));
    QVERIFY(m_folder->exec("Application_ReStorePart1"));
    // Run after ReStorePart1, the simulation restore puts 19's Y back over the null. Question 1's
    // practice answer stays null, so this restore brings back scenario answers only.
    QVERIFY(m_folder->exec("Application_ReStoreBroker"));
    QCOMPARE(m_folder->scalar("SELECT PracticeQuestionAnswer FROM Question WHERE ID = 19").toString(), QString("Y"));
    QVERIFY(m_folder->scalar("SELECT PracticeQuestionAnswer FROM Question WHERE ID = 1").isNull());
}

void TestBankQueries::answersResetClearsOnlyChoices()
{
    // Selects every choice of scenario 20 and answers that question, so the reset has both choices
    // and a scenario answer to leave alone.
    QVERIFY(m_folder->exec("UPDATE Broker_Answers SET UserSelected = True WHERE QuestionID = 20"));
    QVERIFY(m_folder->exec("UPDATE Question SET PracticeQuestionAnswer = 'Y' WHERE ID = 20"));
    const QVector<QVariantList> before = m_folder->rows(kProgress);
    QVERIFY(m_folder->exec("Application_Broker_AnswersReset"));
    // No choice anywhere may stay selected, including 83 from init.
    QCOMPARE(m_folder->scalar("SELECT count(*) FROM Broker_Answers WHERE UserSelected <> False").toInt(), 0);
    // The question columns, 20's Y included, are unchanged by the reset.
    QCOMPARE(m_folder->rows(kProgress), before);
}

void TestBankQueries::categoryWithApostrophe()
{
    const QString name = "Owner's Rights and Duties";
    // Opens as a question set.
    storage::Recordset set;
    QString error;
    // The apostrophe is doubled by practiceSource. If it were not, the query would fail to open
    // rather than return the two questions.
    QVERIFY2(set.open(m_folder->connectString(), practiceSource(name), &error), qPrintable(error));
    QCOMPARE(set.recordCount(), 2);
    QCOMPARE(set.value("TopicName").toString(), name);
    // The same Recordset is reopened on another source; its count shows the earlier rows are gone.
    QVERIFY(set.open(m_folder->connectString(), resumeSource(name)));
    QCOMPARE(set.recordCount(), 2);
    // Is counted, and found among the results by a search text.
    storage::Recordset results;
    QVERIFY(results.open(m_folder->connectString(), "SELECT * From Application_Results"));
    // quoteText turns the name into a literal for the search text, in the same form the test uses
    // in WHERE clauses.
    QVERIFY(results.find("TopicName = " + quoteText(name)));
    QCOMPARE(results.value("CountQuestions").toInt(), 2);
    // Is stored as the last category and read back.
    QVERIFY(m_folder->createSettingsRow());
    storage::Recordset settings;
    QVERIFY(settings.open(m_folder->connectString(), "Select * From Licensing"));
    settings.setValue("LastCategory", name);
    settings.setValue("LastQuestionID", 8);
    // update writes the edited fields of the current row back to Licensing.
    QVERIFY2(settings.update(&error), qPrintable(error));
    // Requery reads the row back from the database, so the comparison checks what was stored, not
    // a held copy.
    QVERIFY(settings.requery());
    QCOMPARE(settings.value("LastCategory").toString(), name);
    // The update changed the existing row and did not add a second one.
    QCOMPARE(m_folder->scalar("SELECT count(*) FROM Licensing").toInt(), 1);
    QVERIFY(set.open(m_folder->connectString(), resumeSource(settings.value("LastCategory").toString())));
    // Question 8 belongs to this topic, so resuming at the stored question ID finds it.
    QVERIFY(set.find("ID = 8"));
}

// Each stored query writes only the rows it changes, so that a large bank is not rewritten whole for a few answers:
// the rows written are counted by a trigger.
void TestBankQueries::storedQueriesWriteOnlyWhatChanges_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("written");

    // Brings every Saved column, and every saved choice, into line with the current values, so a
    // later store or restore has nothing to write unless a row changes after this.
    const QString stored = "UPDATE Question SET SavedPracticeAnswer = PracticeQuestionAnswer, SavedPracticeMarkedYN = "
                           "PracticeQuestionMarkedYN, SavedBrokerAnswer = PracticeQuestionAnswer, "
                           "SavedPracticeFirstAnswer = PracticeFirstAnswer;"
                           "UPDATE Broker_Answers SET SavedUserSelected = UserSelected;";
    QTest::newRow("store, nothing new") << stored << "Application_StorePart1" << 0;
    // One changed answer on 2 and one new mark on 9 are two rows, so two writes.
    QTest::newRow("store, a new answer and a new mark")
        << stored + "UPDATE Question SET PracticeQuestionAnswer = 'C' WHERE ID = 2;"
                    "UPDATE Question SET PracticeQuestionMarkedYN = 1 WHERE ID = 9;"
        << "Application_StorePart1" << 2;
    // Two columns change on one row, and the trigger fires once per row, so one write.
    QTest::newRow("store, a new first answer")
        << stored + "UPDATE Question SET PracticeFirstAnswer = 'C', PracticeQuestionAnswer = 'C' WHERE ID = 5;"
        << "Application_StorePart1" << 1;
    QTest::newRow("restore, an answer changed")
        << stored + "UPDATE Question SET PracticeQuestionAnswer = 'C' WHERE ID = 1;"
        << "Application_ReStorePart1" << 1;
    // With no setup, init's progress is erased. Answers on 1 and 2, marks on 2 and 10, test
    // questions 2, 7 and 15, and first tries on 1 and 2 cover rows 1, 2, 7, 10 and 15, so five
    // writes.
    QTest::newRow("erase: the answered, marked and test questions") << QString() << "Application_EraseAnswers" << 5;
    // The setup already erased everything, so a second erase must find nothing to write.
    QTest::newRow("erase again") << "Application_EraseAnswers"
                                 << "Application_EraseAnswers" << 0;
    QTest::newRow("simulation store, a new choice")
        << stored + "UPDATE Broker_Answers SET UserSelected = 1 WHERE AnswerID = 74;"
        << "Application_StoreBroker" << 1;
    QTest::newRow("simulation restore, nothing new") << stored << "Application_ReStoreBroker" << 0;
    // After init only AnswerID 83 is selected, so the reset writes that one choice.
    QTest::newRow("choices reset") << stored << "Application_Broker_AnswersReset" << 1;
}

void TestBankQueries::storedQueriesWriteOnlyWhatChanges()
{
    QFETCH(QString, setup);
    QFETCH(QString, query);
    QFETCH(int, written);
    // An empty setup is skipped; otherwise its statements must succeed.
    QVERIFY(setup.isEmpty() || m_folder->exec(setup));
    // The triggers are created after the setup, so only the query under test is counted. Every
    // updated row of either table adds one Written row.
    QVERIFY(m_folder->exec("CREATE TABLE Written (RowID INTEGER);"
                           "CREATE TRIGGER QuestionWritten AFTER UPDATE ON Question BEGIN INSERT INTO Written VALUES "
                           "(NEW.ID); END;"
                           "CREATE TRIGGER ChoiceWritten AFTER UPDATE ON Broker_Answers BEGIN INSERT INTO Written "
                           "VALUES (NEW.AnswerID); END;"));
    QVERIFY(m_folder->exec(query));
    QCOMPARE(m_folder->scalar("SELECT count(*) FROM Written").toInt(), written);
}

// A bank made before the first practice answer was kept: its questions lack the two columns, and its store,
// restore and erase queries know nothing of them. Opened again, it gets both, keeps every answer, and its queries
// keep the first answers with the others.
void TestBankQueries::aBankOfAnEarlierBuildGetsTheFirstTryColumns()
{
    // The current CREATE TABLE text, from which the earlier definition is made by cutting out the
    // two columns.
    const QString created =
        m_folder->scalar("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'Question'").toString();
    // This must match the stored definition character for character; the check below ensures that
    // removing it leaves a definition without the new columns.
    const QString added = ", PracticeFirstAnswer TEXT COLLATE NOCASE, SavedPracticeFirstAnswer TEXT COLLATE NOCASE";
    QVERIFY(created.contains(added));
    QStringList earlier;
    // In table_info, field 1 is the column name; every column except the two first-try ones is
    // kept for the copy.
    for (const QVariantList& column : m_folder->rows("PRAGMA table_info(Question)"))
        if (!column[1].toString().contains("FirstAnswer")) earlier << column[1].toString();
    const QString columns = earlier.join(", ");
    // The table is rebuilt under the earlier definition and refilled from the renamed one, keeping
    // every row's other columns.
    QVERIFY(m_folder->exec("ALTER TABLE Question RENAME TO QuestionNow"));
    QVERIFY(m_folder->exec(QString(created).remove(added)));
    QVERIFY(m_folder->exec("INSERT INTO Question (" + columns + ") SELECT " + columns + " FROM QuestionNow"));
    QVERIFY(m_folder->exec("DROP TABLE QuestionNow"));
    // The store, restore and erase texts as a bank of that build holds them, without
    // PracticeFirstAnswer or its saved copy. Each pair is a StoredQuery name and its SqlText.
    const char* const earlierQueries[3][2] = {
        {"Application_StorePart1",
         "UPDATE Question SET SavedPracticeAnswer = PracticeQuestionAnswer, SavedPracticeMarkedYN = "
         "PracticeQuestionMarkedYN WHERE (SavedPracticeAnswer IS NOT PracticeQuestionAnswer COLLATE BINARY OR "
         "SavedPracticeMarkedYN <> PracticeQuestionMarkedYN);"},
        {"Application_ReStorePart1",
         "UPDATE Question SET PracticeQuestionAnswer = SavedPracticeAnswer, PracticeQuestionMarkedYN = "
         "SavedPracticeMarkedYN WHERE (SavedPracticeAnswer IS NOT PracticeQuestionAnswer COLLATE BINARY OR "
         "SavedPracticeMarkedYN <> PracticeQuestionMarkedYN);"},
        {"Application_EraseAnswers",
         "UPDATE Question SET PracticeQuestionAnswer = NULL, TestQuestionAnswer = NULL, PracticeQuestionMarkedYN = 0, "
         "TestQuestionYN = 0, TestQuestionNo = NULL WHERE (PracticeQuestionAnswer IS NOT NULL OR TestQuestionAnswer "
         "IS NOT NULL OR PracticeQuestionMarkedYN <> 0 OR TestQuestionYN <> 0 OR TestQuestionNo IS NOT NULL);"}};
    for (const auto& query : earlierQueries)
        QVERIFY(m_folder->exec(QString("UPDATE StoredQuery SET SqlText = %1 WHERE Name = %2")
                                   .arg(quoteText(query[1]), quoteText(query[0]))));
    const QVector<QVariantList> answers =
        m_folder->rows("SELECT ID, PracticeQuestionAnswer, PracticeQuestionMarkedYN FROM Question ORDER BY ID");
    // One progress row per question, so the comparison after the reopen covers the whole table.
    QCOMPARE(answers.size(), m_folder->scalar("SELECT count(*) FROM Question").toInt());

    // The shared connection is closed so that the next read opens the bank again; that fresh open
    // is expected to bring the new columns and queries.
    storage::Connection::closeShared(m_folder->connectString());
    QCOMPARE(m_folder->rows("SELECT ID, PracticeQuestionAnswer, PracticeQuestionMarkedYN FROM Question ORDER BY ID"),
             answers);
    // The added columns start empty on every question.
    QCOMPARE(m_folder
                 ->scalar("SELECT count(*) FROM Question WHERE PracticeFirstAnswer IS NOT NULL OR "
                          "SavedPracticeFirstAnswer IS NOT NULL")
                 .toInt(),
             0);
    // The upgraded queries carry the first answers: stored, erased for a test, put back, and erased for good.
    QVERIFY(m_folder->exec("UPDATE Question SET PracticeFirstAnswer = 'C' WHERE ID = 3"));
    QVERIFY(m_folder->exec("Application_StorePart1"));
    // If erase still used the earlier text, question 3's first try would survive; the null proves
    // the upgraded erase clears it.
    QVERIFY(m_folder->exec("Application_EraseAnswers"));
    QVERIFY(m_folder->scalar("SELECT PracticeFirstAnswer FROM Question WHERE ID = 3").isNull());
    // The upgraded store and restore carry the first try: C returns after the erase.
    QVERIFY(m_folder->exec("Application_ReStorePart1"));
    QCOMPARE(m_folder->scalar("SELECT PracticeFirstAnswer FROM Question WHERE ID = 3").toString(), QString("C"));
    QCOMPARE(m_folder->rows("SELECT ID, PracticeQuestionAnswer, PracticeQuestionMarkedYN FROM Question ORDER BY ID"),
             answers);
    // The same open also adds both of these indexes.
    QCOMPARE(m_folder
                 ->scalar("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name IN "
                          "('Question_PracticeUnsaved', 'Question_Progress')")
                 .toInt(),
             2);

    // Opened once more, the bank is left as it is.
    const QVariant schema = m_folder->scalar("SELECT group_concat(sql) FROM sqlite_master");
    storage::Connection::closeShared(m_folder->connectString());
    QCOMPARE(m_folder->scalar("SELECT group_concat(sql) FROM sqlite_master"), schema);
}

// A bank of an earlier build reads a category's pool question by question, through indexes on the pool flag alone.
// Opened again, it gets the indexes that read it reference by reference, and the statistics that tell SQLite the
// pool flag picks out many questions: the test generator's walk over a category then reads its references in name
// order and sorts nothing.
void TestBankQueries::aBankOfAnEarlierBuildGetsThePoolIndexes()
{
    // The test generator's walk over one category's pool, the same shape as the "a category's pool
    // for the test" row, here for topic 1.
    const QString walk = "EXPLAIN QUERY PLAN SELECT Question.ID, Question.TestQuestionYN, Question.TestQuestionNo "
                         "FROM Reference INNER JOIN Question ON Reference.ID = Question.ReferenceID WHERE "
                         "Reference.TopicID = 1 AND Question.PracticeQuestionYN = 1 ORDER BY Reference.ReferenceName";
    // The last column of each EXPLAIN QUERY PLAN row is its detail text. The steps are joined so
    // that they can be searched and printed on failure.
    const auto plan = [&] {
        QStringList steps;
        for (const QVariantList& row : m_folder->rows(walk)) steps << row.last().toString();
        return steps.join("; ");
    };
    // Indexes with null sql are the ones SQLite makes for constraints; they are left out, so only
    // named indexes are compared, in name order.
    const QString indexes = "SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master WHERE type = "
                            "'index' AND tbl_name IN ('Question', 'Reference') AND sql IS NOT NULL ORDER BY name)";
    const QVariant now = m_folder->scalar(indexes);
    // Turns the bank back into the earlier layout: the current indexes go, the pool-flag indexes
    // return, and the statistics table is dropped.
    const char* const earlierIndexes[] = {
        "DROP INDEX Reference_TopicName",
        "DROP INDEX Question_PoolReference",
        "CREATE INDEX Reference_TopicID ON Reference (TopicID)",
        "CREATE INDEX Question_PracticeQuestionYN ON Question (PracticeQuestionYN)",
        "CREATE INDEX Question_PoolReference ON Question (PracticeQuestionYN, ReferenceID, ID, TestQuestionYN, "
        "TestQuestionNo)",
        "DROP TABLE IF EXISTS sqlite_stat1",
    };
    for (const char* statement : earlierIndexes)
        QVERIFY2(m_folder->exec(statement), statement);
    // Confirms that the rollback really changed the index set, so the next comparison tests the
    // upgrade and not an unchanged bank.
    QVERIFY(m_folder->scalar(indexes) != now);

    storage::Connection::closeShared(m_folder->connectString());
    QCOMPARE(m_folder->scalar(indexes), now);
    // In sqlite_stat1 the stat text starts with the row count of the index. Casting reads that
    // leading integer, which must equal the number of questions.
    QCOMPARE(m_folder->scalar("SELECT CAST(stat AS INTEGER) FROM sqlite_stat1 WHERE idx = 'Question_PoolReference'"),
             m_folder->scalar("SELECT count(*) FROM Question"));
    // A TEMP B-TREE step would mean a sort. The walk must instead read references through
    // Reference_TopicName in name order.
    QVERIFY2(!plan().contains("TEMP B-TREE") && plan().contains("Reference_TopicName"), qPrintable(plan()));

    // Opened once more, the bank is left as it is.
    const QVariant schema = m_folder->scalar("SELECT group_concat(sql) FROM sqlite_master");
    // Reopening the bank must leave the upgraded schema as it is.
    storage::Connection::closeShared(m_folder->connectString());
    QCOMPARE(m_folder->scalar("SELECT group_concat(sql) FROM sqlite_master"), schema);
}

// Builds the test's main function without creating a GUI application object.
QTEST_GUILESS_MAIN(TestBankQueries)
#include "test_bankqueries.moc"
