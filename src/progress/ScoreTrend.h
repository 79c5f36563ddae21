#pragma once

#include <QDateTime>
#include <QList>
#include <QPointF>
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

inline QDateTime Test::finished() const
{
    QDateTime at = QDateTime::fromString(finishDate, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return at.isValid() ? at : QDateTime::fromString(finishDate, Qt::ISODate);
}

// The points of the score line: (place of the test from 1, score in per cent).
inline QVector<QPointF> ScorePoints(const Data& data)
{
    QVector<QPointF> points;
    points.reserve(data.tests.size());
    for (int i = 0; i < data.tests.size(); ++i)
        points.append(QPointF(i + 1, data.tests[i].score * 100));
    return points;
}

// The step between two labelled tests on the test axis, so that at most about ten places are labelled.
inline int TestAxisStep(int tests)
{
    // 1, 2, 5, 10, 20, 50, ...
    int step = 1;
    for (int scale = 1;; scale *= 10)
        for (int m : {1, 2, 5}) {
            step = m * scale;
            if (tests / step <= 10) return step;
        }
}

} // namespace ScoreTrend
