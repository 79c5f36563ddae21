#pragma once

#include <QString>
#include <QVector>

namespace storage {

// Turns the Access SQL that the windows hold (True/False/Yes/No literals, IIf, [bracketed] names, "is null",
// nested INNER JOINs, ...) into SQL that SQLite 3.15 runs with the same results and order.
QString translateAccessSql(const QString& accessSql);

// SQLite SQL with every whole number that follows "=" (outside quotes and names) replaced by "?", and those numbers
// in order, to be bound in their place: statements that differ only in the row they compare with share one prepared
// statement.
QString parameterizeComparedNumbers(const QString& sql, QVector<qint64>* values);

// The two statements of a read by keys, in place of the plain SELECT accessSql: `keys` selects the row ids of each of
// `tables`, in that order, with the same FROM, WHERE and ORDER BY, so one row of ids stands for each row of the
// SELECT; `row` selects the SELECT's columns of the one row whose ids are bound as its last parameters, one
// ("Table.rowid IS ?") per table. Both translated. False for any other statement: DISTINCT or TOP, GROUP BY or
// HAVING, a compound SELECT, a sub-select in FROM.
bool keySetQueries(const QString& accessSql, const QStringList& tables, QString* keys, QString* row);

// Letters, digits and '_': the characters of a name or a keyword (what a regular expression's \w takes for a word).
bool isWordChar(QChar c);

// "'" + value with every single quote doubled + "'"
QString quoteText(const QString& value);

} // namespace storage
