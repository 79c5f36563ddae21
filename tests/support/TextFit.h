#pragma once

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <cmath>
#include <memory>

// Whether a text box shows the whole of its text: laid out at the box's width, the text is no taller than the box
// (the program's rich text boxes are frameless and do not scroll, so anything taller is cut off). Empty paragraphs
// at the end show nothing and do not count.
inline bool fitsItsText(const QTextEdit* box)
{
    std::unique_ptr<QTextDocument> doc(box->document()->clone());
    doc->setTextWidth(box->width());
    QTextBlock last = doc->lastBlock();
    while (last.isValid() && last.text().isEmpty() && last.previous().isValid())
        last = last.previous();
    const double bottom = doc->documentLayout()->blockBoundingRect(last).bottom() + doc->documentMargin();
    return std::ceil(bottom) <= box->height() + 1;
}
