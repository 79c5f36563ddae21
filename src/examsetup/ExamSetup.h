#pragma once

#include <QString>
#include <QVector>
#include <optional>

namespace storage {
class Connection;
class Recordset;
} // namespace storage

// The exam setup: which exam a state's candidate sits, the question pool of that exam, and storing the choice.
// The setup window, the start-up and the tests all go through here.
namespace ExamSetup {

// One row of the setup's state list: an active state of an active testing service.
struct StateExam
{
    int stateId = 0;
    QString stateName;
    bool hasSalesperson = false;
    QString salespersonName; // the state's name for the salesperson's licence
    bool hasBroker = false;
    QString brokerName;
    int testingServiceId = 0;
    QString tsName;
    bool numericQuestions = false; // the service numbers its answer choices
};

// The setup's state list, ordered by state name ("--" included, as the table holds it).
QString StateListSql();
// The current row of a recordset of that list.
StateExam StateFromRow(const storage::Recordset& rs);
// The states of that list. False with an error text when the bank cannot be read.
bool ReadStates(storage::Connection& cn, QVector<StateExam>* states, QString* error = nullptr);
// The state named `stateName` (letter case ignored), if the list has it.
std::optional<StateExam> FindState(storage::Connection& cn, const QString& stateName, QString* error = nullptr);

// The question-pool query of a state's exam: the national questions flagged for the service's exam, and the
// state's own questions. Empty when the service's name cannot name a column of the bank.
QString QuestionPoolSql(const QString& tsName, bool salesperson, int stateId);
// Whether a stored pool query is that of the "Orvane" broker's exam (the exam with simulations).
bool IsOrvaneBrokerPool(const QString& pool);
// "Velloran <service> Real Estate <licence name>".
QString Caption(const StateExam& state, bool salesperson);

// What Store wrote, for the caller's globals and caption.
struct Stored
{
    QString caption;
    bool numericQuestions = false;
    bool orvaneBrokerExam = false;
    int poolSize = 0;
};

// Stores the exam in the settings row (which must exist) and marks and numbers the pool: PracticeQuestionYN,
// QuestionNo from 1 per category (per case in a simulation), and for a numbering service each letter answer as its
// number. All of it in one transaction (or as one part of the caller's): on any failure nothing is changed and the
// error text says why.
std::optional<Stored> Store(storage::Connection& cn, const StateExam& state, bool salesperson,
                            QString* error = nullptr);

} // namespace ExamSetup
