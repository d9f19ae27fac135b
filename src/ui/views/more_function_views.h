#pragma once

// Business log pages: the folder grid of a session ("场次…业务日志分析") or of
// the records outside any session ("其他日志"), and a folder's searchable
// detail.

#include <QAbstractButton>
#include <QString>
#include <QWidget>
#include <string>
#include <utility>
#include <vector>

#include "logparse/entity/plan_dic_observer.h"
#include "ui/navigation/navigator.h"
#include "ui/views/record_list_page.h"

class QScrollArea;

namespace pellomar {

class PageTitleBar;

// A folder's records, searchable; the title bar shows the folder name.
class MoreFunctionDetailView : public RecordListPage {
    Q_OBJECT

  public:
    MoreFunctionDetailView(const LogItemArr& list, const QString& folderName, Navigator& navigator,
                           QWidget* parent = nullptr);
};

// One tile of the grid: the folder name of the folder's first record, in
// 15-unit bold on a rounded card. A button: Tab, Space, Enter.
class MoreFunctionItem : public QAbstractButton {
    Q_OBJECT

  public:
    MoreFunctionItem(const QString& folderName, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// The folders as tiles at most 200 by 130 units, 10 apart, row by row in
// folder order; a tile opens the folder's detail.
class MoreFunctionListView : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kMaxTileWidth = 200;
    static constexpr int kMaxTileHeight = 130;
    static constexpr int kSpacing = 10;

    // The folders of the session `title` names, or of the "other" bucket.
    // `detailPath` is where a folder's detail is pushed.
    MoreFunctionListView(const QString& title, bool isOther, const PlanDicObserver& store,
                         Navigator& navigator, QString detailPath, QWidget* parent = nullptr);

    // dataArr: each folder's name (its key) and records, taken once.
    const std::vector<std::pair<std::string, LogItemArr>>& dataArr() const { return m_dataArr; }
    const std::vector<MoreFunctionItem*>& tiles() const { return m_tiles; }
    // The tile size and the number of columns for a width.
    static QSize tileSize(int width);
    static int columns(int width);
    void openFolder(std::size_t index);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void placeTiles();

    Navigator& m_navigator;
    QString m_detailPath;
    std::vector<std::pair<std::string, LogItemArr>> m_dataArr;
    std::vector<MoreFunctionItem*> m_tiles;
};

// A page of a folder grid: title bar with the back control, the grid below.
class FolderGridPage : public QWidget {
    Q_OBJECT

  public:
    FolderGridPage(const QString& pageTitle, const QString& gridTitle, bool isOther,
                   const PlanDicObserver& store, Navigator& navigator, const QString& detailPath,
                   QWidget* parent = nullptr);

    PageTitleBar* titleBar() const { return m_titleBar; }
    MoreFunctionListView* grid() const { return m_grid; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void applyTheme();
    PageTitleBar* m_titleBar;
    QScrollArea* m_scroll;
    MoreFunctionListView* m_grid;
};

// "场次" + session ID + "业务日志分析".
class MoreFunctionNavigationView : public FolderGridPage {
    Q_OBJECT

  public:
    MoreFunctionNavigationView(const std::string& planId, const PlanDicObserver& store, Navigator& navigator,
                               const QString& path, QWidget* parent = nullptr);
};

// "其他日志": the folders of the records outside any session.
class OtherLogNavigationView : public FolderGridPage {
    Q_OBJECT

  public:
    OtherLogNavigationView(const PlanDicObserver& store, Navigator& navigator, const QString& path,
                           QWidget* parent = nullptr);
};

}  // namespace pellomar
