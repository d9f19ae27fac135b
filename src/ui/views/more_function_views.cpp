/*
 * Shows a session's folders, or the store's other folders, as a grid of tiles that open a record
 * list. MoreFunctionListView reads the folders once in its constructor and keeps the data and the
 * tiles in two parallel vectors, so one index serves both. Its static size functions turn a width
 * into columns and a tile size, and both the height calculation and the placing use them, so the
 * two agree. FolderGridPage puts the grid in a scroll area under a title bar, and the two pages at
 * the end differ in title and in where the folders come from.
 */
#include "ui/views/more_function_views.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

#include "ui/components/accessible_control.h"
#include "ui/components/icon_label.h"
#include "ui/components/page_title_bar.h"
#include "ui/navigation/shell_support.h"
#include "ui/theme/fonts.h"
#include "ui/theme/theme.h"

namespace pellomar {

// ---- MoreFunctionDetailView ----

MoreFunctionDetailView::MoreFunctionDetailView(const LogItemArr& list, const QString& folderName,
                                               Navigator& navigator, QWidget* parent)
    : RecordListPage(folderName, list, navigator, {.listName = folderName}, parent) {
    setObjectName(QStringLiteral("moreFunctionDetailView"));
}

// ---- MoreFunctionItem ----

MoreFunctionItem::MoreFunctionItem(const QString& folderName, QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("moreFunctionItem"));
    setText(folderName);
    setAccessibleName(folderName);
    setToolTip(folderName);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFont(pixelFont(15, true));
}

// QAbstractButton handles Space, and Return and Enter are added here. Repeats do not reach this
// click(), so a held key does not push page after page.
void MoreFunctionItem::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void MoreFunctionItem::paintEvent(QPaintEvent*) {
    const Theme& theme = ThemeController::instance().theme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset leaves a margin inside the widget for the shadow and the smoothed corners, since
    // painting beyond the widget is clipped.
    const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -2);
    paintCardShadow(p, card, theme);
    p.setPen(Qt::NoPen);
    QColor fill = theme.listTileColor;
    // QColor::darker with a factor below 100 lightens, so a pressed tile gets lighter in the dark
    // theme (80) and slightly darker in the light one (106).
    if (isDown()) fill = fill.darker(theme.dark ? 80 : 106);
    p.setBrush(fill);
    p.drawRoundedRect(card, 4, 4);
    if (hasFocus()) paintFocusOutline(p, card, 4);
    p.setPen(theme.recordLineText);
    p.setFont(font());
    const QRect textRect = card.toRect().adjusted(20, 15, -20, -15);
    // Wrapping anywhere lets a long folder name without blanks break inside the tile.
    p.drawText(textRect, Qt::AlignCenter | Qt::TextWrapAnywhere, text());
}

// ---- MoreFunctionListView ----

MoreFunctionListView::MoreFunctionListView(const QString& title, bool isOther, const PlanDicObserver& store,
                                           Navigator& navigator, QString detailPath, QWidget* parent)
    : QWidget(parent), m_navigator(navigator), m_detailPath(std::move(detailPath)) {
    setObjectName(QStringLiteral("moreFunctionListView"));
    // Either source may give null, which leaves the grid without tiles.
    const FolderDic* folders = isOther ? store.otherDic() : store.planDic.find(title.toStdString());
    if (folders != nullptr)
        for (const auto& [name, list] : *folders) m_dataArr.emplace_back(name, list);
    for (std::size_t i = 0; i < m_dataArr.size(); ++i) {
        const auto& [key, list] = m_dataArr[i];
        // The folder name of the first record; an empty folder shows its key.
        const std::string_view name = list.empty() ? std::string_view(key) : list.front()->folderName();
        auto* tile =
            new MoreFunctionItem(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())), this);
        // The index is captured by value and stays right because neither vector is reordered after
        // the constructor.
        connect(tile, &QAbstractButton::clicked, this, [this, i] { openFolder(i); });
        m_tiles.push_back(tile);
    }
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Takes the fewest columns that keep a tile within kMaxTileWidth. If kSpacing were 10 and
// kMaxTileWidth 200, a width of 1000 would leave 980, and 990 / 210 = 4.7 rounds up to 5. The
// lower bound of 1 keeps a tiny width from causing a division by zero in the callers.
int MoreFunctionListView::columns(int width) {
    const int available = std::max(1, width - 2 * kSpacing);
    return std::max(1,
                    static_cast<int>(std::ceil(double(available + kSpacing) / (kMaxTileWidth + kSpacing))));
}

QSize MoreFunctionListView::tileSize(int width) {
    const int available = std::max(1, width - 2 * kSpacing);
    const int cols = columns(width);
    // With the same numbers, four gaps take 40 of the 980 pixels, and 940 / 5 gives tiles 188
    // wide.
    const int w = std::min(kMaxTileWidth, (available - kSpacing * (cols - 1)) / cols);
    // Multiplies before dividing, as the integer ratio on its own would lose its fraction.
    const int h = w * kMaxTileHeight / kMaxTileWidth;
    return {w, h};
}

int MoreFunctionListView::heightForWidth(int width) const {
    if (m_tiles.empty()) return 0;
    const int cols = columns(width);
    // Division rounded up, so 11 tiles in 5 columns take (11 + 4) / 5 = 3 rows.
    const int rows = (static_cast<int>(m_tiles.size()) + cols - 1) / cols;
    return 2 * kSpacing + rows * tileSize(width).height() + (rows - 1) * kSpacing;
}

QSize MoreFunctionListView::sizeHint() const {
    // Asks for room for at least four tiles of full width, as the current width can be small
    // before the first layout.
    const int w = std::max(width(), 4 * (kMaxTileWidth + kSpacing));
    return {w, heightForWidth(w)};
}

void MoreFunctionListView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeTiles();
}

void MoreFunctionListView::placeTiles() {
    const int cols = columns(width());
    const QSize tile = tileSize(width());
    for (std::size_t i = 0; i < m_tiles.size(); ++i) {
        // Fills row by row, so tile 7 of a five-column grid lands in row 1, column 2.
        const int row = static_cast<int>(i) / cols;
        const int col = static_cast<int>(i) % cols;
        m_tiles[i]->setGeometry(kSpacing + col * (tile.width() + kSpacing),
                                kSpacing + row * (tile.height() + kSpacing), tile.width(), tile.height());
    }
    // The minimum height makes the scroll area scroll instead of squeezing the grid. Setting it
    // can cause another resize and so another call of this method, and the comparison ends that
    // once the height fits the width.
    const int needed = heightForWidth(width());
    if (minimumHeight() != needed) setMinimumHeight(needed);
}

void MoreFunctionListView::openFolder(std::size_t index) {
    if (index >= m_dataArr.size()) return;
    m_navigator.pushPage(m_detailPath, new MoreFunctionDetailView(m_dataArr[index].second,
                                                                  m_tiles[index]->text(), m_navigator));
}

// ---- FolderGridPage ----

FolderGridPage::FolderGridPage(const QString& pageTitle, const QString& gridTitle, bool isOther,
                               const PlanDicObserver& store, Navigator& navigator, const QString& detailPath,
                               QWidget* parent)
    : QWidget(parent) {
    // The navigator is captured by reference and must outlive the page.
    m_titleBar = new PageTitleBar([&navigator] { navigator.pop(); });
    m_titleBar->setTitle(pageTitle);
    m_grid = new MoreFunctionListView(gridTitle, isOther, store, navigator, detailPath);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("folderGridScroll"));
    // Lets the grid follow the viewport's width, which triggers its resizeEvent and so places the
    // tiles again.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidget(m_grid);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_titleBar);
    column->addWidget(m_scroll, 1);
    // Chains the Tab order from the back button through the tiles in grid order.
    QWidget* previous = m_titleBar->backButton();
    for (MoreFunctionItem* tile : m_grid->tiles()) {
        setTabOrder(previous, tile);
        previous = tile;
    }
    applyTheme();
    onThemeChanged(this, [this] { applyTheme(); });
}

void FolderGridPage::applyTheme() {
    const Theme& theme = ThemeController::instance().theme();
    m_titleBar->applyTheme(theme);
    QPalette p = m_scroll->palette();
    p.setColor(QPalette::Window, theme.pageBackground);
    m_scroll->setPalette(p);
    m_scroll->viewport()->setAutoFillBackground(true);
    m_scroll->viewport()->setPalette(p);
    // QScrollArea::setWidget turns this on, and it is turned off again so that the viewport's page
    // background shows between the tiles.
    m_grid->setAutoFillBackground(false);
    // Tiles read the theme while painting, so a repaint is enough to recolour them.
    for (MoreFunctionItem* tile : m_grid->tiles()) tile->update();
    update();
}

void FolderGridPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ThemeController::instance().theme().pageBackground);
}

// The session ID serves twice, in the page title and as the grid title, which is the key for the
// lookup in planDic.
MoreFunctionNavigationView::MoreFunctionNavigationView(const std::string& planId,
                                                       const PlanDicObserver& store, Navigator& navigator,
                                                       const QString& path, QWidget* parent)
    : FolderGridPage(QStringLiteral("场次") + QString::fromStdString(planId) + QStringLiteral("业务日志分析"),
                     QString::fromStdString(planId), false, store, navigator,
                     path + QStringLiteral("/detail"), parent) {
    setObjectName(QStringLiteral("moreFunctionNavigationView"));
}

// With isOther true the folders come from otherDic(), and the grid title is not used as a key.
OtherLogNavigationView::OtherLogNavigationView(const PlanDicObserver& store, Navigator& navigator,
                                               const QString& path, QWidget* parent)
    : FolderGridPage(QStringLiteral("其他日志"), QStringLiteral("其他日志"), true, store, navigator,
                     path + QStringLiteral("/detail"), parent) {
    setObjectName(QStringLiteral("otherLogNavigationView"));
}

}  // namespace pellomar
