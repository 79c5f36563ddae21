#pragma once

#include <QHash>
#include <QProxyStyle>

namespace platform {

// The application's style, with its standard icons made once and only when first drawn or asked about: the style
// itself decodes their pictures anew for every request (every MDI sub-window asks for its system menu's restore,
// minimise, maximise and close, and the menu bar for its overflow button), and the first picture decoded in the
// process loads every image-format plugin, which the start-up would otherwise wait for.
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
    mutable QHash<int, QIcon> m_icons;
};

} // namespace platform
