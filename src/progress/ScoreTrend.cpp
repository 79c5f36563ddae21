#include "progress/ScoreTrend.h"

#include <QHash>

#include "storage/Connection.h"
#include "storage/SqliteUtil.h"

namespace ScoreTrend {

namespace {

bool fail(sqlite3* db, QString* error)
{
    if (error) *error = storage::detail::errorText(db);
    return false;
}

QString columnText(sqlite3_stmt* s, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, column)));
}

} // namespace

bool Load(storage::Connection& cn, Data* data, QString* error)
{
    *data = Data();
    sqlite3* db = cn.handle();
    if (!db) {
        if (error) *error = QStringLiteral("the question bank is not open");
        return false;
    }
    QHash<qint64, int> place; // Exam.ID -> place from 1
    {
        storage::detail::Statement st;
        if (!st.prepare(db, QByteArrayLiteral("SELECT ID, FinishDate, ScorePct FROM Exam ORDER BY FinishDate, ID")))
            return fail(db, error);
        int rc;
        while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
            Test t;
            t.id = sqlite3_column_int64(st.get(), 0);
            t.finishDate = columnText(st.get(), 1);
            t.score = sqlite3_column_double(st.get(), 2);
            data->tests.append(t);
            place.insert(t.id, int(data->tests.size()));
        }
        if (rc != SQLITE_DONE) return fail(db, error);
    }
    if (data->tests.isEmpty()) return true;
    storage::detail::Statement st;
    // A category row without a score (no questions) has no point on its line.
    if (!st.prepare(db, QByteArrayLiteral("SELECT ExamID, TopicName, ScorePct FROM ExamResults WHERE ScorePct IS NOT "
                                          "NULL AND TopicName IS NOT NULL ORDER BY TopicName, ExamID")))
        return fail(db, error);
    int rc;
    QVector<int> unsorted; // lines whose points came out of test order
    QByteArray lastName;
    int index = -1;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        const int at = place.value(sqlite3_column_int64(st.get(), 0), 0);
        if (at == 0) continue;
        // The rows come by name, case ignored as the column's collation does: a new name starts a new line.
        const char* name = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 1));
        if (index < 0 || qstricmp(name, lastName.constData()) != 0) {
            lastName = name;
            index = int(data->categories.size());
            data->categories.append({QString::fromUtf8(lastName), {}});
        }
        QVector<QPointF>& points = data->categories[index].points;
        if (!points.isEmpty() && points.last().x() > at && !unsorted.contains(index)) unsorted.append(index);
        points.append(QPointF(at, sqlite3_column_double(st.get(), 2) * 100));
    }
    if (rc != SQLITE_DONE) return fail(db, error);
    // Tests are in date order, IDs almost always too; a test dated out of ID order re-sorts its lines.
    for (int index : std::as_const(unsorted)) {
        QVector<QPointF>& points = data->categories[index].points;
        std::sort(points.begin(), points.end(), [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
    }
    return true;
}

} // namespace ScoreTrend
