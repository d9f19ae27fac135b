#pragma once

#include <QColor>
#include <QLineF>
#include <QMarginsF>
#include <QRectF>
#include <optional>

class QPainter;

namespace pellomar {

struct BorderSide {
    QColor color = Qt::black;
    qreal width = 1;
    bool operator==(const BorderSide&) const = default;
};

// The underline of the selected tab, as a line from the left to the right
// end: the tab rectangle shrunk by the insets, reduced to a strip of the
// border width along its bottom, then shrunk by half the width on every side;
// the line runs along that strip's bottom edge.
QLineF roundRectUnderline(QRectF tabRect, QMarginsF insets, qreal width);

// The tab underline: a straight line with rounded ends under the tab.
class RoundRectTabIndicator {
  public:
    RoundRectTabIndicator() = default;
    RoundRectTabIndicator(BorderSide borderSide, QMarginsF insets)
        : m_borderSide(borderSide), m_insets(insets) {}

    const BorderSide& borderSide() const { return m_borderSide; }
    const QMarginsF& insets() const { return m_insets; }

    // The tab rectangle shrunk by the insets; also the clip area of the tab's
    // ink.
    QRectF indicatorRect(const QRectF& tabRect) const;
    QLineF underline(const QRectF& tabRect) const {
        return roundRectUnderline(tabRect, m_insets, m_borderSide.width);
    }
    // Draws the underline of the tab (_UnderlinePainter).
    void paint(QPainter& painter, const QRectF& tabRect) const;

    // Blends two underlines during a tab animation: border side and insets
    // linearly.
    static RoundRectTabIndicator lerp(const RoundRectTabIndicator& a, const RoundRectTabIndicator& b,
                                      qreal t);

    bool operator==(const RoundRectTabIndicator& other) const {
        return m_borderSide == other.m_borderSide && m_insets == other.m_insets;
    }

  private:
    BorderSide m_borderSide{Qt::white, 2};
    QMarginsF m_insets;
};

}  // namespace pellomar
