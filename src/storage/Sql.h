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

// Letters, digits and '_': the characters of a name or a keyword (what a regular expression's \w takes for a word).
bool isWordChar(QChar c);

// "'" + value with every single quote doubled + "'"
QString quoteText(const QString& value);

} // namespace storage
