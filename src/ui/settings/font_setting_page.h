#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "app/settings/app_config.h"
#include "ui/navigation/navigator.h"

namespace pellomar {

class FeedbackWidget;
class PageTitleBar;

// One tile of the font grid: the family's name in the family itself over a
// body with the sample text, a dot in the primary colour for the current
// family.
class FontCell : public QWidget {
    Q_OBJECT

  public:
    explicit FontCell(const QString& family, QWidget* parent = nullptr);
    QString family() const { return m_family; }
    void setCurrent(bool current);
    bool isCurrent() const { return m_current; }
    QColor headerColor() const;
    // The font the tile draws in: the family, or the default one for "local".
    QFont cellFont(int pixelSize) const;
    static QString sampleText() { return QStringLiteral("Pellomar\n@tarsel"); }
    QSize sizeHint() const override { return {150, 130}; }
    // The face the sample text was last painted in, as the font system
    // resolved it (empty before the first paint).
    QString paintedFamily() const { return m_paintedFamily; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString m_family;
    bool m_current = false;
    QString m_paintedFamily;
};

// The font page ("/settings/font_setting"): one FontCell per family of the
// list, four a row; a press switches the font family.
class FontSettingPage : public QWidget {
    Q_OBJECT

  public:
    FontSettingPage(AppConfigBloc& bloc, Navigator& navigator, QWidget* parent = nullptr);
    ~FontSettingPage() override;

    static QString title() { return QStringLiteral("字体设置 - font setting"); }
    PageTitleBar* titleBar() const { return m_titleBar; }
    const std::vector<FontCell*>& cells() const { return m_cells; }
    FeedbackWidget* feedbackFor(const QString& family) const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void refresh();

    AppConfigBloc& m_bloc;
    PageTitleBar* m_titleBar;
    std::vector<FontCell*> m_cells;
    std::vector<FeedbackWidget*> m_feedback;
    Observable::Subscription m_listener;
};

}  // namespace pellomar
