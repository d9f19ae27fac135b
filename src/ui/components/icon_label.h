#pragma once

// A BrennIcon glyph as a label, and the colour of a label's text.

#include <QColor>
#include <QLabel>
#include <QWidget>

namespace pellomar {

QLabel* makeIconLabel(char16_t codePoint, int pixelSize, QWidget* parent = nullptr);
void setIconColor(QLabel* icon, const QColor& color);

}  // namespace pellomar
