#pragma once

#include <QString>
#include <QTextCursor>
#include <QTextEdit>

#include "platform/Twips.h"

namespace platform {

// A read-only, frameless rich text box fed with RTF. It understands the small RTF subset the program writes
// (font and colour tables, \b \ul \cfN \fsN \qc \qr \fiN \liN \par \uN?) and ignores anything else; malformed
// input never crashes or hangs. Soft hyphens (U+00AD) stay in the text, so positions count them, but are not drawn.
// Positions and sizes are in twips, colours are 0x00BBGGRR values as the rest of the program uses them.
class RichTextBox : public TwipsGeometry<QTextEdit>
{
    Q_OBJECT
public:
    explicit RichTextBox(QWidget* parent = nullptr);

    // Replaces the content with the given RTF. textRTF() gives back the last RTF set (plain text stands literally
    // in it, so placeholders can be replaced and the result set again); after setText() it is a minimal RTF
    // document holding that text.
    void setTextRTF(const QString& rtf);
    QString textRTF() const;

    void setText(const QString& text);
    QString text() const; // plain text, soft hyphens included

    int selStart() const;
    void setSelStart(int pos); // collapses the selection to an empty one at pos
    int selLength() const;
    void setSelLength(int length); // extends from selStart
    QString selText() const;
    // Colour of the selection (or of the character after the caret when nothing is selected), 0 = black.
    unsigned selColor() const;
    bool selUnderline() const;
    // Extends the selection from the caret over characters not in (negate) / in (!negate) `chars`, backward or
    // forward, stopping before the first character that ends the run.
    void span(const QString& chars, bool forward, bool negate);

    // Assistive technology reads the box by its name: the text shown (soft hyphens left out, lines joined), after
    // `label` and ": " when a label is set. The name follows every new text.
    void setAccessibleLabel(const QString& label);
    QString accessibleLabel() const { return m_accessibleLabel; }
    // The text shown as it is read out, at most `limit` characters (then an ellipsis).
    QString readableText(int limit = 5000) const;

    void setLocked(bool locked);
    void setBackColor(unsigned bgr);
    unsigned backColor() const;

    void Refresh();

signals:
    // Emitted after a mouse press has placed the caret (empty selection) at the clicked character.
    void clicked();
    void mouseMoved(const QPoint& pos);
    void gotFocus();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int characterAt(const QPointF& viewportPos) const;
    QTextCharFormat formatAt(int pos) const;
    template <typename F> void forEachFormat(int from, int to, F&& visit) const;

    void updateAccessibleName();

    QString m_rtf;
    QString m_accessibleLabel;
    // The selection the program works with; kept apart from the widget's own cursor so it is never painted.
    QTextCursor m_selection;
    unsigned m_backColor = 0xFFFFFF;
    bool m_pressed = false;
};

} // namespace platform
