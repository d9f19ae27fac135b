#pragma once

#include <QWidget>

#include "ui/navigation/shell_support.h"

namespace pellomar {

// The rail's theme switch: a glyph of the icon font (0xE746 in the dark theme,
// 0xE72F otherwise); a tap switches to light when dark is in force and to dark
// otherwise. A button named "切换主题" (tooltip too) for the keyboard (Tab,
// Space / Enter / Return) and assistive technology.
class ThemeModelSwitchIcon : public QWidget {
    Q_OBJECT
  public:
    static constexpr char16_t kDarkGlyph = 0xE746;
    static constexpr char16_t kLightGlyph = 0xE72F;
    static char16_t glyphFor(bool dark) { return dark ? kDarkGlyph : kLightGlyph; }
    static ThemeModeSetting nextMode(bool dark) {
        return dark ? ThemeModeSetting::light : ThemeModeSetting::dark;
    }

    explicit ThemeModelSwitchIcon(AppConfigBloc& bloc, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {24, 56}; }
    // What a tap does.
    void switchMode();

  protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    AppConfigBloc& m_bloc;
};

}  // namespace pellomar
