/*
 * Implements a read-only rich text box that loads RTF into its QTextDocument and answers selection
 * queries from a private cursor, m_selection. Every new text resets that cursor, the scroll
 * position and the accessible name. Mouse presses are taken over entirely: a left press moves the
 * private selection to the character under the pointer, and the matching release emits clicked().
 * Colour and underline queries walk the document's fragments over the selection range.
 */
#include "platform/RichTextBox.h"

#include "platform/RtfReader.h"
#include "platform/Twips.h"

#include <QAbstractTextDocumentLayout>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace platform {

namespace {

// A colour carried in the RTF colour property wins; otherwise a set foreground brush is converted
// to 0x00BBGGRR, and anything else counts as 0.
unsigned colorOf(const QTextCharFormat& format)
{
    if (format.hasProperty(rtfTextColorProperty)) return format.property(rtfTextColorProperty).toUInt();
    if (format.hasProperty(QTextFormat::ForegroundBrush)) {
        const QBrush brush = format.foreground();
        if (brush.style() != Qt::NoBrush) return toBgr(brush.color());
    }
    return 0;
}

// Prepares plain text for an RTF body: backslash and braces get a backslash, and tabs become \tab.
// Each line break, whether CR, LF or CR LF, becomes one \par. For example, "a\r\nb" turns into
// "a\par b". Other characters are copied unchanged.
QString escapedText(const QString& text)
{
    QString out;
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case '\\':
        case '{':
        case '}':
            out += QLatin1Char('\\');
            out += c;
            break;
        case '\r':
            // A CR followed by LF is one break, so the LF is skipped.
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) ++i;
            out += QLatin1String("\\par ");
            break;
        case '\n':
            out += QLatin1String("\\par ");
            break;
        case '\t':
            out += QLatin1String("\\tab ");
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

RichTextBox::RichTextBox(QWidget* parent) : TwipsGeometry<QTextEdit>(parent)
{
    setReadOnly(true);
    // No interaction keeps the widget's own cursor and selection still; the mouse handlers below
    // manage m_selection instead.
    setTextInteractionFlags(Qt::NoTextInteraction);
    setUndoRedoEnabled(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Like the original control, a box shows no scroll bar unless its window asks for one: captions and labels
    // that are a little too tall for their box are clipped, not scrolled.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setContextMenuPolicy(Qt::NoContextMenu);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);

    QFont font(QStringLiteral("Arial"));
    font.setPointSize(9);
    setFont(font);
    // Set on the document as well as the widget so text read from RTF without a font of its own
    // falls back to Arial 9.
    document()->setDefaultFont(font);
    document()->setDocumentMargin(2);

    QPalette pal = palette();
    pal.setColor(QPalette::Text, Qt::black);
    setPalette(pal);
    setBackColor(0xFFFFFF);

    m_selection = QTextCursor(document());
}

void RichTextBox::setTextRTF(const QString& rtf)
{
    m_rtf = rtf;
    readRtf(rtf, document());
    // Positions in the old cursor would not fit the new document, so the selection restarts empty
    // at position 0.
    m_selection = QTextCursor(document());
    // A new text shows from its first line: the caret the reading left at the end would scroll the box there.
    setTextCursor(QTextCursor(document()));
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    updateAccessibleName();
}

void RichTextBox::setAccessibleLabel(const QString& label)
{
    m_accessibleLabel = label;
    updateAccessibleName();
}

QString RichTextBox::readableText(int limit) const
{
    QString text;
    // Block by block, so that a very long text costs no more than the part that is read.
    for (QTextBlock block = document()->begin(); block.isValid() && text.size() <= limit; block = block.next()) {
        if (!text.isEmpty()) text += QLatin1Char(' ');
        text += block.text();
    }
    text.remove(QChar(0x00AD));
    // Soft hyphens are removed, then runs of whitespace, including the spaces joining blocks,
    // collapse to single spaces.
    text = text.simplified();
    // For example, limit 5 and "Hello world" give "Hello" followed by an ellipsis.
    if (text.size() > limit) {
        text.truncate(limit);
        text += QChar(0x2026);
    }
    return text;
}

void RichTextBox::updateAccessibleName()
{
    const QString text = readableText();
    const QString name = m_accessibleLabel.isEmpty() ? text
                         : text.isEmpty()            ? m_accessibleLabel
                                                     : m_accessibleLabel + QStringLiteral(": ") + text;
    // Setting the name tells assistive technology of the change.
    if (accessibleName() != name) setAccessibleName(name);
}

QString RichTextBox::textRTF() const
{
    return m_rtf;
}

void RichTextBox::setText(const QString& text)
{
    // A fixed header with one Arial font at \fs18, RTF half-points for 9 pt, wraps the escaped
    // text. This is the RTF that textRTF() returns afterwards.
    setTextRTF(QLatin1String("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}"
                             "\\viewkind4\\uc1\\pard\\f0\\fs18 ") +
               escapedText(text) + QLatin1String("\\par\r\n}"));
}

QString RichTextBox::text() const
{
    return document()->toPlainText();
}

int RichTextBox::selStart() const
{
    return m_selection.selectionStart();
}

void RichTextBox::setSelStart(int pos)
{
    // characterCount() includes the closing paragraph separator, so last is one past the final
    // visible character. For "abc" it is 3, and setSelStart(10) places the caret at 3.
    const int last = document()->characterCount() - 1;
    m_selection.setPosition(std::clamp(pos, 0, std::max(last, 0)));
}

int RichTextBox::selLength() const
{
    return m_selection.selectionEnd() - m_selection.selectionStart();
}

void RichTextBox::setSelLength(int length)
{
    const int start = selStart();
    const int last = std::max(document()->characterCount() - 1, 0);
    // Negative lengths count as 0, and the end stops at the text's end. For "abc" with start 1, a
    // length of 10 gives end 3 and selLength() 2.
    const int end = std::clamp(start + std::max(length, 0), start, last);
    // Placing the cursor lays its line out: an unchanged selection is left as it is.
    if (m_selection.anchor() == start && m_selection.position() == end) return;
    m_selection.setPosition(start);
    m_selection.setPosition(end, QTextCursor::KeepAnchor);
}

QString RichTextBox::selText() const
{
    QString text = m_selection.selectedText();
    // Qt reports line and paragraph breaks inside selectedText() as Unicode separators, which are
    // turned into newlines here.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

unsigned RichTextBox::selColor() const
{
    const int start = selStart();
    const int end = start + selLength();
    // An empty selection reports the character after the caret, as formatAt() finds it.
    if (start == end) return colorOf(formatAt(start));
    bool first = true;
    bool mixed = false;
    unsigned color = 0;
    forEachFormat(start, end, [&](const QTextCharFormat& format) {
        const unsigned c = colorOf(format);
        if (first)
            color = c;
        else if (c != color)
            mixed = true;
        first = false;
    });
    // Fragments of differing colours make the answer 0, the same value as black.
    return mixed ? 0 : color;
}

bool RichTextBox::selUnderline() const
{
    const int start = selStart();
    const int end = start + selLength();
    if (start == end) return formatAt(start).fontUnderline();
    bool any = false;
    bool all = true;
    forEachFormat(start, end, [&](const QTextCharFormat& format) {
        any = true;
        all = all && format.fontUnderline();
    });
    // any guards the case where no fragment overlaps the range, which would otherwise count as
    // underlined.
    return any && all;
}

void RichTextBox::span(const QString& chars, bool forward, bool negate)
{
    const QTextDocument* doc = document();
    const int last = doc->characterCount() - 1;
    int start = selStart();
    int end = start + selLength();
    // A character ends the run when its membership in chars equals negate. With negate true, the
    // run covers characters not in chars and stops at the first one in it.
    auto endsRun = [&](int pos) { return chars.contains(doc->characterAt(pos)) == negate; };
    if (forward) {
        // For example, "ab cd" with the caret at 0, chars " ", forward and negate: end stops at 2,
        // selecting "ab".
        while (end < last && !endsRun(end))
            ++end;
    } else {
        while (start > 0 && !endsRun(start - 1))
            --start;
    }
    m_selection.setPosition(start);
    m_selection.setPosition(end, QTextCursor::KeepAnchor);
}

void RichTextBox::setLocked(bool locked)
{
    setReadOnly(locked);
    // Unlocking only clears read-only and leaves the interaction flags as they were.
    if (locked) setTextInteractionFlags(Qt::NoTextInteraction);
}

void RichTextBox::setBackColor(unsigned bgr)
{
    // Only the low 24 bits are kept, so a high byte in the value is dropped.
    m_backColor = bgr & 0xFFFFFF;
    QPalette pal = palette();
    pal.setColor(QPalette::Base, bgrColor(m_backColor));
    // Both roles are set so the viewport and the widget's own area show the same colour.
    pal.setColor(QPalette::Window, bgrColor(m_backColor));
    setPalette(pal);
}

unsigned RichTextBox::backColor() const
{
    return m_backColor;
}

void RichTextBox::Refresh()
{
    update();
    // QTextEdit paints its text in the viewport, which needs its own update.
    viewport()->update();
}

void RichTextBox::mousePressEvent(QMouseEvent* event)
{
    // The base handler is not called, so QTextEdit never moves its own cursor or starts a drag
    // selection.
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    m_selection.setPosition(characterAt(event->position()));
    // Remembers that the press landed here, so only a release that follows a press in this box
    // emits clicked().
    m_pressed = true;
}

// The second press of a double click places the caret like any press but is not a second click.
void RichTextBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    // m_pressed is left unset, so the release after the double click emits no clicked().
    if (event->button() == Qt::LeftButton) m_selection.setPosition(characterAt(event->position()));
    event->accept();
}

void RichTextBox::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton || !m_pressed) return;
    m_pressed = false;
    emit clicked(); // last: a handler may re-render or even delete this box
}

void RichTextBox::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    // The position is relative to the viewport and rounded to whole pixels.
    emit mouseMoved(event->position().toPoint());
}

void RichTextBox::focusInEvent(QFocusEvent* event)
{
    // The base class handles focus first, so handlers of gotFocus() see the box already focused.
    QTextEdit::focusInEvent(event);
    emit gotFocus();
}

// The character whose glyph is under the point, so a click anywhere on a character lands before it.
int RichTextBox::characterAt(const QPointF& viewportPos) const
{
    // Adds the scroll offsets to turn viewport coordinates into document coordinates.
    const QPointF pos = viewportPos + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const int hit = document()->documentLayout()->hitTest(pos, Qt::FuzzyHit);
    // A miss counts as the start of the text.
    if (hit < 0) return 0;
    const QTextBlock block = document()->findBlock(hit);
    const QTextLayout* layout = block.isValid() ? block.layout() : nullptr;
    if (!layout || layout->lineCount() == 0) return hit;
    const QPointF local = pos - layout->position();
    // Defaults to the last line, so a point below all lines of the block still maps into it.
    QTextLine line = layout->lineAt(layout->lineCount() - 1);
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine candidate = layout->lineAt(i);
        if (local.y() < candidate.y() + candidate.height()) {
            line = candidate;
            break;
        }
    }
    // CursorOnCharacter picks the character whose glyph contains x, even in its right half, rather
    // than the nearest gap between characters.
    return block.position() + line.xToCursor(local.x(), QTextLine::CursorOnCharacter);
}

// Formatting of the character at pos; at the end of a paragraph, that of its last character.
QTextCharFormat RichTextBox::formatAt(int pos) const
{
    const QTextBlock block = document()->findBlock(pos);
    if (!block.isValid()) return {};
    // An empty paragraph has no fragments, so its block format is the answer.
    QTextCharFormat last = block.charFormat();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid()) continue;
        // The first fragment that reaches past pos holds it; a pos beyond every fragment falls
        // through to the last fragment's format.
        if (pos < fragment.position() + fragment.length()) return fragment.charFormat();
        last = fragment.charFormat();
    }
    return last;
}

// Visits the format of each fragment overlapping the half-open range from..to, one call per
// fragment, block by block in document order.
template <typename F> void RichTextBox::forEachFormat(int from, int to, F&& visit) const
{
    for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() < to;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid() && fragment.position() < to && fragment.position() + fragment.length() > from)
                visit(fragment.charFormat());
        }
    }
}

} // namespace platform
