#pragma once

#include <QWidget>

#include "ui/navigation/navigator.h"

class QLabel;

namespace pellomar {

// Stands in for a detail view that a later version brings: its title bar
// with the back control, and a line saying the view is not there yet.
class PlaceholderPage : public QWidget {
    Q_OBJECT
  public:
    PlaceholderPage(const QString& title, Navigator& navigator, QWidget* parent = nullptr);
    QString title() const { return m_title; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString m_title;
};

}  // namespace pellomar
