#pragma once

#include "forms/Forms.h"

class QLineEdit;
namespace platform {
class RichTextBox;
}
namespace storage {
class Recordset;
}

// The explanation window: the explanation written for the choice the user took; it also sets the question
// window's tick or cross.
class frmExplanation : public ChildForm
{
    Q_OBJECT
public:
    frmExplanation();

    // Placement beside the answer window.
    void Load();
    void Resize() override;
    void formLoad() override;

    platform::RichTextBox* RichTextBox2 = nullptr; // index 2 of the original control array, the only one
    QLineEdit* Text1 = nullptr;

    // After a wrong answer: a blank line, the bold heading "Why <correct> is correct:" and the explanation of the
    // correct choice among `choices` (nothing when the question has no such choice).
    static QString WhyCorrectRtf(const storage::Recordset& choices, const QString& correct);

private:
    bool m_rendering = false;
};
