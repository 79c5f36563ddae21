// The test history on the large encrypted bank (bench/SyntheticBank.h) with 1,000 graded tests of six categories
// each: opening the history window from nothing until its grid is painted, against a bare QTableView over the
// same rows, read through the C API into a QStandardItemModel, until it is painted in a window of the same size.
// (The newest test's report follows the grid; the time until it is painted is shown besides.)
// Runs alternate; the ratio is the median of the ratios of neighbouring runs. Prints "ratio history_open ...".

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

#include "BenchSupport.h"
#include "SyntheticBank.h"
#include "forms/Forms.h"
#include "forms/Module1.h"
#include "platform/DataGrid.h"
#include "platform/MsgBox.h"
#include "platform/Twips.h"
#include "progress/frmTestHistory.h"
#include "progress/frmTestReport.h"
#include "shell/MDIForm1.h"

namespace {

const QByteArray kPassword = "bench-passphrase";
constexpr int kTests = 1000;
constexpr int kRuns = 11;

// 1,000 graded tests over two years, one row per category each.
bool writeTests(sqlite3* db)
{
    return bench::execSql(db, "BEGIN") &&
           bench::execSql(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                              "INSERT INTO Exam (ID, FinishDate, QuestionCnt, AnsweredCnt, CorrectCnt, ScorePct) "
                              "SELECT i, datetime('2025-01-01', '+' || (i * 17) || ' hours'), 80, 80 - i % 5, "
                              "40 + i % 37, (40 + i % 37) / 80.0 FROM n") &&
           bench::execSql(db, "INSERT INTO ExamResults (ExamID, TopicName, QuestionCnt, AnsweredCnt, CorrectCnt, "
                              "ScorePct) SELECT Exam.ID, Topic.TopicName, 13, 13, 9, 9 / 13.0 FROM Exam, Topic") &&
           bench::execSql(db, "COMMIT");
}

// The floor: the same rows read through the C API into a bare table view, shown and painted.
double bareHistory(sqlite3* db, QWidget& host)
{
    QElapsedTimer timer;
    timer.start();
    auto* model = new QStandardItemModel(&host);
    model->setHorizontalHeaderLabels({"ID", "Test Finished On", "Questions", "Answered", "Correct", "Score"});
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "Select * From Exam Order by ID DESC", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        QList<QStandardItem*> row;
        for (int c = 0; c < 6; ++c)
            row << new QStandardItem(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c))));
        model->appendRow(row);
    }
    sqlite3_finalize(st);
    auto* view = new QTableView(&host);
    view->setModel(model);
    view->setGeometry(host.rect());
    view->show();
    const double ms = bench::untilPainted(view->viewport(), timer);
    delete view;
    delete model;
    return ms;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid() || !bench::writeSyntheticProgramFolder(dir.path(), kPassword)) {
        std::fprintf(stderr, "history: cannot write the bench bank\n");
        return 1;
    }
    sqlite3* bare = bench::openKeyed(dir.filePath(QStringLiteral("Velloran.db")), kPassword);
    if (!writeTests(bare)) return 1;

    Module1::ResetState();
    platform::MsgBoxSeam::script();
    MDIForm1 main(dir.path());
    if (!main.Load()) {
        std::fprintf(stderr, "history: the program does not start on the bench bank\n");
        return 1;
    }
    main.resize(platform::toPx(15000), platform::toPx(10000));
    main.show();
    main.Activate();
    Forms::unloadAll();
    Forms::flushDeleted();
    app.processEvents();

    QWidget host;
    std::vector<double> opens, reports, bares, ratios;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer timer;
        timer.start();
        frmTestHistory* history = Forms::get<frmTestHistory>();
        history->Show();
        opens.push_back(bench::untilPainted(history->DataGrid1->viewport(), timer));
        while (!Forms::loaded<frmTestReport>())
            app.processEvents();
        app.processEvents();
        reports.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (!history || history->DataGrid1->rowCount() != kTests || !Forms::loaded<frmTestReport>()) {
            std::fprintf(stderr, "history: the history does not show the 1,000 tests and the newest one's report\n");
            return 1;
        }
        host.resize(history->DataGrid1->size());
        if (run == 0) {
            host.show();
            app.processEvents();
        }
        Forms::unload<frmTestHistory>();
        Forms::flushDeleted();
        app.processEvents();
        bares.push_back(bareHistory(bare, host));
        ratios.push_back(opens.back() / bares.back());
    }
    sqlite3_close(bare);
    std::fprintf(stderr,
                 "history: grid shown %.1f ms vs bare table view %.1f ms; the newest test's report shown %.1f ms "
                 "(medians of %d, 1,000 tests)\n",
                 bench::median(opens), bench::median(bares), bench::median(reports), kRuns);
    std::printf("ratio history_open %.2f 1.5\n", bench::median(ratios));
    return 0;
}
