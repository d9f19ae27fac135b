/*
 * Paints the start-up screen and turns start-up states into actions. AppStartListener fills itself
 * with the splash and, when AppStartBloc notifies it, passes the bloc's current state to
 * AppStartListenerState, which initialises the configuration or moves the navigator on. The
 * title's animation starts with its construction and only drives the skew of an overlay, so it
 * does not hold up the start-up. The painted widgets ask ThemeController for their colours while
 * painting, so a repaint is enough to follow a new theme.
 */
#include "ui/splash/quorvane_splash.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>
#include <QVBoxLayout>
#include <cmath>
#include <numbers>

#include "ui/navigation/drag_to_move_area.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/routes.h"
#include "ui/navigation/window_buttons.h"
#include "utils/debug_log.h"

namespace pellomar {

ColorfulText::ColorfulText(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("colorfulText"));
    setFixedSize(60, 60);
}

void ColorfulText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The logo mark: a soft rounded tile under the letter.
    QColor mark = ThemeController::instance().theme().primaryColor;
    mark.setAlpha(36);
    p.setPen(Qt::NoPen);
    p.setBrush(mark);
    p.drawRoundedRect(rect(), 14, 14);

    QFont f = font();
    f.setPixelSize(26);
    f.setWeight(QFont::Bold);
    const QString letter = QStringLiteral("L");
    const QFontMetricsF metrics(f);
    // The gradient lies in the letter's own coordinates, so it turns with it. Red holds for the
    // first quarter, 5.5 of the 22 pixels, before it blends to yellow.
    QLinearGradient gradient(0, 0, 22, 0);
    gradient.setSpread(QGradient::ReflectSpread);
    gradient.setColorAt(0.0, Qt::red);
    gradient.setColorAt(0.25, Qt::red);
    gradient.setColorAt(0.5, Qt::yellow);
    gradient.setColorAt(0.75, Qt::blue);
    gradient.setColorAt(1.0, Qt::green);
    QPainterPath path;
    // Line height 1.0: the glyph box is as tall as the font size.
    const qreal w = metrics.horizontalAdvance(letter);
    // The baseline moves up by half of what the font's height has beyond 26. With an ascent of 24
    // and a height of 32 it lies at 24 - 3 = 21.
    path.addText(0, metrics.ascent() - (metrics.height() - 26) / 2, f, letter);
    // The last transform acts on the letter first: it is centred on the origin (13 is half of 26),
    // turned there, then moved to the widget's middle. In another order it would swing away from
    // the centre.
    p.translate(width() / 2.0, height() / 2.0);
    p.rotate(45);  // pi / 4
    p.translate(-w / 2, -13);
    p.fillPath(path, gradient);
}

VantleUnitText::VantleUnitText(const QString& text, QWidget* parent) : QWidget(parent), m_text(text) {
    setObjectName(QStringLiteral("vantleUnitText"));
    m_ctrl.setDuration(kDurationMs);
    m_ctrl.setStartValue(0.0);
    m_ctrl.setEndValue(1.0);
    m_ctrl.setEasingCurve(interpolatorCurve());
    connect(&m_ctrl, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_value = v.toDouble();
        update();
    });
    m_ctrl.start();
}

void VantleUnitText::setText(const QString& text) {
    m_text = text;
    // The size hint depends on the text, so the layout has to ask for it again.
    updateGeometry();
    update();
    // Forward again from where it is; a finished run stays finished.
    if (m_ctrl.state() != QAbstractAnimation::Running && m_ctrl.currentTime() < m_ctrl.duration())
        m_ctrl.start();
}

// An angle of 6 degrees at t = 1, so the factor runs from 0 to about 0.105.
qreal VantleUnitText::skewAt(double t) {
    return std::tan(std::numbers::pi / 30 * t);
}

QFont VantleUnitText::titleFont() const {
    QFont f = font();
    f.setPixelSize(static_cast<int>(kFontSize));
    return f;
}

QSize VantleUnitText::sizeHint() const {
    const QFontMetrics m(titleFont());
    // The extra 16 by 8 pixels leave a margin around the centred text, which the skewed overlay
    // leans into.
    return QSize(m.horizontalAdvance(m_text) + 16, m.height() + 8);
}

void VantleUnitText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFont f = titleFont();
    const QFontMetricsF m(f);
    p.setFont(f);
    QColor color = ThemeController::instance().theme().primaryColor;
    p.translate(width() / 2.0, height() / 2.0);
    p.translate(-m.horizontalAdvance(m_text) / 2, -m.height() / 2);
    p.setPen(color);
    p.drawText(QPointF(0, m.ascent()), m_text);
    color.setAlpha(kOverlayAlpha);
    p.setPen(color);
    // The origin is now the top left of the text, so the top edge stays put and lower parts move
    // right: at t = 1 a point 30 pixels down moves by about 3. The plain text must be drawn before
    // this, or it would be skewed too.
    p.shear(skewAt(m_value), 0);
    p.drawText(QPointF(0, m.ascent()), m_text);
}

QuorvaneSplash::QuorvaneSplash(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("quorvaneSplash"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 15);
    layout->setSpacing(0);

    auto* topBar = new DragToMoveAreaNoDouble(nullptr, this);
    topBar->setObjectName(QStringLiteral("splashTopBar"));
    auto* topLayout = new QHBoxLayout(topBar);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addStretch(1);
    topLayout->addWidget(new WindowButtons(topBar), 0, Qt::AlignTop);
    topBar->setFixedHeight(40);
    layout->addWidget(topBar);

    // This stretch and the equal one below the title share the free height, which keeps logo and
    // title in the middle between strip and credit line.
    layout->addStretch(1);
    layout->addWidget(new ColorfulText(this), 0, Qt::AlignHCenter);
    layout->addSpacing(20);
    m_title = new VantleUnitText(QStringLiteral("Pellomar"), this);
    layout->addWidget(m_title, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    auto* credit = new QLabel(QStringLiteral("Pellomar · 为值班支持工程师而做"), this);
    credit->setObjectName(QStringLiteral("creditLine"));
    credit->setStyleSheet(QStringLiteral("color: gray; font-size: 12px;"));
    layout->addWidget(credit, 0, Qt::AlignHCenter);
    onThemeChanged(this, [this] { update(); });
}

void QuorvaneSplash::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ThemeController::instance().theme().pageBackground);
}

AppStartListenerState::AppStartListenerState(AppStartBloc&, AppConfigBloc& configBloc, Navigator& navigator)
    : m_configBloc(configBloc), m_navigator(navigator) {}

// States other than these two are ignored. The navigation waits for AppStartSuccess; AppLoadDone
// alone leaves the splash showing.
void AppStartListenerState::onState(const AppStatus& state) {
    if (const auto* done = std::get_if<AppLoadDone>(&state)) {
        debugLog({"::AppLoadDone::启动耗时", std::to_string(done->cost)});
        m_configBloc.initApp();
    } else if (std::holds_alternative<AppStartSuccess>(state)) {
        m_navigator.go(routes::kLogParseDv);
    }
}

AppStartListener::AppStartListener(AppStartBloc& startBloc, AppConfigBloc& configBloc, Navigator& navigator,
                                   QWidget* parent)
    : QWidget(parent), m_startBloc(startBloc), m_state(startBloc, configBloc, navigator) {
    setObjectName(QStringLiteral("appStartListener"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_splash = new QuorvaneSplash(this);
    layout->addWidget(m_splash);
    // The callback carries no state, so it is read from the bloc at that moment. m_subscription is
    // declared after m_state and so is destroyed before it, which matters because the callback
    // uses m_state.
    m_subscription = m_startBloc.subscribe([this] { m_state.onState(m_startBloc.state()); });
}

AppStartListener::~AppStartListener() = default;

}  // namespace pellomar
