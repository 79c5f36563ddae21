#pragma once

#include <QChartView>
#include <QLineSeries>
#include <QList>
#include <QVector>

#include "progress/ScoreTrendChart.h"

// The chart itself. Categories start hidden; a click on a legend entry shows or hides its line.
class Q_DECL_EXPORT ScoreTrendView : public QChartView, public ScoreTrendChart
{
    Q_OBJECT
public:
    explicit ScoreTrendView(QWidget* parent = nullptr);

    QWidget* widget() override { return this; }
    void setData(const ScoreTrend::Data& data, int passingMark, double fontFactor) override;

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
