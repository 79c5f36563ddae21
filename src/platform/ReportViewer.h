#pragma once

#include <QStringList>
#include <QWidget>
#include <memory>

#include "platform/Report.h"

class QComboBox;
class QPrinter;
class QScrollArea;
class QSpinBox;
class QToolBar;
class QAction;

namespace platform {

class ReportPageWidget;

// Shows a report's pages one at a time on a grey background, with a toolbar: first, previous, next and last page,
// the page selector ("Page N of M"), the zoom, and Print and Save as PDF where the caller allows them. PgUp, PgDn,
// Home and End turn the pages; Ctrl+P prints. The caller puts the viewer into a window of its own (and may add its
// own buttons to toolBar()).
class ReportViewer : public QWidget
{
    Q_OBJECT
public:
    // Zoom values besides the percentages 50 to 200.
    enum Zoom { WholePage = -2, PageWidth = -1 };

    explicit ReportViewer(QWidget* parent = nullptr);
    ~ReportViewer() override; // terminates and releases the report

    // Takes the report, runs it and shows its first page; the report shown before is terminated and released.
    // False, with the error, when the report cannot run (the viewer then shows no pages).
    bool run(std::unique_ptr<Report> report, QString* error = nullptr);
    // Shows a report that has already run.
    void setReport(std::unique_ptr<Report> report);
    // The report shown. The page display points into its pages: lay it out again only through run().
    Report* report() const { return m_report.get(); }
    // Terminates the report (its Terminate event) and lets it go.
    void releaseReport();

    int pageCount() const;
    int currentPage() const { return m_page; } // 1-based; 0 without pages
    void setCurrentPage(int page);             // clamped to the pages
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();

    int zoom() const { return m_zoom; }
    void setZoom(int zoom); // WholePage, PageWidth, or a percentage (clamped to 50..200)

    // A refused print request (no print button, Ctrl+P, print()) returns false and emits printRefused().
    void setPrintAllowed(bool allowed);
    bool printAllowed() const { return m_printAllowed; }
    void setPdfAllowed(bool allowed);
    bool pdfAllowed() const { return m_pdfAllowed; }

    bool print();                             // asks with the print dialog, then prints every page
    bool printTo(QPrinter& printer);          // prints every page on the printer as it is set up
    bool saveAsPdf(QString* error = nullptr); // asks for the file (SaveDialogSeam), then writes it

    QToolBar* toolBar() const { return m_toolBar; }
    QWidget* pageWidget() const;

signals:
    void currentPageChanged(int page);
    void printRefused();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showPages();
    void updatePage();
    void updateScale();

    std::unique_ptr<Report> m_report;
    int m_page = 0;
    int m_zoom = WholePage;
    bool m_printAllowed = true;
    bool m_pdfAllowed = true;

    QToolBar* m_toolBar;
    QAction* m_first;
    QAction* m_previous;
    QAction* m_next;
    QAction* m_last;
    QSpinBox* m_pageBox;
    QComboBox* m_zoomBox;
    QAction* m_print;
    QAction* m_pdf;
    QScrollArea* m_scroll;
    ReportPageWidget* m_pageWidget;
};

// Test seam for the file dialog of Save as PDF: while scripted, the dialog is not shown and each request takes the
// next scripted path (an empty path, or none left, counts as Cancel).
namespace SaveDialogSeam {
void script(const QStringList& paths);
void stop();
bool scripted();
QString lastSuggested(); // the path the last dialog opened on, scripted or not
} // namespace SaveDialogSeam

} // namespace platform
