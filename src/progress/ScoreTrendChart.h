#pragma once

#include <QString>
#include <QStringList>

#include "progress/ScoreTrend.h"

class QWidget;

// The score trend's chart. It is drawn with Qt Charts, which with the OpenGL libraries it needs is loaded only when
// the chart is first shown, from the chart module in the program folder (modules/libvelloran_trendchart.so),
// rather than at every start.
class ScoreTrendChart
{
public:
    virtual ~ScoreTrendChart() = default;

    // The chart's widget (the chart itself: deleting it deletes the chart).
    virtual QWidget* widget() = 0;
    // Builds the chart anew from `data`, with the passing mark (per cent) as a line; the font sizes follow
    // `fontFactor`.
    virtual void setData(const ScoreTrend::Data& data, int passingMark, double fontFactor) = 0;

    // A new chart, a child of `parent`; nullptr with *error (what failed) when the module cannot be loaded.
    static ScoreTrendChart* create(QWidget* parent, QString* error);
    // The files the module is looked for in, in order: the program folder's modules, then the library search path.
    static QStringList moduleCandidates();
    // Replaces the candidates (empty: the usual ones again); for tests.
    static void setModuleCandidates(const QStringList& files);

    // The module's entry point, velloranCreateScoreTrendChart (C linkage): a new chart, a child of `parent`.
    using Create = ScoreTrendChart* (*)(QWidget* parent);
};
