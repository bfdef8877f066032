/*
 * Lays out an introduction page: an app bar, a scrolling list of features and a start button held
 * below it. The root flag decides whether the bar offers sign-out or a back button. Starting
 * pushes the registration form onto the panel navigation, while signing out opens a sheet whose
 * callback resets the business list and the panel index through the shared container. Painted
 * colours and heading inks are worked out from the current theme when they are needed, not stored.
 */
#include "onboarding/InvoiceIntroScreen.h"
#include "home/SignOutDialog.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include "auth/AuthProvider.h"
#include "components/CustomAppBar.h"
#include "components/CustomBackButton.h"
#include "components/InvoiceButtonTheme.h"
#include "components/Loading.h"
#include "components/MaterialIcon.h"
#include "components/MyButton.h"
#include "components/Regular.h"
#include "components/Semibold.h"
#include "components/Tappable.h"
#include "core/base/AppPaths.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "link/ChatUserListProvider.h"
#include "onboarding/InvoiceRegistrer.h"
#include "state/AddBusinesProvider.h"
#include "ui/AdaptiveSheet.h"
#include "ui/NavRoute.h"
#include "ui/NavigatorKey.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/TranslateContextX.h"

namespace {

// Reads the theme flag on each call, so callers should ask again instead of keeping the result.
QString introInk() {
    return appIsDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#1D262C");
}

// The ink passed to the constructor is the starting colour; the callback gives the current one
// again when the theme changes.
Semibold *introHeading(const QString &text, qreal size, const Semibold::Params &params,
                       QWidget *parent) {
    auto *heading = new Semibold(text, size, introInk(), params, parent);
    heading->followThemeColor([] { return QColor(introInk()); });
    return heading;
}

// The feature icon: the SVG tinted in the palette's ink on a small tile with a soft shadow.
class IntroFeatureIcon final : public QWidget {
public:
    // The SVG is loaded once here and rendered on each paint. The 56-pixel square holds a 44-pixel
    // tile with 6 pixels around it for the shadow.
    IntroFeatureIcon(const QString &asset, QWidget *parent)
        : QWidget(parent), m_renderer(AppPaths::asset(asset)) {
        setFixedSize(56, 56);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF tile = QRectF(rect()).adjusted(6, 6, -6, -6);
        // The rings are translucent and overlap, so the shadow is darkest next to the tile and
        // fades outwards. Ring 4 reaches 4 pixels to each side, 2 above and 6 below, which just
        // meets the widget's lower edge.
        for (int i = 4; i >= 1; --i) {  // the soft outer shadow, a few faint rings
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 0, 0, appIsDark ? 30 : 12));
            p.drawRoundedRect(tile.adjusted(-i, -i + 2, i, i + 2), 10 + i, 10 + i);
        }
        // The opaque tile is drawn after the rings and hides their overlapping middles.
        p.setBrush(appIsDark ? QColor(0x2A, 0x35, 0x3C) : QColor(Qt::white));
        p.drawRoundedRect(tile, 10, 10);
        // The image is sized in device pixels to stay sharp: at a ratio of 2 it is 64 by 64, while
        // drawing on it still uses 32 by 32 coordinates.
        QImage icon(QSize(32, 32) * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
        icon.setDevicePixelRatio(devicePixelRatioF());
        // A new QImage starts with undefined pixels, so it must be cleared before the SVG is drawn
        // on it.
        icon.fill(Qt::transparent);
        {
            // The inner block ends this painter before the image is drawn on the widget.
            QPainter ip(&icon);
            m_renderer.render(&ip, QRectF(0, 0, 32, 32));
            // SourceIn keeps the alpha of what the SVG drew and replaces its colour, so the shape
            // and its smooth edges stay while the ink follows the theme. It has to be set after
            // rendering.
            ip.setCompositionMode(QPainter::CompositionMode_SourceIn);
            ip.fillRect(QRectF(0, 0, 32, 32), QColor(introInk()));
        }
        // The offset of 12 centres the icon: (56 - 32) / 2.
        p.drawImage(QPointF(12, 12), icon);
    }

private:
    QSvgRenderer m_renderer;
};

QWidget *featureRow(const FeatureItem &item, QWidget *parent) {
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("FeatureRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(new IntroFeatureIcon(item.icon, row), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(4);
    texts->addWidget(introHeading(item.title, 20, {.fontWeight = 700, .start = true}, row));
    texts->addWidget(new Regular(item.description, 16, {.start = true}, row));
    // The texts take all the spare width, and the icon stays at its fixed size by the first line.
    layout->addLayout(texts, 1);
    return row;
}

}  // namespace

InvoiceIntroScreen::InvoiceIntroScreen(PageType pageType, bool isRoot, QWidget *parent)
    : QWidget(parent), m_pageType(pageType), m_isRoot(isRoot) {
    setObjectName(QStringLiteral("InvoiceIntroScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Stays null on the root page, which has nothing to go back to; sign-out goes into the actions
    // instead.
    QWidget *leading = nullptr;
    QList<QWidget *> actions;
    if (m_isRoot) {
        auto *logout = new Tappable(
            (new MaterialIcon(QStringLiteral("exit_to_app"), 24, {}))->followThemeColor([] {
                // Evaluated inside the callback, so both the theme flag and the primary colour are
                // the current ones at each call.
                return QColor(appIsDark ? QStringLiteral("#FFFFFF") : appPrimaryColor);
            }),
            [this] { _showLogoutDialog(); });
        logout->setObjectName(QStringLiteral("IntroLogout"));
        actions << logout;
    } else {
        leading = new CustomBackButton();
        leading->setObjectName(QStringLiteral("IntroBack"));
    }
    column->addWidget(
        new CustomAppBar(leading,
                         {.title = TranslateContextX::tr(this, QStringLiteral("business")),
                          .title_center = true,
                          .actions = actions},
                         this));

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("IntroBody"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto *body = new QWidget(scroll);
    body->setAutoFillBackground(false);
    auto *list = new QVBoxLayout(body);
    list->setContentsMargins(20, 24, 20, 24);
    list->setSpacing(0);
    list->addWidget(introHeading(TranslateContextX::tr(this, QStringLiteral("welcome")), 16,
                                 {.start = true}, body));
    list->addSpacing(6);
    // The line break is part of the translation key, so the key in the translations has to contain
    // it as well.
    list->addWidget(
        introHeading(TranslateContextX::tr(this, QStringLiteral("yourbusiness\nstartshere")), 40,
                     {.start = true}, body));
    list->addSpacing(32);
    const QList<FeatureItem> items = features(this);
    for (int i = 0; i < items.size(); ++i) {
        if (i > 0) {
            list->addSpacing(24);
        }
        list->addWidget(featureRow(items.at(i), body));
    }
    // Takes up the spare height in a tall window, so the features stay together at the top.
    list->addStretch(1);
    scroll->setWidget(body);
    // Repeated after setWidget(), which turns the filling on again; without this the palette
    // colour would cover the theme background.
    body->setAutoFillBackground(false);  // the page paints its own background
    column->addWidget(scroll, 1);

    auto *bar =
        new InvoiceButtonTheme(TranslateContextX::tr(this, QStringLiteral("startnow")), QString(),
                               {.textsize = 16, .onclick = [this] { startNow(); }}, this);
    bar->setObjectName(QStringLiteral("IntroStartNow"));
    auto *barRow = new QVBoxLayout();
    barRow->setContentsMargins(20, 8, 20, 16);
    barRow->addWidget(bar);
    // The button row belongs to the outer column, not the scrolled body, so it stays in view
    // however long the list is.
    column->addLayout(barRow);
}

// Returns the features in the order they are shown; the widget serves only as the context for
// translation. The constructor reads the list once, and each entry becomes one row.
QList<FeatureItem> InvoiceIntroScreen::features(QWidget *context) {
    const auto tr = [context](const char *key) {
        return TranslateContextX::tr(context, QString::fromLatin1(key));
    };
    return {
        {QStringLiteral("assets/svg/smartinvoice.svg"), tr("smartinvoice"), tr("generatebills")},
        {QStringLiteral("assets/svg/grothtrack.svg"), tr("growthtracking"), tr("realtime")},
        {QStringLiteral("assets/svg/secureledger.svg"), tr("secureledger"), tr("encrypted")},
    };
}

// Each call creates a new registration form and pushes it under the name from
// registrationPageName(). This page is not closed here.
void InvoiceIntroScreen::startNow() {
    appContainer()
        .read(panelNavProvider)
        ->push(registrationPageName(),
               new InvoiceRegistrer(PageType::POS, std::nullopt, PageName::BusinessAdd));
}

// The sheet opens on the root navigator's context, not on this widget. Neither callback captures
// the screen, and the final one fetches its providers from the container when it runs, so it does
// not depend on this page still existing.
void InvoiceIntroScreen::_showLogoutDialog() {
    Util::showAdaptiveSheet(
        navigatorKey.currentContext(),
        [](QWidget *parent) {
            // The list goes whatever the server said, even when this
            // dialog has gone.
            return new SignOutDialog(
                {QStringLiteral("IntroLogoutDialog"), QStringLiteral("IntroLogout")}, {}, false,
                [](bool, SignOutDialog *) {
                    appContainer().read(addBusinesProvider)->forgetBusinessList();
                    // Returns the panel to its first entry once the list has been dropped.
                    appContainer().read(panelNavProvider)->setCurrentIndex(0);
                },
                parent);
        },
        {}, {.showCloseButton = false});
}

// Picks the colour at paint time, so a repaint after a theme change is enough to update the
// background.
void InvoiceIntroScreen::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), appIsDark ? QColor(0x1D, 0x26, 0x2C) : QColor(Qt::white));
}
