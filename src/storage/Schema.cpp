/*
 * Creates and upgrades the SQLite schema of a question bank. createSchema runs the CREATE
 * statements for its tables, indexes and two results views, then stores the named update queries
 * in the StoredQuery table. upgradeSchema brings an older database up to date: it adds the
 * first-try answer columns and the per-reference pool indexes when they are missing. The stored
 * queries and the partial indexes are built from the same condition strings, so each query's WHERE
 * clause can be served by an index holding only the rows it touches. Each upgrade step runs in its
 * own immediate transaction, and refreshPoolStatistics runs ANALYZE on the pool index again.
 */
#include "storage/Schema.h"

#include <QRegularExpression>
#include <functional>
#include <sqlite3.h>

#include "storage/SqliteUtil.h"

namespace storage {

namespace {

// Yes/No columns hold 0 or 1, so that "= True" (translated to "= 1") finds every set flag.
QString yesNo(const QString& name)
{
    // Example: yesNo("IsActive") gives "IsActive INTEGER NOT NULL DEFAULT 0 CHECK (IsActive IN (0,
    // 1))". A row inserted without the column gets 0, and an insert or update storing 2 or NULL
    // fails.
    return name + QStringLiteral(" INTEGER NOT NULL DEFAULT 0 CHECK (") + name + QStringLiteral(" IN (0, 1))");
}

// Text that the program compares or sorts: the original engine ignores case there.
QString nocase(const QString& name)
{
    // The column's collation governs its comparisons, sorting and indexes, so the UNIQUE
    // Topic_TopicName index refuses two topic names that differ only in case.
    return name + QStringLiteral(" TEXT COLLATE NOCASE");
}

// A condition on a Question row that holds when its reference belongs to a topic of TopicType 2.
// The broker store and restore queries add it, so they copy only those questions' answers.
const char* const kScenarios =
    "ReferenceID IN (SELECT Reference.ID FROM Reference INNER JOIN Topic ON Topic.ID = Reference.TopicID "
    "WHERE Topic.TopicType = 2)";

// `from` joins the three tables. The pool is most of the bank, best read topic by topic; a test is a few questions
// among thousands, best read from them: CROSS JOIN keeps SQLite to that order, and the index names them (statistics
// taken while no question was in a test would have the whole table read instead).
QString resultsView(const QString& name, const QString& inSet, const QString& answer, const QString& from)
{
    // An unanswered question counts in neither CountCorrect nor CountMissed. The answer column is
    // on the left of the comparison, so its NOCASE collation applies and "a" matches a correct
    // answer of "A".
    const QString answered = answer + QStringLiteral(" IS NOT NULL");
    // %1 is the view name, %2 filters the question set, %3 is the answered test, %4 the answer
    // column and %5 the join. Topics with no question in the set get no row, because of the inner
    // joins and the WHERE clause.
    return QStringLiteral("CREATE VIEW %1 AS SELECT Topic.TopicName AS TopicName, "
                          "count(*) AS CountQuestions, "
                          "sum(CASE WHEN %3 THEN 1 ELSE 0 END) AS CountAnswered, "
                          "sum(CASE WHEN %3 AND %4 = Question.CorrectAnswer THEN 1 ELSE 0 END) AS CountCorrect, "
                          "sum(CASE WHEN %3 AND %4 <> Question.CorrectAnswer THEN 1 ELSE 0 END) AS CountMissed, "
                          "sum(CASE WHEN Question.PracticeQuestionMarkedYN = 1 THEN 1 ELSE 0 END) AS CountMarked "
                          "FROM %5 WHERE %2 GROUP BY Topic.ID ORDER BY Topic.TopicName")
        .arg(name, inSet, answered, answer, from);
}

// name is the StoredQuery table's key for the query. sql may hold several statements, each ending
// in a semicolon.
struct StoredQuery
{
    const char* name;
    QString sql;
};

// Rows whose saved copy differs from the progress, and rows with any practice or test progress. The store, restore
// and erase queries touch only these rows, found through partial indexes of the same conditions, so a bank of many
// thousand questions is not rewritten whole each time a few answers change.
const char* const kPracticeUnsaved = "(SavedPracticeAnswer IS NOT PracticeQuestionAnswer COLLATE BINARY OR "
                                     "SavedPracticeMarkedYN <> PracticeQuestionMarkedYN OR "
                                     "SavedPracticeFirstAnswer IS NOT PracticeFirstAnswer COLLATE BINARY)";
// IS NOT treats NULL as a value, so a NULL saved copy beside a set answer counts as unsaved.
// COLLATE BINARY overrides the columns' NOCASE, so a change of case alone also counts as unsaved.
const char* const kBrokerUnsaved = "(SavedBrokerAnswer IS NOT PracticeQuestionAnswer COLLATE BINARY)";
// Both columns are NOT NULL 0/1 flags, so a plain <> is enough here.
const char* const kChoiceUnsaved = "(SavedUserSelected <> UserSelected)";
// These are the columns the erase query resets. After the reset each of them is NULL or 0, so the
// row no longer matches and leaves the Question_Progress index.
const char* const kProgress = "(PracticeQuestionAnswer IS NOT NULL OR TestQuestionAnswer IS NOT NULL OR "
                              "PracticeQuestionMarkedYN <> 0 OR TestQuestionYN <> 0 OR TestQuestionNo IS NOT NULL OR "
                              "PracticeFirstAnswer IS NOT NULL)";

// Each Store query copies the live columns into the Saved ones, and each ReStore query copies them
// back. Either way the row then no longer matches its unsaved condition, so a second run touches
// no rows. The list is built on every call because the conditions are spliced in with arg.
QList<StoredQuery> storedQueries()
{
    const QString scenarios = QString::fromLatin1(kScenarios);
    const QString practiceUnsaved = QString::fromLatin1(kPracticeUnsaved);
    const QString brokerUnsaved = QString::fromLatin1(kBrokerUnsaved);
    const QString choiceUnsaved = QString::fromLatin1(kChoiceUnsaved);
    return {
        {"Application_StorePart1",
         QStringLiteral(
             "UPDATE Question SET SavedPracticeAnswer = PracticeQuestionAnswer, "
             "SavedPracticeMarkedYN = PracticeQuestionMarkedYN, SavedPracticeFirstAnswer = PracticeFirstAnswer "
             "WHERE %1;")
             .arg(practiceUnsaved)},
        {"Application_ReStorePart1",
         QStringLiteral(
             "UPDATE Question SET PracticeQuestionAnswer = SavedPracticeAnswer, "
             "PracticeQuestionMarkedYN = SavedPracticeMarkedYN, PracticeFirstAnswer = SavedPracticeFirstAnswer "
             "WHERE %1;")
             .arg(practiceUnsaved)},
        {"Application_StoreBroker",
         QStringLiteral("UPDATE Broker_Answers SET SavedUserSelected = UserSelected WHERE %2;"
                        "UPDATE Question SET SavedBrokerAnswer = PracticeQuestionAnswer WHERE %3 AND %1;")
             .arg(scenarios, choiceUnsaved, brokerUnsaved)},
        {"Application_ReStoreBroker",
         QStringLiteral("UPDATE Broker_Answers SET UserSelected = SavedUserSelected WHERE %2;"
                        "UPDATE Question SET PracticeQuestionAnswer = SavedBrokerAnswer WHERE %3 AND %1;")
             .arg(scenarios, choiceUnsaved, brokerUnsaved)},
        {"Application_EraseAnswers",
         QStringLiteral(
             "UPDATE Question SET PracticeQuestionAnswer = NULL, TestQuestionAnswer = NULL, "
             "PracticeQuestionMarkedYN = 0, TestQuestionYN = 0, TestQuestionNo = NULL, PracticeFirstAnswer = NULL "
             "WHERE %1;")
             .arg(QString::fromLatin1(kProgress))},
        {"Application_Broker_AnswersReset",
         QStringLiteral("UPDATE Broker_Answers SET UserSelected = 0 WHERE UserSelected <> 0;")},
    };
}

// The index's WHERE text is the same as the WHERE of the Part1 queries. SQLite uses a partial
// index only when the query's condition implies the index's, and identical text meets that.
QString practiceUnsavedIndex()
{
    return QStringLiteral("CREATE INDEX Question_PracticeUnsaved ON Question (ID) WHERE %1")
        .arg(QString::fromLatin1(kPracticeUnsaved));
}

// Uses the same condition as Application_EraseAnswers, so the erase reads only the rows that have
// progress.
QString progressIndex()
{
    return QStringLiteral("CREATE INDEX Question_Progress ON Question (ID) WHERE %1")
        .arg(QString::fromLatin1(kProgress));
}

// A category's references in name order, and the pool questions of a reference in number order with their test
// state, without reading the questions: the test generator's counts and its walk over a category, and a practice
// category read in its own order. Setup numbers a reference's questions in ID order, so the walk meets them in
// that order whatever the test state.
const char* const kPoolIndexes[] = {
    "CREATE INDEX Reference_TopicName ON Reference (TopicID, ReferenceName)",
    "CREATE INDEX Question_PoolReference ON Question (PracticeQuestionYN, ReferenceID, QuestionNo, ID, "
    "TestQuestionYN, TestQuestionNo)",
};

// How many pool questions a reference holds, for SQLite's planner: without it SQLite takes "in the pool" to pick
// out a few questions and reads the whole pool before the few references of a category. Taken again whenever the
// pool is marked.
const char* const kPoolStatistics = "ANALYZE Question_PoolReference";

// Used both by createSchema and by the pool upgrade, so new and upgraded databases get the same
// pool indexes.
QStringList poolIndexes()
{
    QStringList sql;
    for (const char* statement : kPoolIndexes) sql << QString::fromLatin1(statement);
    return sql;
}

// Runs `sql`, then `more`, in one immediate transaction; on a failure nothing of it stays and `error` says what
// failed.
bool inOneTransaction(sqlite3* db, const QStringList& sql, const QString& what, QString* error,
                      const std::function<bool(QString*)>& more = {})
{
    // err keeps the text of the first failure only, because no later step runs once ok is false.
    QString err;
    // IMMEDIATE takes the write lock at the start, so a competing writer makes the BEGIN fail
    // instead of a later statement.
    bool ok = detail::execAll(db, QStringLiteral("BEGIN IMMEDIATE"), &err);
    // The assignment inside the condition records the failure and the break stops the loop, so no
    // statement after a failed one runs.
    for (const QString& statement : sql)
        if (ok && !(ok = detail::execAll(db, statement, &err))) break;
    // more runs before the COMMIT, so its writes are committed or rolled back together with sql.
    if (ok && more) ok = more(&err);
    if (ok) ok = detail::execAll(db, QStringLiteral("COMMIT"), &err);
    // ROLLBACK also runs when BEGIN itself failed, and its own error is ignored. The message reads
    // "<what>: <SQLite error>".
    if (!ok) {
        detail::execAll(db, QStringLiteral("ROLLBACK"), nullptr);
        if (error) *error = QStringLiteral("%1: %2").arg(what, err);
    }
    return ok;
}

bool hasColumn(sqlite3* db, const char* table, const char* column)
{
    detail::Statement st;
    if (!st.prepare(db, QByteArrayLiteral("PRAGMA table_info(") + table + ')')) return false;
    while (sqlite3_step(st.get()) == SQLITE_ROW)
        if (sqlite3_stricmp(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 1)), column) == 0) return true;
    return false;
}

bool hasSchemaObject(sqlite3* db, const char* type, const char* name)
{
    detail::Statement st;
    // A failed prepare or bind, or no matching row, all read as "absent", so the callers then try
    // to create the object.
    return st.prepare(db, QByteArrayLiteral("SELECT 1 FROM sqlite_master WHERE type = ? AND name = ?")) &&
           st.bind(1, QString::fromLatin1(type)) && st.bind(2, QString::fromLatin1(name)) &&
           sqlite3_step(st.get()) == SQLITE_ROW;
}

bool hasTable(sqlite3* db, const char* table)
{
    return hasSchemaObject(db, "table", table);
}

bool hasIndex(sqlite3* db, const char* index)
{
    return hasSchemaObject(db, "index", index);
}

// Both new columns are nullable NOCASE text, so existing rows get NULL in them. The ALTER
// statements come before the index statements because the rebuilt conditions name the new columns.
bool addFirstTryAnswers(sqlite3* db, QString* error)
{
    QStringList sql;
    sql << QStringLiteral("ALTER TABLE Question ADD COLUMN %1").arg(nocase(QStringLiteral("PracticeFirstAnswer")));
    sql << QStringLiteral("ALTER TABLE Question ADD COLUMN %1").arg(nocase(QStringLiteral("SavedPracticeFirstAnswer")));
    // The store, restore and erase queries and the indexes they search by take the new columns in.
    sql << QStringLiteral("DROP INDEX IF EXISTS Question_PracticeUnsaved") << practiceUnsavedIndex();
    sql << QStringLiteral("DROP INDEX IF EXISTS Question_Progress") << progressIndex();
    // Rewrites only the Part1 queries and Application_EraseAnswers, the queries whose text names
    // the new columns. A database without a StoredQuery table is left as it is. An UPDATE that
    // matches no row still ends in SQLITE_DONE and counts as success.
    const auto storedQueriesAgain = [db](QString* err) {
        if (!hasTable(db, "StoredQuery")) return true;
        for (const StoredQuery& q : storedQueries()) {
            const QString name = QString::fromLatin1(q.name);
            if (!name.contains(QLatin1String("Part1")) && name != QLatin1String("Application_EraseAnswers")) continue;
            detail::Statement st;
            if (!st.prepare(db, QByteArrayLiteral("UPDATE StoredQuery SET SqlText = ? WHERE Name = ?")) ||
                !st.bind(1, q.sql) || !st.bind(2, name) || sqlite3_step(st.get()) != SQLITE_DONE) {
                *err = detail::errorText(db);
                return false;
            }
        }
        return true;
    };
    return inOneTransaction(db, sql, QStringLiteral("Cannot add the first-try answers to the database"), error,
                            storedQueriesAgain);
}

// The indexes of an earlier build read a category's pool question by question; these read it reference by
// reference, in order.
bool addPoolIndexes(sqlite3* db, QString* error)
{
    // Drops the two index names of the earlier layout, and the current pool index if it is there,
    // then creates both pool indexes and analyzes. IF EXISTS lets this run on a database holding
    // any of them.
    QStringList sql;
    sql << QStringLiteral("DROP INDEX IF EXISTS Reference_TopicID")
        << QStringLiteral("DROP INDEX IF EXISTS Question_PracticeQuestionYN")
        << QStringLiteral("DROP INDEX IF EXISTS Question_PoolReference") << poolIndexes()
        << QString::fromLatin1(kPoolStatistics);
    return inOneTransaction(db, sql, QStringLiteral("Cannot add the pool's indexes to the database"), error);
}

} // namespace

// A database without a Question table has nothing to upgrade. Each step has its own marker, the
// new column or the Reference_TopicName index, so running this again does nothing. The steps
// commit separately, so the first step stays when the second fails.
bool upgradeSchema(sqlite3* db, QString* error)
{
    if (!hasTable(db, "Question")) return true;
    if (!hasColumn(db, "Question", "PracticeFirstAnswer") && !addFirstTryAnswers(db, error)) return false;
    return hasIndex(db, "Reference_TopicName") || addPoolIndexes(db, error);
}

// Runs outside any transaction of its own. error receives SQLite's text with no prefix.
bool refreshPoolStatistics(sqlite3* db, QString* error)
{
    return detail::execAll(db, QString::fromLatin1(kPoolStatistics), error);
}

// Example: ("X", true) gives "IsXSalesperson" and ("X", false) gives "IsXBroker". Only the broker
// flag of the service named in the code breaks this pattern.
QString examFlagColumn(const QString& tsName, bool salesperson)
{
    if (salesperson) return QStringLiteral("Is") + tsName + QStringLiteral("Salesperson");
    if (tsName == QLatin1String("Orvane")) return QStringLiteral("IsOrvaneBrokerQ");
    return QStringLiteral("Is") + tsName + QStringLiteral("Broker");
}

bool createSchema(sqlite3* db, const QStringList& serviceNames, QString* error)
{
    // Each name is spliced into column names unquoted, so only a letter followed by letters and
    // digits is accepted. Any other name stops the whole creation before any SQL runs.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z][A-Za-z0-9]*$"));
    QStringList flags;
    for (const QString& ts : serviceNames) {
        if (!plainName.match(ts).hasMatch()) {
            if (error)
                *error = QStringLiteral("The testing service name \"%1\" cannot be part of a column name.").arg(ts);
            return false;
        }
        flags << examFlagColumn(ts, true);
        // The special-cased service gets no broker flag here, because its broker flag is added
        // once after the loop whether or not it is listed. removeDuplicates keeps a name listed
        // twice from giving a duplicate column.
        if (ts != QLatin1String("Orvane")) flags << examFlagColumn(ts, false);
    }
    flags << QStringLiteral("IsOrvaneBrokerQ");
    flags.removeDuplicates();
    QStringList flagDefs;
    for (const QString& f : std::as_const(flags))
        flagDefs << yesNo(f);

    QStringList sql;
    sql << QStringLiteral("CREATE TABLE TestingService (ID INTEGER PRIMARY KEY, %1, %2, %3)")
               .arg(nocase(QStringLiteral("TSName")), yesNo(QStringLiteral("NumericQuestionsYN")),
                    yesNo(QStringLiteral("IsActive")));
    sql << QStringLiteral("CREATE TABLE State (ID INTEGER PRIMARY KEY, %1, %2, SalesPersonName TEXT, %3, "
                          "BrokerName TEXT, TestingServiceID INTEGER, %4)")
               .arg(nocase(QStringLiteral("StateName")), yesNo(QStringLiteral("IsSalesPerson")),
                    yesNo(QStringLiteral("IsBroker")), yesNo(QStringLiteral("IsActive")));
    // AUTOINCREMENT keeps SQLite from handing out the ID of a deleted row again.
    sql << QStringLiteral("CREATE TABLE Topic (ID INTEGER PRIMARY KEY AUTOINCREMENT, %1, TopicType INTEGER, "
                          "StateID INTEGER NOT NULL DEFAULT 0, TopicCode TEXT, "
                          "Exam_QuestionCount_Salesperson INTEGER NOT NULL DEFAULT 0, "
                          "Exam_QuestionCount_Broker INTEGER NOT NULL DEFAULT 0)")
               .arg(nocase(QStringLiteral("TopicName")));
    sql << QStringLiteral("CREATE TABLE Reference (ID INTEGER PRIMARY KEY AUTOINCREMENT, TopicID INTEGER, %1, "
                          "ReferenceSection TEXT)")
               .arg(nocase(QStringLiteral("ReferenceName")));
    // The Saved... columns are the saved copies of the store queries. PracticeFirstAnswer keeps the first practice
    // answer given to the question until the answers are erased.
    sql << QStringLiteral("CREATE TABLE Question (ID INTEGER PRIMARY KEY AUTOINCREMENT, ReferenceID INTEGER, "
                          "QuestionNo INTEGER, QuestionText TEXT, AnswerTextA TEXT, AnswerTextB TEXT, "
                          "AnswerTextC TEXT, AnswerTextD TEXT, %1, %2, %3, %4, %5, TestQuestionNo INTEGER, %6, %7, "
                          "%8, %9, %10, SavedBrokerAnswer TEXT, %11, %12)")
               .arg(nocase(QStringLiteral("CorrectAnswer")), yesNo(QStringLiteral("PracticeQuestionYN")),
                    nocase(QStringLiteral("PracticeQuestionAnswer")), yesNo(QStringLiteral("PracticeQuestionMarkedYN")),
                    yesNo(QStringLiteral("TestQuestionYN")), nocase(QStringLiteral("TestQuestionAnswer")),
                    yesNo(QStringLiteral("MultipleSelectYN")), flagDefs.join(QStringLiteral(", ")),
                    nocase(QStringLiteral("SavedPracticeAnswer")))
               .arg(yesNo(QStringLiteral("SavedPracticeMarkedYN")), nocase(QStringLiteral("PracticeFirstAnswer")),
                    nocase(QStringLiteral("SavedPracticeFirstAnswer")));
    sql << QStringLiteral("CREATE TABLE Broker_Answers (AnswerID INTEGER PRIMARY KEY AUTOINCREMENT, "
                          "QuestionID INTEGER, AnswerNo INTEGER, AnswerText TEXT, ExplanationText TEXT, %1, "
                          "PointValue INTEGER NOT NULL DEFAULT 0, %2)")
               .arg(yesNo(QStringLiteral("UserSelected")), yesNo(QStringLiteral("SavedUserSelected")));
    sql << QStringLiteral("CREATE TABLE GlossaryTerm (%1, Definition TEXT)").arg(nocase(QStringLiteral("Term")));
    // FinishDate defaults to the local time of the insert.
    sql << QStringLiteral("CREATE TABLE Exam (ID INTEGER PRIMARY KEY AUTOINCREMENT, "
                          "FinishDate DATETIME DEFAULT (datetime('now', 'localtime')), QuestionCnt INTEGER, "
                          "AnsweredCnt INTEGER, CorrectCnt INTEGER, ScorePct REAL)");
    sql << QStringLiteral("CREATE TABLE ExamResults (ExamID INTEGER, %1, QuestionCnt INTEGER, AnsweredCnt INTEGER, "
                          "CorrectCnt INTEGER, ScorePct REAL)")
               .arg(nocase(QStringLiteral("TopicName")));
    sql << QStringLiteral("CREATE TABLE ExamQuestionCounts (TopicID INTEGER, TestingServiceID INTEGER, "
                          "QuestionCount INTEGER NOT NULL DEFAULT 0)");
    // ID is not read by the program; it lets the settings row be updated by key.
    sql << QStringLiteral("CREATE TABLE Licensing (ID INTEGER PRIMARY KEY, StateID INTEGER DEFAULT 0, "
                          "TestingServiceID INTEGER DEFAULT 0, %1, %2, AppCaption TEXT, QuestionPool TEXT, %3, "
                          "LastQuestionID INTEGER DEFAULT 0, AboutVersionInfo TEXT, AboutQuestions TEXT, "
                          "AboutSupport TEXT, AboutEMail TEXT, %4)")
               .arg(yesNo(QStringLiteral("IsSalesperson")), yesNo(QStringLiteral("NumericQuestionsYN")),
                    nocase(QStringLiteral("LastCategory")), yesNo(QStringLiteral("ProgressSetAsideYN")));
    sql << QStringLiteral("CREATE TABLE Setting (ID INTEGER PRIMARY KEY, SettingValue TEXT)");
    sql << QStringLiteral("CREATE TABLE VideosWebSite (VideosPath TEXT)");
    // Names compare without case, so a second query whose name differs only in case fails to
    // insert.
    sql << QStringLiteral("CREATE TABLE StoredQuery (Name TEXT PRIMARY KEY COLLATE NOCASE, SqlText TEXT)");

    sql << QStringLiteral("CREATE INDEX Question_ReferenceID ON Question (ReferenceID)");
    sql << QStringLiteral("CREATE INDEX Question_TestQuestionYN ON Question (TestQuestionYN)");
    sql << QStringLiteral("CREATE INDEX Broker_Answers_QuestionID ON Broker_Answers (QuestionID, AnswerID)");
    sql << QStringLiteral("CREATE UNIQUE INDEX Topic_TopicName ON Topic (TopicName)");
    sql << QStringLiteral("CREATE INDEX GlossaryTerm_Term ON GlossaryTerm (Term)");
    sql << QStringLiteral("CREATE INDEX ExamResults_ExamID ON ExamResults (ExamID)");
    sql << QStringLiteral("CREATE INDEX ExamQuestionCounts_Topic ON ExamQuestionCounts (TopicID, TestingServiceID)");
    sql << poolIndexes();
    sql << practiceUnsavedIndex();
    sql << QStringLiteral("CREATE INDEX Question_BrokerUnsaved ON Question (ID) WHERE %1")
               .arg(QString::fromLatin1(kBrokerUnsaved));
    sql << progressIndex();
    sql << QStringLiteral("CREATE INDEX Broker_Answers_Unsaved ON Broker_Answers (AnswerID) WHERE %1")
               .arg(QString::fromLatin1(kChoiceUnsaved));
    sql << QStringLiteral("CREATE INDEX Broker_Answers_Selected ON Broker_Answers (AnswerID) WHERE UserSelected <> 0");

    sql << resultsView(QStringLiteral("Application_Results"), QStringLiteral("Question.PracticeQuestionYN = 1"),
                       QStringLiteral("Question.PracticeQuestionAnswer"),
                       QStringLiteral("Topic INNER JOIN Reference ON Topic.ID = Reference.TopicID INNER JOIN Question "
                                      "ON Reference.ID = Question.ReferenceID"));
    // The test view starts from the few test questions through Question_TestQuestionYN. CROSS JOIN
    // then keeps SQLite from reordering the joins.
    sql << resultsView(QStringLiteral("Application_ResultsTest"), QStringLiteral("Question.TestQuestionYN = 1"),
                       QStringLiteral("Question.TestQuestionAnswer"),
                       QStringLiteral("Question INDEXED BY Question_TestQuestionYN CROSS JOIN Reference ON "
                                      "Reference.ID = Question.ReferenceID CROSS JOIN Topic ON Topic.ID = "
                                      "Reference.TopicID"));

    // These statements run one at a time outside a transaction, so on a failure the ones before it
    // stay in the database.
    for (const QString& statement : std::as_const(sql)) {
        QString err;
        if (!detail::execAll(db, statement, &err)) {
            if (error) *error = QStringLiteral("Cannot create the database schema: %1").arg(err);
            return false;
        }
    }
    // The queries go in after the StoredQuery table exists. Each insert is prepared again, and the
    // first failure stops the rest.
    for (const StoredQuery& q : storedQueries()) {
        detail::Statement st;
        if (!st.prepare(db, QByteArrayLiteral("INSERT INTO StoredQuery (Name, SqlText) VALUES (?, ?)")) ||
            !st.bind(1, QString::fromLatin1(q.name)) || !st.bind(2, q.sql) || sqlite3_step(st.get()) != SQLITE_DONE) {
            if (error)
                *error = QStringLiteral("Cannot store the query %1: %2")
                             .arg(QString::fromLatin1(q.name), detail::errorText(db));
            return false;
        }
    }
    return true;
}

} // namespace storage
