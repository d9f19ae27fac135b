#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "app/settings/app_config.h"

class QLabel;
class QVariantAnimation;

namespace pellomar {

class SettingEntryCheck;

// The language sheet's content: the title and one entry per Language in
// declaration order, a check mark on the current one. A tap switches the
// language; the sheet stays open and follows at once.
class LanguageSettingPage : public QWidget {
    Q_OBJECT

  public:
    explicit LanguageSettingPage(AppConfigBloc& bloc, QWidget* parent = nullptr);
    ~LanguageSettingPage() override;

    QLabel* titleLabel() const { return m_title; }
    // The entries of the list (LanguageSetting), zh_CN then en_US.
    const std::vector<SettingEntryCheck*>& entries() const { return m_entries; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void refresh();

    AppConfigBloc& m_bloc;
    QLabel* m_title;
    std::vector<SettingEntryCheck*> m_entries;
    Observable::Subscription m_listener;
};

// A sheet that slides up from the bottom of the page it covers, over a
// dimmed scrim; a tap on the scrim outside the sheet, or Esc, closes it.
class BottomSheet : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kSlideMs = 250;

    BottomSheet(QWidget* content, QWidget* host);
    QWidget* content() const { return m_content; }
    QVariantAnimation* slideAnimation() const { return m_slide; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // How far the sheet has come up, 0 to 1.
    qreal shown() const;
    void place();

    QWidget* m_content;
    QVariantAnimation* m_slide = nullptr;
};

// Opens the language sheet over `host` (the settings page); returns the sheet.
BottomSheet* showLanguageSheet(QWidget* host, AppConfigBloc& bloc);

}  // namespace pellomar
