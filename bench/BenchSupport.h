#pragma once

// What every benchmark does the same way: medians, the time until a widget is painted, a keyed bare handle on the
// bench bank.

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QObject>
#include <QWidget>

#include <algorithm>
#include <sqlite3.h>
#include <vector>

namespace bench {

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Notes the first paint of the widgets it watches.
class PaintProbe : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) painted = true;
        return QObject::eventFilter(watched, event);
    }
};

// Milliseconds from the timer's start until `widget` has painted (its window shown first when `showWindow`).
inline double untilPainted(QWidget* widget, const QElapsedTimer& timer, bool showWindow = false)
{
    PaintProbe probe;
    widget->installEventFilter(&probe);
    if (showWindow) widget->window()->show();
    while (!probe.painted)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    widget->removeEventFilter(&probe);
    return ms;
}

// Microseconds per run of `run`, over `iterations` runs.
template <typename F> double perRunMicros(int iterations, F&& run)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < iterations; ++i)
        run();
    return timer.nsecsElapsed() / 1000.0 / iterations;
}

struct PairedMedians
{
    double ours = 0;  // microseconds
    double floor = 0; // microseconds
};

// Many short pairs of one run each, taken in turns (which side goes first alternates), so that a busy moment of the
// machine weighs on both sides alike; the medians of both sides, after `warmUp` runs of each.
template <typename Ours, typename Floor> PairedMedians alternatingPairs(int warmUp, int pairs, Ours&& ours, Floor&& floor)
{
    perRunMicros(warmUp, ours);
    perRunMicros(warmUp, floor);
    std::vector<double> oursTimes, floorTimes;
    for (int pair = 0; pair < pairs; ++pair) {
        if (pair % 2 == 0) {
            oursTimes.push_back(perRunMicros(1, ours));
            floorTimes.push_back(perRunMicros(1, floor));
        } else {
            floorTimes.push_back(perRunMicros(1, floor));
            oursTimes.push_back(perRunMicros(1, ours));
        }
    }
    return {median(oursTimes), median(floorTimes)};
}

// Steps 0 .. steps-1 in blocks of `block`: each block run by `ours(i)`, then the same block by `floor(i)`, so that both
// see the same load of the machine. Appends each block's milliseconds per step and their ratio.
template <typename Ours, typename Floor>
void alternatingBlocks(int steps, int block, Ours&& ours, Floor&& floor, std::vector<double>& oursMs,
                       std::vector<double>& floorMs, std::vector<double>& ratios)
{
    for (int first = 0; first < steps; first += block) {
        QElapsedTimer timer;
        timer.start();
        for (int i = first; i < first + block; ++i)
            ours(i);
        const double mine = double(timer.nsecsElapsed()) / 1e6 / block;
        timer.restart();
        for (int i = first; i < first + block; ++i)
            floor(i);
        const double bare = double(timer.nsecsElapsed()) / 1e6 / block;
        oursMs.push_back(mine);
        floorMs.push_back(bare);
        ratios.push_back(mine / bare);
    }
}

// A bare handle on the encrypted bench bank, keyed, as the floors use it.
inline sqlite3* openKeyed(const QString& path, const QByteArray& password, int flags = SQLITE_OPEN_READWRITE)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    sqlite3_key(db, password.constData(), int(password.size()));
    return db;
}

} // namespace bench
