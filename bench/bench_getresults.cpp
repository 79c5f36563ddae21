// The category list's GetResults on the large synthetic bank (20,500 questions over six categories, half answered)
// against one bare aggregate query over the same rows through the SQLite C API. Alternating runs, medians compared.
// Prints "ratio getresults <GetResults / bare query> 1.5".

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

#include "BenchSupport.h"
#include "storage/Connection.h"
#include "forms/Module1.h"
#include "SyntheticBank.h"
#include "practice/frmCategory.h"

namespace {

// The synthetic bank with answers and marks spread as a user half way through the practice would leave them.
bool writeBank(const QString& path)
{
    // The bank is written without a password, so a plain sqlite3_open can update it.
    if (!bench::writeSyntheticBank(path, QByteArray())) return false;
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) return false;
    // Answers follow ID % 4: 0 takes the correct letter, 1 takes 'D' (right only when D is
    // correct), and 2 and 3 stay NULL, so half the questions are answered. Every ID divisible by 7
    // is marked.
    const bool ok = bench::execSql(db, "UPDATE Question SET PracticeQuestionAnswer = CASE ID % 4 WHEN 0 THEN "
                                       "CorrectAnswer WHEN 1 THEN 'D' ELSE NULL END, "
                                       "PracticeQuestionMarkedYN = CASE WHEN ID % 7 = 0 THEN 1 ELSE 0 END");
    sqlite3_close(db);
    return ok;
}

// The floor: the same aggregation as the practice results, run and read in full through the C API.
const char* const kBareQuery =
    "SELECT Topic.TopicName, count(*), "
    "sum(CASE WHEN Question.PracticeQuestionAnswer IS NOT NULL THEN 1 ELSE 0 END), "
    "sum(CASE WHEN Question.PracticeQuestionAnswer IS NOT NULL AND Question.PracticeQuestionAnswer = "
    "Question.CorrectAnswer THEN 1 ELSE 0 END), "
    "sum(CASE WHEN Question.PracticeQuestionAnswer IS NOT NULL AND Question.PracticeQuestionAnswer <> "
    "Question.CorrectAnswer THEN 1 ELSE 0 END), "
    "sum(CASE WHEN Question.PracticeQuestionMarkedYN = 1 THEN 1 ELSE 0 END) "
    "FROM Topic INNER JOIN Reference ON Topic.ID = Reference.TopicID "
    "INNER JOIN Question ON Reference.ID = Question.ReferenceID "
    "WHERE Question.PracticeQuestionYN = 1 GROUP BY Topic.ID ORDER BY Topic.TopicName";

double bareQuery(sqlite3* db, long long* checksum)
{
    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt* st = nullptr;
    // Preparing and stepping both fall inside the timing. Columns 1 to 5 are the per-category
    // questions, answered, correct, missed and marked counts, all added to the checksum.
    sqlite3_prepare_v2(db, kBareQuery, -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 1; c <= 5; ++c)
            *checksum += sqlite3_column_int(st, c);
    sqlite3_finalize(st);
    return double(timer.nsecsElapsed()) / 1e6;
}

// Times GetResults alone, then adds the five Module1 totals it leaves behind; across the six
// categories these should equal the sum of the bare query's columns.
double getResults(frmCategory& list, long long* checksum)
{
    QElapsedTimer timer;
    timer.start();
    list.GetResults();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    *checksum += Module1::TotalQuestions + Module1::TotalAnswered + Module1::TotalCorrect + Module1::TotalMissed +
                 Module1::TotalMarked;
    return ms;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Velloran.db"));
    if (!dir.isValid() || !writeBank(path)) {
        std::fprintf(stderr, "getresults: cannot write the bench bank\n");
        return 1;
    }
    // An empty password matches the unencrypted bank written above.
    Module1::DbConnectString = {path, QString()};

    frmCategory list;
    int questions = 0;
    for (int t = 0; t < 6; ++t) {
        // The list gets the six category names in the order of kSyntheticCategories; the counts
        // add up to 20,500 for the printed summary.
        list.RowCategory[t] = QString::fromUtf8(bench::kSyntheticCategories[t].name);
        questions += bench::kSyntheticCategories[t].questions;
    }

    sqlite3* bare = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &bare, SQLITE_OPEN_READONLY, nullptr);

    // One untimed run of each side compares the checksums, so the timings below count only if both
    // sides read the same totals.
    long long ours = 0, floor = 0;
    getResults(list, &ours);
    bareQuery(bare, &floor);
    if (ours != floor) {
        std::fprintf(stderr, "getresults: the totals differ from the bare query (%lld, %lld)\n", ours, floor);
        return 1;
    }
    // An odd count gives each median a single middle value: with 21 runs, element 10 of the sorted
    // times.
    const int runs = 21;
    std::vector<double> a, b;
    // Each run times GetResults and then the bare query, so both meet the same state of the
    // machine; the checksums keep growing but are not compared again.
    for (int i = 0; i < runs; ++i) {
        a.push_back(getResults(list, &ours));
        b.push_back(bareQuery(bare, &floor));
    }
    sqlite3_close(bare);
    // The program's shared connections are closed before the locals of main are destroyed.
    storage::Connection::closeAllShared();
    const double ma = bench::median(a), mb = bench::median(b);
    std::fprintf(stderr, "getresults: GetResults %.2f ms, bare aggregate %.2f ms (medians of %d, %d questions)\n", ma,
                 mb, runs, questions);
    std::printf("ratio getresults %.2f 1.1\n", ma / mb);
    return 0;
}
