#pragma once

// The sideways-scrolling sequence of the detail header: one painted button
// per record, labelled with its eventId, "--->" after each but the last.
// Painted in one widget (only what is in view), because an interaction may
// hold thousands of records. For screen readers it is a list of buttons,
// each named by its eventId with a press action; the keyboard moves along it
// with Left / Right (Home / End) and presses with Space / Enter / Return.

#include <QAbstractScrollArea>
#include <QString>
#include <functional>
#include <string>
#include <vector>

namespace pellomar {

class InteractEventNameStrip : public QAbstractScrollArea {
    Q_OBJECT

  public:
    static constexpr int kTopMargin = 4;  // above and below the buttons
    static constexpr int kButtonHeight = 30;
    static constexpr int kButtonPadding = 10;
    static constexpr int kMaxLabelWidth = 240;
    static constexpr int kFontPixelSize = 13;
    static constexpr const char* kArrow = "--->";

    explicit InteractEventNameStrip(QWidget* parent = nullptr);

    void setNames(const std::vector<std::string>& names);
    int count() const { return static_cast<int>(m_names.size()); }
    const std::string& name(int index) const { return m_names[static_cast<std::size_t>(index)]; }
    // Which buttons are highlighted.
    void setHighlight(std::function<bool(const std::string&)> highlighted);
    bool isHighlighted(int index) const;
    // Button `index` in this widget's coordinates (scrolled).
    QRect buttonRect(int index) const;
    int currentIndex() const { return m_current; }
    // Runs as a tap on button `index` does.
    void press(int index);
    void scrollToButton(int index);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  signals:
    void pressed(int index);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

  private:
    void relayout();
    int buttonAt(const QPoint& viewportPos) const;
    // Button `index` in content coordinates (unscrolled).
    QRect contentRect(int index) const;
    QFont stripFont() const;

    std::vector<std::string> m_names;
    std::vector<QString> m_labels;  // elided
    std::vector<int> m_left;        // left edge of each button in content coordinates
    std::vector<int> m_width;
    int m_arrowWidth = 0;
    int m_contentWidth = 0;
    int m_current = -1;
    int m_pressedAt = -1;
    std::function<bool(const std::string&)> m_highlighted;
};

}  // namespace pellomar
