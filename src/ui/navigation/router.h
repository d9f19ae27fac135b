#pragma once

#include <QObject>
#include <QPointer>
#include <QStackedWidget>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>

#include "ui/navigation/navigator.h"

namespace pellomar {

// A small router of named paths. Top-level routes ("/splash") fill the whole
// window; shell routes ("/log_parse_dv", "/settings", ...) are shown inside the
// desk frame, which keeps its own stack of pages beside the rail. The frame is
// built the first time a shell route is visited.
//
// go() replaces: a shell route empties the shell's stack and shows the new
// page alone, a top-level route replaces whatever the window shows. push()
// puts a shell page on top of the current one (the pages beneath keep their
// state); pop() returns to the page below. A location that matches no route
// shows a plain "not found" page (no navigation, so it cannot loop).
class Router : public QObject, public Navigator {
    Q_OBJECT
  public:
    using PageFactory = std::function<QWidget*()>;
    // Builds the frame around the shell's page stack.
    using ShellFactory = std::function<QWidget*(QStackedWidget* content)>;
    using Transition = std::function<void(QStackedWidget*, QWidget*)>;

    // `window` is the stack that fills the window.
    explicit Router(QStackedWidget* window, QObject* parent = nullptr);
    ~Router() override;

    void addRoute(const QString& path, PageFactory factory);
    void setShell(ShellFactory factory);
    void addShellRoute(const QString& path, PageFactory factory);
    // How the shell changes pages (immediate by default).
    void setTransition(Transition transition) { m_transition = std::move(transition); }

    bool hasRoute(const QString& path) const;
    bool isShellRoute(const QString& path) const { return m_shellRoutes.count(path) > 0; }

    void go(const QString& path) override;
    void push(const QString& path) override;
    void pop() override;
    void pushPage(const QString& path, QWidget* page) override;
    QString location() const override;

    // The shell's pages, bottom first (tests, the frame).
    std::vector<QString> shellStack() const;
    QWidget* currentPage() const;
    QStackedWidget* shellContent() const { return m_shellContent; }
    // How many times a "not found" page was shown.
    int notFoundCount() const { return m_notFoundCount; }

  signals:
    void locationChanged(const QString& location);

  private:
    struct Entry {
        QString path;
        QPointer<QWidget> page;
    };
    QWidget* buildNotFound(const QString& path);
    void ensureShell();
    void showInWindow(QWidget* page);
    void showInShell(QWidget* page, bool animate);
    void clearShell();
    void clearTop();

    QStackedWidget* m_window;
    std::map<QString, PageFactory> m_routes;
    std::map<QString, PageFactory> m_shellRoutes;
    ShellFactory m_shellFactory;
    Transition m_transition;
    QPointer<QWidget> m_shell;
    QPointer<QStackedWidget> m_shellContent;
    // Either one top-level entry, or the shell's stack.
    Entry m_top;
    std::vector<Entry> m_shellStack;
    bool m_inShell = false;
    int m_notFoundCount = 0;
};

}  // namespace pellomar
