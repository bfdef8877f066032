#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "core/async/Completion.h"
#include "models/MyBusinessModel.h"

class QLabel;
class QStackedWidget;
class TabController;

// The point of sale's second landing: the current business with its switcher in the
// header, and below it the review page for a business that is not active, else the
// point-of-sale tabs with their bar at the bottom. The state holds the tabs; the state's
// rights refresh empties them, so the landing gives them back its own: the new sale, all
// invoices, the catalogue and the parties.
class NewInvoiceListing final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NewInvoiceListing)
public:
    enum class Page { skeleton, content };
    enum class Body { none, review, tabs, spinner };

    explicit NewInvoiceListing(QWidget *parent = nullptr);
    ~NewInvoiceListing() override;

    // The translation keys of the tabs the landing gives, in order; index 2 is the
    // catalogue.
    static const QStringList &tabKeys();

    Page page() const { return m_page; }
    Body body() const { return m_body; }
    bool isStaff() const { return m_isStaff; }
    QString businessNameText() const;
    QWidget *reviewPage() const { return m_reviewPage; }
    // The tab pages' screens made so far (a tab's screen is made when first shown).
    QWidget *tabScreen(int index) const;
    QWidget *tabBar() const { return m_tabBar; }

    void _showChangeBusinessSheet();
    // The pull-to-refresh: starts the loads and is over at once.
    void _onRefresh();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void startUp();
    void rebuild();
    void rebuildHeader();
    void giveTabs();
    void showTab(int index);
    void chooseFirstBusiness();
    void switchTo(const MybusinessDatum &business);

    bool m_isStaff = false;
    bool m_started = false;
    bool m_startDone = false;
    bool m_giveQueued = false;
    bool m_firstQueued = false;
    Page m_page = Page::skeleton;
    Body m_body = Body::none;
    QString m_reviewFor;
    QStackedWidget *m_pages;
    QStackedWidget *m_bodies;
    QWidget *m_avatarHolder = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_address = nullptr;
    QWidget *m_reviewHolder;
    QPointer<QWidget> m_reviewPage;
    QStackedWidget *m_tabPages;
    QWidget *m_tabBar;
    QList<QWidget *> m_tabHolders;
    QList<QWidget *> m_tabButtons;
    QPointer<TabController> m_controller;
};
