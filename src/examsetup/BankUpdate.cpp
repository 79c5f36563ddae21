/*
 * Moves a user's progress from an old question bank into a newer one, inside one transaction on
 * the new bank. Bank wraps a raw SQLite handle for listing columns, reading typed rows and running
 * single-step writes. CarryOver then runs four steps in a fixed order: questions, simulation
 * choices, graded tests and the settings row. The questions step builds the old-to-new question ID
 * map (m_ids), and the choices and settings steps read that map, so questions must run first.
 * Questions are matched by category and normalised text, and choices by new question ID and text;
 * a key that two rows share counts as unmatched. Counts of what was carried or left behind go into
 * the caller's Summary.
 */
#include "examsetup/BankUpdate.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QVector>
#include <algorithm>

#include "examsetup/ExamSetup.h"
#include "storage/SqliteUtil.h"

namespace BankUpdate {

namespace {

using storage::detail::Statement;

// The columns of a table that the bank itself fills; every other column of a table holds the user's progress.
const QSet<QString>& bankColumns(const QString& table)
{
    // Both the keys and the column names are lower-case, and the lookup lowers the table name, so
    // callers must compare lowered column names against these sets.
    static const QHash<QString, QSet<QString>> columns{
        {QStringLiteral("question"),
         {QStringLiteral("id"), QStringLiteral("referenceid"), QStringLiteral("questionno"),
          QStringLiteral("questiontext"), QStringLiteral("answertexta"), QStringLiteral("answertextb"),
          QStringLiteral("answertextc"), QStringLiteral("answertextd"), QStringLiteral("correctanswer"),
          QStringLiteral("practicequestionyn"), QStringLiteral("multipleselectyn")}},
        {QStringLiteral("broker_answers"),
         {QStringLiteral("answerid"), QStringLiteral("questionid"), QStringLiteral("answerno"),
          QStringLiteral("answertext"), QStringLiteral("explanationtext"), QStringLiteral("pointvalue")}},
    };
    static const QSet<QString> none;
    const auto it = columns.find(table.toLower());
    // A table that is not in the map gets the empty set, so every one of its columns counts as
    // progress.
    return it == columns.end() ? none : *it;
}

// Keeps only the connection's raw sqlite3 handle and never opens or closes it, so the Connection
// must outlive the Bank.
class Bank
{
public:
    explicit Bank(storage::Connection& cn) : m_db(cn.handle()) {}

    QStringList columns(const QString& table) const
    {
        QStringList names;
        Statement st;
        if (!st.prepare(m_db, QStringLiteral("PRAGMA table_info(\"%1\")").arg(table).toUtf8())) return names;
        while (sqlite3_step(st.get()) == SQLITE_ROW)
            names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 1)));
        return names;
    }

    // Appends to *rows without clearing it. An error partway through returns false but leaves the
    // rows read so far in *rows.
    bool select(const QString& sql, QVector<QVariantList>* rows, QString* error) const
    {
        Statement st;
        if (!st.prepare(m_db, sql.toUtf8())) return fail(error);
        const int n = sqlite3_column_count(st.get());
        int rc;
        while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
            QVariantList row;
            row.reserve(n);
            for (int i = 0; i < n; ++i)
                row << value(st.get(), i);
            rows->append(row);
        }
        // fail() always returns false, so the result is true only on SQLITE_DONE; otherwise the
        // error is recorded.
        return rc == SQLITE_DONE || fail(error);
    }

    // Binds values to parameters 1..n in order and steps once. A statement that yields a row ends
    // in SQLITE_ROW and so counts as a failure here.
    bool run(const QString& sql, const QVariantList& values, QString* error) const
    {
        Statement st;
        if (!st.prepare(m_db, sql.toUtf8())) return fail(error);
        for (int i = 0; i < values.size(); ++i)
            st.bind(i + 1, values.at(i));
        return sqlite3_step(st.get()) == SQLITE_DONE || fail(error);
    }

    // Errors are ignored through the null error pointer, so a failed query or a missing row both
    // give an empty revision.
    QString revision() const
    {
        QVector<QVariantList> rows;
        select(QStringLiteral("SELECT SettingValue FROM Setting WHERE ID = 13"), &rows, nullptr);
        return rows.isEmpty() ? QString() : rows.first().first().toString().trimmed();
    }

private:
    // A value as SQLite holds it, so that it is written back unchanged (dates keep their text).
    static QVariant value(sqlite3_stmt* st, int column)
    {
        // A NULL column falls to the default branch and becomes an invalid QVariant.
        switch (sqlite3_column_type(st, column)) {
        case SQLITE_INTEGER:
            return qlonglong(sqlite3_column_int64(st, column));
        case SQLITE_FLOAT:
            return sqlite3_column_double(st, column);
        case SQLITE_TEXT:
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, column)),
                                     sqlite3_column_bytes(st, column));
        case SQLITE_BLOB:
            return QByteArray(static_cast<const char*>(sqlite3_column_blob(st, column)),
                              sqlite3_column_bytes(st, column));
        default:
            return {};
        }
    }

    // Writes the error text only when the caller passed a pointer for it.
    bool fail(QString* error) const
    {
        if (error) *error = storage::detail::errorText(m_db);
        return false;
    }

    sqlite3* m_db;
};

// The columns of `table` that hold progress in both banks.
QStringList progressColumns(const Bank& from, const Bank& to, const QString& table)
{
    // Keeps the source bank's spelling of each name but matches case-insensitively: source
    // "Marked" and target "MARKED" give "Marked". The "is" rule compares the table name exactly
    // with "Question".
    const QStringList target = to.columns(table);
    QSet<QString> inTarget;
    for (const QString& c : target)
        inTarget.insert(c.toLower());
    QStringList common;
    for (const QString& c : from.columns(table)) {
        const QString lower = c.toLower();
        // Is... columns are the exam flags of the bank's questions.
        if (bankColumns(table).contains(lower) || (table == QLatin1String("Question") && lower.startsWith(u"is")))
            continue;
        if (inTarget.contains(lower)) common << c;
    }
    return common;
}

// The same case-insensitive intersection, with nothing excluded; it is used to copy whole rows of
// tests and settings.
QStringList commonColumns(const Bank& from, const Bank& to, const QString& table)
{
    QSet<QString> inTarget;
    for (const QString& c : to.columns(table))
        inTarget.insert(c.toLower());
    QStringList common;
    for (const QString& c : from.columns(table))
        if (inTarget.contains(c.toLower())) common << c;
    return common;
}

// Example: quoted({"A", "B"}, "Question.") gives Question."A", Question."B". The double quotes
// make each name an SQL identifier even when it is a keyword.
QString quoted(const QStringList& columns, const QString& prefix = QString())
{
    QStringList out;
    for (const QString& c : columns)
        out << prefix + u'"' + c + u'"';
    return out.join(QStringLiteral(", "));
}

// Null, empty text and the text "0" count as untouched, so an integer 0 flag is no progress. Any
// other value, "N" included, counts as progress.
bool hasProgress(const QVariant& value)
{
    if (value.isNull()) return false;
    const QString text = value.toString();
    return !text.isEmpty() && text != QLatin1String("0");
}

// simplified() trims the text and collapses each run of whitespace to one space, so "a  b\n"
// becomes "a b".
QString normalized(const QVariant& text)
{
    return text.toString().simplified();
}

// A question as both banks know it: its category and its text.
QString questionKey(const QVariant& topic, const QVariant& text)
{
    // The topic is lowered but the question text keeps its case. A question whose LEFT JOINs find
    // no topic is keyed on an empty topic.
    return normalized(topic).toLower() + u'\n' + normalized(text);
}

struct Question
{
    qint64 id = 0;
    QStringList choices; // the texts of choices A to D
    // The values of the progress columns, in the order of the list passed to readQuestions.
    QVariantList progress;
};

// Questions by key; a key that two questions share finds neither.
struct Questions
{
    // Holds only the keys that are unique in the bank.
    QHash<QString, Question> byKey;
    // Holds every question ID, ambiguous ones included.
    QHash<qint64, QString> keyOf;
    // Keys seen two or more times.
    QSet<QString> ambiguous;
};

// Result columns: 0 is the ID, 1 the topic, 2 the text, 3 to 6 the choices A to D, and 7 onward
// the progress columns.
bool readQuestions(const Bank& bank, const QStringList& progress, Questions* out, QString* error)
{
    QVector<QVariantList> rows;
    const QString sql =
        QStringLiteral("SELECT Question.ID, Topic.TopicName, Question.QuestionText, Question.AnswerTextA, "
                       "Question.AnswerTextB, Question.AnswerTextC, Question.AnswerTextD%1 FROM "
                       "Question LEFT JOIN Reference ON Reference.ID = Question.ReferenceID LEFT JOIN "
                       "Topic ON Topic.ID = Reference.TopicID")
            .arg(progress.isEmpty() ? QString() : QStringLiteral(", ") + quoted(progress, "Question."));
    if (!bank.select(sql, &rows, error)) return false;
    for (const QVariantList& row : std::as_const(rows)) {
        Question q;
        q.id = row.at(0).toLongLong();
        for (int i = 3; i < 7; ++i)
            q.choices << normalized(row.at(i));
        // Empty when no progress columns were asked for, as for the new bank.
        q.progress = row.mid(7);
        const QString key = questionKey(row.at(1), row.at(2));
        out->keyOf.insert(q.id, key);
        // The second and later questions with a key mark it ambiguous, and the loop below removes
        // that key from byKey. keyOf still lists each of their IDs.
        if (out->byKey.contains(key)) out->ambiguous.insert(key);
        out->byKey.insert(key, q);
    }
    for (const QString& key : std::as_const(out->ambiguous))
        out->byKey.remove(key);
    return true;
}

// An answer column's value in the new bank: a choice's label follows that choice's text to its new place, in the
// same style (letters, or the numbers of a numbering service); a choice the question no longer offers gives Null.
// Anything else (a submitted scenario's "Y") stays as it is.
QVariant carriedAnswer(const QVariant& value, const Question& from, const Question& to)
{
    // A null value, or text that is not exactly one character, is returned unchanged.
    const QString text = value.toString().trimmed();
    if (value.isNull() || text.size() != 1) return value;
    const QChar c = text.at(0).toUpper();
    const bool letter = c >= u'A' && c <= u'D';
    const bool number = c >= u'1' && c <= u'4';
    if (!letter && !number) return value;
    const int index = letter ? c.unicode() - 'A' : c.unicode() - '1';
    const QString choice = from.choices.value(index);
    // An index past the old choices, or a blank choice text, gives an empty string, and the value
    // is kept as it is.
    if (choice.isEmpty()) return value;
    // The text must appear exactly once among the new choices. A missing or duplicated choice
    // gives a null value typed as text.
    if (to.choices.count(choice) != 1) return QVariant(QMetaType::fromType<QString>());
    const int moved = int(to.choices.indexOf(choice));
    // Example: old "B" with old choices [p, q, r, s] and new choices [q, p, r, s] finds q at index
    // 0 and gives "A". The old value "2" would give "1".
    return letter ? QString(QChar(u'A' + moved)) : QString::number(moved + 1);
}

// Holds references to both banks, the target connection and the summary, so all of them must
// outlive it.
class CarryOver
{
public:
    CarryOver(const Bank& from, const Bank& to, storage::Connection& target, Summary& summary)
        : m_from(from), m_to(to), m_target(target), m_summary(summary)
    {
    }

    // Stops at the first step that fails. The order matters because choices() and settingsRow()
    // read m_ids, which only questions() fills.
    bool run(QString* error) { return questions(error) && choices(error) && tests(error) && settingsRow(error); }

private:
    bool questions(QString* error)
    {
        const QStringList progress = progressColumns(m_from, m_to, QStringLiteral("Question"));
        // The old bank is read with its progress values; the new bank is read only for IDs and
        // choice texts.
        if (!readQuestions(m_from, progress, &m_old, error) || !readQuestions(m_to, {}, &m_new, error)) return false;
        QStringList assignments;
        for (const QString& c : progress)
            assignments << u'"' + c + QStringLiteral("\" = ?");
        // Parameters are the progress columns in order, then the target ID last for the WHERE.
        const QString update = QStringLiteral("UPDATE Question SET %1 WHERE ID = ?").arg(assignments.join(u", "));
        // The lookup is case-sensitive: it gives -1 unless a column is spelled exactly
        // TestQuestionYN, and -1 turns the test check off.
        const int testColumn = int(progress.indexOf(QStringLiteral("TestQuestionYN")));
        bool testIncomplete = false;
        for (auto it = m_old.keyOf.cbegin(); it != m_old.keyOf.cend(); ++it) {
            const auto old = m_old.byKey.constFind(*it);
            const auto found = m_new.byKey.constFind(*it);
            // An old question gets a new ID only when its key is unique in both banks.
            if (old != m_old.byKey.cend() && found != m_new.byKey.cend()) m_ids.insert(it.key(), found->id);
        }
        for (auto it = m_old.keyOf.cbegin(); it != m_old.keyOf.cend(); ++it) {
            const auto old = m_old.byKey.constFind(*it);
            // Two questions with one key in the old bank cannot be told apart: read their progress directly.
            QVariantList values;
            if (old != m_old.byKey.cend())
                values = old->progress;
            else if (!readProgressOf(it.key(), progress, &values, error))
                return false;
            // A question without progress is skipped, and is neither carried nor counted.
            if (std::none_of(values.cbegin(), values.cend(), hasProgress)) continue;
            // An unmapped question counts as left behind. If it carried a test mark, the practice
            // test can no longer come over whole.
            if (!m_ids.contains(it.key())) {
                ++m_summary.questionsLeft;
                if (testColumn >= 0 && hasProgress(values.at(testColumn))) testIncomplete = true;
                continue;
            }
            // m_ids holds only questions found in m_new.byKey, so this find succeeds. old is also
            // valid here, because the mapping required it.
            const Question& target = *m_new.byKey.constFind(*it);
            QVariantList carried;
            for (int i = 0; i < progress.size(); ++i) {
                // A column whose name ends in "Answer" (any case) is remapped by choice text; the
                // other columns are copied unchanged.
                const bool answer = progress.at(i).endsWith(QLatin1String("Answer"), Qt::CaseInsensitive);
                carried << (answer ? carriedAnswer(values.at(i), *old, target) : values.at(i));
            }
            carried << target.id;
            if (!m_to.run(update, carried, error)) return false;
            ++m_summary.questionsCarried;
        }
        // Runs after all carried updates, so it overrides any test marks just carried, across
        // every question of the new bank.
        if (testIncomplete) {
            m_summary.testDropped = true;
            // A test is only whole with all of its questions: the new bank starts without one.
            if (!m_to.run(QStringLiteral("UPDATE Question SET TestQuestionYN = 0, TestQuestionNo = NULL, "
                                         "TestQuestionAnswer = NULL"),
                          {}, error))
                return false;
        }
        return true;
    }

    // Reads one old row by ID. No progress columns, or no row, leave *values empty, and the caller
    // treats that as no progress.
    bool readProgressOf(qint64 id, const QStringList& progress, QVariantList* values, QString* error) const
    {
        QVector<QVariantList> rows;
        if (progress.isEmpty()) return true;
        if (!m_from.select(QStringLiteral("SELECT %1 FROM Question WHERE ID = %2").arg(quoted(progress)).arg(id), &rows,
                           error))
            return false;
        if (!rows.isEmpty()) *values = rows.first();
        return true;
    }

    // Simulation selections and their saved copies, by question and choice text.
    bool choices(QString* error)
    {
        // When the banks share no progress columns there is nothing to carry.
        const QStringList progress = progressColumns(m_from, m_to, QStringLiteral("Broker_Answers"));
        if (progress.isEmpty()) return true;
        QVector<QVariantList> target;
        if (!m_to.select(QStringLiteral("SELECT AnswerID, QuestionID, AnswerText FROM Broker_Answers"), &target, error))
            return false;
        QHash<QString, qint64> answers;
        QSet<QString> ambiguous;
        for (const QVariantList& row : std::as_const(target)) {
            // The target key is the new question ID, a newline and the normalised choice text.
            // Duplicates are marked ambiguous but stay in the hash, so the check below tests both
            // sets.
            const QString key = row.at(1).toString() + u'\n' + normalized(row.at(2));
            if (answers.contains(key)) ambiguous.insert(key);
            answers.insert(key, row.at(0).toLongLong());
        }
        QVector<QVariantList> rows;
        if (!m_from.select(
                QStringLiteral("SELECT QuestionID, AnswerText, %1 FROM Broker_Answers").arg(quoted(progress)), &rows,
                error))
            return false;
        QStringList assignments;
        for (const QString& c : progress)
            assignments << u'"' + c + QStringLiteral("\" = ?");
        const QString update =
            QStringLiteral("UPDATE Broker_Answers SET %1 WHERE AnswerID = ?").arg(assignments.join(u", "));
        for (const QVariantList& row : std::as_const(rows)) {
            const QVariantList values = row.mid(2);
            if (std::none_of(values.cbegin(), values.cend(), hasProgress)) continue;
            // m_ids.value gives 0 for an unmapped old question, and the check below treats 0 as
            // left behind.
            const qint64 question = m_ids.value(row.at(0).toLongLong());
            const QString key = QString::number(question) + u'\n' + normalized(row.at(1));
            if (question == 0 || !answers.contains(key) || ambiguous.contains(key)) {
                ++m_summary.choicesLeft;
                continue;
            }
            // The values go in column order, followed by the AnswerID for the WHERE.
            if (!m_to.run(update, values + QVariantList{answers.value(key)}, error)) return false;
        }
        return true;
    }

    // The graded tests, as they were: the new bank's own are none.
    bool tests(QString* error)
    {
        // Empties the new bank's ExamResults and then Exam. The loop below refills Exam first and
        // ExamResults second from the old rows.
        for (const QString& table : {QStringLiteral("ExamResults"), QStringLiteral("Exam")})
            if (!m_to.run(QStringLiteral("DELETE FROM %1").arg(table), {}, error)) return false;
        for (const QString& table : {QStringLiteral("Exam"), QStringLiteral("ExamResults")}) {
            const QStringList columns = commonColumns(m_from, m_to, table);
            // A table with no shared columns stays empty after the deletes above.
            if (columns.isEmpty()) continue;
            QVector<QVariantList> rows;
            if (!m_from.select(QStringLiteral("SELECT %1 FROM %2").arg(quoted(columns), table), &rows, error))
                return false;
            const QString insert =
                QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(table, quoted(columns), QStringList(columns.size(), QStringLiteral("?")).join(u", "));
            for (const QVariantList& row : std::as_const(rows))
                if (!m_to.run(insert, row, error)) return false;
            // testsCarried counts Exam rows only; ExamResults rows are copied but not counted.
            if (table == QLatin1String("Exam")) m_summary.testsCarried = int(rows.size());
        }
        return true;
    }

    // The settings row, pointing at the new bank's questions, with the exam stored again on the new bank's pool.
    bool settingsRow(QString* error)
    {
        const QStringList columns = commonColumns(m_from, m_to, QStringLiteral("Licensing"));
        QVector<QVariantList> rows;
        // Only the lowest-ID settings row is read. When there is none, the new bank's settings are
        // left unchanged.
        if (!m_from.select(QStringLiteral("SELECT %1 FROM Licensing ORDER BY ID LIMIT 1").arg(quoted(columns)), &rows,
                           error))
            return false;
        if (rows.isEmpty()) return true;
        QVariantList row = rows.first();
        // Gives a column's index by exact, case-insensitive name, or -1 when the banks do not
        // share that column.
        auto at = [&columns](const char* name) {
            return int(columns.indexOf(QRegularExpression(QStringLiteral("^%1$").arg(QLatin1String(name)),
                                                          QRegularExpression::CaseInsensitiveOption)));
        };
        if (const int about = at("AboutVersionInfo"); about >= 0 && !row.at(about).isNull()) {
            const QString line = QStringLiteral("Database Revision: ");
            // Example: revisions "12" and "13" turn "Database Revision: 12" into "Database
            // Revision: 13". Text without that line is left as it is.
            row[about] = row.at(about).toString().replace(line + m_from.revision(), line + m_to.revision());
        }
        if (const int last = at("LastQuestionID"); last >= 0 && row.at(last).toLongLong() > 0) {
            // An old ID the new bank lacks maps to 0, and the last category is cleared along with
            // it.
            const qint64 moved = m_ids.value(row.at(last).toLongLong());
            row[last] = moved;
            if (const int category = at("LastCategory"); moved == 0 && category >= 0) row[category] = QString();
        }
        // Replaces every settings row with this one. It still holds the old exam fields until the
        // store below.
        if (!m_to.run(QStringLiteral("DELETE FROM Licensing"), {}, error) ||
            !m_to.run(QStringLiteral("INSERT INTO Licensing (%1) VALUES (%2)")
                          .arg(quoted(columns), QStringList(columns.size(), QStringLiteral("?")).join(u", ")),
                      row, error))
            return false;
        const int caption = at("AppCaption");
        // No caption means no exam was set up, so there is nothing to store.
        if (caption < 0 || row.at(caption).toString().isEmpty()) return true;
        // The exam is stored again: the new bank's pool, numbering and numbered answers.
        QVector<ExamSetup::StateExam> states;
        // States are read from the target connection, which is the new bank.
        if (!ExamSetup::ReadStates(m_target, &states, error)) return false;
        const int state = at("StateID");
        const int salesperson = at("IsSalesperson");
        // The first state with the old StateID wins, and Store runs inside this transaction
        // through its own savepoint. If StateID or IsSalesperson is not shared, nothing matches
        // and the exam fields are cleared below.
        for (const ExamSetup::StateExam& s : std::as_const(states))
            if (state >= 0 && salesperson >= 0 && s.stateId == row.at(state).toInt())
                return ExamSetup::Store(m_target, s, row.at(salesperson).toBool(), error).has_value();
        // The new bank no longer offers the exam: the setup asks again at the next start.
        return m_to.run(QStringLiteral("UPDATE Licensing SET AppCaption = NULL, QuestionPool = NULL"), {}, error);
    }

    const Bank& m_from;
    const Bank& m_to;
    // The same database as m_to's handle; ExamSetup needs the Connection rather than the raw
    // handle.
    storage::Connection& m_target;
    Summary& m_summary;
    Questions m_old;
    Questions m_new;
    QHash<qint64, qint64> m_ids; // old question ID -> new question ID
};

} // namespace

// Returns false before any write if either bank cannot be opened. A commit is issued only after
// every step has succeeded.
bool CarryProgress(const storage::ConnectString& from, const storage::ConnectString& to, Summary* summary,
                   QString* error)
{
    storage::Connection source;
    storage::Connection target;
    if (!source.open(from, error) || !target.open(to, error)) return false;
    storage::Transaction transaction(target);
    if (!transaction.begin(error)) return false;
    Summary local;
    const Bank oldBank(source);
    const Bank newBank(target);
    // A null summary is swapped for a local one, so CarryOver can always count.
    CarryOver carry(oldBank, newBank, target, summary ? *summary : local);
    return carry.run(error) && transaction.commit(error);
}

} // namespace BankUpdate
