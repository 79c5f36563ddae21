#pragma once

#include <QObject>
#include <QPointer>

class ChildForm;
class QWidget;

class QKeyEvent;

// While a study window shows, the Left and Right arrow keys step through its set wherever the keyboard is in the
// main window (after a click on a choice, on the mark box, on the menu strip), except in a box that edits text.
// The letter and digit keys (which choose a choice or mark the question) go the same way, except from a list box,
// whose letters find its entries. The keys go on to the window's focus-catching box, whose handler steps or answers.
class ArrowKeyRouter : public QObject
{
public:
    ArrowKeyRouter(ChildForm* window, QWidget* keyTarget);
    ~ArrowKeyRouter() override;

    // A letter or digit (the keypad's too) without Ctrl, Alt or Meta: Alt with a letter opens the menus.
    static bool isAnswerKey(const QKeyEvent& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<ChildForm> m_window;
    QPointer<QWidget> m_target;
};
