#pragma once

#include <QLabel>
#include <QTest>
#include <QTextCursor>
#include <memory>

#include "TestProgram.h"
#include "forms/Module1.h"
#include "platform/MsgBox.h"
#include "platform/RichTextBox.h"
#include "platform/Twips.h"
#include "practice/QuestionSet.h"
#include "practice/frmAnswers.h"
#include "practice/frmExplanation.h"
#include "practice/frmQuestion.h"
#include "progress/PracticeTest.h"
#include "shell/MDIForm1.h"
#include "shell/frmMenu.h"
#include "storage/Connection.h"
#include "storage/Recordset.h"
#include "storage/Sql.h"

// The running program on a test bank of its own, with the exam set up, ready to open practice sets.
class PracticeSession : public TestProgram
{
public:
    // `screenFile`: a Screen.txt to start with (none when empty); the main window then keeps the size it gives.
    // `password`: the bank encrypted with it, as a shipped bank is (empty: a plain file).
    explicit PracticeSession(const QString& state = QStringLiteral("Nebraska"), bool salesperson = true,
                             const QByteArray& screenFile = QByteArray(), const QString& password = QString())
        : TestProgram(QStringLiteral("mini"), Bank::SettingsRow, password)
    {
        if (!isValid() || !configure(state, salesperson)) return;
        if (!screenFile.isEmpty()) folder.writeFile(QStringLiteral("Screen.txt"), screenFile);
        start(screenFile.isEmpty() ? 15000 : 0, 10000);
    }

    bool ok() const { return main != nullptr; }

    // The main window at a size in twips, with the re-layout that follows.
    void resizeMain(int widthTwips, int heightTwips)
    {
        main->resize(platform::toPx(widthTwips), platform::toPx(heightTwips));
        main->Resize();
    }

    // A category as the category list opens it: the set, then the review filter at "All Questions".
    void openCategory(const QString& name)
    {
        QuestionSet::OpenCategory(name);
        Forms::get<frmQuestion>()->SetReviewFilter(0);
    }

    // Puts the questions in the practice test (TestQuestionYN), each numbered as in its category.
    bool putInTest(const QVector<int>& ids)
    {
        QStringList list;
        for (int id : ids)
            list << QString::number(id);
        return folder.exec(
            QStringLiteral("UPDATE Question SET TestQuestionYN = 1, TestQuestionNo = QuestionNo WHERE ID IN (%1)")
                .arg(list.join(QStringLiteral(", "))));
    }

    // A practice test over the questions already marked TestQuestionYN and numbered TestQuestionNo, opened as the
    // test generator opens it.
    void openTest() { PracticeTest::OpenTestSet(); }

    // Adds a national category of `count` pool questions numbered 1 to count; every question has the choices A to D
    // and B is correct. Returns the questions' IDs in number order.
    QVector<int> addCategory(const QString& name, int count, int choices = 4)
    {
        const int topic = folder.scalar(QStringLiteral("SELECT max(ID) FROM Topic")).toInt() + 1;
        const int reference = folder.scalar(QStringLiteral("SELECT max(ID) FROM Reference")).toInt() + 1;
        int question = folder.scalar(QStringLiteral("SELECT max(ID) FROM Question")).toInt() + 1;
        QString sql = QStringLiteral("BEGIN;");
        sql += QStringLiteral("INSERT INTO Topic (ID, TopicName, TopicType, StateID) VALUES (%1, %2, 1, 0);")
                   .arg(topic)
                   .arg(storage::quoteText(name));
        sql += QStringLiteral("INSERT INTO Reference (ID, TopicID, ReferenceName, ReferenceSection) VALUES (%1, %2, "
                              "'Synthetic Reference', '9.1');")
                   .arg(reference)
                   .arg(topic);
        QVector<int> ids;
        for (int n = 1; n <= count; ++n, ++question) {
            ids << question;
            sql += QStringLiteral("INSERT INTO Question (ID, ReferenceID, QuestionNo, QuestionText, CorrectAnswer, "
                                  "PracticeQuestionYN) VALUES (%1, %2, %3, 'Synthetic question %3 of %4.', 'B', 1);")
                       .arg(question)
                       .arg(reference)
                       .arg(n)
                       .arg(storage::quoteText(name).remove(u'\''));
            for (int c = 0; c < choices; ++c)
                sql += QStringLiteral("INSERT INTO Broker_Answers (QuestionID, AnswerNo, AnswerText, ExplanationText) "
                                      "VALUES (%1, %2, 'Choice %3 of question %4', 'Why %3 of question %4');")
                           .arg(question)
                           .arg(c + 1)
                           .arg(QChar('A' + c))
                           .arg(n);
        }
        sql += QStringLiteral("COMMIT;");
        folder.exec(sql);
        return ids;
    }

    storage::Recordset& set() { return QuestionSet::Data().adoQuestions.recordset(); }
    int currentQuestionNo() { return set().value(QStringLiteral("QuestionNo")).toInt(); }
    int currentId() { return set().value(QStringLiteral("ID")).toInt(); }
};

// A test class whose cases each run a practice session: a case (or init()) calls start(), cleanup() calls
// endSession(), which fails the case when a window outlived the program.
class PracticeTestCase : public QObject
{
protected:
    std::unique_ptr<PracticeSession> s;

    static frmQuestion* q() { return Forms::get<frmQuestion>(); }
    static frmAnswers* a() { return Forms::get<frmAnswers>(); }
    static frmExplanation* e() { return Forms::get<frmExplanation>(); }
    // The question window's cross (a wrong answer) and tick (a right one).
    static bool cross() { return !q()->Picture1[0]->isHidden(); }
    static bool tick() { return !q()->Picture1[1]->isHidden(); }

    // A column of a question's row, as the bank holds it.
    QVariant stored(const QString& column, int id)
    {
        return s->folder.scalar(QStringLiteral("SELECT %1 FROM Question WHERE ID = %2").arg(column).arg(id));
    }

    // The program started on the mini bank with the salesperson exam of `state`.
    void start(const QString& state = QStringLiteral("Nebraska"))
    {
        s = std::make_unique<PracticeSession>(state);
        QVERIFY2(s->ok(), qPrintable(s->folder.errorString()));
    }

    void endSession()
    {
        if (s) QVERIFY2(s->end(), qPrintable(s->leaks()));
        s.reset();
    }
};

// A box's text as the user reads it: without its soft hyphens, trimmed.
inline QString plain(platform::RichTextBox* box)
{
    return box->text().remove(Module1::SoftHyphen).trimmed();
}

// The point in a rich text box's viewport over the middle of the character at `pos`.
inline QPoint pointOfCharacter(platform::RichTextBox* box, int pos)
{
    QTextCursor cursor(box->document());
    cursor.setPosition(pos);
    const QRect before = box->cursorRect(cursor);
    cursor.setPosition(pos + 1);
    const QRect after = box->cursorRect(cursor);
    const int x = after.top() == before.top() && after.x() > before.x() ? (before.x() + after.x()) / 2 : before.x() + 2;
    return QPoint(x, before.center().y());
}

// Clicks the character `offset` characters into the first occurrence of `text` in the box; false when the box does
// not show the text.
inline bool clickText(platform::RichTextBox* box, const QString& text, int offset = 0)
{
    const int pos = box->text().indexOf(text);
    if (pos < 0) return false;
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, pointOfCharacter(box, pos + offset));
    return true;
}
