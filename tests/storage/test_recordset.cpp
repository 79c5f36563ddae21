/*
 * Tests storage::Recordset, a cursor over a SQLite query's rows, and the DataControl that owns
 * one. The cursor offers bof/eof positions, moves, find, typed values by case-insensitive name or
 * index, and writes back through setValue, update and addNew. Each test gets a fresh
 * TestProgramFolder from init, dropped in cleanup. The recordset opens the folder's bank through
 * its connect string, while the folder's own exec, scalar and rows helpers change and inspect the
 * same bank behind the cursor's back. Many cases run the same statement read whole and with
 * setReadByKey(true), where rows are counted at open and their values fetched by key when first
 * looked at, and both must give the same results.
 */
#include <QDateTime>
#include <QSignalSpy>
#include <QTest>

#include "TestProgramFolder.h"
#include "storage/DataControl.h"
#include "storage/Recordset.h"
#include "storage/Sql.h"

using storage::Recordset;

namespace {

// A practice query joining Topic, Reference and Question, written with parenthesised joins, a True
// literal and a mixed-case Where. After configureExam it yields five questions. It is reused for
// reading by key, field names and updates.
const QString kPractice = QStringLiteral(
    "SELECT Topic.TopicType, Topic.TopicName, Reference.ReferenceName, Reference.ReferenceSection, Question.* FROM "
    "(Topic INNER JOIN Reference ON Topic.ID = Reference.TopicID) INNER JOIN Question ON Reference.ID = "
    "Question.ReferenceID Where (((Topic.TopicName) = 'Property Ownership') And ((Question.PracticeQuestionYN) = "
    "True))  ORDER BY Topic.TopicName, Reference.ReferenceName, PracticeQuestionYN, QuestionNo");

} // namespace

// Each slot works on the bank of the folder made in init, so rows added by one test are gone in
// the next.
class TestRecordset : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void emptySet();
    void movesAndAnnounces();
    void valuesByNameAndType();
    void datesAsWritten_data();
    void datesAsWritten();
    void everyKindOfValueReadsAlikeFromAnyRow_data();
    void everyKindOfValueReadsAlikeFromAnyRow();
    void readByKeyGivesWhatAWholeReadGives_data();
    void readByKeyGivesWhatAWholeReadGives();
    void aRowReadByKeyIsReadWhenFirstLookedAt();
    void readByKeyAddsAndWrites();
    void aRowThatCannotBeReadIsReported();
    void joinedQuestionColumnsKeepTheirNames();
    void updateWritesToTheSourceTable_data();
    void updateWritesToTheSourceTable();
    void movingOffAChangedRowStoresIt();
    void updateWithoutKeyFails();
    void computedFieldCannotBeWritten();
    void addNewThenRequeryGivesTheAutonumber();
    void addNewToATableWithoutKey();
    void find_data();
    void find();
    void cloneHasItsOwnPosition();
    void requeryReadsAgain();
    void aTableMadeAgainIsReadByItsNewColumns();
    void openErrors();
    void dataControl();

private:
    // Owned here and replaced before each test; cleanup destroys it so its bank goes with it.
    std::unique_ptr<TestProgramFolder> m_folder;
};

void TestRecordset::init()
{
    m_folder = std::make_unique<TestProgramFolder>();
    // A folder that could not be set up fails the current test with the folder's own message.
    QVERIFY2(m_folder->isValid(), qPrintable(m_folder->errorString()));
}

void TestRecordset::cleanup()
{
    m_folder.reset();
}

void TestRecordset::emptySet()
{
    Recordset rs;
    // The spy is attached before open, because open itself announces the current row once.
    QSignalSpy changed(&rs, &Recordset::currentChanged);
    QVERIFY(rs.open(m_folder->connectString(), QStringLiteral("Select * From Licensing")));
    QCOMPARE(changed.count(), 1);
    QVERIFY(rs.isOpen());
    // The fresh folder's Licensing table has no rows, so the cursor is at both ends at once.
    QCOMPARE(rs.recordCount(), 0);
    QVERIFY(rs.bof());
    QVERIFY(rs.eof());
    // With no current row a value is an invalid QVariant, while the field still exists, looked up
    // without regard to case.
    QVERIFY(!rs.value(QStringLiteral("AppCaption")).isValid());
    QVERIFY(rs.hasField(QStringLiteral("appcaption")));
    // Each of the four moves announces a change even though the position cannot change, giving 1 +
    // 4 = 5.
    rs.moveFirst();
    rs.moveNext();
    rs.moveLast();
    rs.movePrevious();
    QVERIFY(rs.bof() && rs.eof());
    QCOMPARE(changed.count(), 5);
    // find on an empty set returns false and leaves the cursor at both ends.
    QVERIFY(!rs.find(QStringLiteral("AppCaption = 'x'")));
    QVERIFY(rs.bof() && rs.eof());
}

void TestRecordset::movesAndAnnounces()
{
    Recordset rs;
    QVERIFY(rs.open(m_folder->connectString(), QStringLiteral("SELECT ID, TopicName FROM Topic ORDER BY ID")));
    QCOMPARE(rs.recordCount(), 6);
    // The spy starts after open, so it counts only the twelve moves and the position set below.
    QSignalSpy changed(&rs, &Recordset::currentChanged);
    auto id = [&rs] { return rs.value(QStringLiteral("ID")).toInt(); };

    QVERIFY(!rs.bof() && !rs.eof());
    QCOMPARE(id(), 1);
    rs.moveNext();
    QCOMPARE(id(), 2);
    // Positions count from 0, so ID 2 sits at position 1.
    QCOMPARE(rs.absolutePosition(), 1);
    rs.moveLast();
    QCOMPARE(id(), 6);
    rs.moveNext();
    QVERIFY(rs.eof() && !rs.bof());
    rs.moveNext(); // stays at the end
    QVERIFY(rs.eof());
    // Past the last row the position is one beyond it, equal to recordCount, which is 6 here.
    QCOMPARE(rs.absolutePosition(), rs.recordCount());
    rs.movePrevious();
    QCOMPARE(id(), 6);
    rs.moveFirst();
    rs.movePrevious();
    QVERIFY(rs.bof() && !rs.eof());
    rs.movePrevious();
    QVERIFY(rs.bof());
    rs.moveNext();
    QCOMPARE(id(), 1);
    // move is relative: from position 0 (ID 1), 3 goes to position 3 (ID 4), and a further 10 runs
    // past the end to eof.
    rs.move(3);
    QCOMPARE(id(), 4);
    rs.move(10);
    QVERIFY(rs.eof());
    rs.setAbsolutePosition(2);
    QCOMPARE(id(), 3);
    QCOMPARE(changed.count(), 12); // every move, also the ones that hit an end
}

void TestRecordset::valuesByNameAndType()
{
    // The bank is fresh, so this Exam row gets ID 1, which the ExamResults row refers to.
    QVERIFY(m_folder->exec(
        QStringLiteral("INSERT INTO Exam (QuestionCnt, AnsweredCnt, CorrectCnt, ScorePct) VALUES (10, 8, 6, 0.6)")));
    QVERIFY(m_folder->exec(QStringLiteral("INSERT INTO ExamResults (ExamID, TopicName) VALUES (1, 'Contracts')")));

    Recordset exam;
    QVERIFY(exam.open(m_folder->connectString(), QStringLiteral("Select * From Exam Order by ID DESC")));
    // SQLite integers read as LongLong and reals as Double, whatever case the name is given in.
    QCOMPARE(exam.value(QStringLiteral("id")).typeId(), QMetaType::LongLong);
    QCOMPARE(exam.value(QStringLiteral("QuestionCnt")).toInt(), 10);
    QCOMPARE(exam.value(QStringLiteral("scorepct")).typeId(), QMetaType::Double);
    QCOMPARE(exam.value(QStringLiteral("ScorePct")).toDouble(), 0.6);
    // FinishDate was not given in the insert, yet it reads as a QDateTime within two minutes of
    // now, so the table fills it when the row is written.
    const QVariant finished = exam.value(QStringLiteral("FinishDate"));
    QCOMPARE(finished.typeId(), QMetaType::QDateTime);
    QVERIFY(qAbs(finished.toDateTime().secsTo(QDateTime::currentDateTime())) < 120);
    QVERIFY(!exam.value(QStringLiteral("NoSuchField")).isValid());

    Recordset results;
    QVERIFY(results.open(m_folder->connectString(), QStringLiteral("Select * From ExamResults where ExamID = 1")));
    QCOMPARE(results.value(QStringLiteral("TopicName")).typeId(), QMetaType::QString);
    // A NULL column gives a valid QVariant that is null, unlike the invalid QVariant of an unknown
    // name.
    const QVariant score = results.value(QStringLiteral("ScorePct"));
    QVERIFY(score.isValid());
    QVERIFY(score.isNull());
    QVERIFY(results.isNull(QStringLiteral("QuestionCnt")));
    QVERIFY(!results.isNull(QStringLiteral("TopicName")));
    // An integer argument reads the column at that zero-based index instead of by name.
    QCOMPARE(results.value(0).toInt(), 1); // by column index

    // Two fields of one name in different cases: either spelling reads the first.
    Recordset twice;
    // With duplicate names the first column wins for every spelling, so ID reads 1, not 2.
    QVERIFY(twice.open(m_folder->connectString(), QStringLiteral("SELECT 1 AS id, 2 AS ID, 3 AS Other")));
    QCOMPARE(twice.value(QStringLiteral("ID")).toInt(), 1);
    QCOMPARE(twice.value(QStringLiteral("id")).toInt(), 1);
    QCOMPARE(twice.value(QStringLiteral("OTHER")).toInt(), 3);

    // A name SQLite numbered for a second column of a subquery ("ID:1") is read by its column's own name; a name of
    // that form given in the query stays as written.
    const struct
    {
        // The statement opened for this case.
        const char* sql;
        // The field names the recordset must report for it.
        QStringList names;
    } numbered[] = {
        {"SELECT * FROM (SELECT a.ID, b.ID FROM Exam a JOIN Exam b ON b.ID = a.ID)", {"ID", "ID"}},
        {"SELECT ID AS \"X:1\", ID AS \"ID:\", ID AS \":1\", 5 AS \"ID:2\" FROM Exam", {"X:1", "ID:", ":1", "ID:2"}},
        {"SELECT ID AS \"id:12\" FROM Exam", {"ID"}},
    };
    // In the second case each colon name is kept, because X is not its column's name, "ID:" has no
    // number, ":1" has no name, and 5 has no source column. In the third case "id:12" names ID
    // plus a number, so it reads as ID.
    for (const auto& row : numbered) {
        Recordset rs;
        QString error;
        QVERIFY2(rs.open(m_folder->connectString(), QString::fromUtf8(row.sql), &error), qPrintable(error));
        QCOMPARE(rs.fieldNames(), row.names);
    }
}

void TestRecordset::datesAsWritten_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QVariant>("read");
    const QDateTime afternoon(QDate(2009, 4, 17), QTime(14, 35, 10));
    QTest::newRow("as SQLite writes it") << "2009-04-17 14:35:10" << QVariant(afternoon);
    QTest::newRow("midnight") << "2011-12-31 00:00:05" << QVariant(QDateTime(QDate(2011, 12, 31), QTime(0, 0, 5)));
    QTest::newRow("ISO with a T") << "2009-04-17T14:35:10" << QVariant(afternoon);
    // Invalid and non-date texts come back as the QString they were stored as, not as an invalid
    // date.
    QTest::newRow("no such day") << "2009-02-30 10:00:00" << QVariant(QStringLiteral("2009-02-30 10:00:00"));
    QTest::newRow("not a date") << "yesterday" << QVariant(QStringLiteral("yesterday"));
}

// A date column gives dates for the texts that are dates, and the text itself for any other.
void TestRecordset::datesAsWritten()
{
    QFETCH(QString, stored);
    QFETCH(QVariant, read);
    // quoteText makes the stored text an SQL string literal, so texts such as "yesterday" are
    // inserted as written.
    QVERIFY(
        m_folder->exec(QStringLiteral("INSERT INTO Exam (FinishDate) VALUES (%1)").arg(storage::quoteText(stored))));
    Recordset exam;
    QVERIFY(exam.open(m_folder->connectString(), QStringLiteral("Select FinishDate From Exam")));
    QCOMPARE(exam.value(QStringLiteral("FinishDate")), read);
}

// Rows are kept as read and made into values when first looked at: a value reads the same whether its row was
// looked at before or not, whatever its kind, and wherever in the row it stands.
void TestRecordset::everyKindOfValueReadsAlikeFromAnyRow_data()
{
    // The same checks run reading the rows whole and reading them by key.
    QTest::addColumn<bool>("byKey");
    QTest::newRow("read whole") << false;
    QTest::newRow("read by key") << true;
}

void TestRecordset::everyKindOfValueReadsAlikeFromAnyRow()
{
    QFETCH(bool, byKey);
    QVERIFY(m_folder->exec(QStringLiteral(
        "CREATE TABLE Kinds (ID INTEGER PRIMARY KEY, N INTEGER, R REAL, T TEXT, B BLOB, D DATETIME, Tail TEXT)")));
    // Row 1 is all NULL, row 2 holds the smallest written integer with empty text and blob, and
    // row 3 holds non-ASCII text and a blob with 00 and ff. Row 4 holds text with an embedded NUL
    // and a three-byte zero blob.
    QVERIFY(m_folder->exec(QStringLiteral(
        "INSERT INTO Kinds (ID, N, R, T, B, D, Tail) VALUES "
        "(1, NULL, NULL, NULL, NULL, NULL, 'after nulls'), "
        "(2, -9223372036854775807, -0.125, '', x'', '2009-04-17 14:35:10', 'after empties'), "
        "(3, 42, 1e300, 'Caf' || char(233) || ' ' || char(8364) || char(128512), x'00ff10', 'no date', 'after texts'), "
        "(4, 0, 0.0, CAST(x'610062' AS TEXT), zeroblob(3), '2011-12-31T00:00:05', 'after a NUL')")));
    const QString sql = QStringLiteral("SELECT ID, N, R, T, B, D, Tail FROM Kinds ORDER BY ID");
    const QStringList fields = {"ID", "N", "R", "T", "B", "D", "Tail"};
    // NULLs keep their column's type: integer gives a null qlonglong, real a null double, TEXT and
    // BLOB a null QString, DATETIME a null QDateTime. Empty text and empty blob are empty but not
    // null.
    const QVector<QVariantList> expected = {
        {1LL, QVariant(QMetaType::fromType<qlonglong>()), QVariant(QMetaType::fromType<double>()),
         QVariant(QMetaType::fromType<QString>()), QVariant(QMetaType::fromType<QString>()),
         QVariant(QMetaType::fromType<QDateTime>()), QStringLiteral("after nulls")},
        {2LL, -9223372036854775807LL, -0.125, QString(""), QByteArray(""),
         QDateTime(QDate(2009, 4, 17), QTime(14, 35, 10)), QStringLiteral("after empties")},
        {3LL, 42LL, 1e300, QStringLiteral("Caf\u00e9 \u20ac") + QString::fromUcs4(U"\U0001F600"),
         QByteArray("\x00\xff\x10", 3), QStringLiteral("no date"), QStringLiteral("after texts")},
        {4LL, 0LL, 0.0, QString::fromUtf8("a\0b", 3), QByteArray(3, '\0'),
         QDateTime(QDate(2011, 12, 31), QTime(0, 0, 5)), QStringLiteral("after a NUL")}};
    // QVariant equality alone treats a null QString as equal to an empty one, so nullness and
    // metatype are compared as well.
    const auto compareRow = [&](const Recordset& rs, int r) {
        for (int c = 0; c < fields.size(); ++c) {
            const QVariant v = rs.value(fields[c]);
            QVERIFY2(v == expected[r][c] && v.isNull() == expected[r][c].isNull() &&
                         v.metaType() == expected[r][c].metaType(),
                     qPrintable(QStringLiteral("row %1, %2: %3").arg(r + 1).arg(fields[c], v.toString())));
        }
    };
    // Read without the rows being unpacked (each value alone), then once the row is unpacked by a change.
    Recordset rs;
    rs.setReadByKey(byKey);
    QVERIFY(rs.open(m_folder->connectString(), sql));
    for (int r = 0; r < expected.size(); ++r) {
        // Writing Tail with its own value unpacks the row, so the second comparison reads the same
        // row in its unpacked form.
        rs.setAbsolutePosition(r);
        compareRow(rs, r);
        rs.setValue(QStringLiteral("Tail"), expected[r].last());
        compareRow(rs, r);
    }
    // A search reads the rows it passes without unpacking them; a row changed without ever being read keeps the
    // rest of its values.
    Recordset again;
    again.setReadByKey(byKey);
    QVERIFY(again.open(m_folder->connectString(), sql));
    // find scans positions 0 to 3 and stops at the first match, at 3.
    QVERIFY(again.find(QStringLiteral("Tail = 'after a NUL'")));
    QCOMPARE(again.absolutePosition(), 3);
    // Row 2 was never looked at in this recordset, so the update must read its other values to
    // keep them. The hex check shows the blob's bytes survive.
    again.setAbsolutePosition(2);
    again.setValue(QStringLiteral("N"), 43);
    QVERIFY(again.update());
    QCOMPARE(m_folder->rows(QStringLiteral("SELECT N, R, T, hex(B) FROM Kinds WHERE ID = 3")),
             QVector<QVariantList>({{43LL, 1e300, expected[2][3], QStringLiteral("00FF10")}}));
    // The clone reads row 1 on its own and must give the same values.
    auto copy = again.clone();
    copy->setAbsolutePosition(1);
    compareRow(*copy, 1);

    // The same read once the table has another column shows it.
    QVERIFY(m_folder->exec(QStringLiteral("ALTER TABLE Kinds ADD COLUMN Added INTEGER DEFAULT 7")));
    Recordset all;
    QVERIFY(all.open(m_folder->connectString(), QStringLiteral("SELECT * FROM Kinds WHERE ID = 1")));
    QVERIFY(m_folder->exec(QStringLiteral("ALTER TABLE Kinds ADD COLUMN Later TEXT DEFAULT 'x'")));
    QVERIFY(all.requery());
    QCOMPARE(all.fieldNames().mid(7), QStringList({QStringLiteral("Added"), QStringLiteral("Later")}));
    QCOMPARE(all.value(QStringLiteral("Later")).toString(), QStringLiteral("x"));
    QCOMPARE(all.value(QStringLiteral("Tail")).toString(), QStringLiteral("after nulls"));
}

void TestRecordset::readByKeyGivesWhatAWholeReadGives_data()
{
    // The statement to read both ways.
    QTest::addColumn<QString>("sql");
    // The expected row count; 0 leaves the count unchecked beyond the set being non-empty.
    QTest::addColumn<int>("rows");

    QTest::newRow("a category's questions, nested joins") << kPractice << 5;
    QTest::newRow("one table in its order") << "SELECT * FROM Topic ORDER BY TopicName DESC" << 6;
    QTest::newRow("compared numbers in ON and WHERE")
        << "SELECT Reference.ReferenceName, Question.ID, Question.QuestionText FROM Reference INNER JOIN Question ON "
           "(Reference.ID = Question.ReferenceID AND Reference.TopicID = 2) WHERE Question.ID <> 2 AND "
           "Question.PracticeQuestionYN = 1 ORDER BY Question.ID DESC"
        << 4;
    QTest::newRow("outer join with missing rows")
        << "SELECT Topic.TopicName, Reference.ReferenceName FROM Topic LEFT JOIN Reference ON Topic.ID = "
           "Reference.TopicID ORDER BY Topic.ID, Reference.ID"
        << 0;
    QTest::newRow("a table only filtered on, one to many")
        << "SELECT Topic.ID, Topic.TopicName FROM Topic INNER JOIN Reference ON Topic.ID = Reference.TopicID" << 0;
    QTest::newRow("a sub-select in WHERE")
        << "SELECT Term, Definition FROM GlossaryTerm WHERE Term IN (SELECT Term FROM GlossaryTerm WHERE Term LIKE "
           "'%e%')"
        << 0;
    // Read whole: no key stands for each row, or the statement is not one plain SELECT.
    QTest::newRow("computed column") << "SELECT ID, TopicName || '!' AS Loud FROM Topic" << 6;
    QTest::newRow("grouped") << "SELECT TopicID, Count(ID) AS N FROM Reference GROUP BY TopicID" << 0;
    QTest::newRow("distinct") << "SELECT DISTINCT TopicType FROM Topic" << 0;
    QTest::newRow("alias") << "SELECT T.ID, T.TopicName FROM Topic AS T ORDER BY T.ID DESC" << 6;
    QTest::newRow("compound") << "SELECT ID FROM Topic UNION SELECT ID FROM Reference" << 0;
    QTest::newRow("sub-select in FROM") << "SELECT ID FROM (SELECT ID FROM Topic) ORDER BY ID" << 6;
}

// Every row and value, its type and whether it is Null, alike both ways; the rows read by key from the last up.
void TestRecordset::readByKeyGivesWhatAWholeReadGives()
{
    QFETCH(QString, sql);
    QFETCH(int, rows);
    // configureExam is called before either read, as in the other tests that use kPractice.
    QVERIFY(m_folder->configureExam(QStringLiteral("Nebraska"), false));
    Recordset whole, byKey;
    byKey.setReadByKey(true);
    QString error;
    QVERIFY2(whole.open(m_folder->connectString(), sql, &error), qPrintable(error));
    QVERIFY2(byKey.open(m_folder->connectString(), sql, &error), qPrintable(error));
    // The whole read is the reference: when a count is given it must match, and the by-key read
    // must match its count and field names.
    if (rows > 0) QCOMPARE(whole.recordCount(), rows);
    QVERIFY(whole.recordCount() > 0);
    QCOMPARE(byKey.recordCount(), whole.recordCount());
    QCOMPARE(byKey.fieldNames(), whole.fieldNames());
    for (int r = whole.recordCount() - 1; r >= 0; --r)
        for (int c = 0; c < whole.fieldNames().size(); ++c) {
            // Values are read by row and column index, from the last row up, so the by-key side
            // fetches its rows out of order.
            const QVariant a = whole.valueAt(r, c), b = byKey.valueAt(r, c);
            QVERIFY2(a == b && a.isNull() == b.isNull() && a.metaType() == b.metaType(),
                     qPrintable(QStringLiteral("row %1, %2: %3 against %4")
                                    .arg(r)
                                    .arg(whole.fieldNames()[c], b.toString(), a.toString())));
        }
}

void TestRecordset::aRowReadByKeyIsReadWhenFirstLookedAt()
{
    Recordset rs;
    rs.setReadByKey(true);
    QVERIFY(
        rs.open(m_folder->connectString(), QStringLiteral("SELECT ID, TopicName, TopicCode FROM Topic ORDER BY ID")));
    QCOMPARE(rs.recordCount(), 6);
    // Row 0 is fetched here, before the outside changes below.
    QCOMPARE(rs.value(QStringLiteral("TopicName")).toString(), QStringLiteral("Introduction"));
    QVERIFY(
        m_folder->exec(QStringLiteral("UPDATE Topic SET TopicName = TopicName || ' (renamed)' WHERE ID IN (1, 2)")));
    QVERIFY(m_folder->exec(QStringLiteral("DELETE FROM Topic WHERE ID = 3")));
    // The row looked at stays as it was read; the others show what they hold when first looked at.
    QCOMPARE(rs.value(QStringLiteral("TopicName")).toString(), QStringLiteral("Introduction"));
    rs.moveNext();
    // Position 1 is read only now, so it shows the rename; position 0 keeps the value read before.
    QCOMPARE(rs.value(QStringLiteral("TopicName")).toString(), QStringLiteral("Property Ownership (renamed)"));
    // A row deleted since the open is still counted, and reads as Nulls of its columns' types.
    rs.moveNext();
    QCOMPARE(rs.recordCount(), 6);
    QVERIFY(!rs.eof());
    const QVariant gone = rs.value(QStringLiteral("TopicCode"));
    QVERIFY(gone.isNull());
    // TopicCode is a text column, so the deleted row's value is a null QString, not an invalid
    // QVariant.
    QCOMPARE(gone.metaType(), QMetaType::fromType<QString>());
    rs.moveNext();
    QCOMPARE(rs.value(QStringLiteral("ID")).toInt(), 4);
    // A second cursor shares the rows read and reads the others itself.
    QVERIFY(m_folder->exec(QStringLiteral("UPDATE Topic SET TopicCode = 'LATE' WHERE ID = 6")));
    // The clone shares rows 0 to 3 already read. Position 5 (ID 6) is read by the clone itself
    // after the update, so it shows LATE.
    auto copy = rs.clone();
    copy->moveLast();
    QCOMPARE(copy->value(QStringLiteral("TopicCode")).toString(), QStringLiteral("LATE"));
    copy->setAbsolutePosition(1);
    QCOMPARE(copy->value(QStringLiteral("TopicName")).toString(), QStringLiteral("Property Ownership (renamed)"));
    QVERIFY(rs.requery());
    // requery counts again and no longer includes the deleted row.
    QCOMPARE(rs.recordCount(), 5);
}

void TestRecordset::readByKeyAddsAndWrites()
{
    QVERIFY(m_folder->configureExam(QStringLiteral("Nebraska"), false));
    Recordset rs;
    rs.setReadByKey(true);
    QVERIFY(rs.open(m_folder->connectString(), kPractice));
    // A change to an unread row writes that row and keeps the rest of its values.
    rs.setAbsolutePosition(3);
    // The text is taken from the bank before the write, to show the update keeps it.
    const QString text = m_folder->scalar(QStringLiteral("SELECT QuestionText FROM Question WHERE ID = 5")).toString();
    rs.setValue(QStringLiteral("PracticeQuestionAnswer"), QStringLiteral("C"));
    QVERIFY(rs.update());
    QCOMPARE(m_folder->rows(QStringLiteral("SELECT PracticeQuestionAnswer, QuestionText FROM Question WHERE ID = 5")),
             QVector<QVariantList>({{QStringLiteral("C"), text}}));
    QCOMPARE(rs.value(QStringLiteral("QuestionText")).toString(), text);
    QVERIFY(rs.find(QStringLiteral("ID = 6")));
    // find starts at the current row, position 3, and reaches question 6 at position 4.
    QCOMPARE(rs.absolutePosition(), 4);

    Recordset topics;
    topics.setReadByKey(true);
    QVERIFY(topics.open(m_folder->connectString(), QStringLiteral("SELECT * FROM Topic ORDER BY ID")));
    topics.addNew();
    topics.setValue(QStringLiteral("TopicName"), QStringLiteral("Added"));
    QVERIFY(topics.update());
    // A successful update of a new row adds it to the count and leaves the cursor on it, with the
    // autonumber read back as 7.
    QCOMPARE(topics.recordCount(), 7);
    QCOMPARE(topics.value(QStringLiteral("ID")).toInt(), 7);
    topics.addNew();
    // ID 1 already belongs to a row, so the insert fails and the new row is dropped; the count
    // stays 7.
    topics.setValue(QStringLiteral("ID"), 1); // taken: the row is given up
    QVERIFY(!topics.update());
    QCOMPARE(topics.recordCount(), 7);
    topics.moveLast();
    QCOMPARE(topics.value(QStringLiteral("TopicName")).toString(), QStringLiteral("Added"));
    // A clone made now counts the added row too.
    QCOMPARE(topics.clone()->recordCount(), 7);
}

void TestRecordset::aRowThatCannotBeReadIsReported()
{
    QVERIFY(m_folder->exec(QStringLiteral("CREATE TABLE Long (ID INTEGER PRIMARY KEY, Body TEXT)")));
    // The 20000-character body is far larger than a page, so its text lies on pages apart from its
    // neighbours' short bodies.
    QVERIFY(m_folder->exec(QStringLiteral(
        "INSERT INTO Long (ID, Body) VALUES (1, 'short'), (2, printf('%.*c', 20000, 'Q')), (3, 'last')")));
    QStringList reported;
    // The observer is process-wide and captures a local list, so it is cleared again at the end of
    // the test.
    Recordset::setReadFailureObserver([&reported](const QString& error) { reported << error; });
    Recordset rs;
    rs.setReadByKey(true);
    QVERIFY(rs.open(m_folder->connectString(), QStringLiteral("SELECT ID, Body FROM Long ORDER BY ID")));
    // Row 0 is read before any damage.
    QCOMPARE(rs.value(QStringLiteral("Body")).toString(), QStringLiteral("short"));
    // damageTextPages must report at least one page changed, or row 1 would read normally.
    QVERIFY(m_folder->damageTextPages('Q') > 0);
    rs.moveNext();
    // The row shows as Nulls; the damage is named, once.
    QVERIFY(rs.isNull(QStringLiteral("Body")));
    // The whole row becomes Nulls, its key included, rather than only the damaged column.
    QVERIFY(rs.isNull(QStringLiteral("ID")));
    QCOMPARE(reported.size(), 1);
    QVERIFY2(reported.first().contains(QStringLiteral("is damaged")), qPrintable(reported.first()));
    rs.moveNext();
    QCOMPARE(rs.value(QStringLiteral("Body")).toString(), QStringLiteral("last"));
    // Moving on to a readable row reports nothing more, so the count stays at one.
    QCOMPARE(reported.size(), 1);
    Recordset::setReadFailureObserver({});
}

void TestRecordset::joinedQuestionColumnsKeepTheirNames()
{
    QVERIFY(m_folder->configureExam(QStringLiteral("Nebraska"), false));
    Recordset rs;
    QString error;
    QVERIFY2(rs.open(m_folder->connectString(), kPractice, &error), qPrintable(error));
    const QStringList names = rs.fieldNames();
    // Question.* adds the question's columns after the four named ones, starting with its own ID.
    QCOMPARE(names.mid(0, 5), QStringList({"TopicType", "TopicName", "ReferenceName", "ReferenceSection", "ID"}));
    QVERIFY(names.contains(QStringLiteral("PracticeQuestionAnswer")));
    // ID is the question's own key.
    QCOMPARE(rs.recordCount(), 5);
    QVariantList ids;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        ids << rs.value(QStringLiteral("ID")).toInt();
    QCOMPARE(ids, QVariantList({1, 2, 4, 5, 6}));
}

void TestRecordset::updateWritesToTheSourceTable_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("table");
    // Names the key column in the table being written.
    QTest::addColumn<QString>("key");      // the table's key column
    // Names the query's field that holds that key, which differs when the query aliases it.
    QTest::addColumn<QString>("keyField"); // the query's field holding it
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("question through the practice set") << kPractice << "Question"
                                                       << "ID"
                                                       << "ID"
                                                       << "PracticeQuestionAnswer" << QVariant("C");
    QTest::newRow("question through the test generator's query")
        << "SELECT Question.ID, Question.TestQuestionYN, Question.TestQuestionNo FROM Reference INNER JOIN Question ON "
           "Reference.ID = Question.ReferenceID Where (((Reference.TopicID) = 2) And ((Question.PracticeQuestionYN) = "
           "True)) ORDER BY Reference.ReferenceName"
        << "Question"
        << "ID"
        << "ID"
        << "TestQuestionYN" << QVariant(true);
    QTest::newRow("choice through the scenario choices query")
        << "SELECT Broker_Answers.*, IIf([UserSelected]=True,[ExplanationText],'') AS Explanation From Broker_Answers "
           "Where (((Broker_Answers.QuestionID) = 20)) ORDER BY Broker_Answers.AnswerNo"
        << "Broker_Answers"
        << "AnswerID"
        << "AnswerID"
        << "UserSelected" << QVariant(true);
    // The key is aliased as StateID, so the write must trace the alias back to State.ID.
    QTest::newRow("state through the setup query")
        << "SELECT State.ID as StateID, State.StateName, State.BrokerName, TestingService.ID as TestingServiceID, "
           "TestingService.TSName FROM TestingService INNER JOIN State ON TestingService.ID = State.TestingServiceID "
           "ORDER BY State.StateName"
        << "State"
        << "ID"
        << "StateID"
        << "BrokerName" << QVariant("Managing Broker");
    QTest::newRow("settings row") << "Select * From Licensing"
                                  << "Licensing"
                                  << "ID"
                                  << "ID"
                                  << "LastCategory" << QVariant("Owner's Rights and Duties");
}

void TestRecordset::updateWritesToTheSourceTable()
{
    QFETCH(QString, sql);
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(QString, keyField);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QVERIFY(m_folder->configureExam(QStringLiteral("Nebraska"), false));
    // SQLite holds a true value as 1, so bools are compared as the text "1".
    const QString stored = value.typeId() == QMetaType::Bool ? QStringLiteral("1") : value.toString();
    const QString countStored =
        QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = %3").arg(table, field, storage::quoteText(stored));
    // No row holds the value yet, so a count of 1 afterwards shows that exactly one row was
    // written.
    QCOMPARE(m_folder->scalar(countStored).toInt(), 0);

    Recordset rs;
    QString error;
    QVERIFY2(rs.open(m_folder->connectString(), sql, &error), qPrintable(error));
    QVERIFY(rs.recordCount() > 0);
    rs.moveLast();
    const QString keyValue = rs.value(keyField).toString();
    rs.setValue(field, value);
    // The changed value reads back before update, already in its stored form, so true reads as
    // "1".
    QCOMPARE(rs.value(field).toString(), stored);
    QVERIFY2(rs.update(&error), qPrintable(error));

    // keyValue is placed in the statement unquoted, which suits these integer keys.
    QCOMPARE(
        m_folder->scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = %4").arg(field, table, key, keyValue)).toString(),
        stored);
    QCOMPARE(m_folder->scalar(countStored).toInt(), 1); // that row only
}

void TestRecordset::movingOffAChangedRowStoresIt()
{
    Recordset rs;
    QVERIFY(
        rs.open(m_folder->connectString(),
                QStringLiteral("SELECT Broker_Answers.* From Broker_Answers WHERE (((Broker_Answers.QuestionID)=19)) "
                               "ORDER BY Broker_Answers.AnswerID")));
    // No update is called; the move away writes the change.
    rs.setValue(QStringLiteral("UserSelected"), true);
    rs.moveNext();
    rs.movePrevious();
    // The sum over the whole table is 1, so only the one changed row holds the value.
    QCOMPARE(m_folder->scalar(QStringLiteral("SELECT sum(UserSelected) FROM Broker_Answers")).toInt(), 1);
    QCOMPARE(rs.value(QStringLiteral("UserSelected")).toInt(), 1);
}

void TestRecordset::updateWithoutKeyFails()
{
    Recordset rs;
    // Without Topic's ID in the query, no row of Topic can be located for the write.
    QVERIFY(rs.open(m_folder->connectString(), QStringLiteral("SELECT TopicName FROM Topic ORDER BY ID")));
    rs.moveNext();
    rs.setValue(QStringLiteral("TopicName"), QStringLiteral("Renamed"));
    QString error;
    QVERIFY(!rs.update(&error));
    // The error must name the table and mention its key.
    QVERIFY2(error.contains(QStringLiteral("Topic")) && error.contains(QStringLiteral("key")), qPrintable(error));
    // The failed update gives the row back its value as read.
    QCOMPARE(rs.value(QStringLiteral("TopicName")).toString(), QStringLiteral("Property Ownership"));
    QCOMPARE(m_folder->scalar(QStringLiteral("SELECT count(*) FROM Topic WHERE TopicName = 'Renamed'")).toInt(), 0);
}

void TestRecordset::computedFieldCannotBeWritten()
{
    Recordset rs;
    // The second open below replaces this set on the same recordset.
    QVERIFY(rs.open(m_folder->connectString(), QStringLiteral("SELECT * From Application_Results")));
    QVERIFY(rs.open(m_folder->connectString(),
                    QStringLiteral("SELECT ID, Count(*) AS CountOfID FROM Topic GROUP BY ID ORDER BY ID")));
    rs.setValue(QStringLiteral("CountOfID"), 5);
    QString error;
    QVERIFY(!rs.update(&error));
    QVERIFY2(error.contains(QStringLiteral("CountOfID")), qPrintable(error));
    // Every ID is one group, so each count is 1, and the failed write restores it.
    QCOMPARE(rs.value(QStringLiteral("CountOfID")).toInt(), 1);
}

void TestRecordset::addNewThenRequeryGivesTheAutonumber()
{
    // Two passes, each with a fresh recordset, show that the set holds n - 1 rows before the add
    // and that the autonumber comes out as n.
    for (int n = 1; n <= 2; ++n) {
        Recordset rs;
        QVERIFY(rs.open(m_folder->connectString(), QStringLiteral("Select * From Exam")));
        QCOMPARE(rs.recordCount(), n - 1);
        rs.addNew();
        rs.setValue(QStringLiteral("QuestionCnt"), 7);
        rs.setValue(QStringLiteral("AnsweredCnt"), 0);
        rs.setValue(QStringLiteral("CorrectCnt"), 0);
        rs.setValue(QStringLiteral("ScorePct"), 0.0);
        QString error;
        QVERIFY2(rs.update(&error), qPrintable(error));
        // requery reads the row back from the bank, where its ID and FinishDate were given values.
        QVERIFY(rs.requery(&error));
        rs.moveLast();
        QCOMPARE(rs.value(QStringLiteral("ID")).toInt(), n);
        QCOMPARE(rs.value(QStringLiteral("QuestionCnt")).toInt(), 7);
        QVERIFY(rs.value(QStringLiteral("FinishDate")).toDateTime().isValid()); // filled by the database
    }
    QCOMPARE(m_folder->scalar(QStringLiteral("SELECT count(*) FROM Exam")).toInt(), 2);
}

void TestRecordset::addNewToATableWithoutKey()
{
    Recordset rs;
    // ExamResults has no key, yet adding rows must succeed; earlier tests show that changing rows
    // needs one.
    QVERIFY(rs.open(m_folder->connectString(), QStringLiteral("Select * From ExamResults")));
    for (const char* topic : {"Contracts and Agency", "Owner's Rights and Duties"}) {
        rs.addNew();
        rs.setValue(QStringLiteral("ExamID"), 3);
        rs.setValue(QStringLiteral("TopicName"), QString::fromLatin1(topic));
        rs.setValue(QStringLiteral("QuestionCnt"), 2);
        QString error;
        QVERIFY2(rs.update(&error), qPrintable(error));
    }
    // Each successful add counts at once, without a requery.
    QCOMPARE(rs.recordCount(), 2);
    QCOMPARE(m_folder->column(QStringLiteral("Select TopicName From ExamResults where ExamID = 3 ORDER BY TopicName")),
             QVariantList({"Contracts and Agency", "Owner's Rights and Duties"}));
    // ScorePct was never set and stays NULL in the bank.
    QVERIFY(m_folder->scalar(QStringLiteral("SELECT ScorePct FROM ExamResults")).isNull());
}

void TestRecordset::find_data()
{
    QTest::addColumn<QString>("criteria");
    // Positions -1 and 6 place the cursor at BOF and EOF before the search.
    QTest::addColumn<int>("start"); // row to search from (-1 = BOF, 6 = EOF)
    QTest::addColumn<bool>("forward");
    QTest::addColumn<int>("expected"); // row found; -1 = BOF, 6 = EOF

    // Topic rows in ID order: Introduction, Property Ownership, Owner's Rights and Duties, Contracts and Agency,
    // Nebraska License Law, Listing a Rural Property.
    QTest::newRow("text") << "TopicName = 'Contracts and Agency'" << 0 << true << 3;
    QTest::newRow("text ignores case") << "TopicName = 'contracts AND agency'" << 0 << true << 3;
    QTest::newRow("doubled apostrophe") << "TopicName = 'Owner''s Rights and Duties'" << 0 << true << 2;
    QTest::newRow("current row counts") << "TopicName = 'Contracts and Agency'" << 3 << true << 3;
    // The only match is at position 1, behind the start, so a forward search ends at EOF.
    QTest::newRow("only ahead") << "TopicName = 'Property Ownership'" << 3 << true << 6;
    QTest::newRow("not found forward") << "TopicName = 'Nowhere'" << 0 << true << 6;
    QTest::newRow("from BOF") << "TopicName = 'Introduction'" << -1 << true << 0;
    // Starting at EOF, a forward search finds nothing even though row 0 matches.
    QTest::newRow("at EOF") << "TopicName = 'Introduction'" << 6 << true << 6;
    QTest::newRow("backward") << "TopicName = 'Property Ownership'" << 5 << false << 1;
    QTest::newRow("not found backward") << "TopicName = 'Nowhere'" << 5 << false << -1;
    QTest::newRow("number") << "ID = 5" << 0 << true << 4;
    QTest::newRow("number without blanks") << "ID=2" << 0 << true << 1;
    QTest::newRow("number against text") << "TopicType = 2" << 0 << true << 5;
    // The first row with ID above 4 is ID 5, at position 4.
    QTest::newRow("other operator") << "ID > 4" << 0 << true << 4;
}

void TestRecordset::find()
{
    QFETCH(QString, criteria);
    QFETCH(int, start);
    QFETCH(bool, forward);
    QFETCH(int, expected);
    Recordset rs;
    QVERIFY(
        rs.open(m_folder->connectString(), QStringLiteral("SELECT ID, TopicName, TopicType FROM Topic ORDER BY ID")));
    rs.setAbsolutePosition(start);
    // The spy starts after the positioning, so it sees only the search's own announcement.
    QSignalSpy changed(&rs, &Recordset::currentChanged);
    QCOMPARE(rs.find(criteria, forward), expected >= 0 && expected < 6);
    // find announces exactly once, whether or not a row is found.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(rs.absolutePosition(), expected);
    QCOMPARE(rs.eof(), expected == 6);
    QCOMPARE(rs.bof(), expected == -1);
}

void TestRecordset::cloneHasItsOwnPosition()
{
    Recordset rs;
    QVERIFY(rs.open(m_folder->connectString(), QStringLiteral("SELECT ID FROM Topic ORDER BY ID")));
    rs.moveLast();
    // The clone starts at the first row whatever the source's position.
    auto copy = rs.clone();
    QCOMPARE(copy->recordCount(), 6);
    QCOMPARE(copy->value(QStringLiteral("ID")).toInt(), 1);
    QSignalSpy changed(&rs, &Recordset::currentChanged);
    while (!copy->eof())
        copy->moveNext();
    QCOMPARE(rs.value(QStringLiteral("ID")).toInt(), 6);
    // Moving the clone changes neither the source's row nor its signals.
    QCOMPARE(changed.count(), 0);
}

void TestRecordset::requeryReadsAgain()
{
    Recordset rs;
    QVERIFY(rs.open(m_folder->connectString(), QStringLiteral("SELECT ID, TopicCode FROM Topic ORDER BY ID")));
    rs.moveLast();
    QVERIFY(m_folder->exec(QStringLiteral("UPDATE Topic SET TopicCode = 'NEW' WHERE ID = 1")));
    QCOMPARE(rs.value(QStringLiteral("TopicCode")).toString(), QStringLiteral("SIM1")); // a snapshot
    QSignalSpy changed(&rs, &Recordset::currentChanged);
    // requery runs the statement again, announces once and returns to the first row, which now
    // shows the outside change.
    QVERIFY(rs.requery());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(rs.absolutePosition(), 0);
    QCOMPARE(rs.value(QStringLiteral("TopicCode")).toString(), QStringLiteral("NEW"));
}

// A read's columns are worked out once for its statement: a table made again with as many columns, under other
// names and with another key, is read by its new columns and written back by its new key.
void TestRecordset::aTableMadeAgainIsReadByItsNewColumns()
{
    QVERIFY(m_folder->exec(QStringLiteral("CREATE TABLE Shaped (ID INTEGER PRIMARY KEY, Name TEXT)")));
    QVERIFY(m_folder->exec(QStringLiteral("INSERT INTO Shaped (ID, Name) VALUES (1, 'one')")));
    const QString sql = QStringLiteral("SELECT * FROM Shaped");
    // Two opens of the same statement, so its column layout is worked out and then used again
    // before the table changes.
    for (int read = 0; read < 2; ++read) {
        Recordset rs;
        QVERIFY(rs.open(m_folder->connectString(), sql));
        QCOMPARE(rs.fieldNames(), QStringList({QStringLiteral("ID"), QStringLiteral("Name")}));
    }
    QVERIFY(m_folder->exec(QStringLiteral("DROP TABLE Shaped")));
    // The new table has as many columns, but other names, and its key in the second place.
    QVERIFY(m_folder->exec(QStringLiteral("CREATE TABLE Shaped (Label TEXT, Code INTEGER PRIMARY KEY)")));
    QVERIFY(m_folder->exec(QStringLiteral("INSERT INTO Shaped (Label, Code) VALUES ('first', 7)")));
    Recordset rs;
    QVERIFY(rs.open(m_folder->connectString(), sql));
    QCOMPARE(rs.fieldNames(), QStringList({QStringLiteral("Label"), QStringLiteral("Code")}));
    QCOMPARE(rs.value(QStringLiteral("label")).toString(), QStringLiteral("first"));
    rs.setValue(QStringLiteral("Label"), QStringLiteral("changed"));
    // The write finds the row by Code, the new key.
    QVERIFY(rs.update());
    QCOMPARE(m_folder->scalar(QStringLiteral("SELECT Label FROM Shaped WHERE Code = 7")).toString(),
             QStringLiteral("changed"));
}

void TestRecordset::openErrors()
{
    Recordset rs;
    QString error;
    QVERIFY(!rs.open(m_folder->connectString(), QStringLiteral("SELECT * FROM NoSuchTable"), &error));
    QVERIFY2(error.contains(QStringLiteral("NoSuchTable")), qPrintable(error));
    QVERIFY(!rs.isOpen());
    // A failed open leaves the cursor closed and at both ends.
    QVERIFY(rs.bof() && rs.eof());
    // A default-made Connection is not open, so open must fail on it.
    storage::Connection closed;
    QVERIFY(!rs.open(closed, QStringLiteral("SELECT * FROM Topic"), &error));
    // A connection to a file that is not there fails with "does not exist" instead of making a new
    // bank.
    QVERIFY(!rs.open({m_folder->path() + QStringLiteral("/Missing.db"), {}}, QStringLiteral("SELECT 1"), &error));
    QVERIFY2(error.contains(QStringLiteral("does not exist")), qPrintable(error));
}

void TestRecordset::dataControl()
{
    storage::DataControl control;
    QSignalSpy changed(&control, &storage::DataControl::currentChanged);
    QString error;
    // Without a record source there is nothing to open, so refresh fails.
    QVERIFY(!control.refresh(&error)); // no record source yet
    control.setConnectionString(m_folder->connectString());
    control.setRecordSource(QStringLiteral("Select * From GlossaryTerm"));
    QVERIFY2(control.refresh(&error), qPrintable(error));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(control.recordset().recordCount(), 8);
    QCOMPARE(control.recordset().value(QStringLiteral("Term")).toString(), QStringLiteral("Fee simple"));
    control.recordset().moveNext();
    control.recordset().moveLast();
    control.recordset().moveFirst();
    QVERIFY(control.recordset().find(QStringLiteral("Term = 'Owner`s title insurance'")));
    QCOMPARE(control.recordset().value(QStringLiteral("Definition")).toString(),
             QStringLiteral("A policy that protects the buyer against defects in the title."));
    // refresh gives 1, the three moves give 2 to 4, and find gives 5.
    QCOMPARE(changed.count(), 5);
    control.recordset().moveLast();
    QVERIFY(control.refresh());
    // refresh returns to the first row, and with the moveLast the count rises to 7.
    QCOMPARE(control.recordset().absolutePosition(), 0);
    QCOMPARE(changed.count(), 7);
}

// Builds a main with a QCoreApplication and no GUI, enough for the signal spies.
QTEST_GUILESS_MAIN(TestRecordset)
#include "test_recordset.moc"
