/*
 * Asks which platform's rules a mixed log should be read by and hands the answer to a callback.
 * ask() opens the dialog without blocking; a platform button stores its choice and accepts, while
 * cancelling leaves the choice empty. Either way the finished signal triggers the callback with
 * whatever choice() holds then.
 */
#include "ui/components/platform_choice_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pellomar {

PlatformChoiceDialog::PlatformChoiceDialog(const QString& fileName, std::optional<LogPlatform> suggestion,
                                           QWidget* parent)
    : QDialog(parent),
      m_ios(new QPushButton(QStringLiteral("iOS"), this)),
      m_android(new QPushButton(QStringLiteral("Android"), this)),
      m_cancel(new QPushButton(QStringLiteral("取消"), this)) {
    setObjectName(QStringLiteral("platformChoiceDialog"));
    setWindowTitle(QStringLiteral("选择平台"));
    setWindowModality(Qt::WindowModal);
    auto* text = new QLabel(
        QStringLiteral("“%1”里既有 iOS 日志行，也有 Android 日志行。\n请选择按哪个平台解析：").arg(fileName),
        this);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setAccessibleDescription(text->text());
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {m_ios, m_android, m_cancel}) {
        b->setFocusPolicy(Qt::StrongFocus);
        b->setAutoDefault(true);
        buttons->addWidget(b);
    }
    auto* column = new QVBoxLayout(this);
    column->addWidget(text);
    column->addLayout(buttons);
    // An empty suggestion never equals Android, so iOS is the default both when suggested and when
    // there is no suggestion.
    QPushButton* preferred = suggestion == LogPlatform::Android ? m_android : m_ios;
    preferred->setDefault(true);
    preferred->setFocus();
    connect(m_ios, &QPushButton::clicked, this, [this] {
        // Stored before accept(), since accept() emits finished and the handler from ask() reads
        // the choice during that signal.
        m_choice = LogPlatform::iOS;
        accept();
    });
    connect(m_android, &QPushButton::clicked, this, [this] {
        m_choice = LogPlatform::Android;
        accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void PlatformChoiceDialog::ask(QWidget* parent, const QString& fileName,
                               std::optional<LogPlatform> suggestion,
                               std::function<void(std::optional<LogPlatform>)> answer) {
    auto* dialog = new PlatformChoiceDialog(fileName, suggestion, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog is still alive here: WA_DeleteOnClose deletes it through the event loop, so
    // choice() can be read.
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [dialog, answer = std::move(answer)](int) { answer(dialog->choice()); });
    dialog->open();
}

}  // namespace pellomar
