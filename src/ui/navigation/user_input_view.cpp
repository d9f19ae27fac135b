#include "ui/navigation/user_input_view.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/navigation/painted_icons.h"
#include "ui/navigation/shell_support.h"

namespace pellomar {

UserInputView::UserInputView(UserInputBloc& bloc, QWidget* parent)
    : QWidget(parent), m_state(bloc), m_userId(new QLineEdit(this)), m_date(new QLineEdit(this)),
      m_start(new QPushButton(QStringLiteral("开始解析"), this)) {
    setObjectName(QStringLiteral("userInputView"));
    m_userId->setObjectName(QStringLiteral("userIdField"));
    m_date->setObjectName(QStringLiteral("dateField"));
    m_start->setObjectName(QStringLiteral("startButton"));
    m_userId->setPlaceholderText(QStringLiteral("用户ID"));
    m_date->setPlaceholderText(QStringLiteral("日期"));
    m_date->setText(QString::fromStdString(m_state.dateText));
    m_start->setCursor(Qt::PointingHandCursor);
    m_start->setFixedHeight(32);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(8);
    layout->addWidget(m_userId);
    layout->addWidget(m_date);
    layout->addWidget(m_start);

    connect(m_userId, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_state.userIdText = text.toStdString(); });
    connect(m_date, &QLineEdit::textChanged, this, [this](const QString& text) { m_state.dateText = text.toStdString(); });
    connect(m_start, &QPushButton::clicked, this, [this] { m_state.onStartPressed(); });
    // Enter in either field starts the request like the button.
    connect(m_userId, &QLineEdit::returnPressed, m_start, &QPushButton::click);
    connect(m_date, &QLineEdit::returnPressed, m_start, &QPushButton::click);
    onThemeChanged(this, [this] { applyTheme(); });
    applyTheme();
}

void UserInputView::setUserId(const QString& userId) { m_userId->setText(userId); }
void UserInputView::setDate(const QString& date) { m_date->setText(date); }

void UserInputView::applyTheme() {
    const Theme& theme = ThemeController::instance().theme();
    const QColor iconColor = theme.dark ? QColor(0xCC, 0xCC, 0xCC) : QColor(0x66, 0x66, 0x66);
    for (auto* field : {m_userId, m_date}) {
        for (QAction* a : field->actions()) field->removeAction(a);
    }
    m_userId->addAction(paintedIcon(PaintedIcon::person, iconColor, 16), QLineEdit::LeadingPosition);
    m_date->addAction(paintedIcon(PaintedIcon::calendar, iconColor, 16), QLineEdit::LeadingPosition);
    m_start->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 4px; }"
                                          "QPushButton:pressed { background: %2; }")
                               .arg(theme.primaryColor.name(), theme.primaryColor.darker(120).name()));
}

}  // namespace pellomar
