/*
 * Holds tabular rows with named columns, either copied from maps or taken as a snapshot clone of a
 * storage recordset. When a snapshot exists, row count and cell values come from it; otherwise
 * they come from the in-memory rows. Columns are found by case-insensitive name, and out-of-range
 * rows or unknown columns yield an invalid QVariant.
 */
#include "platform/RowSet.h"

#include "storage/Recordset.h"

namespace platform {

RowSet::RowSet(const QStringList& fields, const QVector<QVariantList>& rows) : m_fields(fields), m_rows(rows) {}

RowSet RowSet::fromMaps(const QList<QVariantMap>& maps)
{
    // Columns follow first appearance across all maps, each map in key order; a key differing only
    // in case from an earlier one adds no column.
    QStringList fields;
    for (const QVariantMap& map : maps)
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            if (!fields.contains(it.key(), Qt::CaseInsensitive)) fields << it.key();
    QVector<QVariantList> rows;
    rows.reserve(maps.size());
    for (const QVariantMap& map : maps) {
        QVariantList row;
        row.reserve(fields.size());
        for (const QString& field : fields)
            row << map.value(field);
        rows << row;
    }
    return RowSet(fields, rows);
}

RowSet RowSet::fromRecordset(const storage::Recordset& recordset)
{
    // A clone shares the rows as read and has a position of its own; what the recordset does later changes
    // nothing here.
    RowSet rows;
    rows.m_fields = recordset.fieldNames();
    rows.m_snapshot = recordset.clone();
    return rows;
}

int RowSet::rowCount() const
{
    return m_snapshot ? m_snapshot->recordCount() : int(m_rows.size());
}

int RowSet::column(const QString& field) const
{
    for (int c = 0; c < m_fields.size(); ++c)
        if (m_fields[c].compare(field, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

QVariant RowSet::value(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0) return QVariant();
    if (m_snapshot) return m_snapshot->valueAt(row, column);
    const QVariantList& values = m_rows[row];
    // Rows shorter than the field list read as invalid values in their missing columns.
    return column < values.size() ? values[column] : QVariant();
}

QVariant RowSet::value(int row, const QString& field) const
{
    // An unknown field name gives column -1, which value() turns into an invalid QVariant.
    return value(row, column(field));
}

} // namespace platform
