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

// A bare handle on the encrypted bench bank, keyed, as the floors use it.
inline sqlite3* openKeyed(const QString& path, const QByteArray& password, int flags = SQLITE_OPEN_READWRITE)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    sqlite3_key(db, password.constData(), int(password.size()));
    return db;
}

} // namespace bench
