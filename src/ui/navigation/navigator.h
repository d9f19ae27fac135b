#pragma once

#include <QString>
#include <QWidget>

namespace pellomar {

// Moves between the window's pages by path ("/log_parse_dv", "/setting", ...).
// go() replaces the current location, push() puts a page on top of the
// current one and pop() returns from it.
class Navigator {
  public:
    virtual ~Navigator() = default;
    virtual void go(const QString& path) = 0;
    virtual void push(const QString& path) = 0;
    virtual void pop() = 0;
    virtual QString location() const = 0;
    // Pushes a page built by the caller (a page that needs its data: a
    // session, a store) under `path`. Navigators without a page stack record
    // the path and drop the page.
    virtual void pushPage(const QString& path, QWidget* page) {
        delete page;
        push(path);
    }
};

}  // namespace pellomar
