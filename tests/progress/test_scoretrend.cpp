#include <QChart>
#include <QDir>
#include <QLabel>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <QLegend>
#include <QLegendMarker>
#include <QTest>
#include <QValueAxis>

#include "TestProgram.h"
#include "forms/LinkButton.h"
#include "progress/ScoreTrend.h"
#include "progress/frmScoreTrend.h"
#include "progress/frmTestHistory.h"
#include "trendchart/ScoreTrendView.h"

namespace {

// "ID|date|score|Topic:score|Topic:score...": a graded test with its category scores ("-" for a Null score).
bool addTest(TestProgramFolder& folder, const QString& text)
{
    const QStringList parts = text.split(u'|');
    if (!folder.exec(QStringLiteral("INSERT INTO Exam (ID, FinishDate, QuestionCnt, AnsweredCnt, CorrectCnt, ScorePct) "
                                    "VALUES (%1, '%2', 10, 10, 0, %3)")
                         .arg(parts.value(0), parts.value(1), parts.value(2))))
        return false;
    for (int i = 3; i < parts.size(); ++i) {
        const QStringList row = parts[i].split(u':');
        const QString score = row.value(1) == QLatin1String("-") ? QStringLiteral("NULL") : row.value(1);
        if (!folder.exec(QStringLiteral("INSERT INTO ExamResults (ExamID, TopicName, QuestionCnt, ScorePct) VALUES "
                                        "(%1, '%2', 5, %3)")
                             .arg(parts.value(0), row.value(0), score)))
            return false;
    }
    return true;
}

ScoreTrend::Data testsOf(int count)
{
    ScoreTrend::Data data;
    for (int i = 0; i < count; ++i)
        data.tests.append(
            {i + 1, QDate(2026, 1, 1).addDays(i).toString(Qt::ISODate) + QStringLiteral(" 09:00:00"), (i % 10) / 10.0});
    data.categories.append({QStringLiteral("Agency"), {QPointF(1, 50)}});
    data.categories.append({QStringLiteral("Finance"), {QPointF(1, 80)}});
    return data;
}

QValueAxis* testAxis(const ScoreTrendView& view)
{
    return qobject_cast<QValueAxis*>(view.chart()->axes(Qt::Horizontal).value(0));
}

} // namespace

class TestScoreTrend : public ProgramTestCase
{
    Q_OBJECT

private slots:
    void cleanup() { endProgram(); }

    // Tests in date order (the second test was graded first), each category's scores at its tests' places, in
    // per cent; a category row without a score has no point.
    void testsAndCategoriesFromTheBank()
    {
        m_program = std::make_unique<TestProgram>();
        QVERIFY(m_program->configure(QStringLiteral("Nebraska"), true));
        QVERIFY(addTest(folder(), QStringLiteral("1|2026-03-02 10:00:00|0.6|Agency:0.5|Finance:0.7")));
        QVERIFY(addTest(folder(), QStringLiteral("2|2026-03-01 09:00:00|0.4|Agency:0.25|Finance:-")));
        QVERIFY(addTest(folder(), QStringLiteral("3|2026-03-05 08:00:00|0.9|Finance:1")));
        storage::Connection cn;
        QVERIFY(cn.open(folder().connectString()));
        ScoreTrend::Data data;
        QString error;
        QVERIFY2(ScoreTrend::Load(cn, &data, &error), qPrintable(error));
        QCOMPARE(data.tests.size(), 3);
        QCOMPARE(data.tests[0].id, 2);
        QCOMPARE(data.tests[1].id, 1);
        QCOMPARE(data.tests[2].id, 3);
        QCOMPARE(data.tests[0].finished(), QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
        QCOMPARE(ScoreTrend::ScorePoints(data), (QVector<QPointF>{{1, 40}, {2, 60}, {3, 90}}));
        QCOMPARE(data.categories.size(), 2);
        QCOMPARE(data.categories[0].name, QStringLiteral("Agency"));
        QCOMPARE(data.categories[0].points, (QVector<QPointF>{{1, 25}, {2, 50}}));
        QCOMPARE(data.categories[1].name, QStringLiteral("Finance"));
        QCOMPARE(data.categories[1].points, (QVector<QPointF>{{2, 70}, {3, 100}}));
    }

    void testAxisLabelsAtMostAboutTen_data()
    {
        QTest::addColumn<int>("tests");
        QTest::addColumn<int>("step");
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("10") << 10 << 1;
        QTest::newRow("11") << 11 << 2;
        QTest::newRow("35") << 35 << 5;
        QTest::newRow("200") << 200 << 20;
        QTest::newRow("1000") << 1000 << 100;
    }

    void testAxisLabelsAtMostAboutTen()
    {
        QFETCH(int, tests);
        QFETCH(int, step);
        QCOMPARE(ScoreTrend::TestAxisStep(tests), step);
    }

    // Readable with one test and with two hundred: a single test is a visible point; many tests are a line with at
    // most about ten labelled places.
    void readableWithOneAndWithManyTests_data()
    {
        QTest::addColumn<int>("tests");
        QTest::addColumn<bool>("points");
        QTest::addColumn<double>("interval");
        QTest::newRow("one test") << 1 << true << 1.0;
        QTest::newRow("200 tests") << 200 << false << 20.0;
    }

    void readableWithOneAndWithManyTests()
    {
        QFETCH(int, tests);
        QFETCH(bool, points);
        QFETCH(double, interval);
        ScoreTrendView view;
        view.resize(800, 500);
        view.setData(testsOf(tests), 75, 1.0);
        QCOMPARE(view.scoreSeries()->count(), tests);
        QCOMPARE(view.scoreSeries()->pointsVisible(), points);
        QValueAxis* axis = testAxis(view);
        QVERIFY(axis);
        QCOMPARE(axis->min(), 0.5);
        QCOMPARE(axis->max(), tests + 0.5);
        QCOMPARE(axis->tickInterval(), interval);
        // The passing mark spans the whole axis.
        QCOMPARE(view.passingSeries()->points(), (QList<QPointF>{{0.5, 75}, {tests + 0.5, 75}}));
        QCOMPARE(view.passingSeries()->name(), QStringLiteral("Passing mark 75%"));
    }

    // Category lines start hidden; a click on a legend entry shows the line, another hides it, and the entry stays.
    void categoryLinesSwitchOnAndOffFromTheLegend()
    {
        ScoreTrendView view;
        view.resize(800, 500);
        view.setData(testsOf(3), 70, 1.0);
        QCOMPARE(view.categorySeries().size(), 2);
        QLineSeries* agency = view.categorySeries()[0];
        QCOMPARE(agency->name(), QStringLiteral("Agency"));
        QVERIFY(!agency->isVisible());
        QVERIFY(view.scoreSeries()->isVisible());
        QLegendMarker* marker = view.chart()->legend()->markers(agency).value(0);
        QVERIFY(marker && marker->isVisible());
        emit marker->clicked();
        QVERIFY(agency->isVisible());
        QVERIFY(!view.categorySeries()[1]->isVisible());
        // Drawn anew (a new text size), the line the user switched on stays on.
        view.setData(testsOf(3), 70, 1.3);
        QVERIFY(view.categorySeries()[0]->isVisible());
        agency = view.categorySeries()[0];
        marker = view.chart()->legend()->markers(agency).value(0);
        emit marker->clicked();
        QVERIFY(!agency->isVisible());
        QVERIFY(marker->isVisible());
    }

    // The history's Score Trend button shows the chart of the bank's tests against the settings' passing mark; it
    // closes with the history.
    void theHistoryShowsTheTrend()
    {
        m_program = std::make_unique<TestProgram>();
        QVERIFY(m_program->configure(QStringLiteral("Nebraska"), true));
        QVERIFY(addTest(folder(), QStringLiteral("1|2026-03-02 10:00:00|0.6|Agency:0.5")));
        QVERIFY(addTest(folder(), QStringLiteral("2|2026-03-04 10:00:00|0.8|Agency:0.9")));
        QVERIFY(m_program->start());
        Forms::show<frmTestHistory>();
        frmTestHistory* history = Forms::loaded<frmTestHistory>();
        QVERIFY(history);
        platform::RichTextBox* caption = history->TrendButton->text();
        QVERIFY(caption->text().contains(QStringLiteral("Score Trend")));
        QTest::mouseClick(caption->viewport(), Qt::LeftButton, {}, caption->viewport()->rect().center());
        frmScoreTrend* trend = Forms::loaded<frmScoreTrend>();
        QVERIFY(trend);
        QVERIFY(trend->Visible());
        auto* view = dynamic_cast<ScoreTrendView*>(trend->Chart);
        QVERIFY(view);
        QCOMPARE(view->scoreSeries()->points(), (QList<QPointF>{{1, 60}, {2, 80}}));
        QCOMPARE(view->passingSeries()->points().value(0).y(), 70.0);
        QCOMPARE(view->categorySeries().size(), 1);
        Forms::unload<frmTestHistory>();
        QVERIFY(!Forms::loaded<frmScoreTrend>());
    }

    // Without its chart module (a damaged installation) the trend window says what is missing, and the history
    // and a change of text size go on working.
    void aMissingChartModuleIsNamed()
    {
        const QString absent = QDir::temp().filePath(QStringLiteral("no-such-folder/libvelloran_trendchart.so"));
        ScoreTrendChart::setModuleCandidates({absent});
        const auto usual = qScopeGuard([] { ScoreTrendChart::setModuleCandidates({}); });
        QString error;
        QVERIFY(!ScoreTrendChart::create(nullptr, &error));
        QCOMPARE(error, QStringLiteral("%1 is missing").arg(QDir::toNativeSeparators(absent)));
        // A file that is not a library is named with the loader's reason.
        QTemporaryFile notALibrary;
        QVERIFY(notALibrary.open());
        notALibrary.write("not a library");
        notALibrary.close();
        ScoreTrendChart::setModuleCandidates({notALibrary.fileName()});
        QVERIFY(!ScoreTrendChart::create(nullptr, &error));
        QVERIFY2(error.contains(notALibrary.fileName()) && !error.contains(QStringLiteral("is missing")),
                 qPrintable(error));
        ScoreTrendChart::setModuleCandidates({absent});

        m_program = std::make_unique<TestProgram>();
        QVERIFY(m_program->configure(QStringLiteral("Nebraska"), true));
        QVERIFY(addTest(folder(), QStringLiteral("1|2026-03-02 10:00:00|0.6|Agency:0.5")));
        QVERIFY(m_program->start());
        Forms::show<frmTestHistory>();
        frmTestHistory* history = Forms::loaded<frmTestHistory>();
        QVERIFY(history);
        history->ShowScoreTrend();
        frmScoreTrend* trend = Forms::loaded<frmScoreTrend>();
        QVERIFY(trend && trend->Visible());
        QVERIFY(!trend->Chart);
        auto* missing = trend->findChild<QLabel*>(QStringLiteral("ChartMissing"));
        QVERIFY(missing && missing->isVisible());
        QVERIFY2(missing->text().startsWith(QStringLiteral("The score trend cannot be drawn: %1 is missing.")
                                                .arg(QDir::toNativeSeparators(absent))),
                 qPrintable(missing->text()));
        trend->Resize();
        QVERIFY(Forms::loaded<frmTestHistory>()->Visible());
        Forms::unload<frmTestHistory>();

        // With the module back, the chart is drawn again.
        ScoreTrendChart::setModuleCandidates({});
        QScopedPointer<ScoreTrendChart> chart(ScoreTrendChart::create(nullptr, &error));
        QVERIFY2(chart, qPrintable(error));
        QVERIFY(dynamic_cast<ScoreTrendView*>(chart.data()));
    }
};

QTEST_MAIN(TestScoreTrend)
#include "test_scoretrend.moc"
