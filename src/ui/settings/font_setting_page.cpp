/*
 * Draws a grid of font tiles and switches the app's font family when one is pressed. A press goes
 * to the bloc and does not touch the tiles; refresh() later reads the family back from the bloc's
 * state and marks the matching tile, so the state stays the single source for the selection. The
 * bloc subscription and the theme signal both lead to refresh(), which also redraws the title in
 * the current font. Each tile paints itself from its family name, its current flag and the active
 * theme.
 */
#include "ui/settings/font_setting_page.h"

#include <QFontInfo>
#include <QGridLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "ui/components/feedback_widget.h"
#include "ui/settings/settings_common.h"
#include "ui/theme/fonts.h"

namespace pellomar {

namespace {
// Height in pixels of the band with the family name; the body gets the rest of the tile.
constexpr qreal kHeader = 30;
}  // namespace

FontCell::FontCell(const QString& family, QWidget* parent) : QWidget(parent), m_family(family) {
    setObjectName(QStringLiteral("fontCell_") + family);
    setMinimumSize(120, 110);
}

void FontCell::setCurrent(bool current) {
    m_current = current;
    update();
}

QColor FontCell::headerColor() const {
    // The top byte is the alpha, 0x58 in both colours, so the page background shows through the
    // blue or grey header.
    return QColor::fromRgba(m_current ? 0x582196F3 : 0x589E9E9E);
}

QFont FontCell::cellFont(int pixelSize) const {
    QFont f;
    // "local" names no shipped font: the toolkit's default face draws it.
    f.setFamilies(fontFamiliesFor(m_family));
    f.setPixelSize(pixelSize);
    return f;
}

void FontCell::paintEvent(QPaintEvent*) {
    const Theme& theme = ThemeController::instance().theme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // At the size hint of 150 x 130 the inset leaves 146 x 126: the header runs from y 2 to 32 and
    // the body takes the 96 pixels below it.
    const QRectF all = QRectF(rect()).adjusted(2, 2, -2, -2);
    const QRectF header(all.left(), all.top(), all.width(), kHeader);
    p.fillRect(header, headerColor());
    p.setPen(Qt::black);
    p.setFont(cellFont(12));
    p.drawText(header, Qt::AlignCenter, m_family);
    if (m_current) {
        p.setPen(Qt::NoPen);
        p.setBrush(theme.primaryColor);
        // With its centre 12 pixels from the edge and a radius of 6, the dot keeps a gap of 6
        // pixels on the right.
        p.drawEllipse(QPointF(header.right() - 12, header.center().y()), 6, 6);
    }
    const QRectF body(all.left(), header.bottom(), all.width(), all.bottom() - header.bottom());
    QColor tint = theme.primaryColor;
    tint.setAlpha(88);
    QLinearGradient gradient(body.topLeft(), body.bottomLeft());
    gradient.setColorAt(0, QColor::fromRgba(0x16448AFF));
    gradient.setColorAt(0.5, QColor::fromRgba(0x16448AFF));
    gradient.setColorAt(1, tint);
    // Bottom corners rounded (radius 8), top ones square.
    QPainterPath path;
    // This rounds all four corners; uniting it with a plain rectangle over the upper half fills
    // the top two in again.
    path.addRoundedRect(body, 8, 8);
    QPainterPath top;
    top.addRect(body.adjusted(0, 0, 0, -body.height() / 2));
    p.fillPath(path.united(top), gradient);
    p.setPen(theme.listTextColor);
    p.setFont(cellFont(16));
    // QFontInfo reports the face actually matched, which can differ from the requested family when
    // that one is not installed.
    m_paintedFamily = QFontInfo(p.font()).family();
    p.drawText(body, Qt::AlignCenter, sampleText());
}

FontSettingPage::FontSettingPage(AppConfigBloc& bloc, Navigator& navigator, QWidget* parent)
    : QWidget(parent), m_bloc(bloc) {
    setObjectName(QStringLiteral("fontSettingPage"));
    m_titleBar = new PageTitleBar([&navigator] { navigator.pop(); });
    m_titleBar->setTitle(title());
    auto* grid = new QGridLayout;
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setSpacing(12);
    int i = 0;
    for (const QString& family : fontFamilySupport()) {
        auto* cell = new FontCell(family);
        // The lambda copies family, since the loop's reference does not outlive the iteration.
        auto* feedback =
            new FeedbackWidget(cell, 0.95, 200, [this, family] { m_bloc.switchFontFamily(family); });
        feedback->setObjectName(QStringLiteral("fontFeedback_") + family);
        feedback->setAccessibleName(family);
        // Both vectors are filled in step, because feedbackFor() uses a cell's index to find its
        // feedback widget.
        m_cells.push_back(cell);
        m_feedback.push_back(feedback);
        // Four columns a row: index 5 lands in row 1, column 1.
        grid->addWidget(feedback, i / 4, i % 4);
        ++i;
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_titleBar);
    column->addLayout(grid);
    column->addStretch(1);

    m_listener = bloc.subscribe([this] { refresh(); });
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this, [this] { refresh(); });
    refresh();
}

FontSettingPage::~FontSettingPage() = default;

// Returns null for a family that has no tile.
FeedbackWidget* FontSettingPage::feedbackFor(const QString& family) const {
    for (std::size_t i = 0; i < m_cells.size(); ++i)
        if (m_cells[i]->family() == family) return m_feedback[i];
    return nullptr;
}

void FontSettingPage::refresh() {
    const AppConfigState& state = m_bloc.state();
    // The title is drawn in the current font.
    QFont f = m_titleBar->titleLabel()->font();
    // Only the families are replaced in a copy of the label's font, so its size and weight stay as
    // they were.
    f.setFamilies(fontFamiliesFor(state.fontFamily));
    m_titleBar->titleLabel()->setFont(f);
    m_titleBar->applyTheme(ThemeController::instance().theme());
    for (FontCell* cell : m_cells) cell->setCurrent(cell->family() == state.fontFamily);
    update();
}

void FontSettingPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ThemeController::instance().theme().pageBackground);
}

}  // namespace pellomar
