#include <QAccessible>
#include <QDateTime>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "TestProgramFolder.h"
#include "platform/DataGrid.h"
#include "platform/Twips.h"
#include "storage/Connection.h"
#include "storage/Recordset.h"

using namespace platform;

namespace {

const QString kFinished = QStringLiteral("yyyy-mm-dd ddd hh:mm:ss AM/PM");

// Three graded tests, newest first, as the test history lists them.
RowSet historyRows()
{
    return RowSet({"ID", "FinishDate", "QuestionCnt", "AnsweredCnt", "CorrectCnt", "ScorePct"},
                  {{12, QDateTime(QDate(2009, 4, 17), QTime(14, 35, 10)), 100, 98, 75, 0.75},
                   {11, QDateTime(QDate(2009, 4, 16), QTime(9, 5, 0)), 100, 100, 100, 1.0},
                   {10, QDateTime(QDate(2009, 4, 15), QTime(0, 0, 1)), 100, 60, 50, 0.8333}});
}

QVector<GridColumn> historyColumns()
{
    return {{"ID", "ID", "", 1515},
            {"Test Finished On", "FinishDate", kFinished, 4500},
            {"Questions", "QuestionCnt", "", 1710},
            {"Answered", "AnsweredCnt", "", 1695},
            {"Correct", "CorrectCnt", "", 1290},
            {"Score", "ScorePct", "0%", 1170}};
}

} // namespace

class TestDataGrid : public QObject
{
    Q_OBJECT
    std::unique_ptr<DataGrid> m_grid;

    void click(int row, int column)
    {
        const QRect cell = m_grid->visualRect(m_grid->model()->index(row, column));
        QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }

private slots:
    void init()
    {
        m_grid = std::make_unique<DataGrid>();
        m_grid->resize(900, 300);
        m_grid->setColumns(historyColumns());
        m_grid->show();
        m_grid->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_grid.get()));
    }
    void cleanup() { m_grid.reset(); }

    void columnsFormatsAndWidths();
    void everyFieldWithoutColumns();
    void fonts();
    void rowColChangeOnClicks();
    void rowColChangeOnArrowKeys();
    void currentRowOnArrival_data();
    void currentRowOnArrival();
    void readOnly();
    void cellsAreReadWithTheirColumns();
    void boundToARecordset();
};

void TestDataGrid::columnsFormatsAndWidths()
{
    m_grid->setRows(historyRows());
    QAbstractItemModel* model = m_grid->model();
    QStringList captions;
    for (int c = 0; c < model->columnCount(); ++c)
        captions << model->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(captions, QStringList({"ID", "Test Finished On", "Questions", "Answered", "Correct", "Score"}));

    QCOMPARE(m_grid->rowCount(), 3);
    const QStringList first = {m_grid->text(0, 0), m_grid->text(0, 1), m_grid->text(0, 2), m_grid->text(0, 5)};
    QCOMPARE(first, QStringList({"12", "2009-04-17 Fri 02:35:10 PM", "100", "75%"}));
    QCOMPARE(m_grid->text(1, 5), QStringLiteral("100%"));
    QCOMPARE(m_grid->text(2, 5), QStringLiteral("83%"));
    QCOMPARE(m_grid->text(2, 1), QStringLiteral("2009-04-15 Wed 12:00:01 AM"));

    for (int c = 0; c < 6; ++c)
        QCOMPARE(m_grid->columnWidth(c), toPx(historyColumns()[c].width));
    m_grid->setColumnWidthTwips(1, 3000);
    QCOMPARE(m_grid->columnWidth(1), toPx(3000));
    QCOMPARE(m_grid->columnWidthTwips(1), 3000);

    m_grid->setColumnFormat(5, QString());
    QCOMPARE(m_grid->text(2, 5), QStringLiteral("0.8333"));
}

void TestDataGrid::everyFieldWithoutColumns()
{
    m_grid->setColumns({});
    m_grid->setRows(historyRows());
    QCOMPARE(m_grid->model()->columnCount(), 6);
    QCOMPARE(m_grid->model()->headerData(5, Qt::Horizontal).toString(), QStringLiteral("ScorePct"));
    QCOMPARE(m_grid->text(0, 5), QStringLiteral("0.75"));
}

void TestDataGrid::fonts()
{
    m_grid->setRows(historyRows());
    m_grid->setCellFontSize(14);
    m_grid->setHeaderFontSize(10.5);
    QCOMPARE(m_grid->font().pointSizeF(), 14.0);
    QCOMPARE(m_grid->horizontalHeader()->font().pointSizeF(), 10.5);
    QVERIFY(m_grid->rowHeight(0) > QFontMetrics(m_grid->font()).height());
}

void TestDataGrid::rowColChangeOnClicks()
{
    m_grid->setRows(historyRows());
    QSignalSpy changed(m_grid.get(), &DataGrid::rowColChange);
    QCOMPARE(m_grid->currentRow(), -1);
    QVERIFY(!m_grid->value(QStringLiteral("ID")).isValid());

    click(2, 1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(m_grid->currentRow(), 2);
    QCOMPARE(m_grid->value(QStringLiteral("id")).toInt(), 10);
    QCOMPARE(m_grid->selectionModel()->selectedRows().size(), 1); // the whole row

    click(2, 4); // another cell of the same row
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.last(), QVariantList({2, 1}));
    click(2, 4);
    QCOMPARE(changed.count(), 2);

    click(0, 4);
    QCOMPARE(changed.count(), 3);
    QCOMPARE(m_grid->value(QStringLiteral("ScorePct")).toDouble(), 0.75);
}

void TestDataGrid::rowColChangeOnArrowKeys()
{
    m_grid->setRows(historyRows());
    QSignalSpy changed(m_grid.get(), &DataGrid::rowColChange);
    // Keyboard focus alone picks no row; the first arrow key does.
    m_grid->clearFocus();
    m_grid->setFocus(Qt::TabFocusReason);
    QVERIFY(m_grid->hasFocus());
    QCOMPARE(changed.count(), 0);
    QCOMPARE(m_grid->currentRow(), -1);

    QTest::keyClick(m_grid.get(), Qt::Key_Down);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(m_grid->currentRow(), 0);
    QTest::keyClick(m_grid.get(), Qt::Key_Down);
    QTest::keyClick(m_grid.get(), Qt::Key_Down);
    QCOMPARE(m_grid->currentRow(), 2);
    QCOMPARE(m_grid->value(QStringLiteral("ID")).toInt(), 10);
    QTest::keyClick(m_grid.get(), Qt::Key_Down); // already on the last row
    QCOMPARE(changed.count(), 3);
    QTest::keyClick(m_grid.get(), Qt::Key_Up);
    QCOMPARE(m_grid->currentRow(), 1);
    QTest::keyClick(m_grid.get(), Qt::Key_Right);
    QCOMPARE(changed.count(), 5);
    QCOMPARE(changed.last(), QVariantList({1, 0}));
    QCOMPARE(m_grid->currentRow(), 1);
}

void TestDataGrid::currentRowOnArrival_data()
{
    QTest::addColumn<bool>("onArrival");
    QTest::newRow("asked for") << true;
    QTest::newRow("not asked for") << false;
}

void TestDataGrid::currentRowOnArrival()
{
    QFETCH(bool, onArrival);
    QSignalSpy changed(m_grid.get(), &DataGrid::rowColChange);
    m_grid->setCurrentOnArrival(onArrival);
    m_grid->setRows(historyRows());
    QCOMPARE(changed.count(), onArrival ? 1 : 0);
    QCOMPARE(m_grid->currentRow(), onArrival ? 0 : -1);
    QCOMPARE(m_grid->value(QStringLiteral("ID")), onArrival ? QVariant(12) : QVariant());

    // Rows that arrive empty make nothing current.
    m_grid->setRows(RowSet(historyRows().fields(), {}));
    QCOMPARE(changed.count(), onArrival ? 1 : 0);
    QCOMPARE(m_grid->currentRow(), -1);
}

void TestDataGrid::readOnly()
{
    m_grid->setRows(historyRows());
    const QRect cell = m_grid->visualRect(m_grid->model()->index(1, 2));
    QTest::mouseDClick(m_grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::keyClick(m_grid.get(), Qt::Key_F2);
    QTest::keyClicks(m_grid.get(), QStringLiteral("99"));
    QVERIFY(!m_grid->findChild<QLineEdit*>());
    QCOMPARE(m_grid->text(1, 2), QStringLiteral("100"));
}

void TestDataGrid::boundToARecordset()
{
    TestProgramFolder folder;
    QVERIFY2(folder.isValid(), qPrintable(folder.errorString()));
    for (const char* insert :
         {"INSERT INTO Exam (ID, FinishDate, QuestionCnt, AnsweredCnt, CorrectCnt, ScorePct) VALUES "
          "(1, '2009-04-15 08:00:00', 10, 10, 5, 0.5)",
          "INSERT INTO Exam (ID, FinishDate, QuestionCnt, AnsweredCnt, CorrectCnt, ScorePct) VALUES "
          "(2, '2009-04-16 13:30:00', 10, 9, 9, 0.9)",
          "INSERT INTO Exam (ID, FinishDate, QuestionCnt, AnsweredCnt, CorrectCnt, ScorePct) VALUES "
          "(3, '2009-04-17 14:35:10', 10, 10, 10, 1)"})
        QVERIFY(folder.exec(QString::fromLatin1(insert)));

    {
        storage::Recordset history;
        QVERIFY(history.open(folder.connectString(), QStringLiteral("Select * From Exam Order by ID DESC")));
        QSignalSpy changed(m_grid.get(), &DataGrid::rowColChange);
        m_grid->setCurrentOnArrival(true);
        m_grid->setRecordset(&history);
        QCOMPARE(m_grid->rowCount(), 3);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(m_grid->text(0, 1), QStringLiteral("2009-04-17 Fri 02:35:10 PM"));
        QCOMPARE(m_grid->text(0, 5), QStringLiteral("100%"));

        // The recordset follows the grid, and the grid the recordset.
        click(2, 0);
        QCOMPARE(history.absolutePosition(), 2);
        QCOMPARE(history.value(QStringLiteral("ID")).toInt(), 1);
        history.moveFirst();
        QCOMPARE(m_grid->currentRow(), 0);
        QCOMPARE(changed.count(), 3);

        // A test graded later shows after the requery and refresh, as the new first row.
        QVERIFY(folder.exec(QStringLiteral("INSERT INTO Exam (ID, FinishDate, QuestionCnt, AnsweredCnt, CorrectCnt, "
                                           "ScorePct) VALUES (4, '2009-04-18 10:00:00', 10, 8, 8, 0.8)")));
        QVERIFY(history.requery());
        m_grid->refresh();
        QCOMPARE(m_grid->rowCount(), 4);
        QCOMPARE(m_grid->currentRow(), 0);
        QCOMPARE(m_grid->value(QStringLiteral("ID")).toInt(), 4);
        QCOMPARE(m_grid->text(0, 5), QStringLiteral("80%"));
        m_grid->setRecordset(nullptr);
    }
    storage::Connection::closeShared(folder.connectString());
}

// A screen reader reads the grid as a table whose cells say their column and their value as shown.
void TestDataGrid::cellsAreReadWithTheirColumns()
{
    m_grid->setRows(historyRows());
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(m_grid.get());
    QVERIFY(grid);
    QCOMPARE(grid->role(), QAccessible::Table);
    QAccessibleTableInterface* table = grid->tableInterface();
    QVERIFY(table);
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->cellAt(0, 5)->text(QAccessible::Name), QStringLiteral("Score: 75%"));
    QCOMPARE(table->cellAt(2, 2)->text(QAccessible::Name), QStringLiteral("Questions: 100"));
    QCOMPARE(table->columnDescription(4), QStringLiteral("Correct"));
}

QTEST_MAIN(TestDataGrid)
#include "test_datagrid.moc"
