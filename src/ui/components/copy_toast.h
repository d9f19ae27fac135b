#pragma once

#include <QLabel>

class QTimer;

namespace pellomar {

// A short message over a page ("复制成功"): white text on the primary colour,
// centred near the bottom, gone after its time. Announced to screen readers.
class CopyToast : public QLabel {
    Q_OBJECT

  public:
    static constexpr int kShownMs = 500;

    explicit CopyToast(QWidget* page);
    void showMessage(const QString& text, int ms = kShownMs);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void place();
    QTimer* m_timer;
};

}  // namespace pellomar
