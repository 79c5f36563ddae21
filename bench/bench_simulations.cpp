// The scenario windows on the large encrypted bank (bench/SyntheticBank.h) with a simulation of 250 scenarios added:
//  - one step: "<" until the scenario and choices windows show the scenario before, against the floor of the same
//    two texts (the case and the choices) set into two bare rich text boxes, each followed by the event loop;
//  - one click that selects a choice (stored, the choices queried again and drawn), against one bare UPDATE of the
//    same row through the C API plus the same choices text set into a bare rich text box.
// Blocks of the program's work alternate with blocks of the floor; each ratio is the median of the blocks' ratios.
// Prints "ratio scenario_step ..." and "ratio scenario_select ...".

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdio>
#include <sqlite3.h>
#include <vector>

#include "BenchSupport.h"
#include "SyntheticBank.h"
#include "forms/Forms.h"
#include "forms/Module1.h"
#include "platform/RichTextBox.h"
#include "platform/Twips.h"
#include "practice/QuestionSet.h"
#include "shell/MDIForm1.h"
#include "simulations/frmAnswersBroker.h"
#include "simulations/frmCategoryBroker.h"
#include "simulations/frmQuestionBroker.h"

namespace {

const QByteArray kPassword = "bench-passphrase";
constexpr int kReferences = 10;
constexpr int kPerReference = 25;
constexpr int kChoices = 6;
constexpr int kSteps = 200;

// A simulation of 250 scenarios in ten cases, six choices each, with glossary marks in the cases and the choices.
// Every other scenario is submitted with two choices selected.
bool addSimulation(sqlite3* db)
{
    bool ok = bench::execSql(db, "BEGIN") &&
              bench::execSql(db, "INSERT INTO Topic (TopicName, TopicType, StateID) VALUES ('Synthetic Simulation', 2, "
                                 "0)");
    const sqlite3_int64 topic = sqlite3_last_insert_rowid(db);
    sqlite3_stmt* reference = nullptr;
    sqlite3_stmt* scenario = nullptr;
    sqlite3_stmt* choice = nullptr;
    ok = ok &&
         sqlite3_prepare_v2(db, "INSERT INTO Reference (TopicID, ReferenceName, ReferenceSection) VALUES (?, ?, 'S')",
                            -1, &reference, nullptr) == SQLITE_OK;
    ok = ok &&
         sqlite3_prepare_v2(db,
                            "INSERT INTO Question (ReferenceID, QuestionNo, QuestionText, CorrectAnswer, "
                            "PracticeQuestionYN, PracticeQuestionAnswer, MultipleSelectYN) VALUES (?, ?, ?, 'Y', 1, "
                            "?, ?)",
                            -1, &scenario, nullptr) == SQLITE_OK;
    ok = ok &&
         sqlite3_prepare_v2(db,
                            "INSERT INTO Broker_Answers (QuestionID, AnswerNo, AnswerText, ExplanationText, "
                            "UserSelected, PointValue) VALUES (?, ?, ?, 'Why the choice scores as it does.', ?, ?)",
                            -1, &choice, nullptr) == SQLITE_OK;
    int n = 0;
    for (int r = 0; ok && r < kReferences; ++r) {
        const QByteArray name = QByteArray("Case ") + QByteArray::number(r + 1).rightJustified(2, '0');
        sqlite3_bind_int64(reference, 1, topic);
        sqlite3_bind_text(reference, 2, name.constData(), -1, SQLITE_TRANSIENT);
        ok = sqlite3_step(reference) == SQLITE_DONE;
        sqlite3_reset(reference);
        const sqlite3_int64 referenceId = sqlite3_last_insert_rowid(db);
        for (int q = 0; ok && q < kPerReference; ++q, ++n) {
            const QByteArray text =
                QByteArray("Scenario ") + QByteArray::number(n + 1) + ": the {" +
                bench::termName(n % bench::kGlossaryTerms) +
                "} of the office's listing is in question, and the seller's agent asks the broker what to do before "
                "the property goes on the market, what to disclose to buyers, and whom to involve. What do you do?";
            const bool submitted = n % 2 == 1;
            sqlite3_bind_int64(scenario, 1, referenceId);
            sqlite3_bind_int(scenario, 2, q + 1);
            sqlite3_bind_text(scenario, 3, text.constData(), -1, SQLITE_TRANSIENT);
            if (submitted)
                sqlite3_bind_text(scenario, 4, "Y", -1, SQLITE_STATIC);
            else
                sqlite3_bind_null(scenario, 4);
            sqlite3_bind_int(scenario, 5, n % 3 == 2 ? 1 : 0);
            ok = sqlite3_step(scenario) == SQLITE_DONE;
            sqlite3_reset(scenario);
            const sqlite3_int64 scenarioId = sqlite3_last_insert_rowid(db);
            for (int c = 0; ok && c < kChoices; ++c) {
                const QByteArray answer = QByteArray("Direct the agent to take step ") + QByteArray::number(c + 1) +
                                          " with the {" + bench::termName((n + c) % bench::kGlossaryTerms) +
                                          "} and tell the seller in writing why the brokerage asks for it";
                sqlite3_bind_int64(choice, 1, scenarioId);
                sqlite3_bind_int(choice, 2, c + 1);
                sqlite3_bind_text(choice, 3, answer.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_int(choice, 4, submitted && c < 2 ? 1 : 0);
                sqlite3_bind_int(choice, 5, c % 2 == 0 ? 2 : -1);
                ok = sqlite3_step(choice) == SQLITE_DONE;
                sqlite3_reset(choice);
            }
        }
    }
    sqlite3_finalize(reference);
    sqlite3_finalize(scenario);
    sqlite3_finalize(choice);
    return ok && bench::execSql(db, "COMMIT") && bench::execSql(db, "ANALYZE");
}

frmQuestionBroker* scenarioWindow()
{
    return Forms::get<frmQuestionBroker>();
}

platform::RichTextBox* choicesBox()
{
    return Forms::get<frmAnswersBroker>()->RichTextBox2;
}

// The last scenario, as stepping back from the end of the set starts.
void toLastScenario()
{
    storage::Recordset& rs = QuestionSet::Data().adoQuestions.recordset();
    rs.moveLast();
    Module1::CurrentPosition = Module1::SetRecordCount;
}

void stepBack()
{
    scenarioWindow()->Label1_MouseDown(0);
    scenarioWindow()->Label1_MouseUp(0);
}

// A click on the label of choice `index` (0 = A) of the scenario on screen: the caret at the label, as a click on
// it leaves it, then the click.
int labelPosition(int index)
{
    return choicesBox()->text().indexOf(QStringLiteral(" ") + QChar('A' + index) + QStringLiteral(")")) + 1;
}

void clickChoice(int position)
{
    choicesBox()->setSelStart(position);
    Forms::get<frmAnswersBroker>()->RichTextBox2_Click(2);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid() || !bench::writeSyntheticProgramFolder(dir.path(), kPassword)) {
        std::fprintf(stderr, "simulations: cannot write the bench bank\n");
        return 1;
    }
    const QString dbPath = dir.filePath(QStringLiteral("Velloran.db"));
    sqlite3* bare = bench::openKeyed(dbPath, kPassword);
    if (!addSimulation(bare)) {
        std::fprintf(stderr, "simulations: cannot add the simulation\n");
        return 1;
    }
    // The bare handle writes as the program's connections do.
    bench::execSql(bare, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL");

    Module1::ResetState();
    MDIForm1 main(dir.path());
    if (!main.Load()) {
        std::fprintf(stderr, "simulations: the program does not start on the bench bank\n");
        return 1;
    }
    main.resize(platform::toPx(15000), platform::toPx(10000));
    main.show();
    main.Activate();
    app.processEvents();

    // The simulation opened from its list.
    Forms::show<frmCategoryBroker>();
    Forms::get<frmCategoryBroker>()->DataGrid1_Click();
    app.processEvents();
    if (Module1::SetRecordCount != kReferences * kPerReference) {
        std::fprintf(stderr, "simulations: the simulation has %d scenarios\n", int(Module1::SetRecordCount));
        return 1;
    }

    // ---- one step ----
    toLastScenario();
    app.processEvents();
    std::vector<std::array<QString, 2>> texts;
    for (int i = 0; i < kSteps; ++i) {
        stepBack();
        texts.push_back({scenarioWindow()->RichTextBox2[2]->textRTF(), choicesBox()->textRTF()});
    }
    QWidget floorHost;
    std::array<platform::RichTextBox*, 2> floorBoxes{};
    {
        const std::array<platform::RichTextBox*, 2> boxes = {scenarioWindow()->RichTextBox2[2], choicesBox()};
        for (int b = 0; b < 2; ++b) {
            floorBoxes[b] = new platform::RichTextBox(&floorHost);
            floorBoxes[b]->setGeometry(QRect(boxes[b]->mapTo(&main, QPoint(0, 0)), boxes[b]->size()));
            floorBoxes[b]->setVerticalScrollBarPolicy(boxes[b]->verticalScrollBarPolicy());
        }
    }
    floorHost.resize(main.size());
    floorHost.show();
    app.processEvents();
    constexpr int kBlock = 20;
    std::vector<double> steps, stepFloors, stepRatios;
    for (int run = 0; run < 7; ++run) {
        toLastScenario();
        app.processEvents();
        bench::alternatingBlocks(
            kSteps, kBlock,
            [&](int) {
                stepBack();
                app.processEvents();
            },
            [&](int i) {
                for (int b = 0; b < 2; ++b)
                    floorBoxes[b]->setTextRTF(texts[i][b]);
                app.processEvents();
            },
            steps, stepFloors, stepRatios);
    }

    // ---- one selecting click ----
    // The first scenario takes one choice; clicks alternate between its first two choices.
    storage::Recordset& rs = QuestionSet::Data().adoQuestions.recordset();
    rs.moveFirst();
    Module1::CurrentPosition = 1;
    app.processEvents();
    if (!rs.isNull(QStringLiteral("PracticeQuestionAnswer")) || rs.value(QStringLiteral("MultipleSelectYN")).toBool()) {
        std::fprintf(stderr, "simulations: the first scenario is not an open one-choice scenario\n");
        return 1;
    }
    const qlonglong scenarioId = rs.value(QStringLiteral("ID")).toLongLong();
    // Selecting a choice makes its text bold and leaves every character where it was.
    const std::array<int, 2> labels = {labelPosition(0), labelPosition(1)};
    std::array<QString, 2> choiceTexts;
    for (int c = 0; c < 2; ++c) {
        clickChoice(labels[c]);
        choiceTexts[c] = choicesBox()->textRTF();
    }
    if (labels != std::array<int, 2>{labelPosition(0), labelPosition(1)}) {
        std::fprintf(stderr, "simulations: the labels moved\n");
        return 1;
    }
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(bare,
                       "UPDATE Broker_Answers SET UserSelected = 1 - UserSelected WHERE QuestionID = ? AND "
                       "AnswerNo = 1",
                       -1, &update, nullptr);
    platform::RichTextBox* selectFloor = floorBoxes[1];
    std::vector<double> clicks, clickFloors, clickRatios;
    for (int run = 0; run < 11; ++run) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kBlock; ++i) {
            clickChoice(labels[i % 2]);
            app.processEvents();
        }
        const double ours = double(timer.nsecsElapsed()) / 1e6 / kBlock;
        timer.restart();
        for (int i = 0; i < kBlock; ++i) {
            sqlite3_bind_int64(update, 1, scenarioId);
            sqlite3_step(update);
            sqlite3_reset(update);
            selectFloor->setTextRTF(choiceTexts[i % 2]);
            app.processEvents();
        }
        const double floor = double(timer.nsecsElapsed()) / 1e6 / kBlock;
        clicks.push_back(ours);
        clickFloors.push_back(floor);
        clickRatios.push_back(ours / floor);
    }
    sqlite3_finalize(update);
    sqlite3_close(bare);

    std::fprintf(stderr,
                 "simulations: step %.2f ms vs bare texts %.2f ms; selecting click %.2f ms vs bare update and text "
                 "%.2f ms\n",
                 bench::median(steps), bench::median(stepFloors), bench::median(clicks), bench::median(clickFloors));
    std::printf("ratio scenario_step %.2f 1.5\n", bench::median(stepRatios));
    std::printf("ratio scenario_select %.2f 1.5\n", bench::median(clickRatios));
    Forms::unloadAll();
    Forms::flushDeleted();
    return 0;
}
