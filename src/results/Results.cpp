#include "results/Results.h"

#include <algorithm>
#include <limits>

#include "forms/Module1.h"
#include "platform/MsgBox.h"
#include "storage/Connection.h"
#include "storage/Recordset.h"

using namespace Module1;

namespace Results {

namespace {

const char* const kColumns[CountKinds] = {"CountQuestions", "CountAnswered", "CountCorrect", "CountMissed",
                                          "CountMarked"};

// The counters are 16-bit; a bank large enough to pass their range shows the largest count rather than a
// negative one.
int16_t clamped(int value)
{
    return int16_t(
        std::clamp(value, int(std::numeric_limits<int16_t>::min()), int(std::numeric_limits<int16_t>::max())));
}

std::array<int16_t*, CountKinds> categoryCounters()
{
    return {&CatQuestions, &CatAnswered, &CatCorrect, &CatMissed, &CatMarked};
}

std::array<int16_t*, CountKinds> totalCounters()
{
    return {&TotalQuestions, &TotalAnswered, &TotalCorrect, &TotalMissed, &TotalMarked};
}

} // namespace

QString Query(bool testMode)
{
    return testMode ? QStringLiteral("SELECT * From Application_ResultsTest")
                    : QStringLiteral("SELECT * From Application_Results");
}

bool Gather(const std::function<void(const Row&)>& step, QString* error)
{
    storage::Connection cn;
    const bool opened = cn.open(DbConnectString, error);
    for (int16_t* c : categoryCounters())
        *c = 0;
    for (int16_t* c : totalCounters())
        *c = 0;
    if (!opened) return false;
    storage::Recordset rs;
    if (!rs.open(cn, Query(TestMode), error)) return false;
    const auto totals = totalCounters();
    Row row;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        row.topicName = rs.value(QStringLiteral("TopicName")).toString();
        for (int k = 0; k < CountKinds; ++k) {
            const QVariant v = rs.value(QLatin1String(kColumns[k]));
            row.counts[k] = v.isNull() ? std::nullopt : std::optional<int>(v.toInt());
        }
        if (step) step(row);
        for (int k = 0; k < CountKinds; ++k)
            if (row.counts[k]) *totals[k] = clamped(*totals[k] + *row.counts[k]);
    }
    rs.close();
    return true;
}

void CopyTo(const Row& row, Counts& counts)
{
    for (int k = 0; k < CountKinds; ++k)
        if (row.counts[k]) counts[k] = clamped(*row.counts[k]);
}

void CopyToCategory(const Row& row)
{
    const auto cat = categoryCounters();
    for (int k = 0; k < CountKinds; ++k)
        if (row.counts[k]) *cat[k] = clamped(*row.counts[k]);
}

void SetCategoryCounters(const Counts& counts)
{
    const auto cat = categoryCounters();
    for (int k = 0; k < CountKinds; ++k)
        *cat[k] = counts[k];
}

bool GatherOrReport(const std::function<void(const Row&)>& step)
{
    QString error;
    if (Gather(step, &error)) return true;
    platform::MsgBox(QStringLiteral("Your results cannot be read: %1.").arg(error), platform::Buttons::OK,
                     platform::Icon::Critical, QStringLiteral("Attention"));
    return false;
}

} // namespace Results
