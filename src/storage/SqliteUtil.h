#pragma once

// Small helpers over the SQLite C API shared by the storage classes (not part of the storage interface).

#include <QDir>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <sqlite3.h>

#include "storage/ColumnType.h"

namespace storage::detail {

// SQLite's text for the last error; a damaged file is named, whatever statement met the damage.
inline QString errorText(sqlite3* db)
{
    const QString message = QString::fromUtf8(sqlite3_errmsg(db));
    const int code = sqlite3_errcode(db) & 0xff;
    if (code != SQLITE_CORRUPT && code != SQLITE_NOTADB) return message;
    const char* file = sqlite3_db_filename(db, "main");
    return QStringLiteral("the file %1 is damaged (%2); put an undamaged copy back")
        .arg(QDir::toNativeSeparators(QString::fromUtf8(file ? file : "")), message);
}

// Owns a prepared statement.
class Statement
{
public:
    Statement() = default;
    ~Statement() { release(); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Prepares the first statement of sql; *tail (if given) receives the offset of the rest, in bytes of utf8.
    bool prepare(sqlite3* db, const QByteArray& utf8, int offset = 0, int* tail = nullptr);
    sqlite3_stmt* get() const { return m_stmt; }
    bool bind(int index, const QVariant& value);
    // Holds a statement its owner keeps (Connection::reusable); it is reset and its bindings cleared when this
    // lets go of it, instead of finalized.
    void lend(sqlite3_stmt* kept);

private:
    void release();
    sqlite3_stmt* m_stmt = nullptr;
    bool m_lent = false;
};

// Runs every statement of sql (native SQLite, no translation). On failure *error holds SQLite's message.
bool execAll(sqlite3* db, const QString& sql, QString* error);

// The value of a result column as the storage classes hand it out: Null as a null QVariant of the column's type,
// integers as qlonglong, reals as double, text as QString (QDateTime for DATETIME columns).
ColumnType columnType(sqlite3_stmt* stmt, int column);

QVariant columnValue(sqlite3_stmt* stmt, int column);
// The same, with the column's type read once beforehand.
QVariant columnValue(sqlite3_stmt* stmt, int column, const ColumnType& type);

// A result row copied as it stands, its values made into QVariants only when read: a query of thousands of rows
// is read at the cost of copying its bytes, and only the rows the program looks at are converted.
QByteArray packRow(sqlite3_stmt* stmt, int columns);
// The values of a packed row, as columnValue gives them.
QVector<QVariant> unpackRow(const QByteArray& packed, const QVector<ColumnType>& types);
// One value of a packed row.
QVariant unpackValue(const QByteArray& packed, int column, const ColumnType& type);

} // namespace storage::detail
