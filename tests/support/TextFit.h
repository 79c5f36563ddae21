#pragma once

#include <QTextDocument>
#include <QTextEdit>
#include <cmath>
#include <memory>

// Whether a text box shows the whole of its text: laid out at the box's width, the text is no taller than the box
// (the program's rich text boxes are frameless and do not scroll, so anything taller is cut off).
inline bool fitsItsText(const QTextEdit* box)
{
    std::unique_ptr<QTextDocument> doc(box->document()->clone());
    doc->setTextWidth(box->width());
    return std::ceil(doc->size().height()) <= box->height() + 1;
}
