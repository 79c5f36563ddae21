// Composing a test-results report of 20 categories (report header with a picture, page header with five column
// headings and a rule, 20 detail rows of five formatted fields, report footer): the definition built, the rows
// laid out into pages and every page painted to an image. Against the floor of drawing the same texts with QPainter,
// at the same places and in the same fonts, onto as many images of the same size. Runs taken in turns, medians
// compared. Prints "ratio report_compose <report / bare drawing> 2".

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchSupport.h"
#include "platform/Fonts.h"
#include "platform/Report.h"

using namespace platform;

namespace {

// Column lefts and widths are in twips and leave a 90-twip gap between columns: 90 + 4680 = 4770
// ends before 4860, and 4860 + 1350 = 6210 ends before 6300.
constexpr int kRows = 20;
constexpr int kLefts[5] = {90, 4860, 6300, 7740, 9180};
constexpr int kWidths[5] = {4680, 1350, 1350, 1350, 1350};
const char* const kHeadings[5] = {"Topic", "Questions", "Answered", "Correct", "Score"};
const char* const kFields[5] = {"TopicName", "QuestionCnt", "AnsweredCnt", "CorrectCnt", "ScorePct"};
// These formats pair by index with kFields. The topic column takes no format, the three counts are
// whole numbers, and ScorePct, a fraction, shows as a percentage.
const char* const kFormats[5] = {"", "0", "0", "0", "0%"};

QImage headerPicture()
{
    QImage picture(384, 72, QImage::Format_RGB32);
    picture.fill(QColor(32, 64, 128));
    QPainter painter(&picture);
    painter.setPen(Qt::white);
    painter.setFont(arial(20, true));
    painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("Velloran"));
    return picture;
}

RowSet resultRows()
{
    QVector<QVariantList> rows;
    for (int i = 0; i < kRows; ++i) {
        // Questions cycle through 10..16. Answered drops 0..2 and correct drops a further 0..3, so
        // correct stays positive. For example, i = 3 gives 13 questions, 13 answered, 13 - 15 % 4
        // = 10 correct, and a score of 10/13.
        const int questions = 10 + i % 7;
        const int answered = questions - i % 3;
        const int correct = answered - (i * 5) % 4;
        rows << QVariantList{QStringLiteral("Category %1: Contracts, Agency and Disclosure").arg(i + 1), questions,
                             answered, correct, double(correct) / questions};
    }
    // The column names match kFields, which the detail fields bind to, and the value order in each
    // row follows them.
    return RowSet({"TopicName", "QuestionCnt", "AnsweredCnt", "CorrectCnt", "ScorePct"}, rows);
}

std::unique_ptr<Report> testResults(const QImage& picture, const RowSet& rows)
{
    auto report = std::make_unique<Report>();
    report->title = QStringLiteral("Test Results");
    // Section heights and item rectangles are in twips, the same unit that bareTexts scales by
    // pixelsPerTwip.
    report->reportHeader().height = 1275;
    report->reportHeader().addPicture(QStringLiteral("Image1"), {90, 90, 5760, 1080}, picture);
    report->reportHeader().addLabel(QStringLiteral("Label1"), {6210, 360, 4050, 720}, QStringLiteral("Test Results"),
                                    arial(24, true));
    ReportSection& header = report->pageHeader();
    header.height = 1095;
    header.addLabel(QStringLiteral("fldFinishedOn"), {90, 90, 7110, 360},
                    QStringLiteral("Test Finished On: 2009-04-17 Fri 02:35:10 PM"), arial(14, true));
    for (int c = 0; c < 5; ++c)
        header.addLabel(QStringLiteral("Label%1").arg(c + 2), {kLefts[c], 540, kWidths[c], 360},
                        QString::fromLatin1(kHeadings[c]), arial(12, true));
    header.addLine(QStringLiteral("Line1"), {90, 990, 10530, 990});
    ReportSection& detail = report->detail();
    detail.height = 600;
    for (int c = 0; c < 5; ++c)
        detail.addField(QStringLiteral("Field%1").arg(c + 1), {kLefts[c], 90, kWidths[c], 360},
                        QString::fromLatin1(kFields[c]), arial(12), QString::fromLatin1(kFormats[c]));
    detail.addLine(QStringLiteral("Line2"), {90, 540, 10530, 540});
    ReportSection& footer = report->reportFooter();
    footer.height = 630;
    footer.addLabel(QStringLiteral("Label7"), {90, 180, 4680, 360}, QStringLiteral("Whole Test:"), arial(12, true));
    const char* const totals[4] = {"fldTotalQuestions", "fldTotalAnswered", "fldTotalCorrect", "fldTotalScore"};
    // The footer totals are fixed label texts and are not computed from the rows.
    const char* const values[4] = {"250", "236", "181", "72%"};
    for (int c = 1; c < 5; ++c)
        footer.addLabel(QString::fromLatin1(totals[c - 1]), {kLefts[c], 180, kWidths[c], 360},
                        QString::fromLatin1(values[c - 1]), arial(12, true));
    footer.addLine(QStringLiteral("Line3"), {90, 570, 10530, 570}, 30);
    // The rows are attached after every section is defined, and run() then lays them out into
    // pages.
    report->setRows(rows);
    return report;
}

// One text of the floor: where it goes on which page, in an ordinary point-size font.
struct BareText
{
    int page;
    QRectF rect; // pixels
    QFont font;
    int flags;
    QString text;
};

std::vector<BareText> bareTexts(const Report& report, double pixelsPerTwip)
{
    std::vector<BareText> texts;
    for (int p = 0; p < report.pageCount(); ++p)
        for (const ReportItem& item : report.pages()[size_t(p)].items) {
            // Only non-empty texts enter the floor. The picture and the lines are not drawn there,
            // so the floor does less drawing than the report.
            if (item.kind != ReportItem::Kind::Text || item.text.isEmpty()) continue;
            QFont font(item.font.family());
            // Dividing by 20 turns the font's pixel size, used here as twentieths of a point, into
            // points; 240 becomes 12 pt.
            font.setPointSizeF(item.font.pixelSize() / 20.0);
            font.setBold(item.font.bold());
            font.setItalic(item.font.italic());
            // Position and size are both scaled from twips, so a left of 4860 becomes 324 pixels.
            const QRectF rect(item.rect.topLeft() * pixelsPerTwip, item.rect.size() * pixelsPerTwip);
            texts.push_back({p, rect, font, item.textFlags, item.text});
        }
    return texts;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QImage picture = headerPicture();
    const RowSet rows = resultRows();

    auto probe = testResults(picture, rows);
    // The probe run fixes the page count, the paper size and the floor's texts. Without a
    // successful layout there is nothing to compare, so the bench exits with 1.
    if (!probe->run() || probe->pageCount() == 0) {
        std::fprintf(stderr, "report_compose: the report does not lay out\n");
        return 1;
    }
    const int pageCount = probe->pageCount();
    const QSize paper = probe->pages()[0].size;
    const double pixelsPerTwip = 1.0 / 15; // 96 dpi
    // Each page image gets the paper size in pixels, so a width of 12240 twips gives 816.
    const QSize imageSize(int(paper.width() * pixelsPerTwip), int(paper.height() * pixelsPerTwip));
    const std::vector<BareText> texts = bareTexts(*probe, pixelsPerTwip);
    // Both lambdas paint into these same images, one per probe page, so each side pays for the
    // same pixel count.
    std::vector<QImage> images(size_t(pageCount), QImage(imageSize, QImage::Format_ARGB32_Premultiplied));

    long long painted = 0;
    auto ours = [&] {
        auto report = testResults(picture, rows);
        report->run();
        for (int p = 0; p < report->pageCount(); ++p) {
            // The modulo keeps the index in range if a fresh run lays out more pages than the
            // probe did.
            QImage& image = images[size_t(p) % images.size()];
            image.fill(Qt::white);
            QPainter painter(&image);
            report->pages()[size_t(p)].paint(painter, QRectF(image.rect()));
        }
        // The painted count feeds the exit status, so the report's drawing counts as needed work.
        painted += report->pageCount();
    };
    auto bare = [&] {
        for (int p = 0; p < pageCount; ++p) {
            QImage& image = images[size_t(p)];
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setPen(Qt::black);
            for (const BareText& t : texts) {
                // Each page scans the whole text list and keeps only its own entries. The floor
                // therefore pays a scan of pageCount × texts.
                if (t.page != p) continue;
                painter.setFont(t.font);
                painter.drawText(t.rect, t.flags, t.text);
            }
        }
    };

    // Many short pairs, taken in turns, so a busy moment of the machine weighs on both sides alike.
    constexpr int pairs = 150;
    // Pairs of ours and bare alternate, and the medians of each side are compared.
    const bench::PairedMedians medians = bench::alternatingPairs(10, pairs, ours, bare);
    const double oursMedian = medians.ours;
    const double bareMedian = medians.floor;
    std::fprintf(stderr,
                 "report_compose: %d rows on %d pages, %d texts; report %.0f us, bare drawing %.0f us "
                 "(medians of %d runs)\n",
                 kRows, pageCount, int(texts.size()), oursMedian, bareMedian, pairs);
    std::printf("ratio report_compose %.2f 2\n", oursMedian / bareMedian);
    // The exit status is 1 if the report side never painted a page.
    return painted > 0 ? 0 : 1;
}
