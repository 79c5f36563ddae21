#include <QTest>

#include "storage/Sql.h"

using storage::quoteText;
using storage::translateAccessSql;

class TestSql : public QObject
{
    Q_OBJECT
private slots:
    void translates_data();
    void translates();
    void quotesText_data();
    void quotesText();
    void comparedNumbersBecomeParameters_data();
    void comparedNumbersBecomeParameters();
    void keySetQueries_data();
    void keySetQueries();
};

void TestSql::translates_data()
{
    QTest::addColumn<QString>("access");
    QTest::addColumn<QString>("sqlite");

    QTest::newRow("True") << "SELECT * FROM Question WHERE PracticeQuestionYN = True"
                          << "SELECT * FROM Question WHERE PracticeQuestionYN = 1";
    QTest::newRow("False, any case") << "WHERE (x = false) OR (y=FALSE)"
                                     << "WHERE (x = 0) OR (y=0)";
    QTest::newRow("Yes after a parenthesis") << "((Question.IsOrvaneBrokerQ) = Yes)) Or"
                                             << "((Question.IsOrvaneBrokerQ) = 1)) Or";
    QTest::newRow("No") << "WHERE IsActive = No"
                        << "WHERE IsActive = 0";
    QTest::newRow("column ending in YN stays") << "SELECT NumericQuestionsYN, Notes, Yesterday FROM T"
                                               << "SELECT NumericQuestionsYN, Notes, Yesterday FROM T";
    QTest::newRow("text literal stays") << "WHERE TopicName = 'Yes' AND Term = 'True or No'"
                                        << "WHERE TopicName = 'Yes' AND Term = 'True or No'";
    QTest::newRow("doubled quote stays") << "WHERE TopicName = 'Owner''s Rights' AND x = True"
                                         << "WHERE TopicName = 'Owner''s Rights' AND x = 1";
    QTest::newRow("double-quoted text") << "WHERE Term = \"Buyer's agent\""
                                        << "WHERE Term = 'Buyer''s agent'";
    QTest::newRow("qualified name stays") << "SELECT T.Yes, No.x FROM T"
                                          << "SELECT T.Yes, No.x FROM T";
    QTest::newRow("bracketed names stay") << "WHERE [Licensing].[StateID] = 1 AND [Yes] = True"
                                          << "WHERE [Licensing].[StateID] = 1 AND [Yes] = 1";
    QTest::newRow("IIf") << "SELECT IIf([UserSelected]=True,[ExplanationText],'') AS Explanation"
                         << "SELECT (CASE WHEN [UserSelected]=1 THEN [ExplanationText] ELSE '' END) AS Explanation";
    QTest::newRow("nested IIf, commas inside") << "iif(a > 0, IIf(b, 'x, y', max(1, 2)), 'z')"
                                               << "(CASE WHEN a > 0 THEN (CASE WHEN b THEN 'x, y' ELSE max(1, 2) END) "
                                                  "ELSE 'z' END)";
    QTest::newRow("ampersand joins text") << "SELECT TopicName & ' (' & TopicCode & ')'"
                                          << "SELECT TopicName || ' (' || TopicCode || ')'";
    QTest::newRow("ampersand in text stays") << "WHERE x = 'A & B'"
                                             << "WHERE x = 'A & B'";
    QTest::newRow("is null") << "And (PracticeQuestionAnswer is not null)"
                             << "And (PracticeQuestionAnswer is not null)";
    QTest::newRow("left join left alone")
        << "FROM A LEFT JOIN (B INNER JOIN C ON B.x = C.x) ON A.y = B.y WHERE z = True"
        << "FROM A LEFT JOIN (B INNER JOIN C ON B.x = C.x) ON A.y = B.y WHERE z = 1";
}

void TestSql::translates()
{
    QFETCH(QString, access);
    QFETCH(QString, sqlite);
    QCOMPARE(translateAccessSql(access), sqlite);
}

void TestSql::quotesText_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("plain") << "Contracts"
                           << "'Contracts'";
    QTest::newRow("apostrophe") << "Owner's Rights"
                                << "'Owner''s Rights'";
    QTest::newRow("two apostrophes") << "''"
                                     << "''''''";
    QTest::newRow("empty") << ""
                           << "''";
}

void TestSql::quotesText()
{
    QFETCH(QString, value);
    QFETCH(QString, quoted);
    QCOMPARE(quoteText(value), quoted);
}

void TestSql::comparedNumbersBecomeParameters_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("parameterized");
    QTest::addColumn<QList<qint64>>("values");
    QTest::newRow("a question's choices")
        << "SELECT * From Broker_Answers WHERE (((Broker_Answers.QuestionID)=123)) ORDER BY Broker_Answers.AnswerID"
        << "SELECT * From Broker_Answers WHERE (((Broker_Answers.QuestionID)=?)) ORDER BY Broker_Answers.AnswerID"
        << QList<qint64>{123};
    QTest::newRow("spaces, several, a flag") << "WHERE ID = 7 AND TopicID =  12 AND PracticeQuestionYN = 1"
                                              << "WHERE ID = ? AND TopicID =  ? AND PracticeQuestionYN = ?"
                                              << QList<qint64>{7, 12, 1};
    QTest::newRow("other comparisons stay") << "WHERE a <= 5 AND b >= 6 AND c != 7 AND d <> 8 AND e == 9 AND f < 1"
                                            << "WHERE a <= 5 AND b >= 6 AND c != 7 AND d <> 8 AND e == 9 AND f < 1"
                                            << QList<qint64>{};
    QTest::newRow("not whole numbers") << "WHERE a = 1.5 AND b = -2 AND c = 3e4 AND d = 0x10"
                                       << "WHERE a = 1.5 AND b = -2 AND c = 3e4 AND d = 0x10" << QList<qint64>{};
    QTest::newRow("inside quotes and names")
        << "WHERE Name = 'x = 5' AND \"a=6\" = 6 AND [b=7] = 7 AND T = 'it''s = 8'"
        << "WHERE Name = 'x = 5' AND \"a=6\" = ? AND [b=7] = ? AND T = 'it''s = 8'" << QList<qint64>{6, 7};
    QTest::newRow("order, limit and a case stay") << "SELECT (CASE WHEN ID = 4 THEN 1 ELSE 2 END) ORDER BY 1 LIMIT 3"
                                                  << "SELECT (CASE WHEN ID = ? THEN 1 ELSE 2 END) ORDER BY 1 LIMIT 3"
                                                  << QList<qint64>{4};
    QTest::newRow("too long to fit") << "WHERE ID = 1234567890123456789" << "WHERE ID = 1234567890123456789"
                                     << QList<qint64>{};
    QTest::newRow("the largest kept") << "WHERE ID=999999999999999999" << "WHERE ID=?"
                                      << QList<qint64>{999999999999999999LL};
}

// A read that differs from another only in the row it compares with is prepared once: the number becomes a
// parameter. Nothing else may change meaning.
void TestSql::comparedNumbersBecomeParameters()
{
    QFETCH(QString, sql);
    QFETCH(QString, parameterized);
    QFETCH(QList<qint64>, values);
    QVector<qint64> found;
    QCOMPARE(storage::parameterizeComparedNumbers(sql, &found), parameterized);
    QCOMPARE(found, values);
}

void TestSql::keySetQueries_data()
{
    QTest::addColumn<QString>("access");
    QTest::addColumn<QStringList>("tables");
    QTest::addColumn<QString>("keys"); // empty: not read by key
    QTest::addColumn<QString>("row");

    QTest::newRow("one table") << "SELECT * FROM Topic ORDER BY TopicName" << QStringList{"Topic"}
                               << "SELECT [Topic].rowid FROM Topic ORDER BY TopicName"
                               << "SELECT * FROM Topic WHERE [Topic].rowid IS ?";
    QTest::newRow("nested joins, translated")
        << "SELECT Reference.ReferenceName, Question.* FROM Topic INNER JOIN (Reference INNER JOIN Question ON "
           "Reference.ID = Question.ReferenceID) ON Topic.ID = Reference.TopicID Where (((Topic.TopicName) = "
           "\"Owner's Rights\") And ((Question.PracticeQuestionYN) = True)) ORDER BY QuestionNo;"
        << QStringList{"Reference", "Question"}
        << "SELECT [Reference].rowid, [Question].rowid FROM Topic INNER JOIN Reference INNER JOIN Question ON "
           "(Reference.ID = Question.ReferenceID) AND (Topic.ID = Reference.TopicID) Where (((Topic.TopicName) = "
           "'Owner''s Rights') And ((Question.PracticeQuestionYN) = 1)) ORDER BY QuestionNo;"
        << "SELECT Reference.ReferenceName, Question.* FROM Topic INNER JOIN Reference INNER JOIN Question ON "
           "(Reference.ID = Question.ReferenceID) AND (Topic.ID = Reference.TopicID) WHERE [Reference].rowid IS ? "
           "AND [Question].rowid IS ?";
    QTest::newRow("a sub-select in WHERE")
        << "SELECT ID FROM Question WHERE ReferenceID IN (SELECT ID FROM Reference GROUP BY TopicID)"
        << QStringList{"Question"}
        << "SELECT [Question].rowid FROM Question WHERE ReferenceID IN (SELECT ID FROM Reference GROUP BY TopicID)"
        << "SELECT ID FROM Question WHERE [Question].rowid IS ?";
    QTest::newRow("distinct") << "SELECT DISTINCT TopicType FROM Topic" << QStringList{"Topic"} << ""
                              << "";
    QTest::newRow("top") << "SELECT TOP 5 ID FROM Topic" << QStringList{"Topic"} << ""
                         << "";
    QTest::newRow("grouped") << "SELECT TopicID FROM Reference GROUP BY TopicID" << QStringList{"Reference"} << ""
                             << "";
    QTest::newRow("having") << "SELECT TopicID FROM Reference HAVING TopicID > 1" << QStringList{"Reference"} << ""
                            << "";
    QTest::newRow("compound") << "SELECT ID FROM Topic UNION SELECT ID FROM Reference" << QStringList{"Topic"} << ""
                              << "";
    QTest::newRow("sub-select in FROM") << "SELECT ID FROM (SELECT ID FROM Topic)" << QStringList{"Topic"} << ""
                                        << "";
    QTest::newRow("two statements") << "SELECT ID FROM Topic; DELETE FROM Topic" << QStringList{"Topic"} << ""
                                    << "";
    QTest::newRow("not a SELECT") << "UPDATE Topic SET TopicName = 'x'" << QStringList{"Topic"} << ""
                                  << "";
    QTest::newRow("no tables") << "SELECT 1 FROM Topic" << QStringList{} << ""
                               << "";
}

void TestSql::keySetQueries()
{
    QFETCH(QString, access);
    QFETCH(QStringList, tables);
    QFETCH(QString, keys);
    QFETCH(QString, row);
    QString gotKeys, gotRow;
    QCOMPARE(storage::keySetQueries(access, tables, &gotKeys, &gotRow), !keys.isEmpty());
    if (keys.isEmpty()) return;
    QCOMPARE(gotKeys, keys);
    QCOMPARE(gotRow, row);
}

QTEST_GUILESS_MAIN(TestSql)
#include "test_sql.moc"
