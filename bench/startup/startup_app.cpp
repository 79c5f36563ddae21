// Starts Velloran as main.cpp does. It reports "shown" when the main window first paints and "landing" when the
// landing window that the start sequence puts up (setup, resume prompt or home page) first paints, then quits.
#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTimer>

#include "shell/MDIForm1.h"
#include "sqliteondemand/SqliteOnDemand.h"
#include "forms/Module1.h"
#include "platform/FontsAhead.h"
#include "platform/TitleBarIcons.h"
#include "ShownProbe.h"

int main(int argc, char* argv[])
{
    // SQLCipher and OpenSSL are loaded on a worker while the font configuration is read on another; the key's
    // derivation and the bank's opening wait for them.
    sqliteondemand::LoadAhead();
    const auto fonts = platform::ReadFontsAhead();
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("Arial"), 9));
    platform::TitleBarIconStyle::install();
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QCoreApplication::applicationDirPath();
    MDIForm1 main(folder);
    if (!main.Load()) return 1;
    ShownProbe probe("shown");
    main.mdiArea()->viewport()->installEventFilter(&probe);
    // The window's first layout measures text: the font configuration read ahead is waited for, which is sooner
    // than reading it a second time here.
    fonts.wait();
    if (Module1::DefaultLayout) {
        if (auto* screen = QGuiApplication::primaryScreen()) main.setGeometry(screen->availableGeometry());
        main.showMaximized();
    } else {
        main.show();
    }
    ShownProbe landing("landing");
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (landing.done()) {
            poll.stop();
            QTimer::singleShot(0, &app, &QApplication::quit);
        } else if (main.started() && !landing.watching()) {
            // The window the start sequence showed last is the one in front.
            const QList<QMdiSubWindow*> shown = main.mdiArea()->subWindowList(QMdiArea::StackingOrder);
            if (!shown.isEmpty()) landing.watch(shown.last()->widget());
        }
    });
    poll.start(0);
    return app.exec();
}
