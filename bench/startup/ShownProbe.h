#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>
#include <cstdio>

// Writes one line to standard output the first time the watched widget paints: the moment the window is on screen.
class ShownProbe : public QObject
{
public:
    explicit ShownProbe(const char* line) : m_line(line) {}
    bool done() const { return m_done; }
    bool watching() const { return m_watched != nullptr; }
    // Watches `widget` and everything in it: the first paint of any of them counts.
    void watch(QWidget* widget)
    {
        m_watched = widget;
        widget->installEventFilter(this);
        for (QWidget* child : widget->findChildren<QWidget*>())
            child->installEventFilter(this);
        widget->update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_done && event->type() == QEvent::Paint) {
            m_done = true;
            std::printf("%s\n", m_line);
            std::fflush(stdout);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const char* m_line;
    QWidget* m_watched = nullptr;
    bool m_done = false;
};
