#pragma once

#include "practice/ChoicesWindow.h"

// How assistive technology sees the choices of the answer and scenario choices windows: not as one text, but as a
// list of its choices, each an item named by its label and text ("B) ..."), checked when its marker is filled,
// whose press chooses it as a click on its label does, with its key; and the link under the choices as a link.
namespace ChoicesAccessible {

// Makes the choices box of every ChoicesWindow a list (once per run).
void Install();

// Tells assistive technology what changed between two renderings of the choices.
void ChoicesChanged(platform::RichTextBox* box, const QVector<ChoicesWindow::ShownChoice>& before,
                    const QVector<ChoicesWindow::ShownChoice>& after);

} // namespace ChoicesAccessible
