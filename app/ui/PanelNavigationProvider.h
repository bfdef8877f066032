#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <optional>

#include "core/async/Completion.h"
#include "core/container/ProviderContainer.h"
#include "ui/PanelPage.h"

class QWidget;

// The desktop master/detail navigation: the root screen or the current module page
// in the master pane, the stacked pages in the detail pane (top one shown), companion
// pages beside their owners, per-page pane widths. The home shell draws it and
// rebuilds on changed(); all changes within one event-loop turn give one changed().
//
// Screens handed in are owned from then on: a screen that leaves (a popped page, a
// replaced module page, a push that was ignored) is deleted on a later turn.
class PanelNavigationProvider final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PanelNavigationProvider)
public:
    // Microseconds on a monotonic clock.
    using Clock = std::function<std::int64_t()>;
    // Waiting this long since the last accepted push accepts the same push again.
    static constexpr std::int64_t pushDebounceMicros = 600'000;
    static constexpr qreal fixedDetailWidth = 380;

    explicit PanelNavigationProvider(QObject *parent = nullptr);
    // Deletes the screens it still holds that no widget has taken in.
    ~PanelNavigationProvider() override;

    void setClock(Clock clock) { m_clock = std::move(clock); }
    // What popping a page of the given name also does; set by the subsystems that
    // own such pages ("barvin_view", "NewInvoiceTab"). Not run by popUntil.
    void setPopAction(const QString &pageName, std::function<void()> action);
    // Decides back requests (back()) while a page of the given name is on top: answer
    // false to refuse. pop() and the other removals do not ask it.
    void setBackGuard(const QString &pageName, std::function<bool()> guard);
    // Makes the home tabs on first use; without one a placeholder stands in.
    void setTabsFactory(std::function<QList<QWidget *>()> factory);

    // Readers; none of them notifies.
    QList<PanelPage> stack() const { return m_stack; }
    std::optional<PanelPage> current() const;
    bool canPop() const { return !m_stack.isEmpty(); }
    bool canGoBack() const { return !m_stack.isEmpty() || m_modulePage.has_value(); }
    std::optional<qreal> masterPaneWidth() const;
    std::optional<qreal> detailPaneFixedWidth() const;
    bool hasMasterCompanion(const QWidget *owner) const;
    std::optional<PanelPage> modulePage() const { return m_modulePage; }
    QList<PanelPage> masterHistory() const { return m_masterHistory; }
    int currentIndex() const { return m_currentIndex; }
    QList<QWidget *> tabs();

    // Opens screen on the stack under name. done gets the value the page is popped
    // with, or nothing when it is removed in any other way, or at once when the same
    // name and screen type were accepted less than 600 ms ago (then screen is dropped).
    void push(const QString &name, QWidget *screen, Completion<QVariant> done = {});
    void pop(const QVariant &result = {});
    // Removes pages from the top until predicate accepts one.
    void popUntil(const std::function<bool(const PanelPage &)> &predicate);
    // Closes the top page (unless its back guard refuses), else the module page. True
    // when something closed.
    bool back();
    void closeModule();
    void pushToMaster(QWidget *screen);
    void setRoot(QWidget *screen, const QString &name = QStringLiteral("custom"),
                 std::optional<int> module = std::nullopt);
    void reset();
    void setCurrentIndex(int index);
    bool setMasterCompanion(QWidget *owner, QWidget *companionScreen);
    bool setDetailWidthFor(QWidget *owner);
    void setDetailPaneFixedWidth();
    void setMasterPaneWidth(qreal width);

Q_SIGNALS:
    void changed();

private:
    PanelPage makePage(const QString &name, QWidget *screen, std::optional<int> module);
    PanelPage *pageOf(const QWidget *screen);
    const PanelPage *pageOf(const QWidget *screen) const;
    void popPagesAbove();
    bool isReferenced(const QWidget *screen) const;
    // Deletes, on a later turn, the screens the state no longer holds.
    void release(const QList<QPointer<QWidget>> &screens);
    void safeNotify();

    QList<PanelPage> m_stack;  // bottom first
    std::optional<PanelPage> m_modulePage;
    QList<PanelPage> m_masterHistory;  // most recent last
    std::optional<QString> m_lastPushKey;
    std::optional<std::int64_t> m_lastPushTime;
    std::optional<qreal> m_emptyDetailWidth;
    std::optional<qreal> m_emptyMasterWidth;
    int m_currentIndex = 0;
    std::optional<QList<QWidget *>> m_tabs;
    QList<QPointer<QWidget>> m_madeTabs;  // the same, watched, for the destructor
    std::function<QList<QWidget *>()> m_tabsFactory;
    bool m_notifyScheduled = false;
    quint64 m_nextKey = 1;
    Clock m_clock;
    QHash<QString, std::function<void()>> m_popActions;
    QHash<QString, std::function<bool()>> m_backGuards;
};

inline const Provider<PanelNavigationProvider> panelNavProvider{"panelNavProvider"};
