// Composing the result report of a simulation with 8 scenarios of 8 choices (title lines, per scenario its text,
// 8 choice rows with letter, text, explanation, tick or cross and points, and its totals, then the simulation's
// totals): the report built, its rows laid out into pages and every page painted to an image. Against the floor of
// drawing the same texts with QPainter, at the same places and in the same fonts, onto as many images of the same
// size. Runs taken in turns, medians compared. Prints "ratio simulation_report <report / bare drawing> 2".

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchSupport.h"
#include "platform/Report.h"
#include "simulations/SimulationReports.h"

using namespace platform;

namespace {

constexpr int kScenarios = 8;
constexpr int kChoices = 8;

RowSet simulationRows()
{
    QVector<QVariantList> rows;
    for (int q = 0; q < kScenarios; ++q) {
        const QString scenario =
            QStringLiteral("Scenario %1: A buyer's agent learns that the seller's broker has received a second offer "
                           "on the listed farm after the buyer's offer was presented. What should the agent do?")
                .arg(q + 1);
        for (int c = 0; c < kChoices; ++c) {
            const int points = (c * 3 + q) % 5 - 2; // -2 .. 2
            rows << QVariantList{QStringLiteral("Managing a Sales Office"),
                                 QStringLiteral("Case 1: The Second Offer"),
                                 scenario,
                                 q + 1,
                                 c + 1,
                                 QStringLiteral("Choice %1: tell the buyer at once, in writing, and note the time the "
                                                "news was received in the transaction file")
                                     .arg(c + 1),
                                 QStringLiteral("The agent owes the buyer prompt disclosure of material facts that "
                                                "affect the buyer's position in the negotiation (%1).")
                                     .arg(c + 1),
                                 (c + q) % 3 == 0 ? 1 : 0,
                                 points};
        }
    }
    return RowSet({"TopicName", "ReferenceName", "QuestionText", "ID", "AnswerNo", "AnswerText", "ExplanationText",
                   "UserSelected", "PointValue"},
                  rows);
}

std::unique_ptr<ARSimulationResults> simulationReport(const RowSet& rows)
{
    auto report = std::make_unique<ARSimulationResults>();
    report->control(QStringLiteral("Label2"))->text = QStringLiteral("Simulation Results");
    report->control(QStringLiteral("lblCategorySimulation"))->text =
        QStringLiteral("Managing a Sales Office - Case 1: The Second Offer");
    report->setRows(rows);
    return report;
}

// One text of the floor: where it goes on which page, in an ordinary point-size font.
struct BareText
{
    int page;
    QRectF rect; // pixels
    QFont font;
    QColor color;
    int flags;
    QString text;
};

std::vector<BareText> bareTexts(const Report& report, double pixelsPerTwip)
{
    std::vector<BareText> texts;
    for (int p = 0; p < report.pageCount(); ++p)
        for (const ReportItem& item : report.pages()[size_t(p)].items) {
            if (item.kind != ReportItem::Kind::Text || item.text.isEmpty()) continue;
            QFont font(item.font.family());
            font.setPointSizeF(item.font.pixelSize() / 20.0);
            font.setBold(item.font.bold());
            const QRectF rect(item.rect.topLeft() * pixelsPerTwip, item.rect.size() * pixelsPerTwip);
            texts.push_back({p, rect, font, item.foreColor, item.textFlags, item.text});
        }
    return texts;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const RowSet rows = simulationRows();

    auto probe = simulationReport(rows);
    if (!probe->run() || probe->pageCount() == 0) {
        std::fprintf(stderr, "simulation_report: the report does not lay out\n");
        return 1;
    }
    const int pageCount = probe->pageCount();
    const QSize paper = probe->pages()[0].size;
    const double pixelsPerTwip = 1.0 / 15; // 96 dpi
    const QSize imageSize(int(paper.width() * pixelsPerTwip), int(paper.height() * pixelsPerTwip));
    const std::vector<BareText> texts = bareTexts(*probe, pixelsPerTwip);
    std::vector<QImage> images(size_t(pageCount), QImage(imageSize, QImage::Format_ARGB32_Premultiplied));

    long long painted = 0;
    auto ours = [&] {
        auto report = simulationReport(rows);
        report->run();
        for (int p = 0; p < report->pageCount(); ++p) {
            QImage& image = images[size_t(p) % images.size()];
            image.fill(Qt::white);
            QPainter painter(&image);
            report->pages()[size_t(p)].paint(painter, QRectF(image.rect()));
        }
        painted += report->pageCount();
    };
    auto bare = [&] {
        for (int p = 0; p < pageCount; ++p) {
            QImage& image = images[size_t(p)];
            image.fill(Qt::white);
            QPainter painter(&image);
            for (const BareText& t : texts) {
                if (t.page != p) continue;
                painter.setPen(t.color);
                painter.setFont(t.font);
                painter.drawText(t.rect, t.flags, t.text);
            }
        }
    };

    // Many short pairs, taken in turns, so a busy moment of the machine weighs on both sides alike.
    constexpr int pairs = 60;
    const bench::PairedMedians medians = bench::alternatingPairs(5, pairs, ours, bare);
    const double oursMedian = medians.ours;
    const double bareMedian = medians.floor;
    std::fprintf(stderr,
                 "simulation_report: %d scenarios of %d choices on %d pages, %d texts; report %.0f us, bare drawing "
                 "%.0f us (medians of %d runs)\n",
                 kScenarios, kChoices, pageCount, int(texts.size()), oursMedian, bareMedian, pairs);
    std::printf("ratio simulation_report %.2f 2\n", oursMedian / bareMedian);
    return painted > 0 ? 0 : 1;
}
