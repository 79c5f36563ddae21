#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

#include "storage/Connection.h"
#include "storage/ColumnType.h"

namespace storage {

// A client-side snapshot of a SELECT (Access SQL is translated first). Rows are held in memory; the current row
// can be moved, read and written by column name (case-insensitive). update() writes the changed fields of the
// current row to the tables they come from, keyed by each table's primary key, at once.
// currentChanged() is emitted after every open, requery and move, also when the move lands on BOF/EOF.
//
// Read by keys (setReadByKey), a plain SELECT whose every column comes from a table reads only the row ids of its
// tables at open, in the query's order, and a row's values when the row is first looked at (a set of thousands of
// long questions opens at the cost of its ids). A row is read as it stands then; one deleted since reads as Nulls, and
// so does one that cannot be read (a damaged page), which the read-failure observer is told of. Any other statement
// is read whole, as without.
class Recordset : public QObject
{
    Q_OBJECT
public:
    Recordset() = default;
    ~Recordset() override;

    bool open(Connection& connection, const QString& sql, QString* error = nullptr);
    bool open(const ConnectString& cs, const QString& sql, QString* error = nullptr); // own shared handle
    bool requery(QString* error = nullptr);
    void close();
    bool isOpen() const { return m_open; }
    void setReadByKey(bool byKey) { m_byKey = byKey; } // from the next open or requery on
    QString source() const { return m_sql; }

    bool bof() const;
    bool eof() const;
    int recordCount() const { return int(m_rows.size()); }
    int absolutePosition() const { return m_pos; } // 0-based; -1 = BOF, recordCount() = EOF

    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    void move(int rows); // relative; clamps to BOF/EOF
    void setAbsolutePosition(int pos);

    QStringList fieldNames() const { return m_names; }
    bool hasField(const QString& name) const;
    QVariant value(const QString& name) const; // null QVariant for Null; invalid when no current row
    QVariant value(int column) const;
    // A value of any row, without moving; invalid outside the rows or the fields.
    QVariant valueAt(int row, int column) const;
    bool isNull(const QString& name) const;
    void setValue(const QString& name, const QVariant& value);
    bool update(QString* error = nullptr);

    // Adds a row to the single table of the query (SELECT ... FROM <table>); fill it with setValue, then update().
    void addNew();

    // "Column = value" or "Column = 'text'" (quotes doubled inside), searched from the current row.
    bool find(const QString& criteria, bool forward = true);

    // A second cursor over the same rows (shares no position).
    std::unique_ptr<Recordset> clone() const;

    // Called with the error text when a row read by key cannot be read (on the reading thread); empty to stop.
    static void setReadFailureObserver(std::function<void(const QString& error)> observer);

signals:
    void currentChanged();

private:
    struct Impl;
    bool load(QString* error);
    bool loadKeys(Connection& conn, const RecordShape& shape);
    void dropKeys(); // the rows are read whole
    void fetch(int r) const;
    bool fetched(int r) const { return !m_rows[r].isEmpty() || !m_packed[r].isNull() || m_keyWidth == 0; }
    void announce();
    int column(const QString& name) const;
    bool flushPending();
    bool insertRow(Connection& conn, QString* error);
    bool updateRow(Connection& conn, QString* error);
    void discardPending();
    QString insertTable() const;
    QVector<QVariant>& row(int r) const; // the row's values, unpacked at the first look
    QVariant cell(int r, int column) const;

    ConnectString m_cs;
    QString m_sql;
    bool m_open = false;
    QStringList m_names;
    QHash<QString, int> m_columns; // each field's column by its name as the query gives it (the first of a name)
    QVector<detail::ColumnType> m_types;
    // Rows as read: a row's values are unpacked from its packed copy when it is first looked at.
    mutable QVector<QVector<QVariant>> m_rows;
    mutable QVector<QByteArray> m_packed;
    int m_pos = -1;
    // Read by keys: each row's ids (m_keyWidth per row, Null for an outer join's missing row) until it is read, the
    // statement that reads one row, and for each column the id it shows (-1 when none).
    bool m_byKey = false;
    int m_keyWidth = 0;
    QVector<QVariant> m_keys;
    QByteArray m_rowSql;
    QVector<qint64> m_rowNumbers;
    QVector<int> m_idColumn;
    // per column: source table and origin column (empty when computed)
    QStringList m_tables;
    QStringList m_origins;
    QVector<bool> m_dirty;
    bool m_adding = false;
    QVector<QVariant> m_beforeEdit;    // the current row before its pending changes
    QHash<QString, int> m_keyColumn;   // lower-case table name -> column holding its key, -1 when not selected
    QHash<QString, QString> m_keyName; // lower-case table name -> its key column's name
};

} // namespace storage
