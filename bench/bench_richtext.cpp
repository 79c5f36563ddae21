// Setting a question's RTF into a RichTextBox and laying it out, against QTextDocument::setHtml of the same
// content and the same layout. Prints "ratio richtext <ours / Qt's HTML> 1.5" (median of several runs).
// Then sets and lays out a document of one megabyte against one of 100 KB with the same paragraphs (one word
// without a space, one paragraph with the bold switched at every character), and prints
// "ratio richtext_large <1 MB / (10 x 100 KB)> 1.5": the time must stay linear in the text's size.

#include "BenchSupport.h"
#include "platform/RichTextBox.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QChar softHyphen(0x00AD);

// A question the way the question window writes it: glossary terms between braces become blue underlined spans
// between soft hyphens.
const char* const question =
    "A {listing broker} has an {exclusive right to sell} agreement with a seller whose home has been on the market "
    "for four months. The seller tells the broker that the roof leaked during a storm last spring, that the leak was "
    "patched by a handyman, and that the seller would prefer that buyers not be told because the ceiling stain has "
    "been painted over. A {buyer's agent} shows the property and asks directly whether there have been any water "
    "problems. Under the broker's {fiduciary duties} to the seller and the duty of honesty owed to every party, and "
    "considering the state's {seller disclosure} requirements for known {material defects}, which of the following "
    "best describes what the listing broker must do? Assume that the listing agreement contains no special "
    "instructions about disclosure, that the seller has already completed the disclosure form without mentioning "
    "the leak, and that the buyer has not yet made an offer. Also assume that the broker personally saw the stain "
    "before it was painted and discussed the repair with the handyman, so the broker has actual knowledge of the "
    "defect rather than a mere suspicion. The {earnest money} deposit, the {contingency} periods and the "
    "{closing} date are not in question here; only the broker's obligations concerning what to say to the buyer's "
    "agent and what to tell the seller about the incomplete form are being asked about.";

QString questionRtf()
{
    QString text = QString::fromUtf8(question);
    text.replace(QLatin1Char('{'), QStringLiteral("\\cf1\\ul ") + softHyphen);
    text.replace(QLatin1Char('}'), softHyphen + QStringLiteral("\\cf0\\ulnone "));
    return QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033\\deflangfe1033{\\fonttbl{\\f0\\fswiss\\fprq2"
                          "\\fcharset0 Arial;}}{\\colortbl ;\\red51\\green102\\blue255;}"
                          "{\\*\\generator Msftedit 5.41.15.1507;}\\viewkind4\\uc1\\pard\\f0\\fs36\\b Reference:\\b0  "
                          "Agency and Disclosure\\b     Your Answer: \\b0 B     \\b Correct Answer: \\b0 C\\par\\par"
                          "\\pard\\f0\\fs36\\b0 ") +
           text + QStringLiteral(" \\par\\par}");
}

QString questionHtml()
{
    QString text = QString::fromUtf8(question);
    text.replace(QLatin1Char('{'), QStringLiteral("<span style=\"color:#3366ff; text-decoration:underline\">&shy;"));
    text.replace(QLatin1Char('}'), QStringLiteral("&shy;</span>"));
    return QStringLiteral("<html><body style=\"font-family:Arial; font-size:18pt\"><p><b>Reference:</b> "
                          "Agency and Disclosure<b>&nbsp;&nbsp;&nbsp;&nbsp;Your Answer: </b>B&nbsp;&nbsp;&nbsp;&nbsp;"
                          "<b>Correct Answer: </b>C</p><p></p><p>") +
           text + QStringLiteral(" </p><p></p></body></html>");
}

// A document of about `bytes` of RTF made of the two kinds of paragraph the layout handles worst.
QString largeRtf(int bytes)
{
    return QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\\pard\\f0\\fs18 ") +
           QString(bytes / 2, QLatin1Char('x')) + QStringLiteral("\\par ") +
           QStringLiteral("\\b a\\b0 b").repeated(bytes / 20) + QStringLiteral("\\par}");
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString rtf = questionRtf();
    const QString html = questionHtml();

    platform::RichTextBox box;
    box.resize(760, 520);
    box.show();
    QApplication::processEvents();

    QTextDocument document;
    document.setDefaultFont(box.document()->defaultFont());
    document.setDocumentMargin(box.document()->documentMargin());
    document.setTextWidth(box.viewport()->width());

    auto ours = [&] {
        box.setTextRTF(rtf);
        box.document()->documentLayout()->documentSize();
    };
    auto theirs = [&] {
        document.setHtml(html);
        document.documentLayout()->documentSize();
    };

    constexpr int iterations = 40;
    constexpr int rounds = 15;
    bench::perRunMicros(iterations, ours);
    bench::perRunMicros(iterations, theirs);
    std::vector<double> oursTimes;
    std::vector<double> theirsTimes;
    for (int round = 0; round < rounds; ++round) {
        oursTimes.push_back(bench::perRunMicros(iterations, ours));
        theirsTimes.push_back(bench::perRunMicros(iterations, theirs));
    }
    const double oursMedian = bench::median(oursTimes);
    const double theirsMedian = bench::median(theirsTimes);
    std::fprintf(stderr, "richtext: %d characters of RTF, %lld of text; RichTextBox %.1f us, setHtml %.1f us\n",
                 int(rtf.size()), static_cast<long long>(box.text().size()), oursMedian, theirsMedian);
    std::printf("ratio richtext %.3f 1.0\n", oursMedian / theirsMedian);
    std::fflush(stdout);

    const QString small = largeRtf(100 * 1024);
    const QString large = largeRtf(1024 * 1024);
    auto layOut = [&](const QString& text) {
        return bench::perRunMicros(1, [&] {
            box.setTextRTF(text);
            box.document()->documentLayout()->documentSize();
        });
    };
    layOut(small);
    std::vector<double> smallTimes;
    for (int round = 0; round < 5; ++round)
        smallTimes.push_back(layOut(small));
    std::vector<double> largeTimes;
    for (int round = 0; round < 3; ++round)
        largeTimes.push_back(layOut(large));
    // The fastest of each: a shared machine only ever slows a run down.
    const double smallBest = *std::min_element(smallTimes.begin(), smallTimes.end());
    const double largeBest = *std::min_element(largeTimes.begin(), largeTimes.end());
    std::fprintf(stderr, "richtext_large: 100 KB in %.0f ms, 1 MB in %.0f ms\n", smallBest / 1000, largeBest / 1000);
    std::printf("ratio richtext_large %.3f 1.5\n", largeBest / (10 * smallBest));
    return 0;
}
