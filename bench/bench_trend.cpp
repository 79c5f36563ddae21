// The score trend with 1,000 graded tests of six categories each (on the large encrypted bank of
// bench/SyntheticBank.h): the tests read from the bank and the chart built and shown until it is painted, against a
// bare QChartView with the same points (the tests' scores and the six category lines, hidden as the trend starts
// them, read through the C API) shown at the same size until it is painted.
// Runs alternate; the ratio is the median of the ratios of neighbouring runs. Prints "ratio trend_show ...".

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QLineSeries>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

#include "BenchSupport.h"
#include "SyntheticBank.h"
#include "progress/ScoreTrend.h"
#include "trendchart/ScoreTrendView.h"
#include "storage/Connection.h"

namespace {

const QByteArray kPassword = "bench-passphrase";
constexpr int kRuns = 11;
const QSize kSize(960, 520);

bool writeTests(sqlite3* db)
{
    return bench::execSql(db, "BEGIN") &&
           bench::execSql(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                              "INSERT INTO Exam (ID, FinishDate, QuestionCnt, AnsweredCnt, CorrectCnt, ScorePct) "
                              "SELECT i, datetime('2025-01-01', '+' || (i * 17) || ' hours'), 78, 78, "
                              "40 + i % 37, (40 + i % 37) / 78.0 FROM n") &&
           bench::execSql(db, "INSERT INTO ExamResults (ExamID, TopicName, QuestionCnt, AnsweredCnt, CorrectCnt, "
                              "ScorePct) SELECT Exam.ID, Topic.TopicName, 13, 13, 4 + (Exam.ID + Topic.ID) % 9, "
                              "(4 + (Exam.ID + Topic.ID) % 9) / 13.0 FROM Exam, Topic") &&
           bench::execSql(db, "COMMIT");
}

// The floor: the same points into plain line series on a default chart.
double bareChart(sqlite3* db)
{
    QElapsedTimer timer;
    timer.start();
    auto* chart = new QChart();
    auto* score = new QLineSeries();
    QHash<qint64, int> place;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT ID, ScorePct FROM Exam ORDER BY FinishDate, ID", -1, &st, nullptr);
    QList<QPointF> points;
    while (sqlite3_step(st) == SQLITE_ROW) {
        place.insert(sqlite3_column_int64(st, 0), int(points.size()) + 1);
        points.append(QPointF(points.size() + 1, sqlite3_column_double(st, 1) * 100));
    }
    sqlite3_finalize(st);
    score->replace(points);
    chart->addSeries(score);
    QHash<QString, QLineSeries*> lines;
    sqlite3_prepare_v2(db, "SELECT ExamID, TopicName, ScorePct FROM ExamResults ORDER BY TopicName, ExamID", -1, &st,
                       nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        QLineSeries*& line = lines[name];
        if (!line) {
            line = new QLineSeries();
            line->setName(name);
        }
        line->append(place.value(sqlite3_column_int64(st, 0)), sqlite3_column_double(st, 2) * 100);
    }
    sqlite3_finalize(st);
    for (QLineSeries* line : std::as_const(lines)) {
        chart->addSeries(line);
        line->setVisible(false);
    }
    chart->createDefaultAxes();
    QChartView view(chart);
    view.resize(kSize);
    return bench::untilPainted(view.viewport(), timer, true);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid() || !bench::writeSyntheticProgramFolder(dir.path(), kPassword)) {
        std::fprintf(stderr, "trend: cannot write the bench bank\n");
        return 1;
    }
    const QString path = dir.filePath(QStringLiteral("Velloran.db"));
    sqlite3* bare = bench::openKeyed(path, kPassword);
    if (!writeTests(bare)) return 1;
    const storage::ConnectString cs{path, QString::fromLatin1(kPassword)};
    {
        storage::Connection first; // the key is derived once, at the program's start
        if (!first.open(cs)) return 1;
    }

    std::vector<double> shown, bares, ratios;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        ScoreTrend::Data data;
        {
            storage::Connection cn;
            if (!cn.open(cs) || !ScoreTrend::Load(cn, &data)) {
                std::fprintf(stderr, "trend: the tests cannot be read\n");
                return 1;
            }
        }
        {
            ScoreTrendView view;
            view.resize(kSize);
            view.setData(data, 70, 1.0);
            shown.push_back(bench::untilPainted(view.viewport(), timer, true));
            if (view.scoreSeries()->count() != 1000 || view.categorySeries().size() != 6) {
                std::fprintf(stderr, "trend: the chart does not hold the 1,000 tests and 6 categories\n");
                return 1;
            }
        }
        bares.push_back(bareChart(bare));
        if (run > 0) ratios.push_back(shown.back() / bares.back());
    }
    sqlite3_close(bare);
    std::fprintf(stderr, "trend: shown %.1f ms vs bare chart view %.1f ms (medians of %d, 1,000 tests)\n",
                 bench::median(shown), bench::median(bares), kRuns);
    std::printf("ratio trend_show %.2f 1.5\n", bench::median(ratios));
    return 0;
}
