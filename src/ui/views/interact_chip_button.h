#pragma once

// A flat rounded button of the interaction views (category buttons, the
// header's "全部", "返回"): a real QPushButton, so screen readers see a button
// named by its text, Tab reaches it and Space / Enter / Return press it. It
// paints its own fill and text in the colours its page gives it, and the
// focus outline while the keyboard is on it.

#include <QColor>
#include <QPushButton>

namespace pellomar {

class InteractChipButton : public QPushButton {
    Q_OBJECT

  public:
    explicit InteractChipButton(const QString& text, QWidget* parent = nullptr);

    void setColors(const QColor& background, const QColor& foreground);
    QColor background() const { return m_background; }
    QColor foreground() const { return m_foreground; }
    void setFontPixelSize(int pixelSize);
    // Inner space left and right of the text.
    void setHorizontalPadding(int padding);
    int horizontalPadding() const { return m_padding; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor m_background;
    QColor m_foreground;
    int m_padding = 12;
};

}  // namespace pellomar
