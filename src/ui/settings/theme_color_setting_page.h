#pragma once

#include <QColor>
#include <QWidget>
#include <memory>
#include <vector>

#include "app/settings/app_config.h"
#include "ui/navigation/navigator.h"

namespace pellomar {

class FeedbackWidget;

// "#" and the 32-bit ARGB value in upper-case hexadecimal, eight digits
// (#FF2196F3).
QString colorString(const QColor& color);

// One tile of the theme-colour grid: a header strip with the colour's value
// (and a white dot for the current colour) over a body with the swatch's
// gradient and the colour's label.
class ThemeColorTile : public QWidget {
    Q_OBJECT

  public:
    explicit ThemeColorTile(ThemeColor color, QWidget* parent = nullptr);
    ThemeColor color() const { return m_color; }
    void setState(bool current, const QString& label);
    bool isCurrent() const { return m_current; }
    QString label() const { return m_label; }
    QString headerText() const { return colorString(themeColorPrimary(m_color)); }
    QColor headerColor() const;
    QSize sizeHint() const override { return {150, 130}; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    ThemeColor m_color;
    bool m_current = false;
    QString m_label;
};

// The theme-colour page ("/settings/theme_color"): four tiles a row, one per
// ThemeColor in declaration order; a press switches the theme colour.
class ThemeColorSettingPage : public QWidget {
    Q_OBJECT

  public:
    ThemeColorSettingPage(AppConfigBloc& bloc, Navigator& navigator, QWidget* parent = nullptr);
    ~ThemeColorSettingPage() override;

    const std::vector<ThemeColorTile*>& tiles() const { return m_tiles; }
    FeedbackWidget* feedbackFor(ThemeColor color) const;
    QString title() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void refresh();

    AppConfigBloc& m_bloc;
    QWidget* m_appbar;
    std::vector<ThemeColorTile*> m_tiles;
    std::vector<FeedbackWidget*> m_feedback;
    Observable::Subscription m_listener;
};

}  // namespace pellomar
