#include "storage/AppSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

namespace storage {

namespace {

// Velloran.ini is read line by line rather than through QSettings: QSettings would end a value at a ";" (the
// calculator list uses them), split it at commas and give "@" and "%" meanings of their own.
// "[Section]" lines, "Key=Value" lines, and ";" or "#" comment lines; a value may be put in double quotes.
QHash<QString, QString> readIni(const QString& path)
{
    QHash<QString, QString> values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return values;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder(file.readAll());
    QString section;
    for (const QString& raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#')) continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const int eq = line.indexOf(u'=');
        if (eq <= 0) continue;
        QString value = line.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"')) value = value.mid(1, value.size() - 2);
        values.insert((section + u'/' + line.left(eq).trimmed()).toLower(), value);
    }
    return values;
}

} // namespace

AppSettings AppSettings::load(const QString& programFolder)
{
    return loadFile(QDir::cleanPath(programFolder) + QStringLiteral("/Velloran.ini"));
}

AppSettings AppSettings::loadFile(const QString& iniPath)
{
    const QHash<QString, QString> ini = readIni(iniPath);
    auto text = [&ini](const char* key, const QString& fallback = QString()) {
        const QString k = QString::fromLatin1(key).toLower();
        return ini.contains(k) ? ini.value(k) : fallback;
    };
    auto about = [&text](const char* key) {
        QString value = text(key);
        if (value.size() > maxAboutText) {
            value.truncate(maxAboutText);
            if (value.back().isHighSurrogate()) value.chop(1);
        }
        return value;
    };
    AppSettings s;
    s.programFolder = QFileInfo(iniPath).absolutePath();
    s.databasePassword = text("Database/Password");
    s.ownershipLine1 = about("About/OwnershipLine1");
    s.ownershipLine2 = about("About/OwnershipLine2");
    s.aboutQuestions = about("About/Questions");
    s.aboutSupport = about("About/Support");
    s.supportEmail = about("About/SupportEmail");
    s.calculator = text("Programs/Calculator", QStringLiteral("gnome-calculator;galculator;kcalc;xcalc"));
    s.definitionsPage = text("Programs/DefinitionsPage", QStringLiteral("Definitions/Velloran Definitions.htm"));
    bool ok = false;
    const int mark = text("Progress/PassingMark").toInt(&ok);
    if (ok && mark >= 1 && mark <= 100) s.passingMark = mark;
    return s;
}

QString AppSettings::userFolder() const
{
    return dataFolder.isEmpty() ? programFolder : dataFolder;
}

QString AppSettings::databasePath() const
{
    return userFolder() + QStringLiteral("/Velloran.db");
}

} // namespace storage
