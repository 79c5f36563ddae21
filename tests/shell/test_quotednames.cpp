// Names with apostrophes, double quotes and text that reads like SQL (tests/fixtures/quotes), opened through the
// windows that use them: each finds its own rows, and nothing else.
#include <QComboBox>
#include <QRadioButton>

#include "../simulations/SimulationSession.h"
#include "practice/frmCategory.h"
#include "practice/frmInfo.h"
#include "setup/frmSetup.h"
#include "shell/frmWhereToStart.h"

using namespace Module1;

namespace {

const QString kHawaii = QStringLiteral("Hawai'i \"Aloha\" State");
const QString kSqlState = QStringLiteral("X') Or ('1'='1");
const QString kAgency = QStringLiteral("Buyer's \"Agency\" Basics");
const QString kFees = QStringLiteral("Fees') Or ('1'='1");
const QString kStateLaw = QStringLiteral("Hawai'i \"Aloha\" License Law");
const QString kSimulation = QStringLiteral("Walker's \"Lake\" Lot");

QList<int> ids(const QVariantList& column)
{
    QList<int> out;
    for (const QVariant& v : column)
        out << v.toInt();
    return out;
}

} // namespace

class TestQuotedNames : public ProgramTestCase
{
    Q_OBJECT

    bool startWith(const QString& state, bool salesperson)
    {
        m_program = std::make_unique<TestProgram>(QStringLiteral("quotes"));
        return m_program->isValid() && m_program->configure(state, salesperson) && m_program->start();
    }

    // The current question set's IDs, in its order.
    static QList<int> setIds()
    {
        storage::Recordset& rs = QuestionSet::Data().adoQuestions.recordset();
        QList<int> out;
        for (int i = 0; i < rs.recordCount(); ++i) {
            rs.setAbsolutePosition(i);
            out << rs.value(QStringLiteral("ID")).toInt();
        }
        rs.moveFirst();
        return out;
    }

    static int rowOf(frmCategory* list, const QString& name)
    {
        for (int i = 0; i < frmCategory::RowCount; ++i)
            if (!list->RichTextBox1[i]->isHidden() && list->RichTextBox1[i]->text().trimmed() == name) return i;
        return -1;
    }

private slots:
    void cleanup() { endProgram(); }

    void setupStoresTheChosenState_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("salesperson");
        QTest::addColumn<int>("stateId");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QList<int>>("pool");
        QTest::newRow("apostrophe and quotes, salesperson")
            << kHawaii << true << 12 << QStringLiteral("Velloran Orvane Real Estate Salesperson \"Associate\"")
            << QList<int>{1, 2, 3, 4, 5, 6};
        QTest::newRow("apostrophe and quotes, broker")
            << kHawaii << false << 12 << QStringLiteral("Velloran Orvane Real Estate Broker's License")
            << QList<int>{1, 2, 3, 4, 5, 6, 7};
        QTest::newRow("reads like SQL") << kSqlState << true << 40
                                        << QStringLiteral("Velloran Orvane Real Estate Salesperson")
                                        << QList<int>{1, 2, 3, 4};
    }

    void setupStoresTheChosenState()
    {
        QFETCH(QString, state);
        QFETCH(bool, salesperson);
        QFETCH(int, stateId);
        QFETCH(QString, caption);
        QFETCH(QList<int>, pool);
        m_program = std::make_unique<TestProgram>(QStringLiteral("quotes"), TestProgram::Bank::Fresh);
        QVERIFY(m_program->start());
        frmSetup* setup = Forms::loaded<frmSetup>();
        QVERIFY(setup);
        const int index = setup->Combo1->findText(state);
        QVERIFY2(index >= 0, qPrintable(state));
        setup->Combo1->setCurrentIndex(index);
        setup->Combo1_Click();
        setup->Option1[salesperson ? 0 : 1]->setChecked(true);
        auto* next = setup->Frame1->text();
        QTest::mouseClick(next->viewport(), Qt::LeftButton, {}, QPoint(next->viewport()->width() / 2, 5));

        QVERIFY(platform::MsgBoxSeam::shown().isEmpty());
        QVERIFY(!Forms::loaded<frmSetup>());
        QCOMPARE(main()->windowTitle(), caption);
        QCOMPARE(folder().scalar(QStringLiteral("SELECT StateID FROM Licensing")).toInt(), stateId);
        QCOMPARE(folder().scalar(QStringLiteral("SELECT AppCaption FROM Licensing")).toString(), caption);
        QCOMPARE(
            ids(folder().column(QStringLiteral("SELECT ID FROM Question WHERE PracticeQuestionYN = True ORDER BY ID"))),
            pool);
    }

    void theCategoryListOpensEachCategory_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QList<int>>("questions");
        QTest::addColumn<QString>("reference");
        QTest::newRow("apostrophe and quotes")
            << kAgency << QList<int>{1, 2} << QStringLiteral("Owner's \"Duties\" Rule");
        QTest::newRow("reads like SQL") << kFees << QList<int>{3, 4} << QStringLiteral("R'); DROP TABLE Question; --");
        QTest::newRow("state law") << kStateLaw << QList<int>{5, 6} << QStringLiteral("Chapter 467 \"Licensing\"");
    }

    void theCategoryListOpensEachCategory()
    {
        QFETCH(QString, category);
        QFETCH(QList<int>, questions);
        QFETCH(QString, reference);
        QVERIFY(startWith(kHawaii, true));
        Forms::show<frmCategory>();
        frmCategory* list = Forms::loaded<frmCategory>();
        QVERIFY(list);
        const int row = rowOf(list, category);
        QVERIFY2(row >= 0, qPrintable(category));
        QWidget* viewport = list->RichTextBox1[row]->viewport();
        QTest::mouseMove(viewport, QPoint(10, viewport->height() / 2));
        QTest::mouseMove(viewport, QPoint(20, viewport->height() / 2));
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(20, viewport->height() / 2));

        QVERIFY(platform::MsgBoxSeam::shown().isEmpty());
        QCOMPARE(CurrentCategory, category);
        QCOMPARE(setIds(), questions);
        frmQuestion* question = Forms::loaded<frmQuestion>();
        QVERIFY(question);
        QCOMPARE(plain(question->RichTextBox2[1]), QStringLiteral("Question 1 of %1").arg(questions.size()));

        // Answered, the question names its reference; the answer lands on its own row.
        QVERIFY(clickText(Forms::get<frmAnswers>()->RichTextBox2, QStringLiteral("B)")));
        QVERIFY(plain(question->RichTextBox2[2]).contains(QStringLiteral("Reference: ") + reference));
        QCOMPARE(folder().column(QStringLiteral("SELECT ID FROM Question WHERE PracticeQuestionAnswer = 'B'")),
                 QVariantList{questions.first()});

        // The review filter reads the same category.
        question->SetReviewFilter(2);
        QCOMPARE(setIds(), QList<int>{questions.first()});
    }

    void theLastPositionComesBackInACategoryThatReadsLikeSql()
    {
        QVERIFY(startWith(kHawaii, true));
        QuestionSet::OpenCategory(kFees);
        Forms::get<frmQuestion>()->SetReviewFilter(0);
        QLabel* next = Forms::get<frmQuestion>()->Label1[1];
        QTest::mousePress(next, Qt::LeftButton);
        QTest::mouseRelease(next, Qt::LeftButton);
        QCOMPARE(CurrentQuestionID, 4);
        main()->Shutdown();
        QCOMPARE(folder().scalar(QStringLiteral("SELECT LastCategory FROM Licensing")).toString(), kFees);

        // The next start offers the position and opens it.
        Forms::unloadAll();
        Forms::flushDeleted();
        m_program->main.reset();
        ResetState();
        storage::Connection::closeAllShared();
        QVERIFY(m_program->start());
        frmWhereToStart* where = Forms::loaded<frmWhereToStart>();
        QVERIFY(where);
        where->Yes_Click();
        QVERIFY(platform::MsgBoxSeam::shown().isEmpty());
        QCOMPARE(CurrentCategory, kFees);
        QCOMPARE(QuestionSet::Data().adoQuestions.recordset().value(QStringLiteral("ID")).toInt(), 4);
    }

    void aGlossaryLinkWithQuotesFindsItsTerm()
    {
        QVERIFY(startWith(kHawaii, true));
        QuestionSet::OpenCategory(kAgency);
        Forms::get<frmQuestion>()->SetReviewFilter(0);
        QVERIFY(clickText(Forms::get<frmQuestion>()->RichTextBox2[2], QStringLiteral("agent"), 2));
        auto* info = Forms::loaded<frmInfo>();
        QVERIFY(info);
        QCOMPARE(info->Caption(), QStringLiteral("buyer's \"agent\""));
        QCOMPARE(plain(info->RichTextBox1), QStringLiteral("An agent who represents the buyer in a purchase."));
    }

    // The bank builder keeps apostrophes out of simulation names; a bank edited by other means may still hold one.
    void theSimulationListOpensASimulationWithQuotes()
    {
        m_program = std::make_unique<TestProgram>(QStringLiteral("quotes"));
        QVERIFY(m_program->isValid() && m_program->configure(kHawaii, false));
        QVERIFY(folder().exec(
            QStringLiteral("UPDATE Topic SET TopicName = %1 WHERE ID = 5").arg(storage::quoteText(kSimulation))));
        QVERIFY(m_program->start());
        OrvaneBrokerExam = true;
        SimulationMode = true;
        main()->ShowSimulationList();
        frmCategoryBroker* list = Forms::loaded<frmCategoryBroker>();
        QVERIFY(list && list->Visible());
        SimulationGrid* grid = list->DataGrid1;
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(grid->model()->index(0, 0).data().toString(), kSimulation);
        const QPoint at = grid->visualRect(grid->model()->index(0, 0)).center();
        QMouseEvent move(QEvent::MouseMove, at, grid->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &move);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);

        QVERIFY(platform::MsgBoxSeam::shown().isEmpty());
        frmQuestionBroker* scenario = Forms::loaded<frmQuestionBroker>();
        QVERIFY(scenario && scenario->Visible());
        QCOMPARE(CurrentCategory, kSimulation);
        QCOMPARE(setIds(), QList<int>{7});
        QCOMPARE(plain(scenario->RichTextBox2[0]), kSimulation + QStringLiteral(" - Case 1: O'Neil's \"Barn\""));
        QCOMPARE(plain(scenario->RichTextBox2[1]), QStringLiteral("Scenario 1 of 1"));

        // A choice and its submission land on the scenario's rows.
        frmAnswersBroker* choices = Forms::loaded<frmAnswersBroker>();
        QVERIFY(choices);
        platform::RichTextBox* box = choices->RichTextBox2;
        QTest::mouseClick(box->viewport(), Qt::LeftButton, {},
                          pointOfCharacter(box, box->text().indexOf(QStringLiteral(" A)")) + 1));
        QVERIFY(clickText(box, QStringLiteral("CLICK HERE TO SUBMIT"), 3));
        QVERIFY(platform::MsgBoxSeam::shown().isEmpty());
        QCOMPARE(folder().column(QStringLiteral("SELECT AnswerNo FROM Broker_Answers WHERE UserSelected = True")),
                 QVariantList{1});
        QCOMPARE(folder().scalar(QStringLiteral("SELECT PracticeQuestionAnswer FROM Question WHERE ID = 7")).toString(),
                 QStringLiteral("Y"));
    }
};

QTEST_MAIN(TestQuotedNames)
#include "test_quotednames.moc"
