/*
 * Provides the language list and the bottom sheet that slides it up over a host page. Pressing an
 * entry asks the bloc to switch the language; the check marks and the translated title follow in
 * refresh(), which runs on bloc notifications and theme changes. BottomSheet works with any
 * content widget: it covers the host, derives the content's position and the scrim's strength from
 * one animation value, and deletes itself when dismissed. showLanguageSheet() joins the two.
 */
#include "ui/settings/language_setting_page.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "ui/settings/settings_common.h"
#include "ui/settings/theme_model_setting.h"

namespace pellomar {

LanguageSettingPage::LanguageSettingPage(AppConfigBloc& bloc, QWidget* parent)
    : QWidget(parent), m_bloc(bloc), m_title(new QLabel) {
    setObjectName(QStringLiteral("languageSettingPage"));
    m_title->setObjectName(QStringLiteral("languageSheetTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    QFont f;  // sizes only: the family follows the window
    f.setPixelSize(16);
    f.setBold(true);
    m_title->setFont(f);
    m_title->setContentsMargins(0, 14, 0, 10);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(0);
    column->addWidget(m_title);
    bool first = true;
    for (Language language : languageSupport()) {
        // Dividers go between entries, so the first one gets none above it.
        if (!first) column->addWidget(new SettingsDivider);
        first = false;
        auto* entry = new SettingEntryCheck([this, language] { m_bloc.switchLanguage(language); });
        entry->setObjectName(QStringLiteral("languageEntry_") + languageLocaleName(language));
        entry->setTitle(languageDisplayName(language));
        // Entries are stored in languageSupport() order; refresh() pairs them with the languages
        // by index and depends on that.
        m_entries.push_back(entry);
        column->addWidget(entry);
    }
    m_listener = bloc.subscribe([this] { refresh(); });
    connect(&ThemeController::instance(), &ThemeController::themeChanged, this, [this] { refresh(); });
    refresh();
}

LanguageSettingPage::~LanguageSettingPage() = default;

void LanguageSettingPage::refresh() {
    const AppConfigState& state = m_bloc.state();
    m_title->setText(settingsTexts(state).languageSettingTitle);
    setIconColor(m_title, ThemeController::instance().theme().listTextColor);
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        m_entries[i]->setChecked(languageSupport()[i] == state.language);
        m_entries[i]->applyTheme();
    }
    update();
}

void LanguageSettingPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const QRectF r = rect();
    // The path reaches 16 pixels below the widget, so the lower curves fall outside and are
    // clipped: at height 200 they start at y 200.
    path.addRoundedRect(r.adjusted(0, 0, 0, 16), 16, 16);  // rounded top corners only
    p.fillPath(path, ThemeController::instance().theme().listTileColor);
}

// The host must not be null: it becomes the parent, and its size decides the sheet's geometry. The
// content is reparented to the sheet and is destroyed with it.
BottomSheet::BottomSheet(QWidget* content, QWidget* host) : QWidget(host), m_content(content) {
    setObjectName(QStringLiteral("bottomSheet"));
    content->setParent(this);
    // A child widget is not resized along with its parent unless a layout does it, so the sheet
    // watches the host's resize events.
    host->installEventFilter(this);
    setFocusPolicy(Qt::StrongFocus);
    // Slides up from the bottom edge of the page it covers.
    m_slide = new QVariantAnimation(this);
    m_slide->setObjectName(QStringLiteral("bottomSheetSlide"));
    m_slide->setDuration(kSlideMs);
    m_slide->setStartValue(0.0);
    m_slide->setEndValue(1.0);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this] { place(); });
    // Starting comes before place(), because shown() reports 1.0 for an animation that is not
    // running and the sheet would first be laid out fully open.
    m_slide->start();
    place();
    show();
    raise();
    setFocus();
}

// The share of the sheet that is visible, from 0 to 1. A finished animation counts as fully open,
// so later resizes keep the sheet in place.
qreal BottomSheet::shown() const {
    if (m_slide->state() != QAbstractAnimation::Running) return 1.0;
    return m_slide->currentTime() == 0 ? 0.0 : m_slide->currentValue().toReal();
}

// Moves the content without shrinking it; what lies below the edge is clipped. With a height of
// 600, content of 200 and shown() at 0.25, top is 600 - 50 = 550, and it ends at 400.
void BottomSheet::place() {
    QWidget* host = parentWidget();
    setGeometry(host->rect());
    const int h = m_content->sizeHint().height();
    const int top = height() - qRound(h * shown());
    m_content->setGeometry(0, top, width(), h);
    update();
}

bool BottomSheet::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    // The event is passed on rather than consumed, so the host still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void BottomSheet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QColor scrim = QColor::fromRgba(0x8A000000);
    // Fades the scrim in with the slide: its full alpha of 138 is about 69 halfway.
    scrim.setAlphaF(scrim.alphaF() * shown());
    p.fillRect(rect(), scrim);
}

// Uses deleteLater() because the sheet is still running its own event handler at this point.
void BottomSheet::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // Taps on the sheet itself reach its entries; only the scrim closes it.
    if (event->button() == Qt::LeftButton && !m_content->geometry().contains(event->position().toPoint()))
        deleteLater();
}

// Key events arrive here because the constructor takes the focus; keys other than Esc go to the
// base class.
void BottomSheet::keyPressEvent(QKeyEvent* event) {
    // Esc closes it, as a tap outside does.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        deleteLater();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The host owns the returned sheet, which also deletes itself on dismissal, so a caller must not
// rely on the pointer staying valid.
BottomSheet* showLanguageSheet(QWidget* host, AppConfigBloc& bloc) {
    // Over the page that opens it (the settings page), not over the rail.
    return new BottomSheet(new LanguageSettingPage(bloc), host);
}

}  // namespace pellomar
