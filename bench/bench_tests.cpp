// Practice tests on the large encrypted bank (bench/SyntheticBank.h: 20,500 questions over six categories) with an
// exam of 80 questions (14, 14, 13, 13, 13, 13), for a user who has not practised yet (what the test erases is the
// last test's marks):
//  - creating a test from the home page's command (the practice progress set aside, every answer erased, the walk
//    over each category, the test set opened in the question windows and painted) against the floor of one UPDATE
//    that marks 80 random pool questions and one SELECT of the marked questions into memory;
//  - grading that test with its questions answered (the results query, the Exam row, a row per category and the
//    practice progress put back, in one transaction; the history window is bench_history's) against the bare
//    aggregate over the same rows plus the same inserts, through the C API, with the program's durability.
// Setting the practice aside and putting it back write every answered question, which the floors leave out: the
// same figures for a user with a quarter of the bank answered are shown besides. Runs alternate; each ratio is the
// median of the ratios of neighbouring runs. Prints "ratio test_create ..." and "ratio test_grade ...".

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QVariant>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <sqlite3.h>
#include <vector>

#include "BenchSupport.h"
#include "SyntheticBank.h"
#include "forms/Forms.h"
#include "forms/Module1.h"
#include "platform/MsgBox.h"
#include "platform/Twips.h"
#include "practice/QuestionSet.h"
#include "progress/PracticeTest.h"
#include "progress/TestGrading.h"
#include "shell/MDIForm1.h"
#include "shell/frmHome.h"
#include "shell/frmMenu.h"
#include "storage/Connection.h"
#include "storage/PracticeProgress.h"
#include "storage/Sql.h"

namespace {

const QByteArray kPassword = "bench-passphrase";
constexpr int kTestQuestions = 80;
constexpr int kRuns = 11;

// The practice progress of each case, in the saved copy that the test sets aside and grading puts back.
const char* const kPractised =
    "UPDATE Question SET PracticeQuestionAnswer = NULL, PracticeQuestionMarkedYN = 0, SavedPracticeAnswer = CASE ID % "
    "8 "
    "WHEN 0 THEN CorrectAnswer WHEN 1 THEN 'D' END, SavedPracticeMarkedYN = CASE WHEN ID % 29 = 0 THEN 1 ELSE 0 END; "
    "UPDATE Licensing SET ProgressSetAsideYN = 1";
const char* const kUnpractised = "UPDATE Question SET PracticeQuestionAnswer = NULL, PracticeQuestionMarkedYN = 0, "
                                 "SavedPracticeAnswer = NULL, SavedPracticeMarkedYN = 0; "
                                 "UPDATE Licensing SET ProgressSetAsideYN = 1";

double msSince(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// The floor of creating: 80 random pool questions marked and numbered by one statement, then read back.
double bareCreate(sqlite3* db, long long* rows)
{
    bench::execSql(db, "UPDATE Question SET TestQuestionYN = 0, TestQuestionNo = NULL WHERE TestQuestionYN = 1");
    QElapsedTimer timer;
    timer.start();
    bench::execSql(db, "UPDATE Question SET TestQuestionYN = 1, TestQuestionNo = ID WHERE ID IN (SELECT ID FROM "
                       "Question WHERE PracticeQuestionYN = 1 ORDER BY random() LIMIT 80)");
    const QByteArray sql = storage::translateAccessSql(QuestionSet::TestSource()).toUtf8();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    const int n = sqlite3_column_count(st);
    std::vector<std::vector<QVariant>> table;
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::vector<QVariant> row(n);
        for (int c = 0; c < n; ++c)
            row[c] = sqlite3_column_type(st, c) == SQLITE_TEXT
                         ? QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c))))
                         : QVariant(qlonglong(sqlite3_column_int64(st, c)));
        table.push_back(std::move(row));
    }
    sqlite3_finalize(st);
    const double ms = msSince(timer);
    *rows += static_cast<long long>(table.size());
    bench::execSql(db, "UPDATE Question SET TestQuestionYN = 0, TestQuestionNo = NULL WHERE TestQuestionYN = 1");
    return ms;
}

// The floor of grading: the test's results aggregated, one Exam row and one row per category inserted.
double bareGrade(sqlite3* db, long long* rows)
{
    QElapsedTimer timer;
    timer.start();
    bench::execSql(db, "BEGIN");
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT Topic.TopicName, count(*), sum(CASE WHEN Question.TestQuestionAnswer IS NOT NULL THEN 1 "
                       "ELSE 0 END), sum(CASE WHEN Question.TestQuestionAnswer = Question.CorrectAnswer THEN 1 ELSE 0 "
                       "END) FROM Question INDEXED BY Question_TestQuestionYN CROSS JOIN Reference ON Reference.ID = "
                       "Question.ReferenceID CROSS JOIN Topic ON Topic.ID = Reference.TopicID WHERE "
                       "Question.TestQuestionYN = 1 GROUP BY Topic.ID ORDER BY Topic.TopicName",
                       -1, &st, nullptr);
    struct Row
    {
        QByteArray name;
        int q, a, c;
    };
    std::vector<Row> results;
    int q = 0, a = 0, c = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        results.push_back({reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), sqlite3_column_int(st, 1),
                           sqlite3_column_int(st, 2), sqlite3_column_int(st, 3)});
        q += results.back().q;
        a += results.back().a;
        c += results.back().c;
    }
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db, "INSERT INTO Exam (QuestionCnt, AnsweredCnt, CorrectCnt, ScorePct) VALUES (?, ?, ?, ?)", -1,
                       &st, nullptr);
    sqlite3_bind_int(st, 1, q);
    sqlite3_bind_int(st, 2, a);
    sqlite3_bind_int(st, 3, c);
    sqlite3_bind_double(st, 4, q ? double(c) / q : 0);
    sqlite3_step(st);
    sqlite3_finalize(st);
    const sqlite3_int64 exam = sqlite3_last_insert_rowid(db);
    sqlite3_prepare_v2(db,
                       "INSERT INTO ExamResults (ExamID, TopicName, QuestionCnt, AnsweredCnt, CorrectCnt, ScorePct) "
                       "VALUES (?, ?, ?, ?, ?, ?)",
                       -1, &st, nullptr);
    for (const Row& r : results) {
        sqlite3_bind_int64(st, 1, exam);
        sqlite3_bind_text(st, 2, r.name.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_int(st, 3, r.q);
        sqlite3_bind_int(st, 4, r.a);
        sqlite3_bind_int(st, 5, r.c);
        sqlite3_bind_double(st, 6, r.q ? double(r.c) / r.q : 0);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    bench::execSql(db, "COMMIT");
    const double ms = msSince(timer);
    *rows += q;
    return ms;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid() || !bench::writeSyntheticProgramFolder(dir.path(), kPassword)) {
        std::fprintf(stderr, "tests: cannot write the bench bank\n");
        return 1;
    }
    const QString dbPath = dir.filePath(QStringLiteral("Velloran.db"));
    sqlite3* bare = bench::openKeyed(dbPath, kPassword);
    // The durability the program writes with: no flush to the disk at each commit of the write-ahead log.
    bench::execSql(bare, "PRAGMA synchronous = NORMAL");
    // The exam's 80 questions over the six categories (the settings row's service is 2).
    bench::execSql(bare, "INSERT INTO ExamQuestionCounts (TopicID, TestingServiceID, QuestionCount) SELECT ID, 2, "
                         "CASE WHEN ID <= 2 THEN 14 ELSE 13 END FROM Topic");

    Module1::ResetState();
    platform::MsgBoxSeam::script();
    MDIForm1 main(dir.path());
    if (!main.Load()) {
        std::fprintf(stderr, "tests: the program does not start on the bench bank\n");
        return 1;
    }
    main.resize(platform::toPx(15000), platform::toPx(10000));
    main.show();
    main.Activate();
    app.processEvents();

    struct Figures
    {
        double create, bareCreate, createRatio, grade, bareGrade, gradeRatio;
    };
    // Runs alternate between the program and the floors. Each run starts on the home page with the practice
    // progress of before the test (put back as Part 1 does) and no graded test.
    auto measure = [&](bool practised) -> std::optional<Figures> {
        bench::execSql(bare, practised ? kPractised : kUnpractised);
        std::vector<double> creates, bareCreates, createRatios, grades, bareGrades, gradeRatios;
        long long rows = 0;
        for (int run = 0; run < kRuns; ++run) {
            Forms::unloadAll();
            Forms::flushDeleted();
            Forms::show<frmMenu>();
            Forms::show<frmHome>();
            {
                storage::Connection cn;
                cn.open(Module1::DbConnectString);
                storage::PracticeProgress::Restore(cn);
            }
            bench::execSql(bare, "DELETE FROM ExamResults; DELETE FROM Exam");
            app.processEvents();

            QElapsedTimer timer;
            timer.start();
            const bool opened = Module1::CreatePracticeTest();
            app.processEvents();
            creates.push_back(msSince(timer));
            if (!opened || Module1::TestQuestionCount != kTestQuestions) {
                std::fprintf(stderr, "tests: the test holds %d questions, not %d\n", int(Module1::TestQuestionCount),
                             kTestQuestions);
                return std::nullopt;
            }
            bench::execSql(bare, "UPDATE Question SET TestQuestionAnswer = CASE WHEN ID % 5 = 0 THEN 'Z' ELSE "
                                 "CorrectAnswer END WHERE TestQuestionYN = 1");
            timer.restart();
            const bool graded = PracticeTest::GradeInBank();
            grades.push_back(msSince(timer));
            if (!graded) {
                std::fprintf(stderr, "tests: the test was not graded\n");
                return std::nullopt;
            }
            // The floors: the aggregate over the graded test's rows, then the marking of another 80.
            bareGrades.push_back(bareGrade(bare, &rows));
            bareCreates.push_back(bareCreate(bare, &rows));
            createRatios.push_back(creates.back() / bareCreates.back());
            gradeRatios.push_back(grades.back() / bareGrades.back());
        }
        return Figures{bench::median(creates), bench::median(bareCreates), bench::median(createRatios),
                       bench::median(grades),  bench::median(bareGrades),  bench::median(gradeRatios)};
    };

    // A user who has practised: a quarter of the bank answered, some marked, as set aside by the last Home.
    const std::optional<Figures> practised = measure(true);
    // A user who has not practised yet (the last test's flags are all there is to erase).
    const std::optional<Figures> fresh = measure(false);
    sqlite3_close(bare);
    Forms::unloadAll();
    Forms::flushDeleted();
    if (!practised || !fresh) return 1;
    for (const auto& [name, f] :
         {std::pair{"with a quarter of the bank answered", *practised}, std::pair{"with no practice answer", *fresh}})
        std::fprintf(stderr,
                     "tests, %s: create %.1f ms vs bare mark and select %.1f ms (%.2f); grade %.1f ms vs bare "
                     "aggregate and inserts %.1f ms (%.2f); medians of %d, 80 of 20,500 questions\n",
                     name, f.create, f.bareCreate, f.createRatio, f.grade, f.bareGrade, f.gradeRatio, kRuns);
    std::printf("ratio test_create %.2f 2\n", fresh->createRatio);
    std::printf("ratio test_grade %.2f 2\n", fresh->gradeRatio);
    return 0;
}
