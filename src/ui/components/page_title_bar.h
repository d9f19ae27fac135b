#pragma once

#include <QLabel>
#include <QWidget>
#include <functional>

#include "ui/theme/theme.h"

namespace pellomar {

// The pages' title bar: back button on the left, centred bold 16 px title,
// colours of the theme's title bar. The back glyph is a button named "返回"
// (tooltip too) that Tab reaches and Space / Enter / Return press.
class PageTitleBar : public QWidget {
    Q_OBJECT

  public:
    PageTitleBar(std::function<void()> onBack, QWidget* parent = nullptr);
    void setTitle(const QString& title);
    // Puts `widget` at the right end, followed by `spaceAfter` units, in
    // place of the space that balances the back control.
    void setTrailing(QWidget* widget, int spaceAfter);
    void applyTheme(const Theme& theme);
    QLabel* titleLabel() const { return m_title; }
    QLabel* backButton() const { return m_back; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QLabel* m_back;
    QLabel* m_title;
    std::function<void()> m_onBack;
};

}  // namespace pellomar
