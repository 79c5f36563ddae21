/*
 * Fills a fresh SQLite file through prepared statements that are bound, stepped and reset once per
 * row. It writes the licensing and setting rows, then the glossary, then each category's topic,
 * its references, their questions and each question's choices, with every child row taking its
 * parent's ID from sqlite3_last_insert_rowid. A single ok flag chains every step, so the first
 * failure skips the remaining inserts and the commit. termName names both the glossary rows and
 * the {…} marks put into the texts, so every mark matches a stored term.
 * writeSyntheticProgramFolder writes the ini file first and then the bank beside it.
 */
#pragma once

// A large synthetic question bank for the benchmarks: six national categories (one of 3,000 questions, the others
// 3,500 each: 20,500 in all), ten references each, four choices with explanations per question and 2,000 glossary
// terms, with glossary marks in the questions and choices. Every question is in the pool, numbered within its
// category, and the settings row is that of a finished setup. Written with the SQLite C API in one transaction.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <sqlite3.h>

#include "storage/Schema.h"

namespace bench {

struct SyntheticCategory
{
    const char* name;
    int questions;
};

// Topics are inserted in this order; the counts sum to 5 × 3,500 + 3,000 = 20,500.
inline constexpr SyntheticCategory kSyntheticCategories[6] = {
    {"Property Ownership", 3500},   {"Owner's Rights and Duties", 3500}, {"Valuation and Finance", 3000},
    {"Contracts and Agency", 3500}, {"Transfer of Title", 3500},         {"State License Law", 3500}};
// Glossary rows are made for indices 0 .. kGlossaryTerms-1, and questions draw their marks from
// the same range, so each mark names a stored term.
inline constexpr int kGlossaryTerms = 2000;
// Choices per question, labelled by the four-entry labels array in writeSyntheticBank; the correct
// answer is drawn from the same range.
inline constexpr int kChoices = 4;

// One-based and zero-padded to four digits: 0 gives "term 0001" and 1999 gives "term 2000", so the
// names sort as text in numeric order.
inline QByteArray termName(int i)
{
    return QByteArray("term ") + QByteArray::number(i + 1).rightJustified(4, '0');
}

// Runs one statement without reading results; on failure it prints the SQL with SQLite's message,
// or "?" when there is none, frees that message and returns false, so callers can chain it with
// &&.
inline bool execSql(sqlite3* db, const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, message ? message : "?");
        sqlite3_free(message);
        return false;
    }
    return true;
}

// Writes the bank to `path` (encrypted with `password` unless it is empty).
inline bool writeSyntheticBank(const QString& path, const QByteArray& password)
{
    // Starts from no file, so the schema is created on an empty database rather than added to an
    // old one.
    QFile::remove(path);
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) return false;
    // The key is set straight after opening, before any statement touches the file; with an empty
    // password the bank stays unencrypted.
    if (!password.isEmpty()) sqlite3_key(db, password.constData(), password.size());
    QString error;
    bool ok = storage::createSchema(db, {QStringLiteral("Brisden"), QStringLiteral("Orvane")}, &error);
    if (!ok) std::fprintf(stderr, "%s\n", qPrintable(error));
    // Every insert up to COMMIT runs in one transaction rather than committing each of the tens of
    // thousands of rows on its own.
    ok = ok && execSql(db, "BEGIN");
    ok = ok && execSql(db, "INSERT INTO Licensing (ID, StateID, TestingServiceID, IsSalesperson, AppCaption, "
                           "NumericQuestionsYN, LastQuestionID) VALUES (1, 28, 2, 1, 'Velloran Orvane Real Estate "
                           "Salesperson', 0, 0)");
    ok = ok && execSql(db, "INSERT INTO Setting (ID, SettingValue) VALUES (13, '2026-12-01')");

    // A fixed seed makes the drawn terms and correct answers the same on every run, so each
    // benchmark measures the same bank.
    QRandomGenerator random(20261216);
    sqlite3_stmt* term = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO GlossaryTerm (Term, Definition) VALUES (?, ?)", -1, &term,
                                  nullptr) == SQLITE_OK;
    // Each pass overwrites ok with its own step's result, and the loop condition stops at the
    // first failed insert.
    for (int i = 0; ok && i < kGlossaryTerms; ++i) {
        const QByteArray name = termName(i);
        const QByteArray definition =
            QByteArray("The meaning of ") + name +
            ": a word of the real estate trade that this definition explains in a sentence or "
            "two, as the glossary of the bank does for every marked term.";
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because name and
        // definition are destroyed at the end of each pass.
        sqlite3_bind_text(term, 1, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(term, 2, definition.constData(), -1, SQLITE_TRANSIENT);
        ok = sqlite3_step(term) == SQLITE_DONE;
        sqlite3_reset(term);
    }
    sqlite3_finalize(term);

    sqlite3_stmt* topic = nullptr;
    sqlite3_stmt* reference = nullptr;
    sqlite3_stmt* question = nullptr;
    sqlite3_stmt* choice = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO Topic (TopicName, TopicType, StateID) VALUES (?, 1, 0)", -1, &topic,
                                  nullptr) == SQLITE_OK;
    ok = ok &&
         sqlite3_prepare_v2(db, "INSERT INTO Reference (TopicID, ReferenceName, ReferenceSection) VALUES (?, ?, ?)", -1,
                            &reference, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_prepare_v2(db,
                                  "INSERT INTO Question (ReferenceID, QuestionNo, QuestionText, CorrectAnswer, "
                                  "PracticeQuestionYN, IsOrvaneSalesperson) VALUES (?, ?, ?, ?, 1, 1)",
                                  -1, &question, nullptr) == SQLITE_OK;
    ok = ok && sqlite3_prepare_v2(db,
                                  "INSERT INTO Broker_Answers (QuestionID, AnswerNo, AnswerText, ExplanationText) "
                                  "VALUES (?, ?, ?, ?)",
                                  -1, &choice, nullptr) == SQLITE_OK;
    const char* const labels[4] = {"A", "B", "C", "D"};
    for (const SyntheticCategory& category : kSyntheticCategories) {
        if (!ok) break;
        // SQLITE_STATIC suffices here because category names are string literals that outlive the
        // statement.
        sqlite3_bind_text(topic, 1, category.name, -1, SQLITE_STATIC);
        ok = sqlite3_step(topic) == SQLITE_DONE;
        sqlite3_reset(topic);
        // Read right after the topic's step and before any other insert, so the references receive
        // this topic's ID.
        const sqlite3_int64 topicId = sqlite3_last_insert_rowid(db);
        const int references = 10;
        // Questions per reference, rounded up: 3,500 gives 350 and 3,000 gives 300, so ten
        // references cover the category exactly. The number < category.questions test caps the
        // last reference when a count does not divide by ten.
        const int perReference = (category.questions + references - 1) / references;
        int number = 0;
        for (int r = 0; ok && r < references; ++r) {
            const QByteArray name = QByteArray("Reference ") + QByteArray::number(r + 1).rightJustified(2, '0');
            const QByteArray section = QByteArray::number(r + 1) + ".1";
            sqlite3_bind_int64(reference, 1, topicId);
            sqlite3_bind_text(reference, 2, name.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(reference, 3, section.constData(), -1, SQLITE_TRANSIENT);
            ok = sqlite3_step(reference) == SQLITE_DONE;
            sqlite3_reset(reference);
            const sqlite3_int64 referenceId = sqlite3_last_insert_rowid(db);
            for (int q = 0; ok && q < perReference && number < category.questions; ++q) {
                ++number;
                // Two marks per question, drawn independently, so a and b can name the same term.
                const QByteArray a = termName(int(random.bounded(kGlossaryTerms)));
                const QByteArray b = termName(int(random.bounded(kGlossaryTerms)));
                const QByteArray text = QByteArray("Question ") + QByteArray::number(number) +
                                        ": a buyer and a seller meet over a {" + a +
                                        "} and the listing broker explains what the contract says about the "
                                        "property, its {" +
                                        b + "} and the closing date. Which of these statements is correct?";
                // Index into labels; the stored CorrectAnswer is the letter, and only this
                // choice's explanation starts with "Correct.".
                const int correct = int(random.bounded(kChoices));
                sqlite3_bind_int64(question, 1, referenceId);
                sqlite3_bind_int(question, 2, number);
                sqlite3_bind_text(question, 3, text.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(question, 4, labels[correct], -1, SQLITE_STATIC);
                ok = sqlite3_step(question) == SQLITE_DONE;
                sqlite3_reset(question);
                const sqlite3_int64 questionId = sqlite3_last_insert_rowid(db);
                for (int c = 0; ok && c < kChoices; ++c) {
                    // Only choice B (c == 1) carries a mark, reusing the question's first term a.
                    const QByteArray mark = c == 1 ? QByteArray(" under the {") + a + "}" : QByteArray();
                    const QByteArray answer = QByteArray("The buyer may rely on the statement of choice ") + labels[c] +
                                              mark + " as the contract is written";
                    const QByteArray why = QByteArray(c == correct ? "Correct. " : "Incorrect. ") +
                                           "This explanation tells why choice " + labels[c] +
                                           " is or is not the answer, in the two or three sentences an explanation of "
                                           "the bank usually takes, so that the reader learns the rule behind it.";
                    sqlite3_bind_int64(choice, 1, questionId);
                    sqlite3_bind_int(choice, 2, c + 1);
                    sqlite3_bind_text(choice, 3, answer.constData(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_text(choice, 4, why.constData(), -1, SQLITE_TRANSIENT);
                    ok = sqlite3_step(choice) == SQLITE_DONE;
                    sqlite3_reset(choice);
                }
            }
        }
    }
    // Finalize also runs after a failed prepare, where the handle is still null and the call does
    // nothing.
    sqlite3_finalize(topic);
    sqlite3_finalize(reference);
    sqlite3_finalize(question);
    sqlite3_finalize(choice);
    // The statistics setup takes when it marks the pool, and no others.
    ok = ok && execSql(db, "COMMIT") && storage::refreshPoolStatistics(db, &error);
    sqlite3_close(db);
    return ok;
}

// A program folder for the bank: Velloran.ini with the password, and Velloran.db.
inline bool writeSyntheticProgramFolder(const QString& folder, const QByteArray& password)
{
    QFile ini(QDir(folder).filePath(QStringLiteral("Velloran.ini")));
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    ini.write("[Database]\nPassword=" + password +
              "\n\n[About]\nSupportEmail=bench@velloran.example\n\n[Programs]\nCalculator=true\n"
              "DefinitionsPage=Definitions/Velloran Definitions.htm\n");
    ini.close();
    return writeSyntheticBank(QDir(folder).filePath(QStringLiteral("Velloran.db")), password);
}

} // namespace bench
