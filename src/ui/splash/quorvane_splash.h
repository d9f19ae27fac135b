#pragma once

#include <QVariantAnimation>
#include <QWidget>
#include <functional>

#include "app/startup/app_start_bloc.h"
#include "ui/navigation/shell_support.h"

namespace pellomar {

class Navigator;

// The logo letter: "L" at size 26, weight 700, filled with a mirrored linear
// gradient from (0, 0) to (22, 0) through red, yellow, blue and green, turned
// by a quarter of pi.
class ColorfulText : public QWidget {
    Q_OBJECT
  public:
    explicit ColorfulText(QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent*) override;
};

// The animated title: the text, and over it the same text skewed by
// (pi/30)*t at alpha 88, t running 0 to 1 in 800 ms on the Interpolator curve.
class VantleUnitText : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kDurationMs = 800;
    static constexpr int kOverlayAlpha = 88;
    static constexpr qreal kFontSize = 32;

    explicit VantleUnitText(const QString& text, QWidget* parent = nullptr);
    // Rebuilt with new properties: the animation runs on from where it is.
    void setText(const QString& text);

    QString text() const { return m_text; }
    double animationValue() const { return m_value; }
    QVariantAnimation& controller() { return m_ctrl; }
    // The horizontal skew (shear factor) of the overlay at animation value t.
    static qreal skewAt(double t);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    QFont titleFont() const;

    QString m_text;
    QVariantAnimation m_ctrl;
    double m_value = 0;
};

// The start-up screen: a drag strip with the window buttons across the top,
// the logo and the animated "Pellomar" in the middle, a credit line at the
// bottom.
class QuorvaneSplash : public QWidget {
    Q_OBJECT
  public:
    explicit QuorvaneSplash(QWidget* parent = nullptr);
    VantleUnitText* title() const { return m_title; }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    VantleUnitText* m_title;
};

// What the splash does with the start-up states: on AppLoadDone the debug
// line "::AppLoadDone::启动耗时" + cost and the stored settings are loaded; on
// AppStartSuccess the router moves to the Dorvane panel.
class AppStartListenerState {
  public:
    AppStartListenerState(AppStartBloc& startBloc, AppConfigBloc& configBloc, Navigator& navigator);
    void onState(const AppStatus& state);

  private:
    AppConfigBloc& m_configBloc;
    Navigator& m_navigator;
};

// The splash, listening to the start-up state holder.
class AppStartListener : public QWidget {
    Q_OBJECT
  public:
    AppStartListener(AppStartBloc& startBloc, AppConfigBloc& configBloc, Navigator& navigator,
                     QWidget* parent = nullptr);
    ~AppStartListener() override;
    QuorvaneSplash* splash() const { return m_splash; }

  private:
    AppStartBloc& m_startBloc;
    AppStartListenerState m_state;
    Observable::Subscription m_subscription;
    QuorvaneSplash* m_splash;
};

}  // namespace pellomar
