#include <QApplication>
#include <QScreen>
#include <QStandardPaths>

#include "forms/Module1.h"
#include "platform/FontsAhead.h"
#include "platform/TerminationSignals.h"
#include "platform/TitleBarIcons.h"
#include "shell/MDIForm1.h"
#include "sqliteondemand/SqliteOnDemand.h"
#include "storage/DataFolder.h"

int main(int argc, char* argv[])
{
    // SQLCipher and OpenSSL are loaded on a worker while the font configuration is read on another; the key's
    // derivation and the bank's opening wait for them.
    sqliteondemand::LoadAhead();
    const auto fonts = platform::ReadFontsAhead();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velloran"));
    QApplication::setApplicationVersion(
        QStringLiteral("%1.%2").arg(VELLORAN_VERSION_MAJOR).arg(VELLORAN_VERSION_MINOR));
    QApplication::setFont(QFont(QStringLiteral("Arial"), 9));
    platform::TitleBarIconStyle::install();

    // An installed copy cannot write its own folder: the user's progress goes into the user's data folder.
    const QString programFolder = QCoreApplication::applicationDirPath();
    MDIForm1 main(programFolder, storage::DataFolder::Choose(
                                     programFolder, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
    if (!main.Load()) return 1;
    // A termination signal or the end of the desktop session ends the program as its Exit command does.
    platform::TerminationSignals termination;
    QObject::connect(&termination, &platform::TerminationSignals::terminationRequested, &main, &MDIForm1::Shutdown);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &main, &MDIForm1::SessionEnding);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &main, &MDIForm1::SessionEnding);
    // The window's first layout measures text: the font configuration read ahead is waited for, which is sooner
    // than reading it a second time here.
    fonts.wait();
    if (Module1::DefaultLayout) {
        // Without a window manager a maximised window keeps its size: give it the whole screen first.
        if (auto* screen = QGuiApplication::primaryScreen()) main.setGeometry(screen->availableGeometry());
        main.showMaximized();
    } else
        main.show();
    return app.exec();
}
