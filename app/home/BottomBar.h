#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class AddBusinesProvider;
class EdgeSwipeBackDetector;
class LayerStack;
class PanelPageScope;
class PermissionProvider;
class PellumoLoadingOverlay;
class ResizeHandle;
class RightPanel;
struct PanelPage;

// The home shell: the screen a signed-in user lives in. It runs the start-up of a
// signed-in session (rights, catalogue, businesses, the current business, profile,
// realtime link), chooses the root screen from the device's rights, and lays the root
// screen, the module page and the panel stack out as master and detail panes on a wide
// window, or as layers in one column on a phone-sized one. It answers the back action:
// back in the panel navigation while something is open there, else the exit sheet.
//
// The values below that carry a leading underscore exist once for the process and are
// shared by every shell; only the active shell shows content.
class BottomBar final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BottomBar)
public:
    enum class RootScreen { dashboard, tables, kitchen, noAuthorized };

    explicit BottomBar(bool is_new_login = false, QWidget *parent = nullptr);
    ~BottomBar() override;

    bool isNewLogin() const { return m_isNewLogin; }

    // Opens the exit sheet on the root navigator; returns at once.
    static void showExitSheet();
    // What the sheet's "Exit" and the not-authorised page's "Back" do: end the process
    // with exit code 0. Tests put their own in.
    static std::function<void()> &exitApplication();

    // The root kind for the rights and the business state.
    static RootScreen _resolveRoot(const PermissionProvider &rights,
                                   const AddBusinesProvider &business, bool isLinkedDevice);

    // Forgets the shell-wide values of a session (root screens, root kind, the start-up
    // state and the linked-device flag), as a new sign-in does.
    static void forgetSession();

    static bool bootDone() { return _bootDone; }
    static BottomBar *activeShell() { return _activeShell.data(); }
    static std::optional<RootScreen> lastRoot() { return _lastRoot; }
    static bool isLinkedDevice() { return _isLinkedDevice; }

    // The parts of the current layout, for those that look at it.
    QWidget *rootScreen() const;
    LayerStack *masterPane() const { return m_master; }
    LayerStack *detailPane() const { return m_detail; }
    ResizeHandle *resizeHandle() const { return m_handle; }
    RightPanel *rightPanel() const { return m_rightPanel; }
    EdgeSwipeBackDetector *edgeSwipe() const { return m_mobile; }
    PellumoLoadingOverlay *loadingOverlay() const { return m_overlay; }
    bool mobileLayout() const { return m_mobileLayout; }

    bool _introOnTop() const;
    // The system back action; never lets the shell's page go.
    bool _onWillPop();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void _registerInstance();
    void _unregisterInstance();
    void _refresh();
    void _bootstrap();
    void _ensureSelectedBusiness(std::function<void()> next);
    void _checkForceUpdate();
    void _showIntroIfNoBusiness();
    QWidget *_rootScreenFor(RootScreen kind);
    QWidget *_appContext();

    void bootRights(std::function<void()> next);
    void bootAfterRights();
    void bootAfterBusinesses();
    void bootFailed(const char *what);
    void build();
    void layoutBody();
    PanelPageScope *keyedPage(const PanelPage &page, bool pushed);
    void releaseLayers(const QList<quint64> &keep);
    void parkRootScreens();
    void onBusinessChanged();
    void focusActivePage(QWidget *active, QWidget *companion);
    void focusInto(QWidget *page);

    bool m_isNewLogin;
    bool m_mobileLayout = false;
    bool m_built = false;
    PellumoLoadingOverlay *m_overlay = nullptr;
    QWidget *m_body;
    EdgeSwipeBackDetector *m_mobile;
    QWidget *m_wide;
    LayerStack *m_master;
    ResizeHandle *m_handle;
    LayerStack *m_detail;
    RightPanel *m_rightPanel;
    QWidget *m_parking;  // the root screens of the kinds not shown
    QHash<quint64, QPointer<PanelPageScope>> m_layers;
    bool m_rootResetQueued = false;
    // The page the keyboard was last given to, and where it was in each page it left.
    QPointer<QWidget> m_activePage;
    QPointer<QWidget> m_activeCompanion;
    bool m_followsFocus = false;
    QHash<QWidget *, QPointer<QWidget>> m_focusIn;

    static QList<QPointer<BottomBar>> _liveInstances;
    static QPointer<BottomBar> _activeShell;
    static bool _bootDone;
    static bool _isLinkedDevice;
    static std::optional<RootScreen> _lastRoot;
    static QPointer<QWidget> _dashboardScreen;
    static QPointer<QWidget> _tablesScreen;
    static QPointer<QWidget> _kitchenScreen;
    static QPointer<QWidget> _noAuthScreen;
};
