/*
 * Tests the report viewer through its toolbar actions, page selector, keyboard, accessibility
 * texts, zoom, printing, PDF saving and report replacement. Each test starts from init, which
 * shows a fresh 900 by 700 viewer, waits until it is active and runs the three-page report from
 * threePageReport. cleanup destroys the viewer and then stops SaveDialogSeam, so the next test
 * starts with neither. Actions, the selector and the scroll area are found by object name. Printed
 * and saved output is checked by counting page objects in the written PDF.
 */
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "platform/Fonts.h"
#include "platform/ReportViewer.h"

using namespace platform;

namespace {

// Three Letter pages: a heading on each, 50 rows of 600 twips, the page number at the foot.
std::unique_ptr<Report> threePageReport(int* terminated = nullptr)
{
    auto report = std::make_unique<Report>();
    report->title = QStringLiteral("Test Results");
    report->pageHeader().height = 500;
    report->pageHeader().addLabel(QStringLiteral("lblHeading"), {90, 90, 4000, 360}, QStringLiteral("Heading"),
                                  arial(12, true));
    report->detail().height = 600;
    report->detail().keepTogether = true;
    report->detail().addField(QStringLiteral("fldName"), {90, 90, 4000, 360}, QStringLiteral("Name"), arial(12));
    report->pageFooter().height = 400;
    report->pageFooter().addField(QStringLiteral("fldPage"), {90, 60, 500, 300}, QStringLiteral("=PageNumber"),
                                  arial(10));
    QVector<QVariantList> rows;
    for (int i = 1; i <= 50; ++i)
        rows << QVariantList{QStringLiteral("Row %1").arg(i)};
    report->setRows(RowSet({QStringLiteral("Name")}, rows));
    // The counter goes up each time the report's onTerminate runs; with the default null pointer,
    // as in init, no hook is set.
    if (terminated) report->onTerminate = [terminated](Report&) { ++*terminated; };
    return report;
}

// Returns -1 when the file can't be opened or doesn't start with the PDF header, otherwise the
// number of page objects found.
int pdfPageCount(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    const QByteArray pdf = file.readAll();
    if (!pdf.startsWith("%PDF-")) return -1;
    // The lookahead keeps "/Type /Pages", the page-tree node, from matching, so a three-page file
    // counts 3 rather than 4.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    // fromLatin1 turns each byte into exactly one character, so binary data in the file can't fail
    // a decode before the count.
    return int(QString::fromLatin1(pdf).count(page));
}

} // namespace

class TestReportViewer : public QObject
{
    Q_OBJECT
    std::unique_ptr<ReportViewer> m_viewer;

    // findChild returns null when no child has the name, so these names must match the object
    // names the viewer gives its widgets.
    QAction* action(const char* name) const { return m_viewer->findChild<QAction*>(QLatin1String(name)); }
    QSpinBox* pageSelector() const { return m_viewer->findChild<QSpinBox*>(QStringLiteral("pageSelector")); }
    QWidget* viewport() const { return m_viewer->findChild<QScrollArea*>(QStringLiteral("pageArea"))->viewport(); }

private slots:
    void init()
    {
        m_viewer = std::make_unique<ReportViewer>();
        m_viewer->resize(900, 700);
        m_viewer->show();
        m_viewer->activateWindow();
        // The window must be active before the tests send key clicks to it.
        QVERIFY(QTest::qWaitForWindowActive(m_viewer.get()));
        QVERIFY(m_viewer->run(threePageReport()));
    }
    void cleanup()
    {
        m_viewer.reset();
        // Stopped after the viewer is gone, in every test, whether or not the test scripted the
        // seam.
        SaveDialogSeam::stop();
    }

    void pagesThroughTheToolbar();
    void pagesThroughTheKeyboard_data();
    void pagesThroughTheKeyboard();
    void pageTextsForAccessibility();
    void zoom_data();
    void zoom();
    void printingRefused();
    void printsWhenAllowed();
    void savesAsPdf();
    void releasingTheReportTerminatesIt();
};

void TestReportViewer::pagesThroughTheToolbar()
{
    QSignalSpy changed(m_viewer.get(), &ReportViewer::currentPageChanged);
    QCOMPARE(m_viewer->pageCount(), 3);
    QCOMPARE(m_viewer->currentPage(), 1);
    QCOMPARE(pageSelector()->text(), QStringLiteral("Page 1 of 3"));
    // On the first page, both backward actions start disabled.
    QVERIFY(!action("firstPage")->isEnabled());
    QVERIFY(!action("previousPage")->isEnabled());

    action("nextPage")->trigger();
    QCOMPARE(m_viewer->currentPage(), 2);
    QCOMPARE(pageSelector()->text(), QStringLiteral("Page 2 of 3"));
    QVERIFY(action("previousPage")->isEnabled());

    action("lastPage")->trigger();
    QCOMPARE(m_viewer->currentPage(), 3);
    QVERIFY(!action("nextPage")->isEnabled());
    QVERIFY(!action("lastPage")->isEnabled());
    // The action is disabled here, but triggering it directly must still leave the page alone.
    action("nextPage")->trigger(); // nothing past the last page
    QCOMPARE(m_viewer->currentPage(), 3);

    action("previousPage")->trigger();
    QCOMPARE(m_viewer->currentPage(), 2);
    action("firstPage")->trigger();
    QCOMPARE(m_viewer->currentPage(), 1);

    // Typing a page number into the selector.
    pageSelector()->setFocus();
    // Selecting first makes the typed "3" replace the current value instead of being added to it.
    pageSelector()->selectAll();
    QTest::keyClicks(pageSelector(), QStringLiteral("3"));
    QTest::keyClick(pageSelector(), Qt::Key_Return);
    QCOMPARE(m_viewer->currentPage(), 3);
    // Five changes: next, last, previous, first and the typed 3; the next past the last page
    // emitted nothing.
    QCOMPARE(changed.count(), 5);
    QCOMPARE(changed.last().first().toInt(), 3);
}

void TestReportViewer::pagesThroughTheKeyboard_data()
{
    QTest::addColumn<int>("startPage");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");
    // The edge rows check that paging clamps at the first and last page instead of wrapping.
    QTest::newRow("PgDn") << 1 << int(Qt::Key_PageDown) << 2;
    QTest::newRow("PgDn on the last page") << 3 << int(Qt::Key_PageDown) << 3;
    QTest::newRow("PgUp") << 3 << int(Qt::Key_PageUp) << 2;
    QTest::newRow("PgUp on the first page") << 1 << int(Qt::Key_PageUp) << 1;
    QTest::newRow("End") << 1 << int(Qt::Key_End) << 3;
    QTest::newRow("Home") << 3 << int(Qt::Key_Home) << 1;
}

void TestReportViewer::pagesThroughTheKeyboard()
{
    QFETCH(int, startPage);
    QFETCH(int, key);
    QFETCH(int, expected);
    m_viewer->setCurrentPage(startPage);
    // The page widget takes focus so the key goes to it and not to the toolbar or the selector.
    m_viewer->pageWidget()->setFocus();
    QTest::keyClick(m_viewer->pageWidget(), Qt::Key(key));
    QCOMPARE(m_viewer->currentPage(), expected);
}

void TestReportViewer::pageTextsForAccessibility()
{
    QWidget* page = m_viewer->pageWidget();
    QCOMPARE(page->accessibleName(), QStringLiteral("Page 1 of 3"));
    QVERIFY(page->accessibleDescription().startsWith(QStringLiteral("Heading\nRow 1\nRow 2\n")));
    m_viewer->lastPage();
    QCOMPARE(page->accessibleName(), QStringLiteral("Page 3 of 3"));
    QVERIFY(page->accessibleDescription().endsWith(QStringLiteral("Row 50\n3")));
}

void TestReportViewer::zoom_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("expectedZoom");
    QTest::newRow("whole page") << int(ReportViewer::WholePage) << int(ReportViewer::WholePage);
    QTest::newRow("page width") << int(ReportViewer::PageWidth) << int(ReportViewer::PageWidth);
    QTest::newRow("100 %") << 100 << 100;
    QTest::newRow("50 %") << 50 << 50;
    // Percentages are clamped to 50..200: 400 becomes 200 and 10 becomes 50.
    QTest::newRow("above 200 %") << 400 << 200;
    QTest::newRow("below 50 %") << 10 << 50;
}

void TestReportViewer::zoom()
{
    QFETCH(int, zoom);
    QFETCH(int, expectedZoom);
    m_viewer->setZoom(zoom);
    QCOMPARE(m_viewer->zoom(), expectedZoom);
    const QSize page = m_viewer->pageWidget()->size();
    const QSize room = viewport()->size();
    if (expectedZoom == ReportViewer::WholePage) {
        QVERIFY(page.width() <= room.width() && page.height() <= room.height());
        // The 40-pixel slack allows for margins around the page.
        QVERIFY(page.height() > room.height() - 40); // a portrait page fills the height
    } else if (expectedZoom == ReportViewer::PageWidth) {
        QVERIFY(page.width() <= room.width());
        QVERIFY(page.width() > room.width() - 60);
        QVERIFY(page.height() > room.height()); // the rest is scrolled to
    } else {
        // 100 % is the paper's own size on the screen: 8.5 x 11 inches of 96 pixels.
        QCOMPARE(page.width(), 816 * expectedZoom / 100);
        QCOMPARE(page.height(), 1056 * expectedZoom / 100);
    }
    // Turning the page keeps the size, whether or not a scroll bar came with the first one.
    QCoreApplication::processEvents(); // the scroll area settles its bars
    m_viewer->nextPage();
    // Compared with the size read before the scroll bars settled.
    QCOMPARE(m_viewer->pageWidget()->size(), page);
}

void TestReportViewer::printingRefused()
{
    QTemporaryDir dir;
    QSignalSpy refused(m_viewer.get(), &ReportViewer::printRefused);
    m_viewer->setPrintAllowed(false);
    // The toolbar hides the print action when printing isn't allowed.
    QVERIFY(!action("print")->isVisible());

    QVERIFY(!m_viewer->print());
    m_viewer->pageWidget()->setFocus();
    QTest::keyClick(m_viewer->pageWidget(), Qt::Key_P, Qt::ControlModifier);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("refused.pdf")));
    QVERIFY(!m_viewer->printTo(printer));
    // One refusal each from print(), Ctrl+P and printTo.
    QCOMPARE(refused.count(), 3);
    QVERIFY(!QFile::exists(printer.outputFileName()));
    QCOMPARE(m_viewer->pageCount(), 3); // the pages are still there to read
}

void TestReportViewer::printsWhenAllowed()
{
    QTemporaryDir dir;
    QVERIFY(action("print")->isVisible());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
    QVERIFY(m_viewer->printTo(printer));
    // Each report page becomes one PDF page.
    QCOMPARE(pdfPageCount(printer.outputFileName()), 3);
}

void TestReportViewer::savesAsPdf()
{
    QTemporaryDir dir;
    const QString chosen = dir.filePath(QStringLiteral("history"));
    // The first dialog answers with a name that has no extension, and the second with an empty
    // string, which saveAsPdf treats as a cancel.
    SaveDialogSeam::script({chosen, QString()});
    action("savePdf")->trigger();
    // The first dialog opens on the report's title in a folder of the user's, whatever the working folder is.
    const QFileInfo first(SaveDialogSeam::lastSuggested());
    QVERIFY(first.isAbsolute());
    QVERIFY(first.dir().exists());
    QVERIFY(first.fileName().endsWith(QLatin1String(".pdf")));
    // ".pdf" is added to the chosen name before the file is written.
    QCOMPARE(pdfPageCount(chosen + QStringLiteral(".pdf")), 3);
    QVERIFY(!m_viewer->saveAsPdf()); // cancelled
    // The next one opens where the last PDF went.
    QCOMPARE(QFileInfo(SaveDialogSeam::lastSuggested()).dir(), QDir(dir.path()));
    // The folder follows the last save, while the suggested name stays the one built from the
    // report's title.
    QCOMPARE(QFileInfo(SaveDialogSeam::lastSuggested()).fileName(), first.fileName());

    m_viewer->setPdfAllowed(false);
    QVERIFY(!action("savePdf")->isVisible());
    // The dialog is scripted, so a written file would show that the refusal came too late.
    SaveDialogSeam::script({dir.filePath(QStringLiteral("refused.pdf"))});
    QVERIFY(!m_viewer->saveAsPdf());
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("refused.pdf"))));
}

void TestReportViewer::releasingTheReportTerminatesIt()
{
    int first = 0;
    int second = 0;
    // Running a new report while one is shown releases the old one, which terminates it.
    QVERIFY(m_viewer->run(threePageReport(&first)));
    QCOMPARE(first, 0);
    QVERIFY(m_viewer->run(threePageReport(&second)));
    QCOMPARE(first, 1);
    QCOMPARE(second, 0);
    // The replacing report opens on its first page.
    QCOMPARE(m_viewer->currentPage(), 1);
    m_viewer.reset();
    // Destroying the viewer releases and terminates the report it still holds.
    QCOMPARE(second, 1);
}

QTEST_MAIN(TestReportViewer)
#include "test_reportviewer.moc"
