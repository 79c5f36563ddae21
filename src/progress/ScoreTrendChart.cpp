#include "progress/ScoreTrendChart.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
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
            if (QDir::isAbsolutePath(file) && !QFileInfo::exists(file)) {
                failures << QStringLiteral("%1 is missing").arg(QDir::toNativeSeparators(file));
                continue;
            }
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
        // What went wrong with the first place looked in: the others only find a module linked in beforehand.
        if (error) *error = failures.value(0, QStringLiteral("the chart module cannot be loaded"));
        return nullptr;
    }
    return entry(parent);
}
