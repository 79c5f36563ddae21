/*
 * Implements a report viewer widget: a toolbar for paging, zoom, printing and PDF export sits
 * above a scroll area that holds one page widget, which paints the current page at a computed
 * scale. run() and setReport() go through showPages(). Each page change goes through updatePage(),
 * and each size or zoom change goes through updateScale(); each step calls the next, so toolbar
 * state, accessible texts and page size stay in step. The Save as PDF file dialog can be replaced
 * by a scripted list of paths. The folder last saved to is shared by every viewer in the process.
 */
#include "platform/ReportViewer.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include "platform/Twips.h"

namespace platform {

namespace {

// Subtracted twice from each dimension of the viewport, so a fitted page keeps this margin on both
// sides.
constexpr int kPageGap = 12; // pixels of grey around the page

// Paths handed out in order while g_scripted is set, each request consuming the first one.
QStringList g_scriptedPaths;
bool g_scripted = false;
QString g_pdfFolder; // where the last PDF of this session went
QString g_suggested; // the path the last save dialog opened on

// The folder the save dialog opens in: the last one a PDF was saved to, else the user's documents (the program's
// working folder may be anywhere, an installed program's folder cannot be written).
QString pdfFolder()
{
    if (!g_pdfFolder.isEmpty()) return g_pdfFolder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when the platform reports no documents location or it does not
    // exist as a folder.
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QString askPdfPath(QWidget* parent, const QString& suggested)
{
    // Recorded before the scripted branch, so lastSuggested() reports the proposed path whether or
    // not a real dialog is shown.
    g_suggested = suggested;
    // An empty or exhausted script yields an empty path, which saveAsPdf() treats as Cancel.
    if (g_scripted) return g_scriptedPaths.isEmpty() ? QString() : g_scriptedPaths.takeFirst();
    return QFileDialog::getSaveFileName(parent, QObject::tr("Save as PDF"), suggested,
                                        QObject::tr("PDF files (*.pdf)"));
}

} // namespace

namespace SaveDialogSeam {
void script(const QStringList& paths)
{
    g_scripted = true;
    // Replaces any paths left over from an earlier script rather than appending to them.
    g_scriptedPaths = paths;
}
void stop()
{
    g_scripted = false;
    g_scriptedPaths.clear();
}
QString lastSuggested()
{
    return g_suggested;
}
bool scripted()
{
    return g_scripted;
}
} // namespace SaveDialogSeam

// The current page on white paper, at the viewer's scale; its accessible name and description carry the page's
// number and texts.
class ReportPageWidget : public QWidget
{
public:
    explicit ReportPageWidget(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("reportPage"));
        setFocusPolicy(Qt::StrongFocus);
        // Starts at the minimum 1x1 size that setPage() also uses when no page is set.
        resize(1, 1);
    }

    void setPage(const ReportPage* page, double scale)
    {
        // Not owned: the pointer refers into the report's page list, so the viewer clears it
        // before the report is released.
        m_page = page;
        // Size is page size in twips times pixels per twip, floored at 1 pixel each way. For
        // example, 12240 x 15840 twips at scale 0.05 gives 612 x 792 pixels.
        resize(page ? QSize(std::max(1, int(page->size.width() * scale)), std::max(1, int(page->size.height() * scale)))
                    : QSize(1, 1));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_page) return;
        QPainter painter(this);
        // The page is drawn onto white, then asked to paint itself into the whole widget
        // rectangle, which already carries the scale.
        painter.fillRect(rect(), Qt::white);
        m_page->paint(painter, QRectF(rect()));
    }

private:
    const ReportPage* m_page = nullptr;
};

ReportViewer::ReportViewer(QWidget* parent) : QWidget(parent)
{
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("reportToolBar"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Each toolbar action shows only its style icon; the text serves as tooltip and accessible
    // text, and the object name lets the action be found by name.
    auto addAction = [this](QStyle::StandardPixmap icon, const QString& text, const QString& name, auto slot) {
        QAction* action = m_toolBar->addAction(style()->standardIcon(icon), text, this, slot);
        action->setObjectName(name);
        action->setToolTip(text);
        return action;
    };
    m_first = addAction(QStyle::SP_MediaSkipBackward, tr("First Page"), QStringLiteral("firstPage"),
                        &ReportViewer::firstPage);
    m_previous = addAction(QStyle::SP_MediaSeekBackward, tr("Previous Page"), QStringLiteral("previousPage"),
                           &ReportViewer::previousPage);
    m_pageBox = new QSpinBox(m_toolBar);
    m_pageBox->setObjectName(QStringLiteral("pageSelector"));
    m_pageBox->setPrefix(tr("Page "));
    // Typing a number changes the page only when the entry is committed, not on each keystroke.
    m_pageBox->setKeyboardTracking(false);
    m_pageBox->setAccessibleName(tr("Page"));
    m_toolBar->addWidget(m_pageBox);
    m_next =
        addAction(QStyle::SP_MediaSeekForward, tr("Next Page"), QStringLiteral("nextPage"), &ReportViewer::nextPage);
    m_last =
        addAction(QStyle::SP_MediaSkipForward, tr("Last Page"), QStringLiteral("lastPage"), &ReportViewer::lastPage);
    m_toolBar->addSeparator();

    m_zoomBox = new QComboBox(m_toolBar);
    m_zoomBox->setObjectName(QStringLiteral("zoom"));
    m_zoomBox->setAccessibleName(tr("Zoom"));
    // The two fit modes are stored as their negative enum values, so findData() in setZoom() finds
    // them like the percentages.
    m_zoomBox->addItem(tr("Whole Page"), int(WholePage));
    m_zoomBox->addItem(tr("Page Width"), int(PageWidth));
    for (int percent : {50, 75, 100, 125, 150, 200})
        m_zoomBox->addItem(QStringLiteral("%1%").arg(percent), percent);
    m_toolBar->addWidget(m_zoomBox);
    m_toolBar->addSeparator();

    // Print and Save as PDF read as words: the style has no icon that says "print".
    m_print = m_toolBar->addAction(tr("Print"), this, [this] { print(); });
    m_print->setObjectName(QStringLiteral("print"));
    m_pdf = m_toolBar->addAction(tr("Save as PDF"), this, [this] { saveAsPdf(); });
    m_pdf->setObjectName(QStringLiteral("savePdf"));

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("pageArea"));
    m_scroll->setAlignment(Qt::AlignCenter);
    // The page widget keeps the size setPage() gives it, and the scroll area scrolls it instead of
    // stretching it.
    m_scroll->setWidgetResizable(false);
    m_scroll->setFrameShape(QFrame::NoFrame);
    QPalette grey = m_scroll->palette();
    grey.setColor(QPalette::Window, QColor(128, 128, 128));
    m_scroll->setPalette(grey);
    // Window role on both the area and its viewport makes the grey show around a page smaller than
    // the view.
    m_scroll->setBackgroundRole(QPalette::Window);
    m_scroll->setAutoFillBackground(true);
    m_scroll->viewport()->setAutoFillBackground(true);
    m_pageWidget = new ReportPageWidget(m_scroll);
    m_scroll->setWidget(m_pageWidget);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_scroll, 1);

    connect(m_pageBox, &QSpinBox::valueChanged, this, &ReportViewer::setCurrentPage);
    // activated fires only on user choice, so the setCurrentIndex() inside setZoom() does not loop
    // back here.
    connect(m_zoomBox, &QComboBox::activated, this, [this](int index) { setZoom(m_zoomBox->itemData(index).toInt()); });

    auto shortcut = [this](const QKeySequence& keys, auto slot) {
        auto* s = new QShortcut(keys, this, slot);
        // Keys act only while focus is inside the viewer, so several viewers in one window do not
        // steal each other's keys.
        s->setContext(Qt::WidgetWithChildrenShortcut);
    };
    shortcut(QKeySequence(Qt::Key_PageUp), [this] { previousPage(); });
    shortcut(QKeySequence(Qt::Key_PageDown), [this] { nextPage(); });
    shortcut(QKeySequence(Qt::Key_Home), [this] { firstPage(); });
    shortcut(QKeySequence(Qt::Key_End), [this] { lastPage(); });
    shortcut(QKeySequence::Print, [this] { print(); });

    // With no report yet, this leaves the page widget empty and the combo on Whole Page.
    setZoom(WholePage);
    showPages();
}

ReportViewer::~ReportViewer()
{
    releaseReport();
}

bool ReportViewer::run(std::unique_ptr<Report> report, QString* error)
{
    releaseReport();
    m_report = std::move(report);
    // A null report counts as failure. showPages() runs either way, so the controls reflect
    // whatever pages exist afterwards.
    const bool ok = m_report && m_report->run(error);
    showPages();
    return ok;
}

void ReportViewer::setReport(std::unique_ptr<Report> report)
{
    releaseReport();
    m_report = std::move(report);
    showPages();
}

void ReportViewer::releaseReport()
{
    // Nothing to do without a report; the toolbar state is left as it was.
    if (!m_report) return;
    // The page widget points into the report's pages.
    m_pageWidget->setPage(nullptr, 1);
    // m_report is emptied before terminate() runs, so anything the report triggers meanwhile sees
    // pageCount() as 0; the local pointer deletes the report on return.
    std::unique_ptr<Report> report = std::move(m_report);
    report->terminate();
    m_page = 0;
}

int ReportViewer::pageCount() const
{
    return m_report ? m_report->pageCount() : 0;
}

void ReportViewer::showPages()
{
    const int count = pageCount();
    // A new report always opens on page 1, or on page 0 when it has none.
    m_page = count > 0 ? 1 : 0;
    {
        // Blocks valueChanged so changing range and value does not call setCurrentPage()
        // mid-update; the single signal is emitted below.
        const QSignalBlocker blocker(m_pageBox);
        // With no pages the range is 0..0, which shows "Page 0 of 0".
        m_pageBox->setRange(count > 0 ? 1 : 0, count);
        m_pageBox->setSuffix(tr(" of %1").arg(count));
        m_pageBox->setValue(m_page);
    }
    m_pageBox->setEnabled(count > 1);
    updatePage();
    emit currentPageChanged(m_page);
}

void ReportViewer::setCurrentPage(int page)
{
    const int count = pageCount();
    if (count == 0) return;
    // Out-of-range requests land on the nearest page. For example, previousPage() on page 1 asks
    // for 0, clamps to 1 and returns unchanged without a signal.
    page = std::clamp(page, 1, count);
    if (page == m_page) return;
    m_page = page;
    {
        const QSignalBlocker blocker(m_pageBox);
        m_pageBox->setValue(page);
    }
    updatePage();
    // Each newly shown page starts scrolled to its top.
    m_scroll->verticalScrollBar()->setValue(0);
    emit currentPageChanged(m_page);
}

void ReportViewer::firstPage()
{
    setCurrentPage(1);
}

void ReportViewer::previousPage()
{
    setCurrentPage(m_page - 1);
}

void ReportViewer::nextPage()
{
    setCurrentPage(m_page + 1);
}

void ReportViewer::lastPage()
{
    setCurrentPage(pageCount());
}

void ReportViewer::setZoom(int zoom)
{
    // Only percentages are clamped, for example 300 becomes 200 and 20 becomes 50. The two
    // negative fit values pass through untouched.
    if (zoom != WholePage && zoom != PageWidth) zoom = std::clamp(zoom, 50, 200);
    m_zoom = zoom;
    int index = m_zoomBox->findData(zoom);
    // A percentage not in the list, such as 90, is appended as a new "90%" item so the combo can
    // show it.
    if (index < 0) {
        m_zoomBox->addItem(QStringLiteral("%1%").arg(zoom), zoom);
        index = m_zoomBox->count() - 1;
    }
    m_zoomBox->setCurrentIndex(index);
    updateScale();
}

void ReportViewer::updatePage()
{
    const int count = pageCount();
    m_first->setEnabled(m_page > 1);
    m_previous->setEnabled(m_page > 1);
    m_next->setEnabled(m_page < count);
    m_last->setEnabled(m_page < count);
    // Visibility follows the permission, and enabled state follows whether there is anything to
    // print or save.
    m_print->setVisible(m_printAllowed);
    m_print->setEnabled(count > 0);
    m_pdf->setVisible(m_pdfAllowed);
    m_pdf->setEnabled(count > 0);
    if (count > 0) {
        // Safe to index because m_page lies in 1..count whenever count is positive.
        const ReportPage& page = m_report->pages()[size_t(m_page - 1)];
        m_pageWidget->setAccessibleName(tr("Page %1 of %2").arg(m_page).arg(count));
        // Screen readers get the page's texts, one per line, as the description.
        m_pageWidget->setAccessibleDescription(page.texts().join(QLatin1Char('\n')));
    } else {
        m_pageWidget->setAccessibleName(tr("No pages"));
        m_pageWidget->setAccessibleDescription(QString());
    }
    updateScale();
}

void ReportViewer::updateScale()
{
    if (pageCount() == 0) {
        m_pageWidget->setPage(nullptr, 1);
        return;
    }
    const ReportPage& page = m_report->pages()[size_t(m_page - 1)];
    // The room without scroll bars, so the fit does not depend on whether a bar happens to be showing.
    const QSize room = m_scroll->maximumViewportSize() - QSize(2 * kPageGap, 2 * kPageGap);
    // Fixed percentages scale from screen pixels: 100% makes one twip 1/twipsPerPixel() pixels,
    // and 200% doubles that.
    double scale = 1 / twipsPerPixel() * m_zoom / 100.0; // pixels per twip
    if (m_zoom == PageWidth || m_zoom == WholePage) {
        // Fitting the width leaves room for the vertical scroll bar the taller page will bring.
        const int width = room.width() - (m_zoom == PageWidth ? m_scroll->verticalScrollBar()->sizeHint().width() : 0);
        scale = double(std::max(1, width)) / page.size.width();
        // Whole Page takes the smaller of the width and height fits. For example, room 800 x 600
        // and a 12240 x 15840 page give 0.065 and 0.038, so 0.038 is used and the page is about
        // 463 x 600 pixels.
        if (m_zoom == WholePage) scale = std::min(scale, double(std::max(1, room.height())) / page.size.height());
    }
    m_pageWidget->setPage(&page, scale);
}

void ReportViewer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Refits the page to the new size; fixed percentages recompute the same scale.
    updateScale();
}

QWidget* ReportViewer::pageWidget() const
{
    return m_pageWidget;
}

void ReportViewer::setPrintAllowed(bool allowed)
{
    m_printAllowed = allowed;
    updatePage();
}

void ReportViewer::setPdfAllowed(bool allowed)
{
    m_pdfAllowed = allowed;
    updatePage();
}

bool ReportViewer::print()
{
    if (!m_printAllowed) {
        emit printRefused();
        return false;
    }
    // Checked after permission, so a refused request always signals printRefused() even without
    // pages.
    if (pageCount() == 0) return false;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(m_report->pageSetup.pageLayout());
    QPrintDialog dialog(&printer, this);
    // The dialog offers no page range: printTo() always prints every page.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    if (dialog.exec() != QDialog::Accepted) return false;
    return printTo(printer);
}

bool ReportViewer::printTo(QPrinter& printer)
{
    // Checked again here because callers may print directly without going through print().
    if (!m_printAllowed) {
        emit printRefused();
        return false;
    }
    return pageCount() > 0 && m_report->print(printer);
}

bool ReportViewer::saveAsPdf(QString* error)
{
    if (!m_pdfAllowed || pageCount() == 0) return false;
    // For example, a report titled "Sales" suggests "<folder>/Sales.pdf", and an untitled one
    // suggests "Report.pdf".
    const QString name = (m_report->title.isEmpty() ? tr("Report") : m_report->title) + QStringLiteral(".pdf");
    QString path = askPdfPath(this, QDir(pdfFolder()).filePath(name));
    if (path.isEmpty()) return false;
    // A name typed without the extension gets ".pdf" added; "out.PDF" is kept as typed because the
    // check ignores case.
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) path += QStringLiteral(".pdf");
    if (!m_report->writePdf(path, error)) return false;
    // The folder is remembered only after a successful write, so a failed or cancelled save leaves
    // the next suggestion unchanged.
    g_pdfFolder = QFileInfo(path).absolutePath();
    return true;
}

} // namespace platform
