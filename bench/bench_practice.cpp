// The practice windows on a large encrypted bank (bench/SyntheticBank.h: 20,500 questions, 2,000 glossary terms):
//  - one step: ">" until the question, answer and explanation windows show the next question, against the floor of
//    the same five RTF texts set into five bare rich text boxes, each followed by the event loop's painting;
//  - opening the 3,000-question category (the opener, the filter's re-query and the renderings, with the windows
//    created anew) against one bare SELECT of the same rows into memory through the C API;
//  - the memory of the process after stepping through 1,000 questions against its memory before.
// Alternating runs; each ratio is the median of the ratios of neighbouring runs. Prints "ratio practice_step ...",
// "ratio practice_open ..." and "ratio practice_memory_growth ...".

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QVariant>

#include <algorithm>
#include <array>
#include <cstdio>
#include <sqlite3.h>
#include <unistd.h>
#include <vector>

#include "BenchSupport.h"
#include "storage/Connection.h"
#include "forms/Forms.h"
#include "shell/MDIForm1.h"
#include "forms/Module1.h"
#include "practice/QuestionSet.h"
#include "platform/RichTextBox.h"
#include "storage/Sql.h"
#include "SyntheticBank.h"
#include "platform/Twips.h"
#include "practice/frmAnswers.h"
#include "practice/frmExplanation.h"
#include "practice/frmInfo.h"
#include "shell/frmMenu.h"
#include "practice/frmQuestion.h"

namespace {

const QByteArray kPassword = "bench-passphrase";
const QString kCategory = QStringLiteral("Valuation and Finance"); // the 3,000-question category
constexpr int kSteps = 200;

double rssKiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / 1024.0 : 0;
}

// The five boxes that show a question.
std::array<platform::RichTextBox*, 5> practiceBoxes()
{
    auto* q = Forms::get<frmQuestion>();
    return {q->RichTextBox2[0], q->RichTextBox2[1], q->RichTextBox2[2], Forms::get<frmAnswers>()->RichTextBox2,
            Forms::get<frmExplanation>()->RichTextBox2};
}

void step()
{
    auto* q = Forms::get<frmQuestion>();
    q->Label1_MouseDown(1);
    q->Label1_MouseUp(1);
}

void openCategory()
{
    QuestionSet::OpenCategory(kCategory);
    Forms::get<frmQuestion>()->SetReviewFilter(0);
}

void closeQuestionWindows()
{
    Forms::unload<frmQuestion>();
    Forms::unload<frmAnswers>();
    Forms::unload<frmExplanation>();
    Forms::unload<frmInfo>();
    Forms::flushDeleted();
}

// The floor of opening: the same rows, read in full into memory.
double bareSelect(sqlite3* db, const QByteArray& sql, long long* rows)
{
    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    const int n = sqlite3_column_count(st);
    std::vector<std::vector<QVariant>> table;
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::vector<QVariant> row(n);
        for (int c = 0; c < n; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER:
                row[c] = qlonglong(sqlite3_column_int64(st, c));
                break;
            case SQLITE_FLOAT:
                row[c] = sqlite3_column_double(st, c);
                break;
            case SQLITE_NULL:
                row[c] = QVariant();
                break;
            default:
                row[c] = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                           sqlite3_column_bytes(st, c));
            }
        }
        table.push_back(std::move(row));
    }
    sqlite3_finalize(st);
    *rows += static_cast<long long>(table.size());
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid() || !bench::writeSyntheticProgramFolder(dir.path(), kPassword)) {
        std::fprintf(stderr, "practice: cannot write the bench bank\n");
        return 1;
    }
    const QString dbPath = dir.filePath(QStringLiteral("Velloran.db"));

    sqlite3* bare = bench::openKeyed(dbPath, kPassword);
    // Every other question of the category answered, so that explanations and pictures show on half the steps.
    bench::execSql(bare, "UPDATE Question SET PracticeQuestionAnswer = 'A' WHERE QuestionNo % 2 = 0");

    Module1::ResetState();
    MDIForm1 main(dir.path());
    if (!main.Load()) {
        std::fprintf(stderr, "practice: the program does not start on the bench bank\n");
        return 1;
    }
    main.resize(platform::toPx(15000), platform::toPx(10000));
    main.show();
    main.Activate();
    app.processEvents();

    // ---- opening the category ----
    const QByteArray bareSql = storage::translateAccessSql(QuestionSet::ReviewSource(0, false, kCategory)).toUtf8();
    long long rows = 0;
    bareSelect(bare, bareSql, &rows);
    openCategory();
    if (Module1::SetRecordCount != 3000 || rows != 3000) {
        std::fprintf(stderr, "practice: the category has %d questions, the bare query %lld\n",
                     int(Module1::SetRecordCount), rows);
        return 1;
    }
    std::vector<double> opens, selects, openRatios;
    for (int run = 0; run < 11; ++run) {
        closeQuestionWindows();
        app.processEvents();
        QElapsedTimer timer;
        timer.start();
        openCategory();
        app.processEvents();
        opens.push_back(double(timer.nsecsElapsed()) / 1e6);
        selects.push_back(bareSelect(bare, bareSql, &rows));
        openRatios.push_back(opens.back() / selects.back());
    }

    // ---- one step ----
    openCategory();
    app.processEvents();
    std::vector<std::array<QString, 5>> texts;
    for (int i = 0; i < kSteps; ++i) {
        step();
        std::array<QString, 5> t;
        const auto boxes = practiceBoxes();
        for (int b = 0; b < 5; ++b)
            t[b] = boxes[b]->textRTF();
        texts.push_back(t);
    }
    QWidget floorHost;
    std::array<platform::RichTextBox*, 5> floorBoxes{};
    {
        const auto boxes = practiceBoxes();
        for (int b = 0; b < 5; ++b) {
            floorBoxes[b] = new platform::RichTextBox(&floorHost);
            // Where the box shows in the main window, so the five never hide one another.
            floorBoxes[b]->setGeometry(QRect(boxes[b]->mapTo(&main, QPoint(0, 0)), boxes[b]->size()));
            floorBoxes[b]->setVerticalScrollBarPolicy(boxes[b]->verticalScrollBarPolicy());
        }
    }
    floorHost.resize(main.size());
    floorHost.show();
    app.processEvents();
    // Blocks of steps alternate with blocks of the same texts in the bare boxes, so that both see the same load of
    // the machine; the ratio is the median of the blocks' ratios.
    constexpr int kBlock = 20;
    std::vector<double> steps, floors, stepRatios;
    for (int run = 0; run < 7; ++run) {
        Forms::get<frmQuestion>()->SetReviewFilter(0);
        app.processEvents();
        bench::alternatingBlocks(
            kSteps, kBlock,
            [&](int) {
                step();
                app.processEvents();
            },
            [&](int i) {
                for (int b = 0; b < 5; ++b)
                    floorBoxes[b]->setTextRTF(texts[i][b]);
                app.processEvents();
            },
            steps, floors, stepRatios);
    }

    // ---- memory over 1,000 steps ----
    Forms::get<frmQuestion>()->SetReviewFilter(0);
    for (int i = 0; i < 100; ++i)
        step();
    app.processEvents();
    const double before = rssKiB();
    for (int i = 0; i < 1000; ++i) {
        step();
        if (i % 50 == 0) app.processEvents();
    }
    app.processEvents();
    const double after = rssKiB();

    sqlite3_close(bare);
    const double open = bench::median(opens), select = bench::median(selects), one = bench::median(steps), floor = bench::median(floors);
    std::fprintf(stderr,
                 "practice: open %.1f ms vs bare select %.1f ms (3,000 questions); step %.2f ms vs bare texts %.2f ms; "
                 "memory %.0f KiB -> %.0f KiB over 1,000 steps\n",
                 open, select, one, floor, before, after);
    std::printf("ratio practice_step %.2f 1.2\n", bench::median(stepRatios));
    std::printf("ratio practice_open %.2f 1.5\n", bench::median(openRatios));
    std::printf("ratio practice_memory_growth %.3f 1.05\n", after / before);
    closeQuestionWindows();
    return 0;
}
