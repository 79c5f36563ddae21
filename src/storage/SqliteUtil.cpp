/*
 * Wraps SQLite prepared statements and converts column values to and from QVariant. Statement
 * either owns its statement or borrows one through lend, and release finalizes only an owned one.
 * A borrowed one is only reset and cleared, so it can be used again. columnType reads a column's
 * declared type, which decides the type of a NULL and whether text is read as a date, and
 * columnValue uses it. packRow copies the current row into one byte array that outlives the step,
 * and unpackRow and unpackValue read it back with the same column types.
 */
#include "storage/SqliteUtil.h"

#include <QDateTime>
#include <cstring>

namespace storage::detail {

void Statement::release()
{
    // A lent statement stays prepared for its next use, with no pending row and no bound values.
    if (m_lent) {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    } else {
        sqlite3_finalize(m_stmt);
    }
    m_stmt = nullptr;
    m_lent = false;
}

void Statement::lend(sqlite3_stmt* kept)
{
    // Any statement held before is released first, by the same rule.
    release();
    m_stmt = kept;
    m_lent = true;
}

// Compiles the first statement found at byte offset of utf8. tail receives the offset where the
// next statement starts, or the end. For text that holds only blanks or a comment, SQLite reports
// success and leaves no statement.
bool Statement::prepare(sqlite3* db, const QByteArray& utf8, int offset, int* tail)
{
    release();
    const char* begin = utf8.constData() + offset;
    const char* rest = nullptr;
    const int rc = sqlite3_prepare_v2(db, begin, utf8.size() - offset, &m_stmt, &rest);
    if (tail) *tail = rest ? int(rest - utf8.constData()) : utf8.size();
    return rc == SQLITE_OK;
}

// Null or invalid values bind NULL, bool binds 0 or 1, and every integer type binds as a 64-bit
// integer. SQLITE_TRANSIENT makes SQLite copy text and blobs, so the local buffers may go out of
// scope.
bool Statement::bind(int index, const QVariant& value)
{
    int rc;
    if (!value.isValid() || value.isNull()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int(m_stmt, index, value.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::ULong:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
            break;
        case QMetaType::QDateTime: {
            // Dates are written in the same fixed form that fixedDateTime reads back fastest.
            const QByteArray text = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
            rc = sqlite3_bind_text(m_stmt, index, text.constData(), text.size(), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_blob(m_stmt, index, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
            break;
        }
        default: {
            // Any other type is bound as its string form.
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text(m_stmt, index, text.constData(), text.size(), SQLITE_TRANSIENT);
            break;
        }
        }
    }
    return rc == SQLITE_OK;
}

// Runs each statement of a script in turn and discards any rows it returns. It stops at the first
// statement that fails to prepare or run; the statements before it keep their effect.
bool execAll(sqlite3* db, const QString& sql, QString* error)
{
    const QByteArray utf8 = sql.toUtf8();
    int offset = 0;
    while (offset < utf8.size()) {
        Statement st;
        int tail = 0;
        if (!st.prepare(db, utf8, offset, &tail)) {
            if (error) *error = errorText(db);
            return false;
        }
        offset = tail;
        if (!st.get()) continue; // blanks or a comment
        int rc;
        while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) {
            if (error) *error = errorText(db);
            return false;
        }
    }
    return true;
}

ColumnType columnType(sqlite3_stmt* stmt, int column)
{
    // An expression column has no declared type, so it falls through to QString.
    const char* decl = sqlite3_column_decltype(stmt, column);
    const QByteArray type = decl ? QByteArray(decl).toUpper() : QByteArray();
    ColumnType result;
    result.date = type.startsWith("DATE");
    // Example: INTEGER gives qlonglong, DOUBLE gives double, DATETIME gives QDateTime with date
    // set, and TEXT gives QString.
    if (type.contains("INT"))
        result.nullType = QMetaType::fromType<qlonglong>();
    else if (type.contains("REAL") || type.contains("FLOA") || type.contains("DOUB"))
        result.nullType = QMetaType::fromType<double>();
    else if (result.date)
        result.nullType = QMetaType::fromType<QDateTime>();
    else
        result.nullType = QMetaType::fromType<QString>();
    return result;
}

QVariant columnValue(sqlite3_stmt* stmt, int column)
{
    return columnValue(stmt, column, columnType(stmt, column));
}

namespace {

// "yyyy-MM-dd HH:mm:ss", as SQLite writes dates, read without the cost of a format parser (a grid of a thousand
// dates reads each one); anything else gives an invalid QDateTime.
QDateTime fixedDateTime(const char* text, int size)
{
    // The separators must sit at positions 4, 7, 10, 13 and 16 of exactly 19 characters. The six
    // digit fields are then read by hand.
    if (size != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':')
        return {};
    int fields[6];
    const int starts[6] = {0, 5, 8, 11, 14, 17};
    const int lengths[6] = {4, 2, 2, 2, 2, 2};
    for (int f = 0; f < 6; ++f) {
        int v = 0;
        for (int i = starts[f]; i < starts[f] + lengths[f]; ++i) {
            if (text[i] < '0' || text[i] > '9') return {};
            v = v * 10 + (text[i] - '0');
        }
        fields[f] = v;
    }
    const QDate date(fields[0], fields[1], fields[2]);
    const QTime time(fields[3], fields[4], fields[5]);
    // Digits that form no real calendar date or clock time give an invalid result.
    if (!date.isValid() || !time.isValid()) return {};
    return QDateTime(date, time);
}

QVariant textValue(const char* text, int size, const ColumnType& type)
{
    const QString value = QString::fromUtf8(text, size);
    // For a date column the fast reader is tried first, then the same format through Qt's parser,
    // then ISO form. Text that none of them reads is returned as a string.
    if (type.date) {
        QDateTime when = fixedDateTime(text, size);
        if (!when.isValid()) when = QDateTime::fromString(value, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!when.isValid()) when = QDateTime::fromString(value, Qt::ISODate);
        if (when.isValid()) return QVariant(when);
    }
    return QVariant(value);
}

// A packed value: its SQLite type in one byte, then 8 bytes of an integer or a real, or the length (4 bytes) and
// the bytes of a text or a blob.
constexpr int kNumberSize = 8;
constexpr int kLengthSize = 4;

// memcpy reads from packed bytes that need not be aligned for T.
template <typename T> T readAt(const char* at)
{
    T v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

// The packed value that starts at `at`, and where the next one starts.
QVariant unpackAt(const char*& at, const ColumnType& type)
{
    // The tag is the SQLite type code written by packRow. Any other tag is a NULL and gives a null
    // value of the column's type.
    const char tag = *at++;
    switch (tag) {
    case SQLITE_INTEGER: {
        const auto v = readAt<qint64>(at);
        at += kNumberSize;
        return QVariant(qlonglong(v));
    }
    case SQLITE_FLOAT: {
        const auto v = readAt<double>(at);
        at += kNumberSize;
        return QVariant(v);
    }
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const auto size = readAt<qint32>(at);
        const char* data = at + kLengthSize;
        at = data + size;
        return tag == SQLITE_BLOB ? QVariant(QByteArray(data, size)) : textValue(data, size, type);
    }
    default:
        return QVariant(type.nullType);
    }
}

// Moves past one packed value without building it, which lets unpackValue reach a column.
void skipAt(const char*& at)
{
    const char tag = *at++;
    if (tag == SQLITE_INTEGER || tag == SQLITE_FLOAT)
        at += kNumberSize;
    else if (tag == SQLITE_TEXT || tag == SQLITE_BLOB)
        at += kLengthSize + readAt<qint32>(at);
}

} // namespace

QVariant columnValue(sqlite3_stmt* stmt, int column, const ColumnType& type)
{
    // A NULL becomes a null QVariant of the column's declared type, so callers still see the
    // column's type.
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_NULL:
        return QVariant(type.nullType);
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, column));
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(stmt, column)));
    }
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        return textValue(text, sqlite3_column_bytes(stmt, column), type);
    }
    }
}

// One pass computes the size and a second writes the values. The types read in each pass must
// agree, or the writes would not fit the size.
QByteArray packRow(sqlite3_stmt* stmt, int columns)
{
    // The size first, so that the row takes one allocation.
    qsizetype size = 0;
    for (int c = 0; c < columns; ++c) {
        switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            size += 1 + kNumberSize;
            break;
        case SQLITE_BLOB:
            // The blob or text is fetched before its length, so that sqlite3_column_bytes reports
            // the size in that form; text is measured as UTF-8.
            sqlite3_column_blob(stmt, c);
            size += 1 + kLengthSize + sqlite3_column_bytes(stmt, c);
            break;
        case SQLITE_TEXT:
            sqlite3_column_text(stmt, c);
            size += 1 + kLengthSize + sqlite3_column_bytes(stmt, c);
            break;
        default:
            size += 1;
        }
    }
    QByteArray packed(size, Qt::Uninitialized);
    char* at = packed.data();
    for (int c = 0; c < columns; ++c) {
        const int type = sqlite3_column_type(stmt, c);
        *at++ = char(type);
        switch (type) {
        case SQLITE_INTEGER: {
            const qint64 v = sqlite3_column_int64(stmt, c);
            std::memcpy(at, &v, kNumberSize);
            at += kNumberSize;
            break;
        }
        case SQLITE_FLOAT: {
            const double v = sqlite3_column_double(stmt, c);
            std::memcpy(at, &v, kNumberSize);
            at += kNumberSize;
            break;
        }
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const void* data =
                type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(stmt, c)) : sqlite3_column_blob(stmt, c);
            const qint32 bytes = sqlite3_column_bytes(stmt, c);
            std::memcpy(at, &bytes, kLengthSize);
            // A zero-length text or blob may come with a null data pointer, so nothing is copied
            // then.
            if (bytes > 0) std::memcpy(at + kLengthSize, data, size_t(bytes));
            at += kLengthSize + bytes;
            break;
        }
        default:
            break;
        }
    }
    return packed;
}

// types must list the packed columns in the order packRow wrote them, since each value is found
// only by reading the ones before it.
QVector<QVariant> unpackRow(const QByteArray& packed, const QVector<ColumnType>& types)
{
    QVector<QVariant> row;
    row.reserve(types.size());
    const char* at = packed.constData();
    for (const ColumnType& type : types)
        row.push_back(unpackAt(at, type));
    return row;
}

QVariant unpackValue(const QByteArray& packed, int column, const ColumnType& type)
{
    const char* at = packed.constData();
    // Every earlier column is skipped in turn, so reading column k walks k values.
    for (int c = 0; c < column; ++c)
        skipAt(at);
    return unpackAt(at, type);
}

} // namespace storage::detail
