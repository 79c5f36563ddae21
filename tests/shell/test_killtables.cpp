// The program killed (SIGKILL) at random moments while it answers, stores the exam setup, makes a practice test,
// grades one, erases the answers or submits simulation choices. After every kill the bank must pass SQLite's
// integrity check, hold every answer the windows showed as stored, and hold each operation whole or not at all.
//
// Kills per operation: VELLORAN_KILLS (default 3). scripts/kill-tables runs it with more and prints the table.
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSet>
#include <QTest>
#include <csignal>
#include <sqlcipher/sqlite3.h>

#include "storage/AppSettings.h"
#include "storage/Connection.h"
#include "storage/Recordset.h"

namespace {

// What the driver said after "ready": its steps, as (verb, words) pairs.
struct Step
{
    // True for a "done" line, false for "try"; the rest of the line is kept as words, for
    // answering a question ID and a letter.
    bool done = false; // "done", else "try"
    QStringList words;
};

// Counts for one operation across all its kills, printed as one row of the final table.
struct Tally
{
    int kills = 0;
    // Items the checks looked at, summed from each Verdict.
    int checked = 0;
    int lost = 0;
    // Kills after which the bank failed the integrity check or could not be opened.
    int integrity = 0;
    int partial = 0;
    int inFlight = 0; // kills that landed while a step was under way
};

// The bank of one killed run, opened as the program opens it (the password from the folder's ini).
class Bank
{
public:
    // Opens the database file in the folder with the password read from the folder's settings; a
    // failure leaves isOpen false and the reason in m_error.
    explicit Bank(const QString& folder)
    {
        const storage::AppSettings settings = storage::AppSettings::load(folder);
        m_cs = {folder + QStringLiteral("/Velloran.db"), settings.databasePassword};
        m_open = m_cn.open(m_cs, &m_error);
    }
    // Also closes the shared connection for the same connect string, so nothing keeps the file
    // open when the folder is removed after this object's scope.
    ~Bank()
    {
        m_cn.close();
        storage::Connection::closeShared(m_cs);
    }
    bool isOpen() const { return m_open; }
    QString error() const { return m_error; }

    QString integrity()
    {
        sqlite3_stmt* st = nullptr;
        QString result;
        if (sqlite3_prepare_v2(m_cn.handle(), "PRAGMA integrity_check", -1, &st, nullptr) != SQLITE_OK)
            return QString::fromUtf8(sqlite3_errmsg(m_cn.handle()));
        while (sqlite3_step(st) == SQLITE_ROW)
            result += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return result;
    }

    // On a failed query it warns and returns no rows, which the checks then read as zero or empty;
    // m_error is overwritten.
    QVector<QVariantList> rows(const QString& sql)
    {
        QVector<QVariantList> out;
        storage::Recordset rs;
        if (!rs.open(m_cn, sql, &m_error)) {
            qWarning("%s: %s", qPrintable(sql), qPrintable(m_error));
            return out;
        }
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            QVariantList row;
            for (int c = 0; c < rs.fieldNames().size(); ++c)
                row << rs.value(c);
            out << row;
        }
        return out;
    }
    // First column of the first row, or a null QVariant when there are no rows, which count turns
    // into 0.
    QVariant scalar(const QString& sql)
    {
        const auto r = rows(sql);
        return r.isEmpty() ? QVariant() : r.first().value(0);
    }
    int count(const QString& sql) { return scalar(sql).toInt(); }
    // id -> first column after the id
    QHash<int, QString> byId(const QString& sql)
    {
        QHash<int, QString> out;
        for (const QVariantList& row : rows(sql))
            out.insert(row.value(0).toInt(), row.value(1).toString());
        return out;
    }

private:
    storage::ConnectString m_cs;
    storage::Connection m_cn;
    bool m_open = false;
    QString m_error;
};

// The outcome of the checks of one killed run.
struct Verdict
{
    int checked = 0;
    QStringList lost;
    QStringList partial;
};

// Null when the driver printed no step after "ready".
const Step* lastStep(const QVector<Step>& steps)
{
    return steps.isEmpty() ? nullptr : &steps.last();
}

// Practice answers given before the operation: each either in use or, while a test has set the progress aside, in
// the saved copy.
void checkPracticeAnswers(Bank& bank, const QString& letter, Verdict& v)
{
    const bool setAside = bank.count(QStringLiteral("SELECT ProgressSetAsideYN FROM Licensing")) != 0;
    const auto answers = bank.byId(
        QStringLiteral("SELECT ID, %1 FROM Question WHERE PracticeQuestionYN = True AND "
                       "ID <= 18")
            .arg(setAside ? QStringLiteral("SavedPracticeAnswer") : QStringLiteral("PracticeQuestionAnswer")));
    for (auto it = answers.begin(); it != answers.end(); ++it) {
        ++v.checked;
        if (it.value() != letter)
            v.lost << QStringLiteral("practice answer of question %1: '%2'").arg(it.key()).arg(it.value());
    }
}

// A practice test is there whole (its 7 questions numbered 1 to 7, the progress set aside) or not at all. Once
// graded (`graded`) its questions stay marked while the progress is back in place.
int checkTest(Bank& bank, Verdict& v, bool graded = false)
{
    const int questions = bank.count(QStringLiteral("SELECT count(*) FROM Question WHERE TestQuestionYN = True"));
    const int numbers = bank.count(QStringLiteral("SELECT count(DISTINCT TestQuestionNo) FROM Question WHERE "
                                                  "TestQuestionYN = True AND TestQuestionNo BETWEEN 1 AND 7"));
    const bool setAside = bank.count(QStringLiteral("SELECT ProgressSetAsideYN FROM Licensing")) != 0;
    if (!((questions == 0 && !setAside) || (questions == 7 && numbers == 7 && (setAside || graded))))
        v.partial << QStringLiteral("a test of %1 questions (%2 numbered), progress set aside: %3")
                         .arg(questions)
                         .arg(numbers)
                         .arg(setAside);
    return questions;
}

Verdict checkAnswering(Bank& bank, const QVector<Step>& steps)
{
    Verdict v;
    QHash<int, QString> shown;
    // A later "done" for the same question overwrites an earlier one, so the last letter shown is
    // what must be stored.
    for (const Step& s : steps)
        if (s.done) shown.insert(s.words.value(0).toInt(), s.words.value(1));
    const Step* last = lastStep(steps);
    const auto stored = bank.byId(QStringLiteral("SELECT ID, PracticeQuestionAnswer FROM Question"));
    for (auto it = shown.begin(); it != shown.end(); ++it) {
        ++v.checked;
        const QString now = stored.value(it.key());
        // A stored letter that differs from the one shown is accepted only when the kill came
        // after the write of a pending "try" for that same question and that letter. Example:
        // shown B, then "try 4 C" killed; stored C or B both pass.
        const bool inFlight =
            last && !last->done && last->words.value(0).toInt() == it.key() && last->words.value(1) == now;
        if (now != it.value() && !inFlight)
            v.lost << QStringLiteral("question %1 shown %2, stored '%3'").arg(it.key()).arg(it.value(), now);
    }
    return v;
}

Verdict checkSetup(Bank& bank, const QVector<Step>& steps)
{
    Verdict v;
    const QString caption = bank.scalar(QStringLiteral("SELECT AppCaption FROM Licensing")).toString();
    const QString pool = bank.scalar(QStringLiteral("SELECT QuestionPool FROM Licensing")).toString();
    QSet<int> marked;
    for (const QVariantList& row : bank.rows(QStringLiteral("SELECT ID FROM Question WHERE PracticeQuestionYN = True "
                                                            "AND QuestionNo > 0")))
        marked.insert(row.value(0).toInt());
    const int flagged = bank.count(QStringLiteral("SELECT count(*) FROM Question WHERE PracticeQuestionYN = True"));
    // An empty caption means no exam: no question may be flagged and the pool must be empty.
    if (caption.isEmpty()) {
        if (flagged != 0 || !pool.isEmpty())
            v.partial << QStringLiteral("no exam, yet %1 pool questions marked").arg(flagged);
    } else {
        QSet<int> expected;
        // The pool column holds a query; its fourth column is the question ID.
        for (const QVariantList& row : bank.rows(pool))
            expected.insert(row.value(3).toInt()); // Question.ID
        // The flagged set must equal the pool's questions, and the flagged count must equal the
        // marked count, so no flagged question may have a QuestionNo of 0 or less.
        if (expected.isEmpty() || expected != marked || flagged != marked.size())
            v.partial << QStringLiteral("%1: %2 questions marked of a pool of %3")
                             .arg(caption)
                             .arg(flagged)
                             .arg(expected.size());
    }
    // The bank is as the last step that landed left it (a setup stored, or the bank made unconfigured again), or
    // as the step in flight would leave it.
    v.checked += 1 + flagged;
    QString expected;
    // The expected caption is the words of the last "done" step joined by spaces, or empty when
    // that step was a reset.
    for (const Step& s : steps)
        if (s.done) expected = s.words.value(0) == QLatin1String("reset") ? QString() : s.words.join(u' ');
    const Step* last = lastStep(steps);
    const bool inFlight = last && !last->done;
    // With a step in flight either caption may be there, so a mismatch counts only when no step
    // was pending.
    if (caption != expected && !inFlight) v.lost << QStringLiteral("'%1' stored after '%2'").arg(caption, expected);
    return v;
}

Verdict checkTestCreation(Bank& bank, const QVector<Step>& steps)
{
    Verdict v;
    // The driver answers 'A' before making tests; those answers must survive in one of the two
    // columns.
    checkPracticeAnswers(bank, QStringLiteral("A"), v);
    const int questions = checkTest(bank, v);
    const bool made = std::any_of(steps.begin(), steps.end(), [](const Step& s) { return s.done; });
    // A test, once made, is replaced only by a whole new one.
    ++v.checked;
    if (made && questions == 0) v.lost << QStringLiteral("the test made is gone");
    return v;
}

Verdict checkGrading(Bank& bank, const QVector<Step>& steps)
{
    Verdict v;
    checkPracticeAnswers(bank, QStringLiteral("A"), v);
    // Any row in the history counts as graded, so 7 test questions with the progress back in place
    // pass.
    checkTest(bank, v, bank.count(QStringLiteral("SELECT count(*) FROM Exam")) > 0);
    // Each graded test with its four category rows.
    for (const QVariantList& row : bank.rows(QStringLiteral("SELECT Exam.ID, (SELECT count(*) FROM ExamResults WHERE "
                                                            "ExamResults.ExamID = Exam.ID) FROM Exam"))) {
        ++v.checked;
        // Every graded test must have exactly 4 result rows.
        if (row.value(1).toInt() != 4)
            v.partial << QStringLiteral("graded test %1 with %2 category rows")
                             .arg(row.value(0).toInt())
                             .arg(row.value(1).toInt());
    }
    if (const int orphans = bank.count(QStringLiteral("SELECT count(*) FROM ExamResults WHERE ExamID NOT IN (SELECT "
                                                      "ID FROM Exam)")))
        v.partial << QStringLiteral("%1 category rows without their test").arg(orphans);
    const int exams = bank.count(QStringLiteral("SELECT count(*) FROM Exam"));
    int graded = 0;
    for (const Step& s : steps)
        if (s.done && s.words.value(0) == QLatin1String("grade")) graded = s.words.value(1).toInt();
    const Step* last = lastStep(steps);
    const bool inFlight = last && !last->done && last->words.value(0) == QLatin1String("grade");
    // Example: 2 graded and a grade in flight allow 2 or 3 tests in the history; 1 is lost, 4 is
    // partial.
    if (exams < graded) v.lost << QStringLiteral("%1 tests graded, %2 in the history").arg(graded).arg(exams);
    if (exams > graded + (inFlight ? 1 : 0))
        v.partial << QStringLiteral("%1 tests graded, %2 in the history").arg(graded).arg(exams);
    // A grade lands with the practice progress put back.
    const bool setAside = bank.count(QStringLiteral("SELECT ProgressSetAsideYN FROM Licensing")) != 0;
    // Only a finished last grade requires the progress to be back in place.
    if (last && last->done && last->words.value(0) == QLatin1String("grade") && setAside)
        v.partial << QStringLiteral("graded, yet the progress is still set aside");
    return v;
}

Verdict checkErasing(Bank& bank, const QVector<Step>& steps)
{
    Verdict v;
    const int pool = bank.count(QStringLiteral("SELECT count(*) FROM Question WHERE PracticeQuestionYN = True AND "
                                               "ID <= 18"));
    const QString given = QStringLiteral("SELECT count(*) FROM Question WHERE PracticeQuestionYN = True AND ID <= 18 "
                                         "AND %1");
    const int answers = bank.count(given.arg(QStringLiteral("PracticeQuestionAnswer = 'C'")));
    const int marks = bank.count(given.arg(QStringLiteral("PracticeQuestionMarkedYN = True")));
    const int saved = bank.count(given.arg(QStringLiteral("SavedPracticeAnswer = 'C'")));
    const int unanswered = bank.count(given.arg(QStringLiteral("PracticeQuestionAnswer Is Null AND "
                                                               "PracticeQuestionMarkedYN = False AND "
                                                               "SavedPracticeAnswer Is Null")));
    const int choices = bank.count(QStringLiteral("SELECT count(*) FROM Broker_Answers WHERE UserSelected = True"));
    // One check for each pool question plus one for each of the three simulation choices.
    v.checked += pool + 3;
    // Whole means every pool question has answer C, a mark and saved C, with 3 choices; erased
    // means all of them blank and no choice left.
    const bool whole = answers == pool && marks == pool && saved == pool && choices == 3;
    const bool erased = unanswered == pool && choices == 0;
    if (!whole && !erased)
        v.partial << QStringLiteral("%1 of %2 answers, %3 marks, %4 saved, %5 simulation choices left")
                         .arg(answers)
                         .arg(pool)
                         .arg(marks)
                         .arg(saved)
                         .arg(choices);
    // The bank holds what the last step that landed left, or what the step in flight leaves.
    const Step* last = lastStep(steps);
    // A finished last step fixes the state; a step in flight may leave either one.
    if (last && last->done && last->words.value(0) == QLatin1String("erase") && !erased)
        v.lost << QStringLiteral("erased, yet answers are back");
    if (last && last->done && last->words.value(0) == QLatin1String("answers") && !whole)
        v.lost << QStringLiteral("answers given, yet not all there");
    return v;
}

Verdict checkSubmission(Bank& bank, const QVector<Step>& steps)
{
    Verdict v;
    QHash<int, QString> selected;
    for (const QVariantList& row :
         bank.rows(QStringLiteral("SELECT QuestionID, AnswerNo FROM Broker_Answers WHERE UserSelected = True")))
        selected[row.value(0).toInt()] += QChar(u'A' + row.value(1).toInt() - 1);
    const auto submitted = bank.byId(QStringLiteral("SELECT ID, PracticeQuestionAnswer FROM Question WHERE ID >= 19"));
    for (auto it = submitted.begin(); it != submitted.end(); ++it)
        if (it.value() == QLatin1String("Y") && selected.value(it.key()).isEmpty())
            v.partial << QStringLiteral("scenario %1 submitted without a choice").arg(it.key());

    // What the windows showed since the last reset.
    int since = 0;
    for (int i = 0; i < steps.size(); ++i)
        if (steps[i].done && steps[i].words.value(0) == QLatin1String("reset")) since = i + 1;
    const Step* last = lastStep(steps);
    const bool resetInFlight = last && !last->done && last->words.value(0) == QLatin1String("reset");
    // A reset in flight that already cleared every choice and submission leaves nothing to check.
    if (resetInFlight && selected.isEmpty() &&
        std::none_of(submitted.begin(), submitted.end(), [](const QString& a) { return !a.isEmpty(); }))
        return v;
    for (int i = since; i < steps.size(); ++i) {
        const Step& s = steps[i];
        if (!s.done || s.words.value(0) == QLatin1String("reset")) continue;
        ++v.checked;
        const int id = s.words.value(0).toInt();
        const QString what = s.words.value(1);
        // A submit step needs 'Y' stored; any other step names a letter that must be among the
        // stored choices.
        const bool there = what == QLatin1String("submit") ? submitted.value(id) == QLatin1String("Y")
                                                           : selected.value(id).contains(what);
        if (!there) v.lost << QStringLiteral("scenario %1: %2 shown, not stored").arg(id).arg(what);
    }
    return v;
}

struct Operation
{
    QString name;
    int maxDelayMs;
    Verdict (*check)(Bank&, const QVector<Step>&);
};

const Operation kOperations[] = {
    {QStringLiteral("answering"), 1500, checkAnswering},
    {QStringLiteral("setup"), 2000, checkSetup},
    {QStringLiteral("test-creation"), 1500, checkTestCreation},
    {QStringLiteral("grading"), 2500, checkGrading},
    {QStringLiteral("erasing"), 2000, checkErasing},
    {QStringLiteral("submission"), 3000, checkSubmission},
};

} // namespace

class TestKillTables : public QObject
{
    Q_OBJECT
    QList<QPair<QString, Tally>> m_table;

    int kills() const
    {
        // Unset or non-numeric gives 0, and 0 or less falls back to 3 kills.
        const int n = qEnvironmentVariableIntValue("VELLORAN_KILLS");
        return n > 0 ? n : 3;
    }

private slots:
    void killedAtARandomMoment_data()
    {
        QTest::addColumn<int>("operation");
        for (int i = 0; i < int(std::size(kOperations)); ++i)
            QTest::newRow(qPrintable(kOperations[i].name)) << i;
    }

    void killedAtARandomMoment()
    {
        QFETCH(int, operation);
        const Operation& op = kOperations[operation];
        Tally tally;
        QStringList faults;
        QRandomGenerator& random = *QRandomGenerator::global();
        for (int k = 0; k < kills(); ++k) {
            QProcess driver;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // The offscreen platform lets the driver's windows run with no display.
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            driver.setProcessEnvironment(env);
            driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            driver.start(QStringLiteral(KILLDRIVER_EXE), {op.name});
            QVERIFY(driver.waitForStarted());
            QString folder;
            QByteArray output;
            // Reads until the driver reports "ready" or an error, each read waiting up to 30 s.
            while (!output.contains("\nready\n") && !output.contains("error ")) {
                QVERIFY2(driver.waitForReadyRead(30000), "the driver did not start");
                output += driver.readAllStandardOutput();
            }
            // The moment is random from the program's start on, spread over many steps of the operation.
            QTest::qWait(int(random.bounded(op.maxDelayMs + 1)));
            // A driver that has ended on its own has no process left to kill (and pid 0 would name our own group).
            const pid_t pid = pid_t(driver.processId());
            if (driver.state() == QProcess::Running && pid > 0) ::kill(pid, SIGKILL);
            // Waits only while the process has not fully ended.
            if (driver.state() != QProcess::NotRunning) QVERIFY(driver.waitForFinished(10000));
            output += driver.readAllStandardOutput();
            QVector<Step> steps;
            QString failure;
            bool ready = false;
            // "folder" and "error" lines are taken wherever they appear; only "try" and "done"
            // lines after "ready" become steps.
            for (const QByteArray& raw : output.split('\n')) {
                const QString line = QString::fromUtf8(raw);
                if (line.startsWith(QLatin1String("folder "))) folder = line.mid(7);
                if (line.startsWith(QLatin1String("error "))) failure = line;
                if (line == QLatin1String("ready")) ready = true;
                QStringList words = line.split(u' ', Qt::SkipEmptyParts);
                if (ready && !words.isEmpty() &&
                    (words[0] == QLatin1String("try") || words[0] == QLatin1String("done"))) {
                    const bool done = words.takeFirst() == QLatin1String("done");
                    steps.append({done, words});
                }
            }
            // The killed driver leaves its program folder behind.
            const auto removeFolder = qScopeGuard([&] {
                if (!folder.isEmpty()) QDir(folder).removeRecursively();
            });
            QVERIFY2(failure.isEmpty(), qPrintable(op.name + QStringLiteral(": ") + failure));
            // A driver that exited on its own was not killed mid-operation, which fails the slot.
            QVERIFY2(
                driver.exitStatus() == QProcess::CrashExit,
                qPrintable(op.name + QStringLiteral(": the driver ended on its own: ") + QString::fromUtf8(output)));
            QVERIFY2(!folder.isEmpty(), output.constData());
            ++tally.kills;
            if (!steps.isEmpty() && !steps.last().done) ++tally.inFlight;
            {
                Bank bank(folder);
                // A bank that cannot be opened counts as an integrity failure, with the open error
                // as its text.
                const QString integrity = bank.isOpen() ? bank.integrity() : bank.error();
                if (integrity != QLatin1String("ok")) {
                    ++tally.integrity;
                    faults << QStringLiteral("kill %1: %2").arg(k + 1).arg(integrity);
                }
                if (bank.isOpen()) {
                    const Verdict v = op.check(bank, steps);
                    tally.checked += v.checked;
                    tally.lost += v.lost.size();
                    tally.partial += v.partial.size();
                    // Lost and partial findings are listed together in the failure text, each
                    // tagged with its kill and step count.
                    for (const QString& f : v.lost + v.partial)
                        faults << QStringLiteral("kill %1 after %2 steps: %3").arg(k + 1).arg(steps.size()).arg(f);
                }
            }
        }
        // The row is appended before the verify, so a failing operation still appears in the
        // table.
        m_table.append({op.name, tally});
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    void cleanupTestCase()
    {
        // Prints after all rows have run, with one row per operation in the order they ran.
        std::printf("\n%-14s %6s %10s %8s %5s %10s %8s\n", "operation", "kills", "mid-step", "checked", "lost",
                    "integrity", "partial");
        for (const auto& [name, t] : m_table)
            std::printf("%-14s %6d %10d %8d %5d %10d %8d\n", qPrintable(name), t.kills, t.inFlight, t.checked, t.lost,
                        t.integrity, t.partial);
        std::fflush(stdout);
    }
};

// Runs without a widget application, as this test starts the program only as a separate process.
QTEST_GUILESS_MAIN(TestKillTables)
#include "test_killtables.moc"
