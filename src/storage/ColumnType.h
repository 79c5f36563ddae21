#pragma once

#include <QMetaType>

namespace storage::detail {

// What a column's declared type makes of its values: the type of its Null, and whether its text is a date.
struct ColumnType
{
    QMetaType nullType;
    bool date = false;
};

} // namespace storage::detail
