#include "progress/frmScoreTrend.h"

#include <QLabel>
#include <QMdiSubWindow>
#include <QStyle>
#include <QVBoxLayout>

#include "forms/MainWindow.h"
#include "forms/Module1.h"
#include "platform/Fonts.h"
#include "platform/MsgBox.h"
#include "platform/Twips.h"
#include "progress/Readiness.h"
#include "storage/AppSettings.h"
#include "storage/Connection.h"

frmScoreTrend::frmScoreTrend() : ChildForm(QStringLiteral("Score Trend"), Frame::CaptionAndClose)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QString error;
    Chart = ScoreTrendChart::create(this, &error);
    if (Chart) {
        layout->addWidget(Chart->widget());
    } else {
        auto* missing = new QLabel(QStringLiteral("The score trend cannot be drawn: %1. Reinstalling Velloran puts "
                                                  "its chart module back.")
                                       .arg(error),
                                   this);
        missing->setObjectName(QStringLiteral("ChartMissing"));
        missing->setFont(platform::arial(12 * Module1::FontFactor));
        missing->setWordWrap(true);
        missing->setAlignment(Qt::AlignCenter);
        missing->setMargin(platform::toPx(240));
        layout->addWidget(missing);
    }
}

void frmScoreTrend::formLoad()
{
    if (subWindow()) subWindow()->setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogInfoView));
    QString error;
    storage::Connection cn;
    if (!cn.open(Module1::DbConnectString, &error) || !ScoreTrend::Load(cn, &m_data, &error))
        platform::MsgBox(QStringLiteral("The scores of your tests cannot be read: %1").arg(error),
                         platform::Buttons::OK, platform::Icon::Critical, QStringLiteral("Attention"));
    Resize();
}

void frmScoreTrend::Resize()
{
    if (!Chart) return;
    const auto* main = MainWindow::instance();
    Chart->setData(m_data, main ? main->settings().passingMark : Readiness::DefaultPassingMark, Module1::FontFactor);
}
