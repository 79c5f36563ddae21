// A seeded mutation fuzzer for the RTF reader and RichTextBox, built with AddressSanitizer and
// UndefinedBehaviorSanitizer by fuzz/run. Usage: fuzz_richtext <seed folder> <documents> <random seed> <out folder>
// Each document is read into a QTextDocument, set into a box, laid out, selected in and now and then painted.
// Prints "documents <N> hangs <H>"; a document that takes longer than a second of processor time is kept in the
// out folder as a hang (processor time, not the clock: on a machine busy with other work a document that merely
// waited for the processor is no hang), and the document being read when a sanitizer stops the program is kept
// there as the crash.

#include "platform/RichTextBox.h"
#include "platform/RtfReader.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTextDocument>

#include <sanitizer/common_interface_defs.h>

#include <cstdio>
#include <ctime>
#include <vector>

namespace {

QString current;
QString outFolder;

void keepCurrent(const QString& name)
{
    QFile file(QDir(outFolder).filePath(name));
    if (file.open(QIODevice::WriteOnly)) file.write(current.toUtf8());
}

// Qt's notes about fonts (a script no font covers) would flood the log.
void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// The first text in a script makes Qt search every font for one that covers it, once per process (about 0.2 s
// each, several times that under the sanitizers): done before the clock runs, so that no document is charged it.
void warmUpFonts(platform::RichTextBox& box)
{
    QString text;
    for (char16_t c = 0x20; c < 0x3000; ++c)
        if (c != '\\' && c != '{' && c != '}' && !QChar::isSurrogate(c)) text += QChar(c);
    for (const char* style : {"", "\\b ", "\\i ", "\\b\\i ", "\\fs36 ", "\\fs10 "}) {
        box.setTextRTF(QStringLiteral("{\\rtf1 ") + QLatin1String(style) + text + QLatin1Char('}'));
        box.document()->documentLayout()->documentSize();
        box.grab();
    }
}

void onDeath()
{
    keepCurrent(QStringLiteral("crash-%1.rtf").arg(QCoreApplication::applicationPid()));
}

const QStringList pieces = {
    "{", "}", "\\", "\\b", "\\b0", "\\i", "\\ul", "\\ulnone", "\\strike", "\\cf1", "\\cf2", "\\cf", "\\cf-1",
    "\\fs36", "\\fs", "\\fs0", "\\qc", "\\qr", "\\ql", "\\qj", "\\fi-1100", "\\li1100", "\\ri99999", "\\sb200",
    "\\sa-5", "\\par", "\\pard", "\\plain", "\\line", "\\tab", "\\u9608?", "\\u9675?", "\\u-1?", "\\u65535",
    "\\u", "\\uc0", "\\uc9", "\\'e9", "\\'", "\\'g", "\\~", "\\-", "\\_", "\\*", "{\\*\\generator x;}",
    "{\\fonttbl{\\f0 Arial;}}", "{\\colortbl ;\\red51\\green102\\blue255;}", "\\red300", ";", " ", "text",
    "\r\n", QString(QChar(0x00AD)), "\\bin5", "\\bin99999999999", "\\fs99999999999", "\\li-2147483648",
    "\\zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz12", "<<IndentValue>>", QString(QChar(0xD800)),
    QString(QChar(0xDC00)), QString(QChar(0)), QString(QChar(0x202E)), QString(QChar(0x0301)), "\\\\", "\\{",
    "\\}", "{\\pict garbage}", "{\\info{\\title t}}", "\\emdash", "\\endash", "\\bullet", "\\lquote",
    "\\rdblquote",
};

QString mutate(QRandomGenerator& random, const std::vector<QString>& seeds)
{
    QString doc = seeds[random.bounded(int(seeds.size()))];
    const int count = random.bounded(1, 9);
    for (int i = 0; i < count; ++i) {
        const int at = doc.isEmpty() ? 0 : random.bounded(int(doc.size()) + 1);
        switch (random.bounded(9)) {
        case 0: // a character changed
            if (!doc.isEmpty()) doc[std::min<int>(at, doc.size() - 1)] = QChar(char16_t(random.bounded(1, 0x3000)));
            break;
        case 1: // a piece inserted
        case 2:
            doc.insert(at, pieces[random.bounded(pieces.size())]);
            break;
        case 3: // a stretch removed
            doc.remove(at, random.bounded(1, 64));
            break;
        case 4: { // a stretch repeated
            const QString stretch = doc.mid(at, random.bounded(1, 32));
            doc.insert(at, stretch.repeated(random.bounded(1, 40)));
            break;
        }
        case 5: // cut short
            doc.truncate(at);
            break;
        case 6: { // spliced with another seed
            const QString& other = seeds[random.bounded(int(seeds.size()))];
            const int from = other.isEmpty() ? 0 : random.bounded(int(other.size()));
            doc.insert(at, other.mid(from, random.bounded(1, 400)));
            break;
        }
        case 7: // a brace or backslash flipped
            if (!doc.isEmpty()) {
                const int p = std::min<int>(at, doc.size() - 1);
                const QChar c = doc.at(p);
                doc[p] = c == '{' ? QChar('}') : c == '}' ? QChar('{') : c == '\\' ? QChar('x') : QChar('\\');
            }
            break;
        default: // now and then something large: deep nesting, long runs, many format changes
            if (random.bounded(20) == 0) {
                const int n = random.bounded(100, 20000);
                switch (random.bounded(4)) {
                case 0: doc.insert(at, QString(n, QLatin1Char('{'))); break;
                case 1: doc.insert(at, QString(n, QLatin1Char('x'))); break;
                case 2: doc.insert(at, QStringLiteral("\\b a\\b0 b").repeated(n / 8)); break;
                default: doc.insert(at, QStringLiteral("\\par ").repeated(n / 5)); break;
                }
            }
            break;
        }
    }
    return doc;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    qInstallMessageHandler(quiet);
    if (argc > 2 && QByteArray(argv[1]) == "--replay") {
        platform::RichTextBox box;
        box.resize(400, 300);
        box.show();
        warmUpFonts(box);
        for (int i = 2; i < argc; ++i) {
            QFile file(QString::fromLocal8Bit(argv[i]));
            if (!file.open(QIODevice::ReadOnly)) continue;
            current = QString::fromUtf8(file.readAll());
            QElapsedTimer timer;
            timer.start();
            box.setTextRTF(current);
            box.document()->documentLayout()->documentSize();
            box.grab();
            std::printf("%s %lld ms\n", argv[i], static_cast<long long>(timer.elapsed()));
        }
        return 0;
    }
    if (argc < 5) {
        std::fprintf(stderr, "usage: fuzz_richtext <seed folder> <documents> <random seed> <out folder>\n");
        return 2;
    }
    const QDir seedDir(QString::fromLocal8Bit(argv[1]));
    const long long documents = QByteArray(argv[2]).toLongLong();
    QRandomGenerator random(QByteArray(argv[3]).toUInt());
    outFolder = QString::fromLocal8Bit(argv[4]);
    QDir().mkpath(outFolder);
    __sanitizer_set_death_callback(onDeath);

    std::vector<QString> seeds;
    for (const QString& name : seedDir.entryList(QDir::Files, QDir::Name)) {
        QFile file(seedDir.filePath(name));
        if (file.open(QIODevice::ReadOnly)) seeds.push_back(QString::fromUtf8(file.readAll()));
    }
    if (seeds.empty()) seeds.push_back(QStringLiteral("{\\rtf1 text\\par}"));

    platform::RichTextBox box;
    box.resize(400, 300);
    box.show();
    warmUpFonts(box);
    QTextDocument doc;
    long long hangs = 0;
    auto cpuMs = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    };
    for (long long n = 0; n < documents; ++n) {
        current = mutate(random, seeds);
        const double started = cpuMs();
        platform::readRtf(current, &doc);
        box.setTextRTF(current);
        box.document()->documentLayout()->documentSize();
        const int size = int(box.text().size());
        box.setSelStart(size > 0 ? int(random.bounded(size)) : 0);
        box.span(QString(QChar(0x00AD)), false, true);
        box.span(QString(QChar(0x00AD)), true, true);
        box.selColor();
        box.selUnderline();
        box.selText();
        if (n % 200 == 0) box.grab();
        if (cpuMs() - started > 1000) {
            ++hangs;
            keepCurrent(QStringLiteral("hang-%1-%2.rtf").arg(argv[3]).arg(n));
        }
    }
    std::printf("documents %lld hangs %lld\n", documents, hangs);
    return 0;
}
