#include <QAction>
#include <QDir>
#include <QFile>
#include <QTest>

#include "PracticeSession.h"
#include "TestProgram.h"
#include "TextFit.h"
#include "forms/Module1.h"
#include "practice/frmCategory.h"
#include "results/frmResults.h"
#include "shell/MDIForm1.h"
#include "shell/ScreenLayout.h"
#include "shell/frmHome.h"

using namespace Module1;

// The Text Size menu: the font factor of the three-step scaling times 1.0, 1.15 or 1.3, applied at once to the open
// windows and kept beside Screen.txt for the next start.
class TestTextSize : public ProgramTestCase
{
    Q_OBJECT

    bool prepare()
    {
        m_program = std::make_unique<TestProgram>();
        return m_program->isValid() && m_program->configure(QStringLiteral("Nebraska"), true);
    }

    QString stored() const
    {
        QFile file(folder().filePath(QStringLiteral("TextSize.txt")));
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    }

private slots:
    void cleanup() { endProgram(); }

    void sizeMultipliesTheFontFactor_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<double>("fontFactor");
        QTest::addColumn<QString>("file");
        // A large main window: 1.1 from the window's size.
        QTest::newRow("normal, large window") << 0 << 15000 << 11000 << 1.1 << QStringLiteral("Normal\r\n");
        QTest::newRow("larger, large window") << 1 << 15000 << 11000 << 1.1 * 1.15 << QStringLiteral("Larger\r\n");
        QTest::newRow("largest, large window") << 2 << 15000 << 11000 << 1.1 * 1.3 << QStringLiteral("Largest\r\n");
        // The smallest main window: 0.75.
        QTest::newRow("largest, smallest window") << 2 << 10085 << 7865 << 0.75 * 1.3 << QStringLiteral("Largest\r\n");
    }

    void sizeMultipliesTheFontFactor()
    {
        QFETCH(int, item);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(double, fontFactor);
        QFETCH(QString, file);
        QVERIFY(prepare());
        QVERIFY(m_program->start(width, height));
        QVERIFY(main()->mnuTextSizes[0]->isChecked());
        main()->mnuTextSizes[item]->trigger();
        QVERIFY(qAbs(FontFactor - fontFactor) < 1e-9);
        QVERIFY(main()->mnuTextSizes[item]->isChecked());
        QCOMPARE(stored(), file);
        // A later re-layout keeps the size.
        main()->Resize();
        QVERIFY(qAbs(FontFactor - fontFactor) < 1e-9);
    }

    // The open windows take the new size at once: the home page, the category list and its results window. The
    // main window fills a screen of 1280 x 800 pixels.
    void openWindowsTakeTheSizeAtOnce()
    {
        QVERIFY(prepare());
        QVERIFY(m_program->start(19200, 12000));
        frmHome* home = Forms::loaded<frmHome>();
        QVERIFY(home);
        QVERIFY(home->RichTextBox2->textRTF().contains(QStringLiteral("\\fs30 This is the main"))); // 28 x 1.1
        main()->mnuTextSizes[2]->trigger();
        QVERIFY(home->RichTextBox2->textRTF().contains(QStringLiteral("\\fs40 This is the main"))); // 28 x 1.43
        for (LinkButton* button : home->Frame1)
            QVERIFY(fitsItsText(button->text()));
        QVERIFY(fitsItsText(home->ReadinessBox));
        QVERIFY(home->ReadinessBox->geometry().bottom() < home->height());

        main()->mnuCategories_Click();
        auto* list = Forms::loaded<frmCategory>();
        QVERIFY(list);
        QVERIFY(list->RichTextBox1[0]->textRTF().contains(QStringLiteral("fs45"))); // 32 x 1.43
        Forms::show<frmResults>();
        auto* results = Forms::loaded<frmResults>();
        QVERIFY(results->RichTextBox1[1]->textRTF().contains(QStringLiteral("fs41"))); // 48 x 1.43 x 0.6
        main()->mnuTextSizes[0]->trigger();
        QVERIFY(list->RichTextBox1[0]->textRTF().contains(QStringLiteral("fs35")));    // 32 x 1.1
        QVERIFY(results->RichTextBox1[1]->textRTF().contains(QStringLiteral("fs31"))); // 48 x 1.1 x 0.6
    }

    // On a screen of 1024 x 768 pixels, with the long introduction of the Orvane broker's exam, the buttons stay
    // whole at the largest size; the introduction and the readiness scroll in the room left.
    void smallScreenKeepsTheButtonsWhole()
    {
        m_program = std::make_unique<TestProgram>();
        QVERIFY(m_program->configure(QStringLiteral("Nebraska"), false));
        QVERIFY(folder().writeFile(QStringLiteral("TextSize.txt"), "Largest\r\n"));
        QVERIFY(m_program->start(15360, 11520));
        frmHome* home = Forms::loaded<frmHome>();
        QVERIFY(home && OrvaneBrokerExam);
        for (LinkButton* button : home->Frame1)
            QVERIFY(fitsItsText(button->text()));
        QCOMPARE(home->RichTextBox2->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        QVERIFY(home->ReadinessBox->geometry().bottom() < home->height());
    }

    // A long category name in the question window's title bar shows whole beside the question number: written
    // smaller where the largest text would put it under the number.
    void aLongTitleShowsWholeAtTheLargestSize()
    {
        PracticeSession session;
        QVERIFY(session.ok());
        session.resizeMain(19200, 12000);
        session.addCategory(QStringLiteral("Agent's Practice, Disclosures, Property Management and Math"), 3);
        session.openCategory(QStringLiteral("Agent's Practice, Disclosures, Property Management and Math"));
        session.main->mnuTextSizes[2]->trigger();
        auto* question = Forms::loaded<frmQuestion>();
        QVERIFY(question);
        platform::RichTextBox* title = question->RichTextBox2[0];
        platform::RichTextBox* number = question->RichTextBox2[1];
        QVERIFY(number->text().contains(QStringLiteral("Question 1 of 3")));
        QVERIFY(title->document()->idealWidth() <= number->x() - title->x());
        QVERIFY(number->document()->idealWidth() <= number->width());
        QVERIFY2(session.end(), qPrintable(session.leaks()));
    }

    void theStoredSizeIsUsedAtTheNextStart_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("checked");
        QTest::addColumn<double>("fontFactor");
        QTest::newRow("largest") << QByteArray("Largest\r\n") << 2 << 1.1 * 1.3;
        QTest::newRow("larger") << QByteArray("Larger\r\n") << 1 << 1.1 * 1.15;
        QTest::newRow("unknown word") << QByteArray("Huge\r\n") << 0 << 1.1;
        QTest::newRow("empty file") << QByteArray() << 0 << 1.1;
    }

    void theStoredSizeIsUsedAtTheNextStart()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, checked);
        QFETCH(double, fontFactor);
        QVERIFY(prepare());
        QVERIFY(folder().writeFile(QStringLiteral("TextSize.txt"), file));
        QVERIFY(m_program->start(15000, 11000));
        QVERIFY(main()->mnuTextSizes[checked]->isChecked());
        QVERIFY(qAbs(FontFactor - fontFactor) < 1e-9);
    }

    // The file lies beside Screen.txt, wherever that is kept.
    void theFileLiesBesideScreenTxt()
    {
        const QString folder = QDir::cleanPath(QStringLiteral("/some/program folder"));
        QCOMPARE(QFileInfo(ScreenLayout::TextSizeFilePath(folder)).dir(),
                 QFileInfo(ScreenLayout::FilePath(folder)).dir());
    }

    // A size that cannot be kept is still used now, and the user is told why it was not kept.
    void aSizeThatCannotBeStoredIsReported()
    {
        QVERIFY(prepare());
        QVERIFY(QDir(folder().path()).mkdir(QStringLiteral("TextSize.txt")));
        QVERIFY(m_program->start(15000, 11000));
        platform::MsgBoxSeam::shown().clear();
        main()->mnuTextSizes[1]->trigger();
        QVERIFY(qAbs(FontFactor - 1.1 * 1.15) < 1e-9);
        QCOMPARE(platform::MsgBoxSeam::shown().size(), 1);
        QVERIFY(platform::MsgBoxSeam::shown()[0].text.startsWith(QStringLiteral("Velloran could not save the text "
                                                                                "size")));
    }
};

QTEST_MAIN(TestTextSize)
#include "test_textsize.moc"
