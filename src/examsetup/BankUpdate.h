#pragma once

#include <QString>

#include "storage/Connection.h"

// A newer question bank (a program update) replaces the user's bank without losing the user's progress.
namespace BankUpdate {

struct Summary
{
    int questionsCarried = 0; // questions whose answers, marks or saved copies came over
    int questionsLeft = 0;    // questions with progress that the new bank no longer holds
    int choicesLeft = 0;      // simulation selections whose choice the new bank no longer holds
    int testsCarried = 0;     // graded tests
    bool testDropped = false; // the practice test in progress had a question the new bank lacks
};

// Carries the progress of bank `from` into bank `to`, a fresh copy of the newer default bank, in one transaction on
// `to`; `from` is only read. Questions are found by their category and text, simulation choices by their question
// and text, so a revision may add, remove and reorder questions and choices: an answer follows its choice's text,
// and an answer whose choice is gone is dropped. Carried: the answers, marks and saved copies of every column that
// holds progress in both banks, the simulation selections and submissions, the graded tests, and the settings row
// with the exam set up again on the new bank's pool. A practice test in progress comes over only whole.
bool CarryProgress(const storage::ConnectString& from, const storage::ConnectString& to, Summary* summary = nullptr,
                   QString* error = nullptr);

} // namespace BankUpdate
