#include "shell/UserBank.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "examsetup/BankUpdate.h"
#include "platform/MsgBox.h"
#include "storage/Connection.h"
#include "storage/DataFolder.h"
#include "storage/Recordset.h"

using platform::MsgBox;

namespace UserBank {

namespace {

const QString kTitle = QStringLiteral("Velloran");

// A copy of the default bank at `target`, which the user may write (the installed file may be read-only). Written
// beside the target first, so a failed copy never leaves a cut bank behind.
bool CopyBank(const QString& source, const QString& target, QString* error)
{
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);
    QFile in(source);
    if (!in.copy(part)) {
        *error = QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(source), in.errorString());
        return false;
    }
    QFile out(part);
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                       QFileDevice::ReadOther);
    QFile::remove(target);
    if (!out.rename(target)) {
        *error = QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(target), out.errorString());
        QFile::remove(part);
        return false;
    }
    return true;
}

QString RevisionOf(const storage::ConnectString& cs)
{
    storage::Recordset rs;
    if (!rs.open(cs, QStringLiteral("Select SettingValue From Setting where ID =13")) || rs.recordCount() == 0)
        return {};
    rs.moveFirst();
    return rs.value(QStringLiteral("SettingValue")).toString().trimmed();
}

// Replaces the user's bank by a copy of the default bank that holds the user's progress.
bool Update(const storage::ConnectString& user, const QString& backup, const QString& defaultBank,
            BankUpdate::Summary* summary, QString* error)
{
    const QString staged = user.databasePath + QStringLiteral(".new");
    const storage::ConnectString target{staged, user.password};
    bool ok = CopyBank(defaultBank, staged, error) && BankUpdate::CarryProgress(user, target, summary, error);
    // The log of each bank goes into its file before the files are moved.
    storage::Connection::checkpoint(user);
    storage::Connection::checkpoint(target);
    storage::Connection::closeShared(user);
    storage::Connection::closeShared(target);
    if (ok && !QFile::rename(user.databasePath, backup)) {
        ok = false;
        *error = QStringLiteral("the bank could not be renamed to %1").arg(QDir::toNativeSeparators(backup));
    }
    if (ok && !QFile::rename(staged, user.databasePath)) {
        QFile::rename(backup, user.databasePath);
        ok = false;
        *error = QStringLiteral("the new bank could not take the place of %1")
                     .arg(QDir::toNativeSeparators(user.databasePath));
    }
    if (!ok)
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(staged + suffix);
    return ok;
}

} // namespace

QString BackupPath(const QString& dataFolder, const QString& revision)
{
    QString name = revision;
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]+")), QStringLiteral("-"));
    if (name.isEmpty()) name = QStringLiteral("old");
    const QDir dir(dataFolder);
    QString path = dir.filePath(QStringLiteral("Velloran %1.db").arg(name));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(QStringLiteral("Velloran %1 (%2).db").arg(name).arg(n));
    return path;
}

bool Prepare(const storage::AppSettings& settings)
{
    const QString folder = settings.userFolder();
    if (QDir::cleanPath(folder) == QDir::cleanPath(settings.programFolder)) return true;
    const QString defaultBank = QDir(settings.programFolder).filePath(QStringLiteral("Velloran.db"));
    const storage::ConnectString user{settings.databasePath(), settings.databasePassword};
    QString error;
    if (!QFileInfo::exists(user.databasePath)) {
        if (QDir().mkpath(folder) && CopyBank(defaultBank, user.databasePath, &error)) return true;
        if (error.isEmpty()) error = QDir::toNativeSeparators(folder);
        MsgBox(QStringLiteral("Velloran cannot start: it could not copy its question bank into your data folder %1.")
                   .arg(error),
               platform::Buttons::OK, platform::Icon::Critical, QStringLiteral("Attention"));
        return false;
    }
    // The user's bank is opened (its key derived) on the second core while the shipped bank's revision is read.
    storage::Connection::openAhead(user);
    // An update is offered only when both revisions can be read; otherwise the user's bank is used as it is, and
    // the start sequence names what is wrong with it.
    QString offered;
    if (!storage::DataFolder::ReadRevision({defaultBank, settings.databasePassword}, &offered, &error)) return true;
    const QString current = RevisionOf(user);
    if (!storage::DataFolder::IsNewer(offered, current)) return true;
    const QString backup = BackupPath(folder, current);
    const QString question =
        QStringLiteral("This version of Velloran comes with a newer question bank (revision %1; yours is revision "
                       "%2).\n\nCarry your answers, marks and graded tests over to the new bank? Your current bank is "
                       "kept as %3.\n\nChoose No to go on with your current bank; you will be asked again at the next "
                       "start.")
            .arg(offered, current.isEmpty() ? QStringLiteral("unknown") : current, QDir::toNativeSeparators(backup));
    if (MsgBox(question, platform::Buttons::YesNo, platform::Icon::Question, kTitle) != platform::vbYes) return true;
    BankUpdate::Summary summary;
    if (!Update(user, backup, defaultBank, &summary, &error)) {
        MsgBox(QStringLiteral("Velloran could not carry your progress over to the new question bank (%1). You go on "
                              "with your current bank; nothing of it was changed.")
                   .arg(error),
               platform::Buttons::OK, platform::Icon::Exclamation, kTitle);
        return true;
    }
    QStringList missing;
    if (const int left = summary.questionsLeft + summary.choicesLeft; left > 0)
        missing
            << QStringLiteral("%1 of your answered or marked questions and simulation choices are not in it").arg(left);
    if (summary.testDropped) missing << QStringLiteral("the practice test you had started is not in it");
    if (!missing.isEmpty())
        MsgBox(QStringLiteral("Your progress is now in the new question bank, but %1. The backup %2 keeps them.")
                   .arg(missing.join(QStringLiteral(" and ")), QDir::toNativeSeparators(backup)),
               platform::Buttons::OK, platform::Icon::Information, kTitle);
    return true;
}

} // namespace UserBank
