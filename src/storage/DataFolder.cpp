#include "storage/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
#include <unistd.h>

#include "storage/CipherKey.h"
#include "storage/SqliteUtil.h"

namespace storage::DataFolder {

namespace {

// Whether the file's mode grants writing to this process as it would to any user. The superuser may write
// everywhere, but a folder whose mode says read-only (an installed copy, made so on purpose) is not the place for
// anyone's progress.
bool ModeGrantsWrite(const QFileInfo& info)
{
    if (!info.isWritable()) return false;
    if (info.permission(QFileDevice::WriteOther)) return true;
    if (info.permission(QFileDevice::WriteOwner) && info.ownerId() == uint(::geteuid())) return true;
    if (!info.permission(QFileDevice::WriteGroup)) return false;
    if (info.groupId() == uint(::getegid())) return true;
    gid_t groups[256];
    const int n = ::getgroups(256, groups);
    return std::any_of(groups, groups + std::max(n, 0), [&info](gid_t g) { return uint(g) == info.groupId(); });
}

} // namespace

bool IsWritable(const QString& folder)
{
    const QFileInfo dir(folder);
    if (!dir.isDir() || !ModeGrantsWrite(dir)) return false;
    const QFileInfo bank(QDir(folder).filePath(QStringLiteral("Velloran.db")));
    return !bank.exists() || ModeGrantsWrite(bank);
}

QString Choose(const QString& programFolder, const QString& userFolder)
{
    return IsWritable(programFolder) ? QDir::cleanPath(programFolder) : QDir::cleanPath(userFolder);
}

bool ReadRevision(const ConnectString& cs, QString* revision, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = QStringLiteral("Cannot read the revision of %1: %2")
                         .arg(QDir::toNativeSeparators(cs.databasePath), why);
        return false;
    };
    if (!QFileInfo(cs.databasePath).isFile()) return fail(QStringLiteral("the file does not exist"));
    // Immutable: no lock, journal or log file is looked for or created beside the bank.
    const QByteArray uri = QUrl::fromLocalFile(QFileInfo(cs.databasePath).absoluteFilePath()).toEncoded() +
                           QByteArrayLiteral("?immutable=1");
    QString why;
    for (const QByteArray& salt : detail::keyingSalts(cs.databasePath, cs.password)) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
            why = db ? detail::errorText(db) : QStringLiteral("out of memory");
            sqlite3_close(db);
            return fail(why);
        }
        bool ok = cs.password.isEmpty() || detail::applyKey(db, cs.password, salt);
        {
            detail::Statement st;
            ok = ok && st.prepare(db, QByteArrayLiteral("SELECT SettingValue FROM Setting WHERE ID = 13"));
            const int rc = ok ? sqlite3_step(st.get()) : SQLITE_ERROR;
            ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
            if (ok)
                *revision = rc == SQLITE_ROW ? detail::columnValue(st.get(), 0).toString().trimmed() : QString();
            else
                why = detail::errorText(db);
        }
        sqlite3_close(db);
        if (ok) return true;
    }
    return fail(why);
}

bool IsNewer(const QString& candidate, const QString& current)
{
    static const QRegularExpression parts(QStringLiteral("\\d+|[^\\d\\W_]+"));
    if (candidate.trimmed().isEmpty()) return false;
    if (current.trimmed().isEmpty()) return true;
    auto a = parts.globalMatch(candidate);
    auto b = parts.globalMatch(current);
    while (a.hasNext() && b.hasNext()) {
        const QString x = a.next().captured();
        const QString y = b.next().captured();
        bool xNumber = false;
        bool yNumber = false;
        const qulonglong xn = x.toULongLong(&xNumber);
        const qulonglong yn = y.toULongLong(&yNumber);
        if (xNumber && yNumber) {
            if (xn != yn) return xn > yn;
            continue;
        }
        const int order = x.compare(y, Qt::CaseInsensitive);
        if (order != 0) return order > 0;
    }
    return a.hasNext() && !b.hasNext();
}

} // namespace storage::DataFolder
