#include "trendchart/ScoreTrendView.h"

#include <QChart>
#include <QCursor>
#include <QLegendMarker>
#include <QPen>
#include <QToolTip>
#include <QValueAxis>
#include <cmath>

extern "C" Q_DECL_EXPORT ScoreTrendChart* velloranCreateScoreTrendChart(QWidget* parent)
{
    return new ScoreTrendView(parent);
}

ScoreTrendView::ScoreTrendView(QWidget* parent) : QChartView(parent)
{
    setRenderHint(QPainter::Antialiasing);
    setObjectName(QStringLiteral("ScoreTrend"));
    setAccessibleName(QStringLiteral("Score trend"));
}

void ScoreTrendView::setData(const ScoreTrend::Data& data, int passingMark, double fontFactor)
{
    m_tests = data.tests;
    // The lines the user has switched on stay on when the chart is drawn anew.
    QStringList shown;
    for (const QLineSeries* series : std::as_const(m_categories))
        if (series->isVisible()) shown << series->name();
    m_categories.clear();
    auto* built = new QChart();
    built->setTitle(QStringLiteral("Your test scores, oldest to newest"));
    QFont titleFont = built->titleFont();
    titleFont.setBold(true);
    titleFont.setPointSizeF(12 * fontFactor);
    built->setTitleFont(titleFont);
    built->setAnimationOptions(QChart::NoAnimation);
    QFont font = titleFont;
    font.setBold(false);
    font.setPointSizeF(9 * fontFactor);
    built->legend()->setFont(font);
    built->legend()->setAlignment(Qt::AlignRight);

    const int n = int(data.tests.size());
    const double left = 0.5, right = std::max(n, 1) + 0.5;
    auto* axisX = new QValueAxis(built);
    axisX->setRange(left, right);
    axisX->setTickType(QValueAxis::TicksDynamic);
    axisX->setTickAnchor(1);
    axisX->setTickInterval(ScoreTrend::TestAxisStep(n));
    axisX->setLabelFormat(QStringLiteral("%d"));
    axisX->setTitleText(QStringLiteral("Graded test"));
    axisX->setMinorGridLineVisible(false);
    auto* axisY = new QValueAxis(built);
    axisY->setRange(0, 100);
    axisY->setTickCount(11);
    axisY->setLabelFormat(QStringLiteral("%d%%"));
    axisY->setTitleText(QStringLiteral("Score"));
    for (QValueAxis* axis : {axisX, axisY}) {
        axis->setLabelsFont(font);
        axis->setTitleFont(font);
    }
    built->addAxis(axisX, Qt::AlignBottom);
    built->addAxis(axisY, Qt::AlignLeft);

    auto attach = [&](QLineSeries* series) {
        built->addSeries(series);
        series->attachAxis(axisX);
        series->attachAxis(axisY);
    };
    // The passing mark across the whole axis.
    m_passing = new QLineSeries(built);
    m_passing->setName(QStringLiteral("Passing mark %1%").arg(passingMark));
    m_passing->append({QPointF(left, passingMark), QPointF(right, passingMark)});
    QPen passPen(QColor(0xC0, 0, 0));
    passPen.setWidthF(1.5);
    passPen.setStyle(Qt::DashLine);
    m_passing->setPen(passPen);
    attach(m_passing);
    // The tests' scores: with few tests each is a visible point, so a single test shows too.
    m_score = new QLineSeries(built);
    m_score->setName(QStringLiteral("Whole test"));
    m_score->replace(ScoreTrend::ScorePoints(data));
    QPen scorePen(QColor(0x33, 0x66, 0xFF));
    scorePen.setWidthF(2.5);
    m_score->setPen(scorePen);
    m_score->setPointsVisible(n <= 60);
    // Smoothing hundreds of segments costs more than it shows.
    setRenderHint(QPainter::Antialiasing, n <= 200);
    attach(m_score);
    connect(m_score, &QLineSeries::hovered, this, [this](const QPointF& point, bool state) {
        const int i = int(std::lround(point.x())) - 1;
        if (!state || i < 0 || i >= m_tests.size()) {
            QToolTip::hideText();
            return;
        }
        const ScoreTrend::Test& t = m_tests[i];
        QToolTip::showText(QCursor::pos(),
                           QStringLiteral("Test %1, %2: %3%")
                               .arg(i + 1)
                               .arg(t.finished().toString(QStringLiteral("yyyy-MM-dd hh:mm")))
                               .arg(std::lround(t.score * 100)),
                           this);
    });
    for (const ScoreTrend::CategoryLine& line : data.categories) {
        auto* series = new QLineSeries(built);
        series->setName(line.name);
        series->replace(line.points);
        series->setPointsVisible(n <= 60);
        attach(series);
        m_categories.append(series);
    }
    // Every legend entry switches its line on and off; the categories start off.
    for (QLegendMarker* marker : built->legend()->markers()) {
        auto* series = qobject_cast<QLineSeries*>(marker->series());
        connect(marker, &QLegendMarker::clicked, this,
                [this, series] { setCategoryVisible(series, !series->isVisible()); });
    }
    QChart* old = chart();
    setChart(built);
    delete old;
    for (QLineSeries* series : std::as_const(m_categories))
        setCategoryVisible(series, shown.contains(series->name()));
}

void ScoreTrendView::setCategoryVisible(QLineSeries* series, bool visible)
{
    if (!series || !chart()) return;
    series->setVisible(visible);
    // A hidden line keeps its legend entry, greyed, to be switched on again.
    for (QLegendMarker* marker : chart()->legend()->markers(series)) {
        marker->setVisible(true);
        QColor label = marker->labelBrush().color();
        label.setAlphaF(visible ? 1.0 : 0.45);
        marker->setLabelBrush(label);
        QBrush brush = marker->brush();
        QColor fill = brush.color();
        fill.setAlphaF(visible ? 1.0 : 0.3);
        brush.setColor(fill);
        marker->setBrush(brush);
    }
}
