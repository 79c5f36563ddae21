#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include "storage/ColumnType.h"

namespace storage {

// What a query's statement says of its columns, worked out once for each statement a connection keeps
// (Connection::keptShape): the same for every read of that statement until the schema changes.
struct RecordShape
{
    QStringList names;
    QStringList tables;  // each column's source table, empty when computed
    QStringList origins; // each column's source column, empty when computed
    QVector<detail::ColumnType> types;
    QHash<QString, int> columns;     // each field's column by its name as the query gives it (the first of a name)
    QHash<QString, int> keyColumn;   // lower-case table name -> column holding its key, -1 when not selected
    QHash<QString, QString> keyName; // lower-case table name -> its key column's name
};

} // namespace storage
