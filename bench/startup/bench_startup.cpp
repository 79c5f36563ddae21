// Start-up: from process start to the main window shown (its first paint), and to the landing window (setup,
// resume prompt or home page) painted, Velloran against a bare Qt program that shows an empty MDI main window;
// alternating runs, medians compared. Prints "ratio startup <measured> 1.2" and "ratio startup_landing ... 1.5".
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Run
{
    double shown = 0;
    double landing = 0;
};

Run runOnce(const QString& program, const QStringList& args)
{
    Run run;
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    while (p.state() != QProcess::NotRunning || p.canReadLine()) {
        if (!p.canReadLine() && !p.waitForReadyRead(30000)) break;
        while (p.canReadLine()) {
            const QByteArray line = p.readLine().trimmed();
            const double ms = double(t.nsecsElapsed()) / 1e6;
            if (line == "shown" && run.shown == 0)
                run.shown = ms;
            else if (line == "landing")
                run.landing = ms;
        }
    }
    p.waitForFinished(30000);
    return run;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QString dir = QCoreApplication::applicationDirPath();
    const QString programFolder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(VELLORAN_PROGRAM_DIR);
    const QString appExe = dir + QStringLiteral("/startup_app");
    const QString bareExe = dir + QStringLiteral("/startup_bare");
    const int runs = 15;
    runOnce(appExe, {programFolder});
    runOnce(bareExe, {});
    std::vector<double> shown, landing, floor;
    for (int i = 0; i < runs; ++i) {
        const Run ours = runOnce(appExe, {programFolder});
        shown.push_back(ours.shown);
        landing.push_back(ours.landing);
        floor.push_back(runOnce(bareExe, {}).shown);
    }
    const double a = median(shown), b = median(floor);
    std::fprintf(stderr,
                 "startup: main window shown after %.1f ms (bare Qt %.1f ms), landing window after %.1f ms "
                 "(medians of %d)\n",
                 a, b, median(landing), runs);
    std::printf("ratio startup %.2f 1.2\n", a / b);
    std::printf("ratio startup_landing %.2f 1.5\n", median(landing) / b);
    return 0;
}
