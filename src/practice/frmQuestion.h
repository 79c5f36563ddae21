#pragma once

#include <array>

#include "practice/StudyWindow.h"

class QCheckBox;
class QComboBox;
class QLabel;

// The question window: the current record of the question set with its title and number lines, and the
// navigation bar (review filter, Mark for Review, Current Results, "<" and ">", the tick or cross).
class frmQuestion : public StudyWindow
{
    Q_OBJECT
public:
    frmQuestion();

    // Placement of this window, then of the answer and explanation windows.
    void Load();
    // Renders the current record, then the answer window (which renders the explanation window).
    void Resize() override;

    // Chooses a review filter entry (0 "All Questions" ... 4 "Marked Questions", 5 "Missed on First Try") and
    // re-queries the set through it, as a choice in the list does; the openers call it with 0 right after opening a
    // set.
    void SetReviewFilter(int entry);

    // Counts of CurrentCategory and of all categories from the results query, then the results window.
    void GetResults();

    // Event handlers, public so that the test of a behaviour can run the event the user would cause.
    void Timer1_Timer() override;
    void Label1_MouseUp(int index) override; // "Current Results" (index 2) shows the results
    void Combo1_Click();
    void Check1_Click();

    void formLoad() override;
    void formQueryUnload() override;

    std::array<QLabel*, 2> Picture1{};
    QLabel* Label2 = nullptr;
    QComboBox* Combo1 = nullptr;
    QCheckBox* Check1 = nullptr;

protected:
    void recordResumePosition(bool key) override;
    // M ticks or clears Mark for Review as a click on the box does; a choice's key answers as a click on its label.
    bool AnswerKey(int key) override;
};
