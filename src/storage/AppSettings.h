#pragma once

#include <QString>

namespace storage {

// The implementation's settings, read from Velloran.ini in the program folder. The ini ships with the default
// values; nothing secret is compiled into the program.
struct AppSettings
{
    QString programFolder;    // no trailing separator
    QString dataFolder;       // where the bank and Screen.txt live; empty = the program folder
    QString databasePassword; // never logged or shown
    QString supportEmail;
    QString ownershipLine1; // each line of ownership text ends with the current year when written
    QString ownershipLine2;
    QString aboutQuestions;
    QString aboutSupport;
    QString calculator;      // program started by the Calculator command
    QString definitionsPage; // relative to the program folder
    int passingMark = 70;    // per cent; the readiness on the home page and the score trend measure against it

    // The About texts go into the settings row and the About box: each is cut to this many characters, so a
    // damaged or oversized ini cannot make the box hang.
    static constexpr int maxAboutText = 2000;

    static AppSettings load(const QString& programFolder); // programFolder/Velloran.ini
    static AppSettings loadFile(const QString& iniPath);   // any ini; programFolder = the ini's folder
    QString userFolder() const;                            // dataFolder, or the program folder when empty
    QString databasePath() const;                          // userFolder() + "/Velloran.db"
};

} // namespace storage
