/*
 * Puts the profile editor and the QR card on two swipeable pages beneath a tab bar and a header. A
 * tap on a tab moves the pager, and the pager's pageChanged signal leads to settle(), so taps and
 * swipes end in the same place. settle() records the page in m_tab and has the header built anew,
 * since its title and actions depend on that value. back() leaves the screen in the way it was
 * opened, from the panel or from a route.
 */
#include "settings/ProfileTab.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "components/CustomAppBar.h"
#include "components/CustomBackButton.h"
#include "components/FieldEditor.h"
#include "components/MaterialIcon.h"
#include "components/TapArea.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/theme/HexColor.h"
#include "core/theme/ThemeNotifier.h"
#include "media/viewer/MediaPager.h"
#include "settings/CustomTabBar.h"
#include "settings/EditProfileScreen.h"
#include "settings/JoinWithQRCode.h"
#include "state/AddCustomerProvider.h"
#include "ui/NavRoute.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/TranslateContextX.h"

ProfileTab::ProfileTab(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ProfileTab"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // Works before the tab bar and pager exist because it reads just m_tab, m_column and m_header.
    // Calling it first also puts the header at the top.
    rebuildHeader();
    m_tabBar = new CustomTabBar(
        {TranslateContextX::tr(this, QStringLiteral("profile")), QStringLiteral("QR")}, this);
    m_column->addWidget(m_tabBar);
    m_pages = new MediaPager(
        2, 0,
        [](int index) -> QWidget * {
            if (index == 0) {
                return new EditProfileScreen();
            }
            return new JoinWithQRCode();
        },
        // A drag that starts in a text field selects text there.
        [](QWidget *, QObject *pressed) {
            // The press may land on an inner child of the editor, so the parents are searched too.
            // Reaching the top without a FieldEditor lets the pager have the drag.
            for (auto *o = pressed; o != nullptr; o = o->parent()) {
                if (qobject_cast<FieldEditor *>(o) != nullptr) {
                    return true;
                }
            }
            return false;
        },
        this);
    m_column->addWidget(m_pages, 1);
    connect(m_tabBar, &CustomTabBar::tapped, this, [this](int index) {
        // The tab is marked at once, while the header waits for settle().
        m_tabBar->setCurrent(index);
        m_pages->animateTo(index);
    });
    connect(m_pages, &MediaPager::pageChanged, this, &ProfileTab::settle);
}

void ProfileTab::settle(int index) {
    m_tab = index;
    // Needed for swipes, which have not touched the tab bar yet; after a tap it sets the same
    // index again.
    m_tabBar->setCurrent(index);
    rebuildHeader();
}

// Replaces the whole header instead of altering it. With m_tab at 1 it has the share action and
// the "scanqr" title, otherwise no action and the "profile" title.
void ProfileTab::rebuildHeader() {
    QList<QWidget *> actions;
    if (m_tab == 1) {
        auto *share =
            new TapArea([] { appContainer().read(addCustomerProvider)->captureAndShare(); });
        share->setObjectName(QStringLiteral("ProfileShare"));
        auto *icon = new QHBoxLayout(share);
        icon->setContentsMargins(6, 6, 6, 6);
        auto *glyph = new MaterialIcon(
            QStringLiteral("share"), 22,
            HexColor(appIsDark ? QStringLiteral("#FFFFFF") : appPrimaryColor), share);
        // The colour depends on the theme, and a theme change does not rebuild the header, so the
        // icon has to be recoloured on its own.
        ThemeNotifier::follow(glyph, [glyph] {
            glyph->setColor(HexColor(appIsDark ? QStringLiteral("#FFFFFF") : appPrimaryColor));
        });
        icon->addWidget(glyph);
        actions << share;
    }
    auto *header = new CustomAppBar(
        new CustomBackButton({.onTap = [this] { back(); }}),
        {.title = TranslateContextX::tr(
             this, m_tab == 1 ? QStringLiteral("scanqr") : QStringLiteral("profile")),
         .actions = actions,
         .onBack = [this] { back(); }},
        this);
    header->setObjectName(QStringLiteral("ProfileHeader"));
    if (m_header != nullptr) {
        // Swapping in place keeps the header in the first position of the column; the first call
        // has nothing to swap and inserts it there.
        delete m_column->replaceWidget(m_header, header);  // the returned item is ours
        m_header->deleteLater();
    } else {
        m_column->insertWidget(0, header);
    }
    m_header = header;
}

// Checks the panel first, and pops only if this screen is its top entry, so that another screen is
// not closed by mistake. Otherwise the enclosing route is closed, and with neither present nothing
// happens.
void ProfileTab::back() {
    PanelNavigationProvider *panel = appContainer().read(panelNavProvider);
    const auto top = panel->current();
    if (top && top->screen == this) {
        panel->pop();
    } else if (NavRoute *route = NavRoute::of(this)) {
        route->close();
    }
}

void ProfileTab::paintEvent(QPaintEvent *) {
    QPainter(this).fillRect(rect(), appIsDark ? HexColor(QStringLiteral("#1D262C"))
                                              : HexColor(QStringLiteral("#F5F5F5")));
}
