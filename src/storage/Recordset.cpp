#include "storage/Recordset.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QtDebug>
#include <algorithm>

#include "storage/RecordShape.h"
#include "storage/Sql.h"
#include "storage/SqliteUtil.h"

namespace storage {

using detail::errorText;

namespace {

void setError(QString* error, const QString& text)
{
    if (error) *error = text;
}

// The name a column is read by. Where SQLite had to run part of a query as a sub-select it names a plain column
// "Table.Column" or "Column:1"; such a column is still read by its own name.
QString columnName(sqlite3_stmt* stmt, int i)
{
    const QString name = QString::fromUtf8(sqlite3_column_name(stmt, i));
    const char* origin = sqlite3_column_origin_name(stmt, i);
    if (!origin) return name;
    const QString originName = QString::fromUtf8(origin);
    const int dot = name.lastIndexOf(u'.');
    if (dot >= 0 && name.mid(dot + 1).compare(originName, Qt::CaseInsensitive) == 0) return originName;
    // SQLite numbers a repeated name "Name:1": read by hand, as this runs for every column of every query.
    const int colon = int(name.lastIndexOf(u':'));
    if (colon > 0 && colon + 1 < name.size() &&
        std::all_of(name.cbegin() + colon + 1, name.cend(), [](QChar c) { return c.isDigit(); }) &&
        QStringView(name).left(colon).compare(originName, Qt::CaseInsensitive) == 0)
        return originName;
    return name;
}

// What the prepared statement says of its columns: names, source tables and columns, declared types, and which
// column holds each source table's key.
std::shared_ptr<const RecordShape> readShape(Connection& conn, sqlite3_stmt* st)
{
    auto shape = std::make_shared<RecordShape>();
    const int n = sqlite3_column_count(st);
    shape->types.resize(n);
    for (int i = 0; i < n; ++i) {
        shape->names << columnName(st, i);
        const char* table = sqlite3_column_table_name(st, i);
        const char* origin = sqlite3_column_origin_name(st, i);
        shape->tables << (table ? QString::fromUtf8(table) : QString());
        shape->origins << (origin ? QString::fromUtf8(origin) : QString());
        shape->types[i] = detail::columnType(st, i);
    }
    for (int i = 0; i < n; ++i) {
        const QString t = shape->tables[i].toLower();
        if (t.isEmpty() || shape->keyName.contains(t)) continue;
        shape->keyName.insert(t, conn.keyColumn(shape->tables[i]));
        shape->keyColumn.insert(t, -1);
    }
    for (int i = 0; i < n; ++i) {
        const QString t = shape->tables[i].toLower();
        if (!t.isEmpty() && shape->keyColumn.value(t) < 0 && !shape->keyName.value(t).isEmpty() &&
            shape->origins[i].compare(shape->keyName.value(t), Qt::CaseInsensitive) == 0)
            shape->keyColumn[t] = i;
    }
    // A name is found at the first field of that name in any case, as by comparison.
    QSet<QString> seen;
    for (int i = 0; i < n; ++i) {
        const QString lower = shape->names[i].toLower();
        if (seen.contains(lower)) continue;
        seen.insert(lower);
        shape->columns.insert(shape->names[i], i);
    }
    return shape;
}

// Binds the numbers parameterizeComparedNumbers took out of a statement, from its first parameter on; returns the
// index of the parameter after them.
int bindNumbers(sqlite3_stmt* st, const QVector<qint64>& numbers)
{
    int p = 1;
    for (const qint64 number : numbers)
        sqlite3_bind_int64(st, p++, number);
    return p;
}

std::function<void(const QString&)>& readFailureObserver()
{
    static std::function<void(const QString&)> observer;
    return observer;
}

QString quoteName(const QString& name)
{
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// ---- find criteria ----

struct Criteria
{
    QString column;
    QString op;
    QVariant value; // QString or double
    bool valid = false;
};

Criteria parseCriteria(const QString& text)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*\\[?([A-Za-z_][A-Za-z0-9_]*)\\]?\\s*(<>|<=|>=|=|<|>|\\blike\\b)\\s*(.*?)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    Criteria c;
    const auto m = re.match(text);
    if (!m.hasMatch()) return c;
    c.column = m.captured(1);
    c.op = m.captured(2).toLower();
    const QString raw = m.captured(3);
    if (raw.size() >= 2 && (raw.front() == u'\'' || raw.front() == u'#') && raw.back() == raw.front()) {
        const QChar q = raw.front();
        QString inner = raw.mid(1, raw.size() - 2);
        if (q == u'\'') inner.replace(QStringLiteral("''"), QStringLiteral("'"));
        c.value = inner;
    } else {
        bool ok = false;
        const double d = raw.toDouble(&ok);
        c.value = ok ? QVariant(d) : QVariant(raw);
    }
    c.valid = !raw.isEmpty();
    return c;
}

bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

bool matches(const QVariant& cell, const Criteria& c)
{
    if (!cell.isValid() || cell.isNull()) return false;
    if (c.op == QLatin1String("like")) {
        const QString pattern = QRegularExpression::wildcardToRegularExpression(
            c.value.toString(), QRegularExpression::UnanchoredWildcardConversion);
        return QRegularExpression(QStringLiteral("^(?:") + pattern + QStringLiteral(")$"),
                                  QRegularExpression::CaseInsensitiveOption)
            .match(cell.toString())
            .hasMatch();
    }
    int cmp;
    if (isNumber(cell) && c.value.typeId() == QMetaType::Double) {
        const double a = cell.toDouble(), b = c.value.toDouble();
        cmp = a < b ? -1 : (a > b ? 1 : 0);
    } else {
        const QString a = cell.typeId() == QMetaType::QDateTime
                              ? cell.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                              : cell.toString();
        cmp = QString::compare(a, c.value.toString(), Qt::CaseInsensitive);
    }
    if (c.op == QLatin1String("=")) return cmp == 0;
    if (c.op == QLatin1String("<>")) return cmp != 0;
    if (c.op == QLatin1String("<")) return cmp < 0;
    if (c.op == QLatin1String(">")) return cmp > 0;
    if (c.op == QLatin1String("<=")) return cmp <= 0;
    return cmp >= 0;
}

} // namespace

Recordset::~Recordset() = default;

QVector<QVariant>& Recordset::row(int r) const
{
    QVector<QVariant>& values = m_rows[r];
    if (values.isEmpty() && !m_types.isEmpty()) {
        if (!fetched(r)) fetch(r);
        if (!values.isEmpty()) return values;
        values = detail::unpackRow(m_packed[r], m_types);
        m_packed[r] = QByteArray();
    }
    return values;
}

QVariant Recordset::cell(int r, int column) const
{
    const QVector<QVariant>& values = m_rows[r];
    if (!values.isEmpty() || m_types.isEmpty()) return values.value(column);
    if (!fetched(r)) {
        // A row's own id is known without reading the row.
        if (const int id = m_idColumn.value(column, -1); id >= 0) {
            const QVariant& key = m_keys[r * m_keyWidth + id];
            if (!key.isNull()) return key;
        }
        fetch(r);
        if (!values.isEmpty()) return values.value(column);
    }
    return detail::unpackValue(m_packed[r], column, m_types[column]);
}

void Recordset::setReadFailureObserver(std::function<void(const QString& error)> observer)
{
    readFailureObserver() = std::move(observer);
}

void Recordset::fetch(int r) const
{
    Connection conn;
    detail::Statement st;
    QString error;
    if (conn.open(m_cs, &error)) {
        if (conn.reusable(m_rowSql, st) && st.get()) {
            int p = bindNumbers(st.get(), m_rowNumbers);
            for (int k = 0; k < m_keyWidth; ++k)
                st.bind(p++, m_keys[r * m_keyWidth + k]);
            const int rc = sqlite3_step(st.get());
            if (rc == SQLITE_ROW) {
                m_packed[r] = detail::packRow(st.get(), int(m_types.size()));
                return;
            }
            if (rc != SQLITE_DONE) error = errorText(conn.handle());
        } else {
            error = errorText(conn.handle());
        }
    }
    if (!error.isEmpty()) {
        qWarning("Recordset: row %d is not read: %s (in: %s)", r, qPrintable(error), qPrintable(m_sql));
        if (readFailureObserver()) readFailureObserver()(error);
    }
    // Deleted since the set was opened, or not readable: a row of Nulls, as each column gives them.
    QVector<QVariant> nulls;
    nulls.reserve(m_types.size());
    for (const detail::ColumnType& type : m_types)
        nulls.push_back(QVariant(type.nullType));
    m_rows[r] = nulls;
}

bool Recordset::open(Connection& connection, const QString& sql, QString* error)
{
    if (!connection.isOpen()) {
        close();
        setError(error, QStringLiteral("The connection is not open."));
        return false;
    }
    return open(connection.connectString(), sql, error);
}

bool Recordset::open(const ConnectString& cs, const QString& sql, QString* error)
{
    close();
    m_cs = cs;
    m_sql = sql;
    if (!load(error)) {
        close();
        return false;
    }
    m_open = true;
    announce();
    return true;
}

bool Recordset::requery(QString* error)
{
    if (m_sql.isEmpty()) {
        setError(error, QStringLiteral("The recordset has no source."));
        return false;
    }
    flushPending();
    if (!load(error)) {
        const ConnectString cs = m_cs;
        const QString sql = m_sql;
        close();
        m_cs = cs;
        m_sql = sql;
        return false;
    }
    m_open = true;
    announce();
    return true;
}

void Recordset::close()
{
    m_open = false;
    m_names.clear();
    m_columns.clear();
    m_types.clear();
    m_rows.clear();
    m_packed.clear();
    dropKeys();
    m_tables.clear();
    m_origins.clear();
    m_dirty.clear();
    m_beforeEdit.clear();
    m_keyColumn.clear();
    m_keyName.clear();
    m_adding = false;
    m_pos = -1;
}

bool Recordset::load(QString* error)
{
    Connection conn;
    if (!conn.open(m_cs, error)) return false;
    sqlite3* db = conn.handle();
    // The statement of an earlier read of the same shape (say, another question's choices) is used again.
    QVector<qint64> numbers;
    const QByteArray sql = parameterizeComparedNumbers(translateAccessSql(m_sql), &numbers).toUtf8();
    detail::Statement st;
    if (!conn.reusable(sql, st) || !st.get()) {
        setError(error, errorText(db) + QStringLiteral(" (in: ") + m_sql + u')');
        return false;
    }
    bindNumbers(st.get(), numbers);
    std::shared_ptr<const RecordShape> shape = conn.keptShape(sql);
    if (!shape || shape->names.size() != sqlite3_column_count(st.get())) {
        shape = readShape(conn, st.get());
        conn.keepShape(sql, shape);
    }
    const int n = int(shape->names.size());
    QVector<QByteArray> packed;
    if (m_byKey && loadKeys(conn, *shape)) {
        packed.resize(m_keys.size() / m_keyWidth);
    } else {
        dropKeys();
        int rc;
        while ((rc = sqlite3_step(st.get())) == SQLITE_ROW)
            packed.push_back(detail::packRow(st.get(), n));
        if (rc != SQLITE_DONE) {
            setError(error, errorText(db) + QStringLiteral(" (in: ") + m_sql + u')');
            return false;
        }
    }
    m_names = shape->names;
    m_columns = shape->columns;
    m_tables = shape->tables;
    m_origins = shape->origins;
    m_types = shape->types;
    m_keyColumn = shape->keyColumn;
    m_keyName = shape->keyName;
    m_rows = QVector<QVector<QVariant>>(packed.size());
    m_packed = std::move(packed);
    m_dirty = QVector<bool>(n, false);
    m_beforeEdit.clear();
    m_adding = false;
    m_pos = 0;
    return true;
}

void Recordset::dropKeys()
{
    m_keyWidth = 0;
    m_keys.clear();
    m_rowSql.clear();
    m_rowNumbers.clear();
    m_idColumn.clear();
}

bool Recordset::loadKeys(Connection& conn, const RecordShape& shape)
{
    QStringList tables;
    for (const QString& table : shape.tables) {
        if (table.isEmpty()) return false; // a computed column may draw on any table of the query
        if (!tables.contains(table, Qt::CaseInsensitive)) tables << table;
    }
    QString keys, row;
    if (!keySetQueries(m_sql, tables, &keys, &row)) return false;
    QVector<qint64> keyNumbers, rowNumbers;
    const QByteArray keySql = parameterizeComparedNumbers(keys, &keyNumbers).toUtf8();
    QByteArray rowSql = parameterizeComparedNumbers(row, &rowNumbers).toUtf8();
    {
        // A table that FROM names otherwise (an alias) has no "Table.rowid": such a query is read whole.
        detail::Statement check;
        if (!conn.reusable(rowSql, check) || !check.get()) return false;
    }
    detail::Statement st;
    if (!conn.reusable(keySql, st) || !st.get()) return false;
    bindNumbers(st.get(), keyNumbers);
    const int width = int(tables.size());
    QVector<QVariant> ids;
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW)
        for (int k = 0; k < width; ++k)
            ids.push_back(sqlite3_column_type(st.get(), k) == SQLITE_NULL
                              ? QVariant()
                              : QVariant(qlonglong(sqlite3_column_int64(st.get(), k))));
    // A failed read is read whole again, which reports it.
    if (rc != SQLITE_DONE) return false;
    m_keyWidth = width;
    m_keys = std::move(ids);
    m_rowSql = std::move(rowSql);
    m_rowNumbers = std::move(rowNumbers);
    m_idColumn = QVector<int>(shape.names.size(), -1);
    for (int k = 0; k < width; ++k)
        if (const int c = shape.keyColumn.value(tables[k].toLower(), -1); c >= 0) m_idColumn[c] = k;
    return true;
}

void Recordset::announce()
{
    emit currentChanged();
}

bool Recordset::bof() const
{
    return m_rows.isEmpty() || m_pos < 0;
}
bool Recordset::eof() const
{
    return m_rows.isEmpty() || m_pos >= m_rows.size();
}

void Recordset::moveFirst()
{
    flushPending();
    m_pos = 0;
    announce();
}

void Recordset::moveLast()
{
    flushPending();
    m_pos = m_rows.isEmpty() ? 0 : int(m_rows.size()) - 1;
    announce();
}

void Recordset::moveNext()
{
    flushPending();
    if (m_pos < m_rows.size()) ++m_pos;
    announce();
}

void Recordset::movePrevious()
{
    flushPending();
    if (m_pos >= 0) --m_pos;
    if (m_rows.isEmpty()) m_pos = 0;
    announce();
}

void Recordset::move(int rows)
{
    flushPending();
    if (!m_rows.isEmpty()) m_pos = qBound(-1, m_pos + rows, int(m_rows.size()));
    announce();
}

void Recordset::setAbsolutePosition(int pos)
{
    flushPending();
    if (!m_rows.isEmpty()) m_pos = qBound(-1, pos, int(m_rows.size()));
    announce();
}

int Recordset::column(const QString& name) const
{
    // Most reads name a field as the query does: looked up at once; any other spelling by comparison.
    if (const auto it = m_columns.constFind(name); it != m_columns.constEnd()) return *it;
    for (int i = 0; i < m_names.size(); ++i)
        if (m_names[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

bool Recordset::hasField(const QString& name) const
{
    return column(name) >= 0;
}

QVariant Recordset::value(const QString& name) const
{
    return value(column(name));
}

QVariant Recordset::value(int column) const
{
    // Before the first row or after the last, m_pos lies outside the rows.
    return valueAt(m_pos, column);
}

QVariant Recordset::valueAt(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_names.size()) return {};
    return cell(row, column);
}

bool Recordset::isNull(const QString& name) const
{
    return value(name).isNull();
}

void Recordset::setValue(const QString& name, const QVariant& value)
{
    const int c = column(name);
    if (c < 0) {
        qWarning("Recordset::setValue: no field %s in %s", qPrintable(name), qPrintable(m_sql));
        return;
    }
    if (bof() || eof()) return;
    if (m_beforeEdit.isEmpty()) m_beforeEdit = row(m_pos);
    QVariant v = value;
    if (v.typeId() == QMetaType::Bool)
        v = QVariant(qlonglong(v.toBool() ? 1 : 0)); // Yes/No columns hold 0 and 1
    else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::Short || v.typeId() == QMetaType::UInt)
        v = QVariant(v.toLongLong());
    row(m_pos)[c] = v;
    m_dirty[c] = true;
}

void Recordset::addNew()
{
    flushPending();
    if (!m_open) return;
    const QVector<QVariant> added(m_names.size());
    m_rows.push_back(added);
    m_packed.push_back(QByteArray());
    m_keys.resize(m_keys.size() + m_keyWidth);
    m_pos = int(m_rows.size()) - 1;
    m_beforeEdit = added;
    m_adding = true;
}

QString Recordset::insertTable() const
{
    QString table;
    for (const QString& t : m_tables) {
        if (t.isEmpty()) continue;
        if (!table.isEmpty() && t.compare(table, Qt::CaseInsensitive) != 0) return {};
        table = t;
    }
    if (table.isEmpty()) {
        static const QRegularExpression from(
            QStringLiteral("\\bfrom\\s+\\[?([A-Za-z_][A-Za-z0-9_]*)\\]?\\s*($|where|order|;)"),
            QRegularExpression::CaseInsensitiveOption);
        const auto m = from.match(m_sql);
        if (m.hasMatch()) table = m.captured(1);
    }
    return table;
}

bool Recordset::update(QString* error)
{
    if (!m_open) {
        setError(error, QStringLiteral("The recordset is not open."));
        return false;
    }
    if (!m_adding && !m_dirty.contains(true)) return true;
    if (bof() || eof()) {
        setError(error, QStringLiteral("There is no current record to update."));
        return false;
    }
    Connection conn;
    if (!conn.open(m_cs, error)) {
        discardPending();
        return false;
    }
    const bool ok = m_adding ? insertRow(conn, error) : updateRow(conn, error);
    if (!ok) {
        discardPending();
        return false;
    }
    m_dirty.fill(false);
    m_beforeEdit.clear();
    m_adding = false;
    return true;
}

bool Recordset::insertRow(Connection& conn, QString* error)
{
    const QString table = insertTable();
    if (table.isEmpty()) {
        setError(error, QStringLiteral("A record can only be added to a query of one table (in: %1)").arg(m_sql));
        return false;
    }
    QStringList columns;
    QVector<QVariant> values;
    for (int i = 0; i < m_names.size(); ++i) {
        if (!m_dirty[i]) continue;
        if (m_origins[i].isEmpty()) {
            setError(error, QStringLiteral("The field %1 is computed and cannot be written.").arg(m_names[i]));
            return false;
        }
        columns << quoteName(m_origins[i]);
        values << row(m_pos)[i];
    }
    QString sql = QStringLiteral("INSERT INTO %1 ").arg(quoteName(table));
    if (columns.isEmpty())
        sql += QStringLiteral("DEFAULT VALUES");
    else
        sql += QStringLiteral("(%1) VALUES (%2)")
                   .arg(columns.join(QStringLiteral(", ")),
                        QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    sqlite3* db = conn.handle();
    detail::Statement st;
    if (!st.prepare(db, sql.toUtf8())) {
        setError(error, errorText(db));
        return false;
    }
    for (int i = 0; i < values.size(); ++i)
        st.bind(i + 1, values[i]);
    if (sqlite3_step(st.get()) != SQLITE_DONE) {
        setError(error, QStringLiteral("Cannot add the record to %1: %2").arg(table, errorText(db)));
        return false;
    }
    // Read the stored row back, so defaults and the new key show in the current record.
    const sqlite3_int64 rowid = sqlite3_last_insert_rowid(db);
    QStringList readColumns;
    QVector<int> readIndex;
    for (int i = 0; i < m_names.size(); ++i) {
        if (!m_origins[i].isEmpty() && m_tables[i].compare(table, Qt::CaseInsensitive) == 0) {
            readColumns << quoteName(m_origins[i]);
            readIndex << i;
        }
    }
    if (!readColumns.isEmpty()) {
        detail::Statement back;
        if (back.prepare(db, QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?")
                                 .arg(readColumns.join(QStringLiteral(", ")), quoteName(table))
                                 .toUtf8())) {
            back.bind(1, qlonglong(rowid));
            if (sqlite3_step(back.get()) == SQLITE_ROW)
                for (int k = 0; k < readIndex.size(); ++k)
                    row(m_pos)[readIndex[k]] = detail::columnValue(back.get(), k);
        }
    }
    return true;
}

bool Recordset::updateRow(Connection& conn, QString* error)
{
    // Group the changed fields by the table they come from.
    QStringList order;
    QHash<QString, QVector<int>> byTable;
    for (int i = 0; i < m_names.size(); ++i) {
        if (!m_dirty[i]) continue;
        if (m_origins[i].isEmpty()) {
            setError(error, QStringLiteral("The field %1 is computed and cannot be written.").arg(m_names[i]));
            return false;
        }
        const QString t = m_tables[i].toLower();
        if (!byTable.contains(t)) order << t;
        byTable[t] << i;
    }
    sqlite3* db = conn.handle();
    const bool several = order.size() > 1;
    if (several && !detail::execAll(db, QStringLiteral("SAVEPOINT recordset_update"), error)) return false;
    for (const QString& t : std::as_const(order)) {
        const QVector<int>& cols = byTable[t];
        const QString table = m_tables[cols.first()];
        const int key = m_keyColumn.value(t, -1);
        if (key < 0) {
            setError(error,
                     QStringLiteral("Cannot update %1: the query does not select its key%2 (in: %3)")
                         .arg(table, m_keyName.value(t).isEmpty() ? QString() : u' ' + m_keyName.value(t), m_sql));
            if (several)
                detail::execAll(db, QStringLiteral("ROLLBACK TO recordset_update; RELEASE recordset_update"), nullptr);
            return false;
        }
        QStringList sets;
        for (int i : cols)
            sets << quoteName(m_origins[i]) + QStringLiteral(" = ?");
        const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                                .arg(quoteName(table), sets.join(QStringLiteral(", ")), quoteName(m_keyName.value(t)));
        detail::Statement st;
        bool ok = conn.reusable(sql.toUtf8(), st);
        if (ok) {
            int p = 1;
            for (int i : cols)
                st.bind(p++, row(m_pos)[i]);
            // the key as read, in case the key field itself was changed
            const QVector<QVariant>& before = m_beforeEdit.isEmpty() ? row(m_pos) : m_beforeEdit;
            st.bind(p, before[key]);
            ok = sqlite3_step(st.get()) == SQLITE_DONE;
        }
        if (!ok) {
            setError(error, QStringLiteral("Cannot update %1: %2").arg(table, errorText(db)));
            if (several)
                detail::execAll(db, QStringLiteral("ROLLBACK TO recordset_update; RELEASE recordset_update"), nullptr);
            return false;
        }
    }
    if (several) detail::execAll(db, QStringLiteral("RELEASE recordset_update"), nullptr);
    return true;
}

void Recordset::discardPending()
{
    if (m_adding) {
        if (!m_rows.isEmpty()) {
            m_rows.removeLast();
            m_packed.removeLast();
            m_keys.resize(m_keys.size() - m_keyWidth);
        }
        m_pos = int(m_rows.size());
    } else if (!m_beforeEdit.isEmpty() && m_pos >= 0 && m_pos < m_rows.size()) {
        m_rows[m_pos] = m_beforeEdit;
    }
    m_dirty.fill(false);
    m_beforeEdit.clear();
    m_adding = false;
}

bool Recordset::flushPending()
{
    if (!m_adding && !m_dirty.contains(true)) return true;
    // Leaving a changed record stores it, as the original data access did.
    QString error;
    if (!update(&error)) {
        qWarning("Recordset: a pending change was not stored: %s", qPrintable(error));
        return false;
    }
    return true;
}

bool Recordset::find(const QString& criteria, bool forward)
{
    flushPending();
    const Criteria c = parseCriteria(criteria);
    const int col = c.valid ? column(c.column) : -1;
    if (col < 0) qWarning("Recordset::find: cannot search for \"%s\" in %s", qPrintable(criteria), qPrintable(m_sql));
    const int n = int(m_rows.size());
    bool found = false;
    if (col >= 0 && n > 0) {
        if (forward) {
            for (int i = qMax(m_pos, 0); i < n && !found; ++i)
                if (matches(cell(i, col), c)) {
                    m_pos = i;
                    found = true;
                }
        } else {
            for (int i = qMin(m_pos, n - 1); i >= 0 && !found; --i)
                if (matches(cell(i, col), c)) {
                    m_pos = i;
                    found = true;
                }
        }
    }
    if (!found && n > 0) m_pos = forward ? n : -1;
    announce();
    return found;
}

std::unique_ptr<Recordset> Recordset::clone() const
{
    auto copy = std::make_unique<Recordset>();
    copy->m_cs = m_cs;
    copy->m_sql = m_sql;
    copy->m_open = m_open;
    copy->m_names = m_names;
    copy->m_columns = m_columns;
    copy->m_types = m_types;
    copy->m_rows = m_rows;
    copy->m_packed = m_packed;
    copy->m_byKey = m_byKey;
    copy->m_keyWidth = m_keyWidth;
    copy->m_keys = m_keys;
    copy->m_rowSql = m_rowSql;
    copy->m_rowNumbers = m_rowNumbers;
    copy->m_idColumn = m_idColumn;
    if (m_adding && !copy->m_rows.isEmpty()) {
        copy->m_rows.removeLast();
        copy->m_packed.removeLast();
        copy->m_keys.resize(copy->m_keys.size() - m_keyWidth);
    }
    copy->m_tables = m_tables;
    copy->m_origins = m_origins;
    copy->m_dirty = QVector<bool>(m_names.size(), false);
    copy->m_keyColumn = m_keyColumn;
    copy->m_keyName = m_keyName;
    copy->m_pos = 0;
    return copy;
}

} // namespace storage
