#pragma once

#include <QProxyStyle>

namespace platform {

// The application's style, with the title-bar icons that every MDI sub-window asks for when it is created (its
// system menu's restore, minimise, maximise and close, and its menu button) made once: the style itself decodes
// their pictures anew for every window.
class TitleBarIconStyle : public QProxyStyle
{
public:
    explicit TitleBarIconStyle(QStyle* base);
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

    // Puts the style over the application's own, once. Cheapest before the first widget is made; afterwards the
    // widgets are polished again.
    static void install();

private:
    mutable QIcon m_icons[SP_TitleBarNormalButton + 1];
};

} // namespace platform
