#pragma once

#include <QLabel>
#include <QWidget>
#include <functional>

#include "ui/theme/theme.h"

namespace pellomar {

// The pages' title bar: back button on the left, a bold 16 px title centred
// over the bar while it has room (else moved left, never past the back
// control, and elided; it never covers the controls beside it),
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

    // Where a title `textWidth` wide goes on a bar `barWidth` wide whose free
    // room runs from x = `left` to `right`: centred on the bar if that fits,
    // else as near the centre as fits, cut (`elided`) if wider than the room.
    struct TitlePlace {
        int x = 0;
        int width = 0;
        bool elided = false;
        bool operator==(const TitlePlace&) const = default;
    };
    static TitlePlace placeTitle(int textWidth, int barWidth, int left, int right);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void layoutTitle();

    QLabel* m_back;
    QLabel* m_title;
    QWidget* m_trailing = nullptr;
    std::function<void()> m_onBack;
};

}  // namespace pellomar
