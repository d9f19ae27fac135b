/*
 * Shows the theme colours as a grid of painted tiles and hands a press to the AppConfigBloc. The
 * page keeps no choice of its own: refresh() reads the bloc's state and gives each tile its label
 * and whether it is current, and the tile then repaints itself. m_tiles and m_feedback are filled
 * together in the constructor, so an index means the same colour in both.
 */
#include "ui/settings/theme_color_setting_page.h"

#include <QGridLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/components/feedback_widget.h"
#include "ui/navigation/desk_app_top_bar.h"
#include "ui/settings/settings_common.h"

namespace pellomar {

namespace {
constexpr qreal kHeader = 30;
constexpr qreal kRadius = 10;
const QString kTitle = QStringLiteral("主题色设置");
}  // namespace

// The zero padding holds the length at eight digits when the alpha is below 0x10: 0x05102030 gives
// #05102030, not #5102030.
QString colorString(const QColor& color) {
    return QStringLiteral("#") + QStringLiteral("%1").arg(color.rgba(), 8, 16, QLatin1Char('0')).toUpper();
}

ThemeColorTile::ThemeColorTile(ThemeColor color, QWidget* parent) : QWidget(parent), m_color(color) {
    setObjectName(QStringLiteral("themeColorTile_") + themeColorName(color));
    setMinimumSize(120, 110);
}

void ThemeColorTile::setState(bool current, const QString& label) {
    m_current = current;
    m_label = label;
    update();
}

QColor ThemeColorTile::headerColor() const {
    // fromRgba() keeps the alpha byte, which the plain QColor constructor would drop. 0x58 is 88
    // of 255, about 35 % opaque, and 0x37 is about 22 %, so the page background shines through the
    // strip.
    return QColor::fromRgba(m_current ? 0x582196F3 : 0x379E9E9E);
}

void ThemeColorTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF all = QRectF(rect()).adjusted(2, 2, -2, -2);
    // Header strip, rounded at the top.
    const QRectF header(all.left(), all.top(), all.width(), kHeader);
    QPainterPath headerPath;
    // The rounded shape reaches kRadius below the strip and is then cut at the strip's edge: 40
    // high, cut at 30, it loses exactly its lower round corners.
    headerPath.addRoundedRect(header.adjusted(0, 0, 0, kRadius), kRadius, kRadius);
    QPainterPath clip;
    clip.addRect(header);
    p.fillPath(headerPath.intersected(clip), headerColor());
    p.setPen(Qt::white);
    QFont small = font();
    small.setPixelSize(10);
    p.setFont(small);
    p.drawText(header, Qt::AlignCenter, headerText());
    if (m_current) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(header.right() - 14, header.center().y()), 7, 7);
    }
    // Body with the swatch's gradient and the label a little below the centre.
    const QRectF body(all.left(), header.bottom(), all.width(), all.bottom() - header.bottom());
    QLinearGradient gradient(body.topLeft(), body.bottomRight());
    const auto& keys = themeColorShadeKeys();
    // Spreads the shades evenly from 0 to 1; five keys would sit at 0, 0.25, 0.5, 0.75 and 1. The
    // cast must come before the division, or integer division would put all but the last at 0.
    for (std::size_t i = 0; i < keys.size(); ++i)
        gradient.setColorAt(static_cast<qreal>(i) / (keys.size() - 1), themeColorShade(m_color, keys[i]));
    QPainterPath bodyPath;
    bodyPath.addRoundedRect(body, kRadius, kRadius);
    p.fillPath(bodyPath, gradient);
    QFont big = font();
    big.setPixelSize(18);
    big.setBold(true);
    p.setFont(big);
    p.setPen(Qt::white);
    // Lowering only the top edge by a fifth moves the centre by a tenth: in a body 96 high the
    // text sits 9.6 lower.
    p.drawText(body.adjusted(4, body.height() * 0.2, -4, 0), Qt::AlignCenter | Qt::TextWordWrap, m_label);
}

ThemeColorSettingPage::ThemeColorSettingPage(AppConfigBloc& bloc, Navigator& navigator, QWidget* parent)
    : QWidget(parent), m_bloc(bloc) {
    setObjectName(QStringLiteral("themeColorSettingPage"));
    // The navigator is captured by reference and must outlive the page.
    m_appbar = new UnitAppbar(kTitle, [&navigator] { navigator.pop(); });
    auto* grid = new QGridLayout;
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setSpacing(12);
    int i = 0;
    for (ThemeColor color : themeColorSupport()) {
        auto* tile = new ThemeColorTile(color);
        auto* feedback =
            new FeedbackWidget(tile, 0.95, 200, [this, color] { m_bloc.switchThemeColor(color); });
        feedback->setObjectName(QStringLiteral("themeColorFeedback_") + themeColorName(color));
        m_tiles.push_back(tile);
        m_feedback.push_back(feedback);
        // Fills row by row: i = 5, the sixth colour, lands in row 1, column 1.
        grid->addWidget(feedback, i / 4, i % 4);
        ++i;
    }
    auto* content = new QWidget;
    content->setLayout(grid);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_appbar);
    column->addWidget(content);
    column->addStretch(1);

    m_listener = bloc.subscribe([this] { refresh(); });
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this, [this] { refresh(); });
    refresh();
}

ThemeColorSettingPage::~ThemeColorSettingPage() = default;

QString ThemeColorSettingPage::title() const {
    return kTitle;
}

// Returns null when no tile has the colour.
FeedbackWidget* ThemeColorSettingPage::feedbackFor(ThemeColor color) const {
    for (std::size_t i = 0; i < m_tiles.size(); ++i)
        if (m_tiles[i]->color() == color) return m_feedback[i];
    return nullptr;
}

void ThemeColorSettingPage::refresh() {
    const AppConfigState& state = m_bloc.state();
    const AppLocalizations& t = settingsTexts(state);
    for (std::size_t i = 0; i < m_tiles.size(); ++i) {
        ThemeColorTile* tile = m_tiles[i];
        const QString label = t.themeColorLabel(tile->color());
        tile->setState(tile->color() == state.themeColor, label);
        // Screen readers get the label without outer spaces, while the tile paints it unchanged.
        m_feedback[i]->setAccessibleName(label.trimmed());
    }
    update();
}

void ThemeColorSettingPage::paintEvent(QPaintEvent*) {
    // The same light background in both themes.
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(0xFFF3F4F6));
}

}  // namespace pellomar
