#pragma once

#include <QWidget>
#include <functional>

class QAbstractButton;
class QWindow;

namespace pellomar {

// What the minimise and maximise buttons do for the window's current state.
enum class WindowAction { minimize, maximize, restore, close };

struct WindowButtonsState {
    // Minimise restores a minimised window and minimises any other.
    static WindowAction minimizeAction(Qt::WindowStates states);
    // Maximise restores a maximised window and maximises any other.
    static WindowAction maximizeAction(Qt::WindowStates states);
    static void apply(QWidget* window, WindowAction action);
};

// The application's own minimise, maximise/restore and close buttons: 30 x 30,
// 5 apart, drawn for the theme's brightness. Their accessible names and
// tooltips say what they do ("最小化", "最大化" or "还原" while the window is
// maximised, "关闭"); Tab reaches them and Space, Enter or Return press them.
class WindowButtons : public QWidget {
    Q_OBJECT
  public:
    explicit WindowButtons(QWidget* parent = nullptr);

    QAbstractButton* minimizeButton() const { return m_min; }
    QAbstractButton* maximizeButton() const { return m_max; }
    QAbstractButton* closeButton() const { return m_close; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void refresh();

    QAbstractButton* m_min;
    QAbstractButton* m_max;
    QAbstractButton* m_close;
    QWidget* m_watched = nullptr;
};

}  // namespace pellomar
