#pragma once

#include <QList>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QVector>
#include <memory>

namespace storage {
class Recordset;
}

namespace platform {

// The rows a report or a data grid shows: field names and rows of values, read by field name case-insensitively.
// Either a snapshot of a recordset's rows (its values made when they are read: a grid reads the rows it shows) or
// rows built in memory.
class RowSet
{
public:
    RowSet() = default;
    RowSet(const QStringList& fields, const QVector<QVariantList>& rows);
    // The fields are the maps' keys, in the order they first appear.
    static RowSet fromMaps(const QList<QVariantMap>& rows);
    // Every row of the recordset, whatever its current row (which is left where it is).
    static RowSet fromRecordset(const storage::Recordset& recordset);

    const QStringList& fields() const { return m_fields; }
    int rowCount() const;
    int column(const QString& field) const; // -1 when there is no such field
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString& field) const; // invalid QVariant outside the rows or the fields

private:
    QStringList m_fields;
    QVector<QVariantList> m_rows;
    std::shared_ptr<const storage::Recordset> m_snapshot;
};

} // namespace platform
