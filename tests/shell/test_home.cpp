/*
 * Qt tests for the home window and the where-to-start prompt, each run against a configured bank
 * with the main window started at a chosen size in twips. ShellFixture builds a fresh TestProgram
 * and configures it in prepare, then start opens the main window, so prepare must come first;
 * every slot's cleanup ends the program so the next slot begins from nothing. TestHome checks the
 * menu commands, font sizes in the RTF and on screen, the layout, hover highlighting, the note and
 * its recorded message box, and the click on part one. TestWhereToStart writes a last position
 * into the Licensing row before starting, so that the prompt appears, then checks its texts,
 * layout, hover and each answer. main runs both test objects under one QApplication.
 */
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include "TestProgram.h"
#include "TextFit.h"
#include "forms/LinkButton.h"
#include "forms/Module1.h"
#include "platform/MsgBox.h"
#include "platform/Twips.h"
#include "practice/QuestionSet.h"
#include "practice/frmCategory.h"
#include "practice/frmQuestion.h"
#include "shell/MDIForm1.h"
#include "shell/frmHome.h"
#include "shell/frmMenu.h"
#include "shell/frmWhereToStart.h"
#include "storage/PracticeProgress.h"

using namespace Module1;

namespace {

// Sends a synthetic move with no buttons held straight to the widget, so hover handling runs
// without a real pointer; the global position is mapped from the widget so handlers that read
// either position agree.
void hover(QWidget* widget, QPoint pos)
{
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// A negative x is the default and means the centre of the viewport; the click goes to the viewport
// because a text box's scroll area takes its mouse events there.
void clickText(platform::RichTextBox* box, QPoint pos = QPoint(-1, -1))
{
    if (pos.x() < 0) pos = QPoint(box->viewport()->width() / 2, box->viewport()->height() / 2);
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, pos);
}

// The point size the box shows for the first character of `text`.
double shownSize(platform::RichTextBox* box, const QString& text)
{
    // find searches from the start of the document and returns a cursor selecting the first match,
    // or a null cursor, which gives -1, a size no test expects.
    QTextCursor found = box->document()->find(text);
    if (found.isNull()) return -1;
    QTextCursor at(box->document());
    // Set one past the start because charFormat reports the character just before the cursor,
    // which here is the first character of the match.
    at.setPosition(found.selectionStart() + 1);
    return at.charFormat().fontPointSize();
}

// Message texts are compared as lines joined by CRLF, with no separator after the last line.
QString crlf(const QStringList& lines)
{
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace

// Shared start: a configured bank, the main window started on it.
class ShellFixture : public ProgramTestCase
{
    Q_OBJECT
protected:
    // Replaces any earlier program with a new one; configure is only reached when the new program
    // is valid.
    bool prepare(const QString& state, bool salesperson)
    {
        m_program = std::make_unique<TestProgram>();
        return m_program->isValid() && m_program->configure(state, salesperson);
    }

    // The default 15000 x 11000 twips is the size most slots use.
    bool start(int widthTwips = 15000, int heightTwips = 11000) { return m_program->start(widthTwips, heightTwips); }
};

class TestHome : public ShellFixture
{
    Q_OBJECT

    frmHome* home() const { return Forms::loaded<frmHome>(); }

private slots:
    void init() {}
    // Ending the program here lets every slot call prepare and start afresh.
    void cleanup() { endProgram(); }

    // After loading, Exit is the only menu command of those listed that stays visible.
    void loadHidesTheMenuCommands()
    {
        QVERIFY(prepare(QStringLiteral("Nebraska"), true));
        QVERIFY(start());
        QVERIFY(home() && home()->Visible());
        QVERIFY(HomeLoaded);
        QCOMPARE(home()->Caption(), QStringLiteral("Home"));
        QVERIFY(main()->mnuExit->isVisible());
        for (QAction* a : {main()->mnuHome, main()->mnuCalculator, main()->mnuEraseAnswers, main()->mnuDefinitions,
                           main()->mnuCategories, main()->mnuGradeTest})
            QVERIFY2(!a->isVisible(), qPrintable(a->text()));
        QCOMPARE(home()->Frame1[0]->text()->text().split(u'\n').value(1).trimmed(),
                 QStringLiteral("Part 1 - Practice Questions"));
        QCOMPARE(home()->Frame1[1]->text()->text().split(u'\n').value(1).trimmed(),
                 QStringLiteral("Part 2 - Practice Test"));
        QCOMPARE(home()->Frame1[2]->text()->text().split(u'\n').value(1).trimmed(),
                 QStringLiteral("Part 3 - Practice Test History"));
        // Unloading clears the global flag that loading set.
        Forms::unload<frmHome>();
        QVERIFY(!HomeLoaded);
    }

    // Sizes in RTF are in half-points, so the nominal 32, 28 and 20 are 16, 14 and 10 points at
    // factor 1.0.
    void textsFollowTheFontFactor_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<double>("factor");
        QTest::addColumn<int>("caption");     // half-points of the button captions (nominal 32)
        QTest::addColumn<int>("description"); // of the descriptions and the introduction (nominal 28)
        QTest::addColumn<int>("line");        // of the empty line before a description (nominal 20)

        // At factor 1.1, 32 × 1.1 = 35.2 is paired with 35, 28 × 1.1 = 30.8 with 30, and 20 × 1.1
        // = 22 with 22.
        QTest::newRow("large") << 15000 << 10000 << 1.1 << 35 << 30 << 22;
        QTest::newRow("medium") << 11000 << 12000 << 1.0 << 32 << 28 << 20;
        // At 0.75 every product is whole: 24, 21 and 15.
        QTest::newRow("small") << 12000 << 9000 << 0.75 << 24 << 21 << 15;
    }

    void textsFollowTheFontFactor()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(double, factor);
        QFETCH(int, caption);
        QFETCH(int, description);
        QFETCH(int, line);
        QVERIFY(prepare(QStringLiteral("Nebraska"), true));
        QVERIFY(start(width, height));
        // The factor follows from the window size given to start and is compared exactly.
        QCOMPARE(FontFactor, factor);
        const QString intro = home()->RichTextBox2->textRTF();
        QVERIFY2(intro.contains(QStringLiteral("\\f0\\fs%1 This is the main Velloran menu.").arg(description)),
                 qPrintable(intro));
        const char* const captions[3] = {"Part 1 - Practice Questions", "Part 2 - Practice Test",
                                         "Part 3 - Practice Test History"};
        for (int i = 0; i < 3; ++i) {
            platform::RichTextBox* box = home()->Frame1[i]->text();
            const QString rtf = box->textRTF();
            // Each button's RTF opens with a bold coloured 5-point spacer paragraph (fs10), then
            // the caption at the caption size after two spaces.
            QVERIFY2(rtf.contains(QStringLiteral("\\cf1\\b\\f0\\fs10\\par\\fs%1  ").arg(caption) +
                                  QString::fromLatin1(captions[i]) + QStringLiteral("\\par")),
                     qPrintable(rtf));
            // After the caption the text returns to plain, second font, and an empty paragraph at
            // the line size sits before the description.
            QVERIFY(rtf.contains(QStringLiteral("\\cf0\\b0\\f1\\fs%1\\par").arg(line)));
            QVERIFY(rtf.contains(QStringLiteral("\\fs%1 This section").arg(description)));
            // Checks the rendered document and not only the RTF: half-points divided by 2, so 35
            // must show as 17.5 points.
            QCOMPARE(shownSize(box, QString::fromLatin1(captions[i])), caption / 2.0);
            QCOMPARE(shownSize(box, QStringLiteral("This section")), description / 2.0);
        }
        QCOMPARE(shownSize(home()->RichTextBox2, QStringLiteral("This is the main")), description / 2.0);
    }

    // The size column is the expected SizeFactor for each window; the smallest window gives 0.67.
    void buttonsShareTheSpaceBelowTheIntroduction_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<double>("size");
        QTest::addColumn<bool>("buttonTextsFit"); // the smallest window leaves the buttons too little room
        QTest::newRow("smallest main window") << 10085 << 7865 << 0.67 << false;
        QTest::newRow("large main window") << 18000 << 12000 << 1.15 << true;
    }

    void buttonsShareTheSpaceBelowTheIntroduction()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(double, size);
        QFETCH(bool, buttonTextsFit);
        QVERIFY(prepare(QStringLiteral("Nebraska"), true));
        QVERIFY(start(width, height));
        QCOMPARE(SizeFactor, size);
        frmHome* h = home();
        auto* menu = Forms::loaded<frmMenu>();
        // The home window sits directly under the menu form, against the left edge.
        QCOMPARE(h->Top(), menu->Top() + menu->Height());
        QCOMPARE(h->Left(), 0);
        // Tolerances of 15 twips allow about one pixel of rounding at 96 dpi, where 1440 / 96 = 15
        // twips make a pixel.
        QVERIFY(qAbs(h->Width() - (main()->Width() - 250)) <= 15);
        QVERIFY(qAbs(h->Height() - (main()->Height() - menu->Height() - 1000)) <= 15);
        // The introduction is 2500 x size high, less the room below its text that the buttons' texts need.
        QVERIFY(h->RichTextBox2->Height() <= int(2500 * size) + 15);
        QVERIFY(fitsItsText(h->RichTextBox2));
        // The readiness lies under the buttons; the buttons share what is left.
        const int frameHeight = (h->Height() - h->RichTextBox2->Height() - h->ReadinessBox->Height() - 110) / 3 - 400;
        // The first frame starts 110 twips below the introduction; each later one starts 110 below
        // the previous frame's actual bottom, and the 30-twip tolerance allows rounding to build
        // up.
        int top = h->RichTextBox2->Top() + h->RichTextBox2->Height() + 110;
        for (LinkButton* frame : h->Frame1) {
            QVERIFY(qAbs(frame->Height() - frameHeight) <= 15);
            QVERIFY(qAbs(frame->Width() - (h->Width() - 300)) <= 15);
            QVERIFY(qAbs(frame->Top() - top) <= 30);
            top = frame->Top() + frame->Height() + 110;
            // The shape is inset 100 twips at the top and is 200 shorter than its frame; the text
            // sits 50 below the shape's top and is 90 narrower.
            QVERIFY(qAbs(frame->shape()->Top() - 100) <= 15);
            QVERIFY(qAbs(frame->shape()->Height() - (frame->Height() - 200)) <= 15);
            QVERIFY(qAbs(frame->text()->Top() - (frame->shape()->Top() + 50)) <= 15);
            QVERIFY(qAbs(frame->text()->Width() - (frame->shape()->Width() - 90)) <= 15);
            // Everything lies inside the window's client area.
            QVERIFY(frame->geometry().bottom() < h->height());
            // At the smallest size the captions may overflow, so the fit is only required where
            // the data row says so.
            if (buttonTextsFit) QVERIFY(fitsItsText(frame->text()));
        }
        // The readiness box follows the last frame by the same 110-twip gap.
        QVERIFY(qAbs(h->ReadinessBox->Top() - top) <= 30);
        QVERIFY(h->ReadinessBox->geometry().bottom() < h->height());
        QVERIFY(fitsItsText(h->ReadinessBox));
    }

    void buttonsHighlightUnderThePointer()
    {
        QVERIFY(prepare(QStringLiteral("Nebraska"), true));
        QVERIFY(start());
        frmHome* h = home();
        // Moving over the second frame must highlight it alone, with a grey text background and
        // black text.
        hover(h->Frame1[1], QPoint(3, 3));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(h->Frame1[i]->highlighted(), i == 1);
        QCOMPARE(h->Frame1[1]->text()->backColor(), 0x00E0E0E0u);
        QCOMPARE(h->Frame1[1]->palette().color(QPalette::WindowText), QColor(Qt::black));
        hover(h->Frame1[2], QPoint(3, 3));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(h->Frame1[i]->highlighted(), i == 2);
        // Over a caption the hand; the highlight stays as the frame left it.
        hover(h->Frame1[2]->text()->viewport(), QPoint(5, 5));
        QCOMPARE(h->Frame1[2]->text()->viewport()->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(h->Frame1[2]->highlighted());
        // The bottom-left corner of the window lies outside all frames, so every highlight clears
        // and the text turns white again.
        hover(h, QPoint(2, h->height() - 2));
        for (int i = 0; i < 3; ++i)
            QVERIFY(!h->Frame1[i]->highlighted());
        QCOMPARE(h->Frame1[2]->palette().color(QPalette::WindowText), QColor(Qt::white));
    }

    // A broker setup (not a salesperson) shows the note; a salesperson setup does not.
    void orvaneNote_data()
    {
        QTest::addColumn<bool>("salesperson");
        QTest::addColumn<bool>("note");
        QTest::newRow("Orvane broker") << false << true;
        QTest::newRow("Orvane salesperson") << true << false;
    }

    void orvaneNote()
    {
        QFETCH(bool, salesperson);
        QFETCH(bool, note);
        QVERIFY(prepare(QStringLiteral("Nebraska"), salesperson));
        QVERIFY(start());
        // The global flag must agree with the row's note column.
        QCOMPARE(OrvaneBrokerExam, note);
        platform::RichTextBox* intro = home()->RichTextBox2;
        const QString menuSentence =
            QStringLiteral("This is the main Velloran menu. You can return to this page at any time by clicking the "
                           "Home option on the menu bar.  NOTE: If you desire to adjust the text size, use the "
                           "screen resolution function on your computer. ");
        if (note) {
            // The words that open the message are bracketed by SoftHyphen on both sides; the note
            // ends with a blank line before the menu sentence.
            QCOMPARE(intro->text(),
                     QStringLiteral("PLEASE NOTE: The Orvane Broker or Managing Broker exam covers different material "
                                    "depending on your licensing state. Before using the Velloran program, please ") +
                         SoftHyphen + QStringLiteral("click here") + SoftHyphen +
                         QStringLiteral(" to see what applies to your state. \n\n") + menuSentence);
        } else {
            QCOMPARE(intro->text(), menuSentence);
        }
        hover(intro->viewport(), QPoint(5, 5));
        // Only an introduction that carries the note shows the hand anywhere over it.
        QCOMPARE(intro->viewport()->cursor().shape(), note ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // A click anywhere in the introduction, not only on "click here".
        clickText(intro, QPoint(intro->viewport()->width() - 5, intro->viewport()->height() - 5));
        // Without the note the click records no message box, and the slot stops here.
        if (!note) {
            QVERIFY(platform::MsgBoxSeam::shown().isEmpty());
            return;
        }
        // MsgBoxSeam records each box shown instead of displaying it; exactly one must be
        // recorded.
        QCOMPARE(platform::MsgBoxSeam::shown().size(), 1);
        const platform::ShownMessage message = platform::MsgBoxSeam::shown().first();
        QCOMPARE(message.title, QStringLiteral("Information on Orvane"));
        QCOMPARE(message.icon, platform::Icon::Information);
        QCOMPARE(message.buttons, platform::Buttons::OK);
        // Empty strings in the list become the blank lines between the groups.
        QCOMPARE(message.text,
                 crlf({QStringLiteral("Even though your state shown below may not include multiple choice questions "
                                      "with the simulations,"),
                       QStringLiteral("the multiple choice questions on Velloran are available for study to "
                                      "reinforce the concepts covered on the Orvane exam."),
                       QString(),
                       QStringLiteral("The following states include simulations and multiple choice questions for "
                                      "the national portion of the Orvane exam:"),
                       QStringLiteral("     South Dakota"), QStringLiteral("     Nebraska"), QString(),
                       QStringLiteral("The following states include simulations only for the national portion of "
                                      "the Orvane exam:"),
                       QStringLiteral("     Illinois"), QStringLiteral("     Missouri"), QStringLiteral("     Alabama"),
                       QStringLiteral("     New Hampshire"), QStringLiteral("     Washington"),
                       QStringLiteral("     Wyoming"), QStringLiteral("     Georgia"), QStringLiteral("     Montana"),
                       QStringLiteral("     North Dakota")}));
    }

    void partOneRestoresTheProgressAndOpensTheCategories()
    {
        QVERIFY(prepare(QStringLiteral("Nebraska"), false));
        // The clause selecting the practice pool, reused by the check after the click.
        const QString pool = QStringLiteral(" FROM Question WHERE PracticeQuestionYN = True");
        // A practice test has set the progress aside: the saved copies hold answers, a mark and a simulation
        // choice; the live columns are blank.
        QVERIFY(folder().exec(QStringLiteral("UPDATE Question SET PracticeQuestionAnswer = 'C', "
                                             "PracticeQuestionMarkedYN = True WHERE PracticeQuestionYN = True")));
        QVERIFY(folder().exec(QStringLiteral("UPDATE Broker_Answers SET UserSelected = True WHERE AnswerNo = 1")));
        {
            storage::Connection cn;
            QVERIFY(cn.open(folder().connectString()));
            QVERIFY(storage::PracticeProgress::SetAside(cn));
        }
        // Clears the live simulation choices, leaving only the copies set aside.
        QVERIFY(folder().exec(QStringLiteral("Application_Broker_AnswersReset")));
        QVERIFY(start());
        clickText(home()->Frame1[0]->text());
        // A count of 0 means every pool question got both its answer and its mark back.
        QCOMPARE(folder()
                     .scalar(QStringLiteral("SELECT count(*)") + pool +
                             QStringLiteral(" AND (PracticeQuestionAnswer IS NULL OR PracticeQuestionMarkedYN = 0)"))
                     .toInt(),
                 0);
        QVERIFY(
            folder().scalar(QStringLiteral("SELECT count(*) FROM Broker_Answers WHERE UserSelected = True")).toInt() >
            0);
        // Part one replaces the home window with the categories window.
        QVERIFY(Forms::loaded<frmCategory>() && Forms::loaded<frmCategory>()->Visible());
        QVERIFY(!Forms::loaded<frmHome>());
        QVERIFY(!HomeLoaded);
    }
};

class TestWhereToStart : public ShellFixture
{
    Q_OBJECT

    frmWhereToStart* prompt() const { return Forms::loaded<frmWhereToStart>(); }

    // A configured bank whose settings row points at the given question and category.
    bool startAt(const QString& lastCategory, int lastQuestion, int width = 15000, int height = 11000)
    {
        // Prepares only when no program exists yet, so a slot can prepare first and query the bank
        // before starting.
        if (!m_program && !prepare(QStringLiteral("Nebraska"), true)) return false;
        // Single quotes are doubled for the SQL literal: "Owner's" becomes "Owner''s".
        if (!folder().exec(QStringLiteral("UPDATE Licensing SET LastQuestionID = %1, LastCategory = '%2'")
                               .arg(lastQuestion)
                               .arg(QString(lastCategory).replace(u'\'', QStringLiteral("''")))))
            return false;
        // True only when the prompt was loaded and is shown.
        return start(width, height) && prompt() && prompt()->Visible();
    }

    // The highest practice question under the topic; toInt of a null max gives 0 when there is
    // none.
    int questionOf(const QString& topic)
    {
        return folder()
            .scalar(QStringLiteral("SELECT max(Question.ID) FROM (Topic INNER JOIN Reference ON Topic.ID = "
                                   "Reference.TopicID) INNER JOIN Question ON Reference.ID = Question.ReferenceID "
                                   "WHERE Topic.TopicName = '%1' AND Question.PracticeQuestionYN = True")
                        .arg(QString(topic).replace(u'\'', QStringLiteral("''"))))
            .toInt();
    }

private slots:
    void init() {}
    void cleanup() { endProgram(); }

    void asksWithFixedTexts()
    {
        // The prompt's texts keep their size at every font factor.
        QVERIFY(startAt(QStringLiteral("Owner's Rights and Duties"), 5, 12000, 9000));
        QCOMPARE(FontFactor, 0.75);
        QVERIFY(WhereToStartLoaded);
        QCOMPARE(prompt()->Caption(), QStringLiteral("Where to Start"));
        QCOMPARE(prompt()->RichTextBox2->textRTF(),
                 QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss\\fcharset0 "
                                "Arial;}}{\\*\\generator Msftedit 5.41.15.1507;}\\viewkind4\\uc1\\pard\\f0\\fs32 Would "
                                "you like to return to the last question you were working on? \\par}"));
        const char* const answers[2] = {"No", "Yes"};
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(prompt()->Frame1[i]->text()->textRTF(),
                     QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss\\fprq2"
                                    "\\fcharset0 Arial;}{\\f1\\fswiss\\fcharset0 Arial;}}{\\colortbl "
                                    ";\\red128\\green0\\blue0;}{\\*\\generator Msftedit "
                                    "5.41.15.1507;}\\viewkind4\\uc1\\pard\\cf1\\b\\fs14\\par\\f0\\fs32\\qc ") +
                         QString::fromLatin1(answers[i]) + QStringLiteral("\\par}"));
        }
        QVERIFY(main()->mnuExit->isVisible());
        // Both buttons sit 500 twips below the question; Yes keeps to the right edge.
        const int top = prompt()->RichTextBox2->Top() + prompt()->RichTextBox2->Height() + 500;
        QVERIFY(qAbs(prompt()->Frame1[0]->Top() - top) <= 15);
        QVERIFY(qAbs(prompt()->Frame1[1]->Top() - top) <= 15);
        QVERIFY(qAbs(prompt()->Frame1[0]->Left() - 120) <= 15);
        // Yes keeps 1695 + 250 twips from the window's right edge, while No keeps 120 from the
        // left.
        QVERIFY(qAbs(prompt()->Frame1[1]->Left() - (prompt()->Width() - 1695 - 250)) <= 15);
        QVERIFY(prompt()->Frame1[1]->geometry().right() < prompt()->width());
    }

    void buttonsHighlightUnderThePointer()
    {
        QVERIFY(startAt(QStringLiteral("Owner's Rights and Duties"), 5));
        // Unlike the home window, moving onto a caption here highlights its frame.
        hover(prompt()->Frame1[1]->text()->viewport(), QPoint(3, 3));
        QVERIFY(prompt()->Frame1[1]->highlighted());
        QVERIFY(!prompt()->Frame1[0]->highlighted());
        QCOMPARE(prompt()->Frame1[1]->text()->viewport()->cursor().shape(), Qt::PointingHandCursor);
        hover(prompt()->Frame1[0], QPoint(3, 3));
        QVERIFY(prompt()->Frame1[0]->highlighted());
        QVERIFY(!prompt()->Frame1[1]->highlighted());
        // Moving onto the question text clears the highlight.
        hover(prompt()->RichTextBox2->viewport(), QPoint(3, 3));
        QVERIFY(!prompt()->Frame1[0]->highlighted());
    }

    void answers_data()
    {
        QTest::addColumn<QString>("category");
        // Clicking the Yes frame outside its caption neither resumes nor warns, yet the prompt
        // still closes.
        QTest::addColumn<int>("click"); // 0 = No, 1 = Yes, 2 = the Yes frame outside its caption
        QTest::addColumn<bool>("resumed");
        QTest::addColumn<bool>("sorry");

        QTest::newRow("yes") << "Owner's Rights and Duties" << 1 << true << false;
        // A category missing from the bank makes Yes fail with the sorry message.
        QTest::newRow("yes, category gone") << "A Category Since Removed" << 1 << false << true;
        QTest::newRow("no") << "Owner's Rights and Duties" << 0 << false << false;
        QTest::newRow("frame outside the caption") << "Owner's Rights and Duties" << 2 << false << false;
    }

    void answers()
    {
        QFETCH(QString, category);
        QFETCH(int, click);
        QFETCH(bool, resumed);
        QFETCH(bool, sorry);
        QVERIFY(prepare(QStringLiteral("Nebraska"), true));
        // Any practice question under this topic serves; without one the slot cannot run.
        const int question = questionOf(QStringLiteral("Owner's Rights and Duties"));
        QVERIFY(question > 0);
        QVERIFY(startAt(category, question));
        // The start reads the stored question into the global before the prompt is answered.
        QCOMPARE(CurrentQuestionID, question);
        frmWhereToStart* p = prompt();
        if (click < 2)
            clickText(p->Frame1[click]->text());
        else
            QTest::mouseClick(p->Frame1[1], Qt::LeftButton, {}, QPoint(3, 3));
        // Every answer unloads the prompt.
        QVERIFY(!Forms::loaded<frmWhereToStart>());
        QVERIFY(!WhereToStartLoaded);
        auto* menu = Forms::loaded<frmMenu>();
        // Of the six menu labels only index 5 stays visible unless the program resumed.
        for (int i = 0; i < 6; ++i)
            QCOMPARE(!menu->Label1[i]->isHidden(), resumed || i == 5);
        QCOMPARE(main()->mnuHome->isVisible(), resumed);
        QCOMPARE(main()->mnuCategories->isVisible(), resumed);
        QVERIFY(!main()->mnuGradeTest->isVisible());
        // The home window is loaded exactly when the program did not resume.
        QCOMPARE(Forms::loaded<frmHome>() != nullptr, !resumed);
        if (resumed) {
            QCOMPARE(CurrentCategory, category);
            // The question set's current record must be the stored question.
            const storage::Recordset& set = QuestionSet::Data().adoQuestions.recordset();
            QVERIFY(set.recordCount() > 0);
            QCOMPARE(set.value(QStringLiteral("ID")).toInt(), question);
        } else {
            QVERIFY(Forms::loaded<frmHome>()->Visible());
        }
        QCOMPARE(platform::MsgBoxSeam::shown().size(), sorry ? 1 : 0);
        if (sorry) {
            const platform::ShownMessage message = platform::MsgBoxSeam::shown().first();
            QCOMPARE(message.text, QStringLiteral("Sorry, that question could not be located."));
            QCOMPARE(message.title, QStringLiteral("Note"));
            QCOMPARE(message.icon, platform::Icon::Critical);
            QCOMPARE(message.buttons, platform::Buttons::OK);
            // The position that led nowhere is forgotten: the next start does not ask again.
            QCOMPARE(CurrentQuestionID, 0);
            QCOMPARE(folder().scalar(QStringLiteral("SELECT LastQuestionID FROM Licensing")).toInt(), 0);
            main()->mnuExit_Click();
            QCOMPARE(folder().scalar(QStringLiteral("SELECT LastQuestionID FROM Licensing")).toInt(), 0);
        }
        // A resumed set is the whole category: the review box says "All Questions".
        if (resumed) QCOMPARE(Forms::get<frmQuestion>()->Combo1->currentText(), QStringLiteral("All Questions"));
    }
};

// One QApplication serves both test objects; each is destroyed before the next runs.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int status = 0;
    {
        TestHome t;
        // qExec returns the number of failures, so the OR is nonzero when either object failed.
        status |= QTest::qExec(&t, argc, argv);
    }
    {
        TestWhereToStart t;
        status |= QTest::qExec(&t, argc, argv);
    }
    return status;
}

#include "test_home.moc"
