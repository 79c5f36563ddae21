// The program on a bank of its own, doing one operation over and over as a user would, until it is killed. The test
// that starts it (test_killtables) kills it at a random moment and checks the bank against what this driver said.
//
//     killdriver <operation>
//
// Lines on stdout, each written once the step before it has returned:
//     folder <path>       the program folder (left behind when the driver is killed; the test removes it)
//     ready               the program is up; the operation starts
//     try ...             a step is about to be taken (it may land or not)
//     done ...            the step has landed: the windows show it as stored
#include <QApplication>
#include <QComboBox>
#include <QRadioButton>
#include <QTextStream>
#include <cstdio>

#include "../simulations/SimulationSession.h"
#include "progress/PracticeTest.h"
#include "progress/TestGrading.h"
#include "setup/frmSetup.h"
#include "shell/frmHome.h"

namespace {

const QString kPassword = QStringLiteral("kill table bank");

void say(const QString& line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

[[noreturn]] void fail(const QString& why)
{
    say(QStringLiteral("error ") + why);
    std::_Exit(2);
}

void exec(TestProgramFolder& folder, const QString& sql)
{
    storage::Connection cn;
    QString error;
    if (!cn.open(folder.connectString(), &error) || !cn.execute(sql, &error)) fail(error);
}

void started(TestProgram& program)
{
    if (!program.main) fail(QStringLiteral("the program did not start: ") + program.folder.errorString());
    say(QStringLiteral("ready"));
}

// Answers the questions of a category one after the other, each click a letter the question does not hold yet.
int answering()
{
    PracticeSession s(QStringLiteral("Nebraska"), true, QByteArray(), kPassword);
    say(QStringLiteral("folder ") + s.folder.path());
    started(s);
    s.openCategory(QStringLiteral("Property Ownership"));
    frmAnswers* answers = Forms::get<frmAnswers>();
    frmQuestion* question = Forms::get<frmQuestion>();
    const int count = s.set().recordCount();
    QHash<int, int> visits;
    for (int step = 0, position = 0, direction = 1;; ++step) {
        const int id = s.currentId();
        const QString letter(QChar(u'A' + visits[id]++ % 4));
        say(QStringLiteral("try %1 %2").arg(id).arg(letter));
        if (!clickText(answers->RichTextBox2, letter + u')')) fail(QStringLiteral("no choice ") + letter);
        if (answers->SelectedAnswer != letter) fail(QStringLiteral("the answer was not taken"));
        say(QStringLiteral("done %1 %2").arg(id).arg(letter));
        // To the last question and back, with the window's arrows.
        if (position + direction < 0 || position + direction >= count) direction = -direction;
        position += direction;
        QLabel* arrow = question->Label1[direction > 0 ? 1 : 0];
        QTest::mousePress(arrow, Qt::LeftButton);
        QTest::mouseRelease(arrow, Qt::LeftButton);
        if (s.currentId() == id) fail(QStringLiteral("the arrow did not move"));
    }
}

// The setup window's Next for one exam after another; between two, the bank is made unconfigured again (one
// transaction) and the setup shown anew.
int setup()
{
    TestProgram program(QStringLiteral("mini"), TestProgram::Bank::Fresh, kPassword);
    say(QStringLiteral("folder ") + program.folder.path());
    program.start();
    started(program);
    const std::pair<QString, bool> exams[] = {{QStringLiteral("Nebraska"), true},
                                              {QStringLiteral("Alaska"), true},
                                              {QStringLiteral("Vermont"), false},
                                              {QStringLiteral("Nebraska"), false}};
    for (int step = 0;; ++step) {
        const auto& [state, salesperson] = exams[step % 4];
        frmSetup* window = Forms::loaded<frmSetup>();
        if (!window) fail(QStringLiteral("no setup window"));
        const int index = window->Combo1->findText(state);
        window->Combo1->setCurrentIndex(index);
        window->Combo1_Click();
        window->Option1[salesperson ? 0 : 1]->setChecked(true);
        say(QStringLiteral("try ") + state);
        auto* next = window->Frame1->text();
        QTest::mouseClick(next->viewport(), Qt::LeftButton, {}, QPoint(next->viewport()->width() / 2, 5));
        if (Forms::loaded<frmSetup>() || program.main->windowTitle().isEmpty())
            fail(QStringLiteral("the setup was not stored"));
        say(QStringLiteral("done ") + program.main->windowTitle());
        say(QStringLiteral("try reset"));
        exec(program.folder,
             QStringLiteral("BEGIN; UPDATE Licensing SET AppCaption = NULL, QuestionPool = NULL, StateID = NULL, "
                            "TestingServiceID = NULL; UPDATE Question SET PracticeQuestionYN = 0, QuestionNo = NULL; "
                            "COMMIT;"));
        say(QStringLiteral("done reset"));
        program.main->setCaption(QString());
        Forms::unload<frmHome>();
        Forms::show<frmSetup>();
    }
}

// Practice tests made one after another (each over the ungraded one before), the practice answers set aside.
int testCreation()
{
    PracticeSession s(QStringLiteral("Nebraska"), true, QByteArray(), kPassword);
    say(QStringLiteral("folder ") + s.folder.path());
    exec(s.folder, QStringLiteral("UPDATE Question SET PracticeQuestionAnswer = 'A' WHERE PracticeQuestionYN = True"));
    started(s);
    for (int step = 0;; ++step) {
        say(QStringLiteral("try %1").arg(step));
        if (!Module1::CreatePracticeTest()) fail(QStringLiteral("no test was made"));
        say(QStringLiteral("done %1").arg(step));
    }
}

// A test made, answered and graded, over and over: the graded tests pile up in the history.
int grading()
{
    PracticeSession s(QStringLiteral("Nebraska"), true, QByteArray(), kPassword);
    say(QStringLiteral("folder ") + s.folder.path());
    exec(s.folder, QStringLiteral("UPDATE Question SET PracticeQuestionAnswer = 'A' WHERE PracticeQuestionYN = True"));
    started(s);
    for (int step = 1;; ++step) {
        say(QStringLiteral("try create %1").arg(step));
        if (!Module1::CreatePracticeTest()) fail(QStringLiteral("no test was made"));
        say(QStringLiteral("done create %1").arg(step));
        exec(s.folder, QStringLiteral("UPDATE Question SET TestQuestionAnswer = 'B' WHERE TestQuestionYN = True"));
        say(QStringLiteral("try grade %1").arg(step));
        if (!PracticeTest::GradeTest()) fail(QStringLiteral("the test was not graded"));
        say(QStringLiteral("done grade %1").arg(step));
    }
}

// Answers, marks and simulation choices given (one transaction), then erased from the main menu, over and over.
int erasing()
{
    SimulationSession s(kPassword);
    say(QStringLiteral("folder ") + s.folder.path());
    started(s);
    for (int step = 1;; ++step) {
        say(QStringLiteral("try answers"));
        exec(s.folder, QStringLiteral("BEGIN; UPDATE Question SET PracticeQuestionAnswer = 'C', "
                                      "PracticeQuestionMarkedYN = 1, SavedPracticeAnswer = 'C', SavedPracticeMarkedYN "
                                      "= 1 WHERE PracticeQuestionYN = True AND ID <= 18; UPDATE Broker_Answers SET "
                                      "UserSelected = 1 WHERE AnswerNo = 1 AND QuestionID >= 19; COMMIT;"));
        say(QStringLiteral("done answers"));
        platform::MsgBoxSeam::script({platform::vbYes});
        say(QStringLiteral("try erase %1").arg(step));
        s.main->mnuEraseAnswers->trigger();
        if (s.folder.scalar(QStringLiteral("SELECT count(*) FROM Question WHERE PracticeQuestionAnswer Is Not Null"))
                .toInt() != 0)
            fail(QStringLiteral("the answers were not erased"));
        say(QStringLiteral("done erase %1").arg(step));
    }
}

// Every scenario of the simulation chosen and submitted, one after the other; between two rounds the choices are
// reset (one transaction) and the simulation opened anew.
int submission()
{
    SimulationSession s(kPassword);
    say(QStringLiteral("folder ") + s.folder.path());
    started(s);
    for (int round = 0;; ++round) {
        if (!s.openSimulation()) fail(QStringLiteral("the simulation did not open"));
        const QString choice(QChar(u'A' + round % 3));
        for (int scenario = 0; scenario < 3; ++scenario) {
            const int id = s.currentId();
            say(QStringLiteral("try %1 %2").arg(id).arg(choice));
            if (!s.clickChoice(choice)) fail(QStringLiteral("no choice ") + choice);
            say(QStringLiteral("done %1 %2").arg(id).arg(choice));
            say(QStringLiteral("try %1 submit").arg(id));
            if (!s.clickSubmit() || s.submission(id).toString() != QLatin1String("Y"))
                fail(QStringLiteral("not submitted"));
            say(QStringLiteral("done %1 submit").arg(id));
            if (scenario < 2) s.press(1);
        }
        say(QStringLiteral("try reset"));
        exec(s.folder, QStringLiteral("BEGIN; UPDATE Broker_Answers SET UserSelected = 0; UPDATE Question SET "
                                      "PracticeQuestionAnswer = NULL WHERE ID >= 19; COMMIT;"));
        say(QStringLiteral("done reset"));
        s.main->ReturnHome();
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QString operation = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (operation == QLatin1String("answering")) return answering();
    if (operation == QLatin1String("setup")) return setup();
    if (operation == QLatin1String("test-creation")) return testCreation();
    if (operation == QLatin1String("grading")) return grading();
    if (operation == QLatin1String("erasing")) return erasing();
    if (operation == QLatin1String("submission")) return submission();
    std::fputs("usage: killdriver answering|setup|test-creation|grading|erasing|submission\n", stderr);
    return 2;
}
