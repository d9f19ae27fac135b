#include "ui/navigation/user_input_view.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/components/accessible_control.h"
#include "ui/navigation/painted_icons.h"
#include "ui/navigation/shell_support.h"

namespace pellomar {

namespace {

// "开始解析", with a ring inside it in the colour of its text while the
// keyboard is on it (a ring in the primary colour would not show on the
// primary-coloured button).
class StartButton : public QPushButton {
  public:
    using QPushButton::QPushButton;

  protected:
    void paintEvent(QPaintEvent* event) override {
        QPushButton::paintEvent(event);
        if (!showsFocus(this)) return;
        QPainter painter(this);
        paintFocusOutline(painter, QRectF(rect()).adjusted(2, 2, -2, -2), 3,
                          ThemeController::instance().theme().palette().color(QPalette::HighlightedText));
    }
};

}  // namespace

UserInputView::UserInputView(UserInputBloc& bloc, QWidget* parent)
    : QWidget(parent),
      m_state(bloc),
      m_userId(new QLineEdit(this)),
      m_date(new QLineEdit(this)),
      m_start(new StartButton(QStringLiteral("开始解析"), this)) {
    setObjectName(QStringLiteral("userInputView"));
    m_userId->setObjectName(QStringLiteral("userIdField"));
    m_date->setObjectName(QStringLiteral("dateField"));
    m_start->setObjectName(QStringLiteral("startButton"));
    m_userId->setPlaceholderText(QStringLiteral("用户ID"));
    m_date->setPlaceholderText(QStringLiteral("日期"));
    // Screen readers name a field by its hint; the button goes by its text.
    m_userId->setAccessibleName(m_userId->placeholderText());
    m_date->setAccessibleName(m_date->placeholderText());
    m_date->setText(QString::fromStdString(m_state.dateText));
    m_start->setCursor(Qt::PointingHandCursor);
    m_start->setFixedHeight(32);
    // Enter and Return press it like Space; the focus comes from the keyboard
    // only, so a click leaves it in the field where the user was typing.
    m_start->setAutoDefault(true);
    m_start->setFocusPolicy(Qt::TabFocus);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(8);
    layout->addWidget(m_userId);
    layout->addWidget(m_date);
    layout->addWidget(m_start);

    connect(m_userId, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_state.userIdText = text.toStdString(); });
    connect(m_date, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_state.dateText = text.toStdString(); });
    connect(m_start, &QPushButton::clicked, this, [this] { m_state.onStartPressed(); });
    // Enter in either field starts the request like the button.
    connect(m_userId, &QLineEdit::returnPressed, m_start, &QPushButton::click);
    connect(m_date, &QLineEdit::returnPressed, m_start, &QPushButton::click);
    onThemeChanged(this, [this] { applyTheme(); });
    applyTheme();
}

void UserInputView::setUserId(const QString& userId) {
    m_userId->setText(userId);
}
void UserInputView::setDate(const QString& date) {
    m_date->setText(date);
}

void UserInputView::setRecentRequests(RecentRequests* recent) {
    m_recent = recent;
    if (!m_completer) {
        m_recentModel = new QStandardItemModel(this);
        m_completer = new QCompleter(m_recentModel, this);
        m_completer->setCompletionRole(kUserIdRole);
        m_completer->setCaseSensitivity(Qt::CaseInsensitive);
        m_completer->setModelSorting(QCompleter::UnsortedModel);
        m_completer->setCompletionMode(QCompleter::PopupCompletion);
        m_completer->popup()->setAccessibleName(QStringLiteral("最近的请求"));
        m_userId->setCompleter(m_completer);
        m_userId->installEventFilter(this);
        connect(m_completer, qOverload<const QModelIndex&>(&QCompleter::activated), this,
                [this](const QModelIndex& index) {
                    const QString date = index.data(kDateRole).toString();
                    if (!date.isEmpty()) setDate(date);
                });
    }
    m_recentListener = recent ? recent->subscribe([this] { fillCompleter(); }) : Observable::Subscription();
    fillCompleter();
}

void UserInputView::fillCompleter() {
    m_recentModel->clear();
    if (!m_recent) return;
    for (const RecentRequest& r : m_recent->requests()) {
        auto* item = new QStandardItem(r.userId + QStringLiteral("  ") + r.date);
        item->setData(r.userId, kUserIdRole);
        item->setData(r.date, kDateRole);
        item->setEditable(false);
        m_recentModel->appendRow(item);
    }
}

bool UserInputView::eventFilter(QObject* watched, QEvent* event) {
    // Down in the user-ID field lists the recent requests that fit what is
    // typed (all of them when it is empty).
    if (watched == m_userId && event->type() == QEvent::KeyPress && m_completer &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down && !m_completer->popup()->isVisible() &&
        m_recentModel->rowCount() > 0) {
        m_completer->setCompletionPrefix(m_userId->text());
        m_completer->complete();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void UserInputView::applyTheme() {
    const Theme& theme = ThemeController::instance().theme();
    const QColor iconColor = theme.dark ? QColor(0xCC, 0xCC, 0xCC) : QColor(0x66, 0x66, 0x66);
    for (auto* field : {m_userId, m_date}) {
        for (QAction* a : field->actions()) field->removeAction(a);
    }
    m_userId->addAction(paintedIcon(PaintedIcon::person, iconColor, 16), QLineEdit::LeadingPosition);
    m_date->addAction(paintedIcon(PaintedIcon::calendar, iconColor, 16), QLineEdit::LeadingPosition);
    // The icons only picture the fields' hints; Qt would announce them as
    // nameless buttons.
    for (auto* field : {m_userId, m_date}) {
        for (QToolButton* icon : field->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
            makeAccessibleDecoration(icon);
    }
    m_start->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 4px; }"
                       "QPushButton:pressed { background: %2; }")
            .arg(theme.primaryColor.name(), theme.primaryColor.darker(120).name()));
}

}  // namespace pellomar
