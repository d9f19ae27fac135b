#pragma once

#include <QLineEdit>
#include <QWidget>

namespace pellomar {

// The search field of the record lists: a one-line field with a search icon,
// the hint "输入关键字", 12-unit text, 240 by 36 units, filled with the
// theme's field colour. Reports text changes and submissions (Enter).
class DeskContentSearchBar : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kWidth = 240;
    static constexpr int kHeight = 36;

    explicit DeskContentSearchBar(QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    QString text() const { return m_field->text(); }
    // Marks the field as holding an invalid pattern (red, the reason in its
    // tooltip); an empty reason clears the mark.
    void setError(const QString& reason);
    const QString& error() const { return m_error; }
    void applyTheme();

  signals:
    void textChanged(const QString& text);
    void submitted(const QString& text);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QLineEdit* m_field;
    QString m_error;
};

// The magnifier of the search field, painted in `color` inside `rect`.
void paintSearchGlyph(class QPainter& painter, const QRectF& rect, const QColor& color);

}  // namespace pellomar
