#include "platform/TitleBarIcons.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>

namespace platform {

namespace {

// One of the base style's standard icons, made at the first look at its pictures or sizes.
class DeferredIconEngine : public QIconEngine
{
public:
    DeferredIconEngine(QStyle* base, QStyle::StandardPixmap which) : m_base(base), m_which(which) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return icon().isNull(); }
    QString key() const override { return QStringLiteral("DeferredIconEngine"); }
    QIconEngine* clone() const override { return new DeferredIconEngine(*this); }

private:
    const QIcon& icon()
    {
        if (!m_made) {
            m_made = true;
            if (m_base) m_icon = m_base->standardIcon(m_which);
        }
        return m_icon;
    }

    QPointer<QStyle> m_base;
    QStyle::StandardPixmap m_which;
    bool m_made = false;
    QIcon m_icon;
};

} // namespace

TitleBarIconStyle::TitleBarIconStyle(QStyle* base) : QProxyStyle(base) {}

QIcon TitleBarIconStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
    // An option may change an icon: only plain requests are kept.
    if (option || icon < 0 || icon >= SP_CustomBase) return QProxyStyle::standardIcon(icon, option, widget);
    auto kept = m_icons.constFind(icon);
    if (kept == m_icons.cend()) kept = m_icons.insert(icon, QIcon(new DeferredIconEngine(baseStyle(), icon)));
    return *kept;
}

void TitleBarIconStyle::install()
{
    if (dynamic_cast<TitleBarIconStyle*>(QApplication::style())) return;
    // The same style as the one the application chose, under the proxy.
    if (QStyle* base = QStyleFactory::create(QApplication::style()->name()))
        QApplication::setStyle(new TitleBarIconStyle(base));
}

} // namespace platform
