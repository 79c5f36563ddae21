#pragma once

#include <QChartView>
#include <QDateTime>
#include <QLineSeries>
#include <QList>
#include <QString>
#include <QVector>

namespace storage {
class Connection;
}

// The scores of the graded tests over time: every test's score in date order, the passing mark as a line, and one
// line per category that the user switches on and off by clicking its entry in the legend.
namespace ScoreTrend {

struct Test
{
    qint64 id = 0;
    QString finishDate; // as the bank holds it
    double score = 0;   // a fraction from 0 to 1
    // Read when asked for: a thousand local times cost more than the rest of the chart.
    QDateTime finished() const;
};

struct CategoryLine
{
    QString name;
    QVector<QPointF> points; // (place of the test from 1, oldest first; score in per cent)
};

struct Data
{
    QVector<Test> tests;            // oldest first
    QList<CategoryLine> categories; // by name
};

// Reads the graded tests (Exam) and their category scores (ExamResults). False with the error when the bank cannot
// be read.
bool Load(storage::Connection& cn, Data* data, QString* error = nullptr);

// The points of the score line: (place of the test from 1, score in per cent).
QVector<QPointF> ScorePoints(const Data& data);

// The step between two labelled tests on the test axis, so that at most about ten places are labelled.
int TestAxisStep(int tests);

} // namespace ScoreTrend

// The chart itself. Categories start hidden; a click on a legend entry shows or hides its line.
class ScoreTrendView : public QChartView
{
    Q_OBJECT
public:
    explicit ScoreTrendView(QWidget* parent = nullptr);

    // Builds the chart anew from `data`, with the passing mark (per cent) as a line; the font sizes follow
    // `fontFactor`.
    void setData(const ScoreTrend::Data& data, int passingMark, double fontFactor);

    QLineSeries* scoreSeries() const { return m_score; }
    QLineSeries* passingSeries() const { return m_passing; }
    QList<QLineSeries*> categorySeries() const { return m_categories; }
    // Shows or hides a category's line, as a click on its legend entry does.
    void setCategoryVisible(QLineSeries* series, bool visible);

private:
    QLineSeries* m_score = nullptr;
    QLineSeries* m_passing = nullptr;
    QList<QLineSeries*> m_categories;
    QVector<ScoreTrend::Test> m_tests;
};
