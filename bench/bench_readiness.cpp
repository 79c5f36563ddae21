// The home page's readiness on the large encrypted bank (bench/SyntheticBank.h: 20,500 questions in six categories,
// half of them answered in practice) with 1,000 graded tests of six categories each: a connection opened as the
// home page opens it and the readiness computed, against one bare aggregate query over the same rows (the pool's
// answers counted per category and the tests' category rows summed per category) stepped through with the C API.
// Runs alternate; the ratio is the median of the ratios of neighbouring runs. Prints "ratio readiness ...".

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

#include "BenchSupport.h"
#include "SyntheticBank.h"
#include "progress/Readiness.h"
#include "storage/Connection.h"

namespace {

const QByteArray kPassword = "bench-passphrase";
constexpr int kRuns = 21;

// The exam's counts for the bank's testing service, practice answers to every other question (two in three of them
// right), and 1,000 graded tests over two years with a row per category.
bool writeProgress(sqlite3* db)
{
    return bench::execSql(db, "BEGIN") &&
           bench::execSql(db, "INSERT INTO ExamQuestionCounts (TopicID, TestingServiceID, QuestionCount) "
                              "SELECT ID, 2, 13 FROM Topic") &&
           bench::execSql(db, "UPDATE Question SET PracticeQuestionAnswer = CASE WHEN ID % 3 = 0 THEN 'X' ELSE "
                              "CorrectAnswer END WHERE ID % 2 = 0") &&
           bench::execSql(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                              "INSERT INTO Exam (ID, FinishDate, QuestionCnt, AnsweredCnt, CorrectCnt, ScorePct) "
                              "SELECT i, datetime('2025-01-01', '+' || (i * 17) || ' hours'), 78, 78 - i % 5, "
                              "40 + i % 37, (40 + i % 37) / 78.0 FROM n") &&
           bench::execSql(db, "INSERT INTO ExamResults (ExamID, TopicName, QuestionCnt, AnsweredCnt, CorrectCnt, "
                              "ScorePct) SELECT Exam.ID, Topic.TopicName, 13, 13, 4 + (Exam.ID + Topic.ID) % 9, "
                              "(4 + (Exam.ID + Topic.ID) % 9) / 13.0 FROM Exam, Topic") &&
           bench::execSql(db, "COMMIT") && bench::execSql(db, "ANALYZE");
}

// The floor: one aggregate statement over the same rows.
double bareAggregate(sqlite3* db, int* rows)
{
    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT Reference.TopicID, count(*), sum(Question.PracticeQuestionAnswer IS NOT NULL), "
                       "sum(Question.PracticeQuestionAnswer = Question.CorrectAnswer) FROM Question INNER JOIN "
                       "Reference ON Reference.ID = Question.ReferenceID WHERE Question.PracticeQuestionYN = 1 GROUP "
                       "BY Reference.TopicID UNION ALL SELECT ExamResults.TopicName, count(*), "
                       "sum(ExamResults.AnsweredCnt), sum(ExamResults.CorrectCnt) FROM ExamResults GROUP BY "
                       "ExamResults.TopicName",
                       -1, &st, nullptr);
    *rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        ++*rows;
    sqlite3_finalize(st);
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid() || !bench::writeSyntheticProgramFolder(dir.path(), kPassword)) {
        std::fprintf(stderr, "readiness: cannot write the bench bank\n");
        return 1;
    }
    const QString path = dir.filePath(QStringLiteral("Velloran.db"));
    sqlite3* bare = bench::openKeyed(path, kPassword);
    if (!writeProgress(bare)) return 1;
    const storage::ConnectString cs{path, QString::fromLatin1(kPassword)};
    {
        // The key is derived once per run of the program, at its start.
        storage::Connection first;
        if (!first.open(cs)) return 1;
    }

    std::vector<double> computed, bares, ratios;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        Readiness::Result r;
        {
            storage::Connection cn;
            if (!cn.open(cs) || !Readiness::Compute(cn, true, &r)) {
                std::fprintf(stderr, "readiness: cannot be computed on the bench bank\n");
                return 1;
            }
        }
        computed.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (r.categories.size() != 6 || !r.projected || r.poolQuestions != 20500) {
            std::fprintf(stderr, "readiness: unexpected result (%d categories, pool %d)\n", int(r.categories.size()),
                         r.poolQuestions);
            return 1;
        }
        int rows = 0;
        bares.push_back(bareAggregate(bare, &rows));
        if (rows != 12) {
            std::fprintf(stderr, "readiness: the bare query gave %d rows\n", rows);
            return 1;
        }
        if (run > 0) ratios.push_back(computed.back() / bares.back()); // the first runs warm the caches
    }
    sqlite3_close(bare);
    std::fprintf(stderr,
                 "readiness: computed %.2f ms vs one bare aggregate query %.2f ms (medians of %d; 20,500 "
                 "questions, 1,000 tests)\n",
                 bench::median(computed), bench::median(bares), kRuns);
    std::printf("ratio readiness %.2f 1.5\n", bench::median(ratios));
    return 0;
}
