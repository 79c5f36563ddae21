#include <QAction>
#include <QApplication>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTest>

#include <memory>

#include "platform/TitleBarIcons.h"

using namespace platform;

class TestTitleBarIcons : public QObject
{
    Q_OBJECT

    static QList<qint64> menuIconKeys(QMdiSubWindow& window)
    {
        QList<qint64> keys;
        for (QAction* action : window.systemMenu()->actions())
            if (!action->icon().isNull()) keys << action->icon().cacheKey();
        return keys;
    }

private slots:
    void initTestCase()
    {
        const QString chosen = QApplication::style()->name();
        TitleBarIconStyle::install();
        auto* style = dynamic_cast<TitleBarIconStyle*>(QApplication::style());
        QVERIFY(style);
        // The application keeps the style it chose, under the proxy.
        QCOMPARE(style->baseStyle()->name(), chosen);
        TitleBarIconStyle::install();
        QCOMPARE(QApplication::style(), style);
    }

    void eachStandardIconIsMadeOnce_data()
    {
        QTest::addColumn<int>("icon");
        QTest::newRow("menu button") << int(QStyle::SP_TitleBarMenuButton);
        QTest::newRow("minimise") << int(QStyle::SP_TitleBarMinButton);
        QTest::newRow("maximise") << int(QStyle::SP_TitleBarMaxButton);
        QTest::newRow("close") << int(QStyle::SP_TitleBarCloseButton);
        QTest::newRow("restore") << int(QStyle::SP_TitleBarNormalButton);
        QTest::newRow("menu bar overflow") << int(QStyle::SP_ToolBarHorizontalExtensionButton);
        QTest::newRow("message box warning") << int(QStyle::SP_MessageBoxWarning);
    }

    // Kept, and made at the first look at its pictures: the same pictures and sizes as the style's own.
    void eachStandardIconIsMadeOnce()
    {
        QFETCH(int, icon);
        const auto sp = QStyle::StandardPixmap(icon);
        auto* style = dynamic_cast<TitleBarIconStyle*>(QApplication::style());
        QVERIFY(style);
        const QIcon first = style->standardIcon(sp);
        QVERIFY(!first.isNull());
        QCOMPARE(style->standardIcon(sp).cacheKey(), first.cacheKey());
        // The same pictures as the style's own.
        const std::unique_ptr<QStyle> own(QStyleFactory::create(style->baseStyle()->name()));
        QVERIFY(own);
        QCOMPARE(first.pixmap(16).toImage(), own->standardIcon(sp).pixmap(16).toImage());
        QCOMPARE(first.availableSizes(), own->standardIcon(sp).availableSizes());
        QCOMPARE(first.actualSize(QSize(64, 64)), own->standardIcon(sp).actualSize(QSize(64, 64)));
    }

    void requestsWithAnOptionAreTheStyles()
    {
        QStyle* style = QApplication::style();
        const QIcon kept = style->standardIcon(QStyle::SP_TitleBarCloseButton);
        QStyleOption option;
        const QIcon withOption = style->standardIcon(QStyle::SP_TitleBarCloseButton, &option);
        QVERIFY(!withOption.isNull());
        QVERIFY(withOption.cacheKey() != kept.cacheKey());
        QCOMPARE(withOption.pixmap(16).toImage(), kept.pixmap(16).toImage());
        QVERIFY(style->standardIcon(QStyle::SP_MessageBoxWarning).cacheKey() != kept.cacheKey());
    }

    void subWindowsShareTheirMenuIcons()
    {
        QMdiSubWindow a, b;
        const QList<qint64> keys = menuIconKeys(a);
        QVERIFY(keys.size() >= 4);
        QCOMPARE(menuIconKeys(b), keys);
    }
};

QTEST_MAIN(TestTitleBarIcons)
#include "test_titlebaricons.moc"
