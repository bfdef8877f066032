/*
 * Holds the panel pages in three places: m_modulePage as the base, m_masterHistory with the base
 * pages it covered, and m_stack with the pages opened on top. Operations that remove pages settle
 * the results and take the pages out of that state, then hand the screens to release() and call
 * safeNotify(), which emits changed() on a later turn. release() must come after the state change,
 * since it spares whatever the state still holds. Screens passed in for display belong to the
 * provider, including those it turns down.
 */
#include "ui/PanelNavigationProvider.h"

#include <QWidget>

#include <chrono>
#include <typeinfo>

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>

#include <cstdlib>
#endif

#include "ui/ScreenRegistry.h"

namespace {

const QString introPageName = QStringLiteral("InvoiceIntroScreen");
const QString companionPageName = QStringLiteral("master_companion");

std::int64_t steadyMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// The screen's own class, also for classes without Q_OBJECT.
QString typeName(const QWidget *screen) {
    // QWidget is polymorphic, so typeid on the dereferenced pointer names the actual subclass;
    // screen must not be null.
    const char *raw = typeid(*screen).name();
#if __has_include(<cxxabi.h>)
    int status = 0;
    char *demangled = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
    if (status == 0 && demangled != nullptr) {
        QString name = QString::fromLatin1(demangled);
        std::free(demangled);
        return name;
    }
#endif
    return QString::fromLatin1(raw);
}

bool sameType(const QWidget *a, const QWidget *b) {
    return a != nullptr && b != nullptr && typeid(*a) == typeid(*b);
}

void completeWithNothing(const QList<PanelPage> &pages) {
    for (const PanelPage &page : pages) {
        if (page.result) {
            page.result->complete();
        }
    }
}

void collectScreens(const PanelPage &page, QList<QPointer<QWidget>> &into) {
    into.append(page.screen);
    if (page.companion) {
        into.append(page.companion->screen);
    }
}

}  // namespace

PanelNavigationProvider::PanelNavigationProvider(QObject *parent)
    : QObject(parent), m_clock(steadyMicros) {}

PanelNavigationProvider::~PanelNavigationProvider() {
    QList<QPointer<QWidget>> held;
    const auto collect = [&held](const PanelPage &page) {
        held.append(page.screen);
        if (page.companion) {
            held.append(page.companion->screen);
        }
    };
    for (const PanelPage &page : std::as_const(m_stack)) {
        collect(page);
    }
    for (const PanelPage &page : std::as_const(m_masterHistory)) {
        collect(page);
    }
    if (m_modulePage) {
        collect(*m_modulePage);
    }
    held.append(m_madeTabs);
    // A screen the shell put into its own layout goes with its parent. Pointers
    // guard against one screen held twice, or one deleting another.
    for (const QPointer<QWidget> &screen : std::as_const(held)) {
        if (screen && !screen->parent()) {
            delete screen.data();
        }
    }
}

// The action belongs to a page name, not to one page, and a second call for the name replaces it.
// pop() runs it, and through pop() so do back(), closeModule() and pushToMaster(); popUntil(),
// setRoot(), reset() and setCurrentIndex() remove pages without it.
void PanelNavigationProvider::setPopAction(const QString &pageName, std::function<void()> action) {
    m_popActions.insert(pageName, std::move(action));
}

void PanelNavigationProvider::setTabsFactory(std::function<QList<QWidget *>()> factory) {
    m_tabsFactory = std::move(factory);
}

std::optional<PanelPage> PanelNavigationProvider::current() const {
    if (m_stack.isEmpty()) {
        return std::nullopt;
    }
    return m_stack.last();
}

std::optional<qreal> PanelNavigationProvider::masterPaneWidth() const {
    return m_stack.isEmpty() ? m_emptyMasterWidth : m_stack.last().masterWidth;
}

std::optional<qreal> PanelNavigationProvider::detailPaneFixedWidth() const {
    return m_stack.isEmpty() ? m_emptyDetailWidth : m_stack.last().detailWidth;
}

bool PanelNavigationProvider::hasMasterCompanion(const QWidget *owner) const {
    const PanelPage *page = pageOf(owner);
    return page != nullptr && page->companion != nullptr;
}

QList<QWidget *> PanelNavigationProvider::tabs() {
    // Made on first request and kept, so the same widgets are returned each time and a factory set
    // afterwards is not consulted. m_madeTabs records them for the destructor.
    if (!m_tabs) {
        m_tabs = m_tabsFactory ? m_tabsFactory()
                               : QList<QWidget *>{ScreenRegistry::make(
                                     ScreenKey::SettingScreen{}, "PanelNavigationProvider::tabs")};
        for (QWidget *tab : std::as_const(*m_tabs)) {
            m_madeTabs.append(tab);
        }
    }
    return *m_tabs;
}

void PanelNavigationProvider::push(const QString &name, QWidget *screen,
                                   Completion<QVariant> done) {
    if (screen == nullptr) {
        PendingResult(std::move(done)).complete();
        return;
    }
    // Name and class together identify a repeat: the name list with the class Foo gives list-Foo.
    // Two screens of one class under one name count as the same page even if their contents
    // differ.
    const QString key = name + QLatin1Char('-') + typeName(screen);
    const std::int64_t now = m_clock();
    // Time runs from the last accepted push; a refused one does not extend it. The refused caller
    // still gets its completion, with nothing.
    if (m_lastPushKey == key && m_lastPushTime && now - *m_lastPushTime < pushDebounceMicros) {
        // A double click, or two screens opening the same page at once: keep the first.
        PendingResult(std::move(done)).complete();
        release({screen});
        return;
    }
    m_lastPushKey = key;
    m_lastPushTime = now;
    PanelPage page = makePage(name, screen, std::nullopt);
    page.result = std::make_shared<PendingResult>(std::move(done));
    m_stack.append(page);
    safeNotify();
}

void PanelNavigationProvider::pop(const QVariant &result) {
    if (m_stack.isEmpty()) {
        return;
    }
    // The page leaves the stack and the repeat check is cleared before the callbacks run, so a
    // result handler or pop action sees the stack without it and may open the same page again at
    // once.
    const PanelPage page = m_stack.takeLast();
    m_lastPushKey.reset();
    if (page.result) {
        page.result->complete(result);
    }
    if (const auto action = m_popActions.value(page.name)) {
        action();
    }
    // Checked after the callbacks, since they may have pushed a new page; the release below
    // likewise spares a screen they put back.
    if (m_stack.isEmpty()) {
        m_emptyDetailWidth.reset();
    }
    QList<QPointer<QWidget>> screens;
    collectScreens(page, screens);
    release(screens);
    safeNotify();
}

void PanelNavigationProvider::popUntil(const std::function<bool(const PanelPage &)> &predicate) {
    QList<QPointer<QWidget>> screens;
    while (!m_stack.isEmpty() && !predicate(m_stack.last())) {
        const PanelPage page = m_stack.takeLast();
        if (page.result) {
            page.result->complete();
        }
        collectScreens(page, screens);
    }
    m_lastPushKey.reset();
    release(screens);
    safeNotify();
}

// Counts the pages before starting, so callbacks that push while others close cannot keep the loop
// going.
void PanelNavigationProvider::popPagesAbove() {
    // Through pop, so every page gets its result and its own action on the way out.
    for (qsizetype n = m_stack.size(); n > 0; --n) {
        pop();
    }
}

// A guard returning false keeps the page. back() asks it; pop() and the other ways of removing a
// page do not.
void PanelNavigationProvider::setBackGuard(const QString &pageName, std::function<bool()> guard) {
    m_backGuards.insert(pageName, std::move(guard));
}

bool PanelNavigationProvider::back() {
    if (!m_stack.isEmpty()) {
        if (const auto guard = m_backGuards.value(m_stack.last().name); guard && !guard()) {
            return false;
        }
        pop();
        return true;
    }
    if (m_modulePage) {
        closeModule();
        return true;
    }
    return false;
}

void PanelNavigationProvider::closeModule() {
    if (!m_modulePage) {
        return;
    }
    popPagesAbove();
    QList<QPointer<QWidget>> screens;
    collectScreens(*m_modulePage, screens);
    // With A and B in the history and C as the module page, B becomes the module page and A stays
    // in the history.
    if (!m_masterHistory.isEmpty()) {
        m_modulePage = m_masterHistory.takeLast();
    } else {
        m_modulePage.reset();
    }
    release(screens);
    safeNotify();
}

void PanelNavigationProvider::pushToMaster(QWidget *screen) {
    if (screen == nullptr) {
        return;
    }
    if (m_modulePage && m_modulePage->name == introPageName &&
        sameType(m_modulePage->screen, screen)) {
        release({screen});
        return;
    }
    const std::optional<PanelPage> previous = m_modulePage;
    popPagesAbove();
    // The covered page moves into the history instead of being released, so closeModule() can
    // bring back the same widget. The new page takes over its module number.
    if (previous) {
        m_masterHistory.append(*previous);
    }
    m_modulePage = makePage(introPageName, screen, previous ? previous->module : std::nullopt);
    m_lastPushKey.reset();
    m_emptyDetailWidth.reset();
    m_emptyMasterWidth.reset();
    safeNotify();
}

void PanelNavigationProvider::setRoot(QWidget *screen, const QString &name,
                                      std::optional<int> module) {
    if (screen == nullptr) {
        return;
    }
    // With nothing stacked, the same name and class means the root is already there, so the new
    // screen is dropped. With pages on top, the same request replaces the root and clears them.
    if (m_modulePage && m_modulePage->name == name && sameType(m_modulePage->screen, screen) &&
        m_stack.isEmpty()) {
        release({screen});
        return;
    }
    QList<QPointer<QWidget>> screens;
    completeWithNothing(m_stack);
    for (const PanelPage &page : std::as_const(m_stack)) {
        collectScreens(page, screens);
    }
    for (const PanelPage &page : std::as_const(m_masterHistory)) {
        collectScreens(page, screens);
    }
    std::optional<int> inherited;
    if (m_modulePage) {
        collectScreens(*m_modulePage, screens);
        inherited = m_modulePage->module;
    }
    m_stack.clear();
    m_masterHistory.clear();
    m_lastPushKey.reset();
    m_emptyDetailWidth.reset();
    m_emptyMasterWidth.reset();
    // An absent module falls back to that of the root being replaced, or stays absent if there was
    // none.
    m_modulePage = makePage(name, screen, module ? module : inherited);
    release(screens);
    safeNotify();
}

// Leaves no page at all; the tabs and m_currentIndex are kept.
void PanelNavigationProvider::reset() {
    QList<QPointer<QWidget>> screens;
    completeWithNothing(m_stack);
    for (const PanelPage &page : std::as_const(m_stack)) {
        collectScreens(page, screens);
    }
    for (const PanelPage &page : std::as_const(m_masterHistory)) {
        collectScreens(page, screens);
    }
    if (m_modulePage) {
        collectScreens(*m_modulePage, screens);
    }
    m_stack.clear();
    m_modulePage.reset();
    m_masterHistory.clear();
    m_lastPushKey.reset();
    m_emptyDetailWidth.reset();
    m_emptyMasterWidth.reset();
    release(screens);
    safeNotify();
}

void PanelNavigationProvider::setCurrentIndex(int index) {
    if (tabs().isEmpty() || (m_stack.isEmpty() && !m_modulePage)) {
        return;
    }
    m_currentIndex = index;
    QList<QPointer<QWidget>> screens;
    completeWithNothing(m_stack);
    for (const PanelPage &page : std::as_const(m_stack)) {
        collectScreens(page, screens);
    }
    if (m_modulePage) {
        collectScreens(*m_modulePage, screens);
    }
    m_stack.clear();
    m_modulePage.reset();
    release(screens);
    safeNotify();
}

// The owner must be on the stack; the module page is not searched. Without a match the companion
// is released and false returned.
bool PanelNavigationProvider::setMasterCompanion(QWidget *owner, QWidget *companionScreen) {
    PanelPage *page = pageOf(owner);
    if (page == nullptr) {
        release({companionScreen});
        return false;
    }
    // The old companion is noted before the swap and released after it, so setting the same widget
    // again keeps it alive.
    QList<QPointer<QWidget>> screens;
    if (page->companion) {
        screens.append(page->companion->screen);
    }
    page->companion =
        std::make_shared<PanelPage>(makePage(companionPageName, companionScreen, page->module));
    release(screens);
    safeNotify();
    return true;
}

bool PanelNavigationProvider::setDetailWidthFor(QWidget *owner) {
    PanelPage *page = pageOf(owner);
    if (page == nullptr) {
        return false;
    }
    if (page->detailWidth != fixedDetailWidth) {
        page->detailWidth = fixedDetailWidth;
        safeNotify();
    }
    return true;
}

// With pages open the width belongs to the top page and goes when that page is popped, bringing
// back the width of the page below. With none open it is kept in m_emptyDetailWidth.
void PanelNavigationProvider::setDetailPaneFixedWidth() {
    if (m_stack.isEmpty()) {
        m_emptyDetailWidth = fixedDetailWidth;
    } else {
        m_stack.last().detailWidth = fixedDetailWidth;
    }
    safeNotify();
}

void PanelNavigationProvider::setMasterPaneWidth(qreal width) {
    if (m_stack.isEmpty()) {
        m_emptyMasterWidth = width;
    } else {
        m_stack.last().masterWidth = width;
    }
    safeNotify();
}

PanelPage PanelNavigationProvider::makePage(const QString &name, QWidget *screen,
                                            std::optional<int> module) {
    PanelPage page;
    page.name = name;
    page.screen = screen;
    page.key = m_nextKey++;
    page.module = module;
    return page;
}

// The pointer returned leads into m_stack and holds until the stack next changes.
PanelPage *PanelNavigationProvider::pageOf(const QWidget *screen) {
    for (PanelPage &page : m_stack) {
        // A page's screen pointer turns null once its widget is deleted, so without this test a
        // null argument would match such a page.
        if (screen != nullptr && page.screen == screen) {
            return &page;
        }
    }
    return nullptr;
}

const PanelPage *PanelNavigationProvider::pageOf(const QWidget *screen) const {
    return const_cast<PanelNavigationProvider *>(this)->pageOf(screen);
}

// Looks through the places a screen can be held: stack, history, module page, their companions and
// the tabs. Leaving one out would let release() delete a widget still in use.
bool PanelNavigationProvider::isReferenced(const QWidget *screen) const {
    auto holds = [screen](const PanelPage &page) {
        return page.screen == screen || (page.companion && page.companion->screen == screen);
    };
    for (const PanelPage &page : m_stack) {
        if (holds(page)) {
            return true;
        }
    }
    for (const PanelPage &page : m_masterHistory) {
        if (holds(page)) {
            return true;
        }
    }
    if (m_modulePage && holds(*m_modulePage)) {
        return true;
    }
    return m_tabs && m_tabs->contains(screen);
}

void PanelNavigationProvider::release(const QList<QPointer<QWidget>> &screens) {
    for (const QPointer<QWidget> &screen : screens) {
        if (screen && !isReferenced(screen)) {
            // Deferred, because the screen may be the one whose event handler led here.
            screen->deleteLater();
        }
    }
}

void PanelNavigationProvider::safeNotify() {
    // Listeners hear once per turn of the event loop, after every change of that
    // turn, so a screen pushing or popping while it is being built does not have
    // the shell rebuild under it.
    if (m_notifyScheduled) {
        return;
    }
    m_notifyScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the signal, so a change made by a listener schedules another
            // notification.
            m_notifyScheduled = false;
            Q_EMIT changed();
        },
        Qt::QueuedConnection);
}
