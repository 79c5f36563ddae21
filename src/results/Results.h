#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

// The walk that every window's GetResults shares: the practice or test results query, one row per category.
namespace Results {

enum Count { Questions, Answered, Correct, Missed, Marked };
inline constexpr int CountKinds = 5;

// Five counts as the results windows keep them (16-bit).
using Counts = std::array<int16_t, CountKinds>;

// One row of the results query. A Null count is absent.
struct Row
{
    QString topicName;
    std::array<std::optional<int>, CountKinds> counts;
};

// "SELECT * From Application_Results", or the test's results while a practice test is open.
QString Query(bool testMode);

// Resets the ten results counters, then reads the results query chosen by TestMode and, for each row, runs
// `step` and adds the row's non-Null counts to the total counters. Returns false when the query could not be read
// (the counters then stay 0) with the reason in *error: a walk that failed is not a bank without results.
bool Gather(const std::function<void(const Row&)>& step = {}, QString* error = nullptr);
// Gather, and when the results could not be read the user is told why ("Your results cannot be read: ..."):
// counts that could not be read are not zeros.
bool GatherOrReport(const std::function<void(const Row&)>& step = {});

// The row's non-Null counts copied into the category counters (CatQuestions ... CatMarked).
void CopyToCategory(const Row& row);
// The row's non-Null counts copied into `counts`.
void CopyTo(const Row& row, Counts& counts);
// The five category counters set from `counts`.
void SetCategoryCounters(const Counts& counts);

} // namespace Results
