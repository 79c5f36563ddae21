#include "platform/TitleBarIcons.h"

#include <QApplication>
#include <QStyleFactory>

namespace platform {

TitleBarIconStyle::TitleBarIconStyle(QStyle* base) : QProxyStyle(base) {}

QIcon TitleBarIconStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
    // The title-bar icons come first in the enumeration; an option may change an icon, so only plain requests are
    // kept.
    static_assert(SP_TitleBarMenuButton == 0 && SP_TitleBarNormalButton == 4);
    if (option || icon < 0 || icon > SP_TitleBarNormalButton) return QProxyStyle::standardIcon(icon, option, widget);
    QIcon& kept = m_icons[icon];
    if (kept.isNull()) kept = QProxyStyle::standardIcon(icon, nullptr, widget);
    return kept;
}

void TitleBarIconStyle::install()
{
    if (dynamic_cast<TitleBarIconStyle*>(QApplication::style())) return;
    // The same style as the one the application chose, under the proxy.
    if (QStyle* base = QStyleFactory::create(QApplication::style()->name()))
        QApplication::setStyle(new TitleBarIconStyle(base));
}

} // namespace platform
