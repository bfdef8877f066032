#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

#include "core/async/Completion.h"
#include "models/MyBusinessModel.h"
#include "state/PosRestriction.h"

class BillCardsView;
class DuesListView;
class LoadFailed;
class Loading;
class Nodata;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class DashboardTilesGrid;
struct QuickActionItem;

// The home screen of the point of sale: the current business in the header with its
// switcher, and for an active business the quick-action tiles, the parties that owe
// money and the most recent bills; the status page for a business that is not active.
// On a staff device whose rights allow nothing, only the floor or only the kitchen it
// puts that page at the panel root instead. It owns no server call: it reads and drives
// the business state and the rights, and follows their notifications.
class NewInvoiceDashboard final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NewInvoiceDashboard)
public:
    enum class Page { empty, skeleton, content };
    enum class Body { none, status, active };

    // isRoot: shown as a root screen (no back button in the header).
    explicit NewInvoiceDashboard(bool isRoot = true, QWidget *parent = nullptr);
    ~NewInvoiceDashboard() override;

    bool isRoot() const { return m_isRoot; }
    bool isStaff() const { return m_staff; }
    std::optional<PosRestriction> appliedTarget() const { return m_appliedTarget; }

    PosRestriction _restrictedTarget() const;
    // Puts the target at the panel root; true while the dashboard is restricted.
    bool _applyRestrictedRoot();
    // The pull-to-refresh reload; done once it has finished.
    void _onRefresh(Completion<> done = {});
    void _refreshPermissions(Completion<> done = {});
    void _showChangeBusinessSheet();
    void _showLogoutDialog();
    void _callParty(const QString &contactNumber);
    void _whatsappParty(const QString &partyName, const QString &contactNumber,
                        const QString &totalDue);
    void _onScroll();
    void _loadMoreInvoices();
    void _fillViewportIfNeeded();
    // The sub-module test of the tiles and sections.
    bool can(const QString &subModuleId) const;

    // Pure rules of the screen.
    static QList<MybusinessDatum> _filterBusinessList(const QList<MybusinessDatum> &businesses,
                                                      const QString &query);
    static QStringList _extractPhones(const std::optional<QString> &contactDetails);
    static QString _cleanPhone(const QString &text, bool forWhatsapp = false);
    static QString reminderText(const QString &partyName, const QString &businessName,
                                const QString &totalDue);
    // Whether a quick action shows, given the sub-module test and the "more" ids.
    static bool quickActionShown(const QuickActionItem &item,
                                 const std::function<bool(const QString &)> &test,
                                 const QStringList &moreSubModuleIds);

    // What is on screen, for those that look.
    Page page() const { return m_page; }
    Body body() const { return m_body; }
    QString kelIdText() const;
    QString businessNameText() const;
    bool showsLogoutIcon() const;
    QWidget *header() const { return m_header; }
    QScrollArea *scrollArea() const { return m_scroll; }
    DashboardTilesGrid *tilesGrid() const { return m_tiles; }
    DuesListView *duesView() const { return m_dues; }
    BillCardsView *billsView() const { return m_bills; }
    QWidget *duesSection() const { return m_duesSection; }
    QWidget *billsSection() const { return m_billsSection; }
    QWidget *statusPage() const { return m_statusPage; }
    bool refreshing() const { return m_refreshing; }

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool shown() const;
    void startUp();
    void rebuild();
    void rebuildHeader();
    void rebuildTiles();
    void rebuildDues();
    void rebuildBills();
    void afterBusinessChange();
    void chooseDefaultBusiness();
    void switchTo(const MybusinessDatum &business);
    void runQuickAction(const QString &key);
    void openOnPanel(const QString &name, QWidget *screen);

    bool m_isRoot;
    bool m_staff = false;
    bool m_started = false;
    bool m_refreshing = false;
    bool m_defaultQueued = false;
    bool m_followLater = false;
    std::optional<PosRestriction> m_appliedTarget;
    Page m_page = Page::empty;
    Body m_body = Body::none;
    QString m_tilesSignature;
    QString m_statusFor;

    QStackedWidget *m_pages;
    QWidget *m_content;
    QWidget *m_header = nullptr;
    QWidget *m_avatarHolder = nullptr;
    QLabel *m_kelId = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_address = nullptr;
    QWidget *m_logoutIcon = nullptr;
    Loading *m_refreshSpinner = nullptr;
    QStackedWidget *m_bodies;
    QWidget *m_statusHolder;
    QPointer<QWidget> m_statusPage;
    QScrollArea *m_scroll;
    QLabel *m_quickHeading;
    DashboardTilesGrid *m_tiles;
    QWidget *m_duesSection;
    QLabel *m_duesHeading;
    Loading *m_duesSpinner;
    LoadFailed *m_duesFailed;
    DuesListView *m_dues;
    QWidget *m_billsSection;
    QWidget *m_billsHeading;
    QLabel *m_billsTitle;
    QLabel *m_seeAll;
    Loading *m_billsSpinner;
    BillCardsView *m_bills;
    Loading *m_moreSpinner;
    Nodata *m_noBills;
    LoadFailed *m_billsFailed;
};

// The tile grid: the wide new-invoice tile, then one tile per quick action, four columns
// of (W - 30) / 4 by 90 with 10 between them.
class DashboardTilesGrid final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DashboardTilesGrid)
public:
    explicit DashboardTilesGrid(QWidget *parent = nullptr);

    // Takes the tiles over; wide ones span two columns.
    void setTiles(const QList<QPair<QWidget *, bool>> &tiles);
    QList<QWidget *> tiles() const;
    static qreal tileWidth(qreal gridWidth) { return (gridWidth - 30) / 4; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QList<QRect> placements(int width) const;
    QList<QPair<QPointer<QWidget>, bool>> m_tiles;
};
