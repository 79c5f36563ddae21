/*
 * Sets up an exam on a question bank: it lists active states with their testing services, builds
 * the SQL that selects an exam's question pool, and stores the choice. Store writes the state,
 * caption and pool into the Licensing row. It then walks the pool in sorted order, marking each
 * question as practice, numbering it and, for services with numeric questions, turning letter
 * answers into numbers. All of this runs inside a savepoint, so it can stand alone or nest in a
 * caller's transaction, as the bank update does. StateListSql's column aliases are the names
 * StateFromRow reads.
 */
#include "examsetup/ExamSetup.h"

#include <QRegularExpression>

#include "storage/Connection.h"
#include "storage/Recordset.h"
#include "storage/Schema.h"

namespace ExamSetup {

namespace {

// Checks whether the trimmed text parses as a number: " 3 " is numeric and "C" is not. An answer
// that is already numeric is therefore not converted twice.
bool isNumeric(const QVariant& value)
{
    bool ok = false;
    value.toString().trimmed().toDouble(&ok);
    return ok;
}

// A column name that may stand in SQL text as it is.
bool isPlainName(const QString& name)
{
    // Requires a letter, then only letters, digits or underscores, so no quote, space or bracket
    // can enter the query text.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

} // namespace

StateExam StateFromRow(const storage::Recordset& rs)
{
    StateExam s;
    // These names are the aliases and columns that StateListSql selects.
    s.stateId = rs.value(QStringLiteral("StateID")).toInt();
    s.stateName = rs.value(QStringLiteral("StateName")).toString();
    s.hasSalesperson = rs.value(QStringLiteral("IsSalesPerson")).toBool();
    s.salespersonName = rs.value(QStringLiteral("SalesPersonName")).toString();
    s.hasBroker = rs.value(QStringLiteral("IsBroker")).toBool();
    s.brokerName = rs.value(QStringLiteral("BrokerName")).toString();
    s.testingServiceId = rs.value(QStringLiteral("TestingServiceID")).toInt();
    s.tsName = rs.value(QStringLiteral("TSName")).toString();
    s.numericQuestions = rs.value(QStringLiteral("NumericQuestionsYN")).toBool();
    return s;
}

QString StateListSql()
{
    return QStringLiteral(
        "SELECT State.ID as StateID, State.StateName, State.IsSalesPerson, State.SalesPersonName, State.IsBroker, "
        "State.BrokerName, TestingService.ID as TestingServiceID, TestingService.TSName, "
        "TestingService.NumericQuestionsYN FROM TestingService INNER JOIN State ON TestingService.ID = "
        "State.TestingServiceID Where (((State.IsActive) = True) And ((TestingService.IsActive) = True)) ORDER BY "
        "State.StateName");
}

// *states is cleared only after the query opens, so a failure leaves it as it was.
bool ReadStates(storage::Connection& cn, QVector<StateExam>* states, QString* error)
{
    storage::Recordset rs;
    if (!rs.open(cn, StateListSql(), error)) return false;
    states->clear();
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        states->append(StateFromRow(rs));
    return true;
}

// Compares case-insensitively; the first match in state-name order wins.
std::optional<StateExam> FindState(storage::Connection& cn, const QString& stateName, QString* error)
{
    QVector<StateExam> states;
    if (!ReadStates(cn, &states, error)) return std::nullopt;
    for (const StateExam& s : states)
        if (s.stateName.compare(stateName, Qt::CaseInsensitive) == 0) return s;
    if (error) *error = QStringLiteral("No active state is named %1.").arg(stateName);
    return std::nullopt;
}

// The pool is the flagged questions of shared topics (StateID 0) plus every question of the
// state's own topics. It is sorted by topic, reference and question ID, which is the order
// storeAll numbers them in.
QString QuestionPoolSql(const QString& tsName, bool salesperson, int stateId)
{
    // The service's name becomes part of a column name: only a plain name may stand in the query.
    if (!isPlainName(tsName)) return QString();
    const QString column = storage::examFlagColumn(tsName, salesperson);
    return QStringLiteral("SELECT Topic.TopicType, Topic.TopicName, Reference.ReferenceName, Question.ID, "
                          "Question.PracticeQuestionYN, Question.QuestionNo, Question.CorrectAnswer FROM (Topic "
                          "INNER JOIN Reference ON Topic.ID = Reference.TopicID) INNER JOIN Question ON Reference.ID "
                          "= Question.ReferenceID Where (((Topic.StateID) = 0) And ((Question.") +
           column + QStringLiteral(") = Yes)) Or (((Topic.StateID) = ") + QString::number(stateId) +
           QStringLiteral(")) ORDER BY Topic.TopicName, Reference.ReferenceName, Question.ID");
}

// Judges a pool by its SQL text alone: it is true when the text contains the condition on
// Question.IsOrvaneBrokerQ in the form QuestionPoolSql writes its flag condition.
bool IsOrvaneBrokerPool(const QString& pool)
{
    return pool.contains(QStringLiteral("Question.IsOrvaneBrokerQ) = Yes"));
}

// Example: tsName "X" with salespersonName "Salesperson" gives "Velloran X Real Estate
// Salesperson".
QString Caption(const StateExam& state, bool salesperson)
{
    return QStringLiteral("Velloran ") + state.tsName + QStringLiteral(" ") + QStringLiteral("Real Estate ") +
           (salesperson ? state.salespersonName : state.brokerName);
}

namespace {

bool storeAll(storage::Connection& cn, const StateExam& state, bool salesperson, const QString& pool, Stored& out,
              QString* error)
{
    storage::Recordset settings;
    if (!settings.open(cn, QStringLiteral("Select * From Licensing"), error)) return false;
    // Only the first Licensing row is written, and a bank without one cannot hold an exam.
    if (settings.recordCount() == 0) {
        if (error) *error = QStringLiteral("The question bank has no settings row.");
        return false;
    }
    settings.moveFirst();
    out.caption = Caption(state, salesperson);
    out.numericQuestions = state.numericQuestions;
    out.orvaneBrokerExam = !salesperson && state.tsName == QLatin1String("Orvane");
    settings.setValue(QStringLiteral("IsSalesperson"), salesperson);
    settings.setValue(QStringLiteral("AppCaption"), out.caption);
    settings.setValue(QStringLiteral("StateID"), state.stateId);
    settings.setValue(QStringLiteral("TestingServiceID"), state.testingServiceId);
    settings.setValue(QStringLiteral("QuestionPool"), pool);
    settings.setValue(QStringLiteral("NumericQuestionsYN"), state.numericQuestions);
    if (!settings.update(error)) return false;

    storage::Recordset rs;
    if (!rs.open(cn, pool, error)) return false;
    QString lastTopic;
    QString lastReference;
    int number = 0;
    bool first = true;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const QString topic = rs.value(QStringLiteral("TopicName")).toString();
        const QString reference = rs.value(QStringLiteral("ReferenceName")).toString();
        const bool simulation = rs.value(QStringLiteral("TopicType")).toInt() == 2;
        // Numbering restarts at each new topic, and inside simulation topics (TopicType 2) at each
        // new reference. Topic T with rows a and b, then topic U with row c, gives 1, 2, 1.
        if (first || topic != lastTopic || (simulation && reference != lastReference)) number = 0;
        first = false;
        lastTopic = topic;
        lastReference = reference;
        rs.setValue(QStringLiteral("PracticeQuestionYN"), true);
        rs.setValue(QStringLiteral("QuestionNo"), ++number);
        if (state.numericQuestions) {
            const QVariant answer = rs.value(QStringLiteral("CorrectAnswer"));
            if (!answer.isNull() && !answer.toString().isEmpty() && !isNumeric(answer))
                rs.setValue(QStringLiteral("CorrectAnswer"), QString::number(answer.toString().at(0).unicode() - 64));
        }
        if (!rs.update(error)) return false;
        ++out.poolSize;
    }
    // The store succeeds only if the pool statistics refresh succeeds as well.
    return storage::refreshPoolStatistics(cn.handle(), error);
}

} // namespace

std::optional<Stored> Store(storage::Connection& cn, const StateExam& state, bool salesperson, QString* error)
{
    const QString pool = QuestionPoolSql(state.tsName, salesperson, state.stateId);
    // An empty SQL text means QuestionPoolSql rejected the service name.
    if (pool.isEmpty()) {
        if (error) *error = QStringLiteral("The testing service name \"%1\" cannot name an exam.").arg(state.tsName);
        return std::nullopt;
    }
    // A savepoint: a transaction of its own, or a part of the caller's (a bank update stores the exam again).
    if (!cn.execute(QStringLiteral("SAVEPOINT exam_setup"), error)) return std::nullopt;
    Stored out;
    if (!storeAll(cn, state, salesperson, pool, out, error) ||
        !cn.execute(QStringLiteral("RELEASE exam_setup"), error)) {
        // Rolling back to the savepoint undoes only this setup's writes. Releasing it afterwards
        // leaves a caller's transaction open. Errors from these two calls are not reported, so the
        // first error text is kept.
        cn.execute(QStringLiteral("ROLLBACK TO exam_setup"));
        cn.execute(QStringLiteral("RELEASE exam_setup"));
        return std::nullopt;
    }
    return out;
}

} // namespace ExamSetup
