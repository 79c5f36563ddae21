#pragma once

#include "practice/ChoicesWindow.h"

// The answer window: the choices of the current question, each a blue circle and label that answers the question
// when clicked, followed by the choice's text.
class frmAnswers : public ChoicesWindow
{
    Q_OBJECT
public:
    frmAnswers();

    // Placement below the question window.
    void Load();
    // Renders the choices, positions adoAnswers on the chosen choice and renders the explanation window.
    void Resize() override;

    void GetAnswerSelected() override;
    // Stores `label` as the answer (steps 3 to 9 of a click on a label), for a click and for its key.
    void ChooseLabel(const QString& label) override;
    // "M" marks for review; every other label of one character has its key.
    bool KeyChooses(const QString& label) const override;
    void GetGlossaryInfo() override;

    void formLoad() override;
};
