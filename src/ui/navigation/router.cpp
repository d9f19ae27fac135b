/*
 * Resolves a path to a page and puts it in one of two stacks: the window's own, or the one inside
 * the shell frame. m_inShell says which side is current, and location() and currentPage() read
 * m_top or m_shellStack accordingly. Replaced pages leave their stack during the call but are
 * deleted through deleteLater(), so a page can navigate from its own handler. A navigation that
 * takes effect ends with locationChanged.
 */
#include "ui/navigation/router.h"

#include <QLabel>
#include <QVBoxLayout>

#include "ui/components/page_transitions.h"

namespace pellomar {

Router::Router(QStackedWidget* window, QObject* parent) : QObject(parent), m_window(window) {}

Router::~Router() = default;

void Router::addRoute(const QString& path, PageFactory factory) {
    m_routes[path] = std::move(factory);
}

void Router::setShell(ShellFactory factory) {
    m_shellFactory = std::move(factory);
}

void Router::addShellRoute(const QString& path, PageFactory factory) {
    m_shellRoutes[path] = std::move(factory);
}

bool Router::hasRoute(const QString& path) const {
    return m_routes.count(path) || m_shellRoutes.count(path);
}

QWidget* Router::buildNotFound(const QString& path) {
    ++m_notFoundCount;
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("notFoundPage"));
    auto* layout = new QVBoxLayout(page);
    auto* label = new QLabel(QStringLiteral("页面不存在：%1").arg(path), page);
    label->setObjectName(QStringLiteral("notFoundText"));
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    return page;
}

// Does nothing while a frame exists; once a top-level route has dropped it, the next shell page
// builds a new one. The factory must place content inside the frame it returns, since pages are
// added to content but only the frame is added to the window. Without a factory the bare stack is
// the shell.
void Router::ensureShell() {
    if (m_shell) return;
    auto* content = new QStackedWidget;
    content->setObjectName(QStringLiteral("shellContent"));
    m_shellContent = content;
    if (m_shellFactory) {
        m_shell = m_shellFactory(content);
    } else {
        m_shell = content;
    }
    m_window->addWidget(m_shell);
}

void Router::clearTop() {
    if (m_top.page) {
        m_window->removeWidget(m_top.page);
        m_top.page->deleteLater();
    }
    m_top = {};
}

void Router::clearShell() {
    for (auto& e : m_shellStack) {
        // The entry holds a QPointer, so a page destroyed elsewhere reads as null and only its
        // entry is dropped.
        if (e.page) {
            if (m_shellContent) m_shellContent->removeWidget(e.page);
            e.page->deleteLater();
        }
    }
    m_shellStack.clear();
}

void Router::showInWindow(QWidget* page) {
    m_window->addWidget(page);
    m_window->setCurrentWidget(page);
}

// A transition runs only if asked for, set, and the stack is on screen; it then has to make the
// page current itself. Otherwise the page is switched at once. The window turns to the shell last,
// when the new page is already in place.
void Router::showInShell(QWidget* page, bool animate) {
    m_shellContent->addWidget(page);
    if (animate && m_transition && m_shellContent->currentWidget() && m_shellContent->isVisible()) {
        m_transition(m_shellContent, page);
    } else {
        // A transition still running would leave its still over this page.
        finishPageTransition(m_shellContent);
        m_shellContent->setCurrentWidget(page);
    }
    m_window->setCurrentWidget(m_shell);
}

void Router::go(const QString& path) {
    if (auto it = m_routes.find(path); it != m_routes.end()) {
        // A top-level page replaces the shell too.
        clearShell();
        if (m_shell) {
            m_window->removeWidget(m_shell);
            m_shell->deleteLater();
            // Deletion is deferred, so the QPointers would still hold the old frame; clearing them
            // makes ensureShell() build a new one.
            m_shell = nullptr;
            m_shellContent = nullptr;
        }
        clearTop();
        m_inShell = false;
        m_top = {path, it->second()};
        showInWindow(m_top.page);
    } else {
        // Shell routes and unknown locations are shown beside the rail, so
        // the engineer can still reach every page from a wrong address.
        auto shellIt = m_shellRoutes.find(path);
        // The page is built before anything is torn down, so its factory still sees the old
        // location().
        QWidget* page = shellIt != m_shellRoutes.end() ? shellIt->second() : buildNotFound(path);
        // A page replaced by a new one of the same route (the rail's
        // re-navigation after a decode) is swapped at once: fading in over a
        // still of the old one would show its stale texts.
        const bool samePath = m_inShell && !m_shellStack.empty() && m_shellStack.back().path == path;
        ensureShell();
        clearTop();
        // Remove the old pages only after the new one is shown, so the stack
        // never flashes an empty frame.
        std::vector<Entry> old = std::move(m_shellStack);
        // A moved-from vector has no promised contents, so it is emptied before reuse.
        m_shellStack.clear();
        m_inShell = true;
        m_shellStack.push_back({path, page});
        showInShell(page, !samePath);
        for (auto& e : old) {
            if (e.page) {
                m_shellContent->removeWidget(e.page);
                e.page->deleteLater();
            }
        }
    }
    emit locationChanged(location());
}

void Router::push(const QString& path) {
    // A top-level path cannot sit in the shell's stack, so pushing one replaces everything, and
    // pop() will not return to the earlier pages.
    if (m_routes.count(path)) {
        go(path);
        return;
    }
    auto shellIt = m_shellRoutes.find(path);
    QWidget* page = shellIt != m_shellRoutes.end() ? shellIt->second() : buildNotFound(path);
    ensureShell();
    clearTop();
    m_inShell = true;
    m_shellStack.push_back({path, page});
    showInShell(page, true);
    emit locationChanged(location());
}

// The path is recorded without a lookup, so it need not be registered. The shell's stack becomes
// the page's parent; a null page changes nothing and emits no signal.
void Router::pushPage(const QString& path, QWidget* page) {
    if (!page) return;
    ensureShell();
    clearTop();
    m_inShell = true;
    m_shellStack.push_back({path, page});
    showInShell(page, true);
    emit locationChanged(location());
}

void Router::pop() {
    // The bottom page stays: with two entries one is popped, with one or on a top-level page
    // nothing happens.
    if (!m_inShell || m_shellStack.size() < 2) return;
    // Copied because pop_back() destroys the entry, while its page is still needed below.
    Entry top = m_shellStack.back();
    m_shellStack.pop_back();
    finishPageTransition(m_shellContent);
    // The page below becomes current before the top one is removed, as the stack would otherwise
    // pick its next page by itself.
    if (auto* below = m_shellStack.back().page.data()) m_shellContent->setCurrentWidget(below);
    if (top.page) {
        m_shellContent->removeWidget(top.page);
        top.page->deleteLater();
    }
    emit locationChanged(location());
}

QString Router::location() const {
    if (m_inShell) return m_shellStack.empty() ? QString() : m_shellStack.back().path;
    return m_top.path;
}

std::vector<QString> Router::shellStack() const {
    std::vector<QString> paths;
    for (const auto& e : m_shellStack) paths.push_back(e.path);
    return paths;
}

QWidget* Router::currentPage() const {
    if (m_inShell) return m_shellStack.empty() ? nullptr : m_shellStack.back().page.data();
    return m_top.page.data();
}

}  // namespace pellomar
