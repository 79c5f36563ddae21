#include "progress/ScoreTrendChart.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace {

const char kModule[] = "libvelloran_trendchart.so";
const char kEntry[] = "velloranCreateScoreTrendChart";

QStringList& overriddenCandidates()
{
    static QStringList files;
    return files;
}

} // namespace

QStringList ScoreTrendChart::moduleCandidates()
{
    if (!overriddenCandidates().isEmpty()) return overriddenCandidates();
    // A bare name last: the library search path, or the module already loaded (a test links it).
    return {QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("modules/") + QLatin1String(kModule)),
            QLatin1String(kModule)};
}

void ScoreTrendChart::setModuleCandidates(const QStringList& files)
{
    overriddenCandidates() = files;
}

ScoreTrendChart* ScoreTrendChart::create(QWidget* parent, QString* error)
{
    // The usual module's entry point is kept once found; candidates set by a test are tried each time.
    static Create found = nullptr;
    const bool usual = overriddenCandidates().isEmpty();
    Create entry = usual ? found : nullptr;
    QStringList failures;
    if (!entry) {
        for (const QString& file : moduleCandidates()) {
            // Loaded for good: a chart's code must stay while any chart lives.
            QLibrary module(file);
            if (!module.load()) {
                failures << module.errorString();
                continue;
            }
            entry = reinterpret_cast<Create>(module.resolve(kEntry));
            if (entry) break;
            failures << module.errorString();
        }
        if (usual) found = entry;
    }
    if (!entry) {
        if (error)
            *error = QStringLiteral("the chart module %1 cannot be loaded (%2)")
                         .arg(QLatin1String(kModule), failures.join(QStringLiteral("; ")));
        return nullptr;
    }
    return entry(parent);
}
