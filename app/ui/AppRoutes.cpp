#include "ui/AppRoutes.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QWidget>

#include "core/container/ProviderContainer.h"
#include "ui/AllDropdown.h"
#include "ui/Navigator.h"
#include "ui/PlaceholderPage.h"

Q_DECLARE_LOGGING_CATEGORY(lcNavigator)

namespace {

// Pushes the screen that make builds, or a placeholder named placeholderName when
// its owner has not registered it.
void open(QWidget *context, const QString &placeholderName, std::function<QWidget *()> make,
          Completion<QVariant> done = {}) {
    Navigator *navigator = Navigator::of(context);
    if (navigator == nullptr) {
        qCWarning(lcNavigator) << "no navigator to open" << placeholderName;
        PendingResult(std::move(done)).complete();
        return;
    }
    navigator->pushPage(
        QString(),
        [placeholderName, make = std::move(make)](QWidget *parent) -> QWidget * {
            if (make) {
                return make();
            }
            return new PlaceholderPage(placeholderName, parent);
        },
        std::move(done));
}

template <class F, class... Args>
std::function<QWidget *()> factoryCall(const F &factory, Args... args) {
    if (!factory) {
        return {};
    }
    return [factory, args...] { return factory(args...); };
}

}  // namespace

namespace {
const Provider<AppRouteScreens> routeScreens{"appRouteScreens"};
}  // namespace

AppRouteScreens &AppRoutes::screens() {
    return *appContainer().read(routeScreens);
}

void AppRoutes::openDropdown(QWidget *context, const DropdownRequest &request) {
    if (!screens().allDropdown) {
        // The shared selection page, unless a subsystem put its own screen in.
        AllDropdownSetup setup;
        setup.title = request.title;
        setup.labels = request.labels;
        setup.subtitles = request.subtitles;
        setup.searchHint = request.searchHint;
        if (request.selectedIndex >= 0) {
            setup.selectedItem = request.selectedIndex;
        }
        setup.tabCount = int(request.tabItems.size());
        setup.onSelected = request.onSelected;
        AllDropdown::openSetup(context, std::move(setup), {});
        return;
    }
    open(context, QStringLiteral("AllDropdown"), factoryCall(screens().allDropdown, request));
}

void AppRoutes::gotoServiceAdd(QWidget *context, const QVariant &stockRow) {
    open(context, QStringLiteral("ServiceAdd"), factoryCall(screens().serviceAdd, stockRow));
}

void AppRoutes::gotoBottomBar(QWidget *context, bool is_new_login) {
    // A sign-in replaces the screens above the first one (the sign-in screen, the shell
    // of an earlier session) instead of stacking another shell on them.
    if (Navigator *navigator = Navigator::of(context)) {
        navigator->popUntil([](const QString &) { return false; });
        context = navigator;
    }
    open(context, QStringLiteral("BottomBar"), factoryCall(screens().bottomBar, is_new_login));
}

void AppRoutes::gotoLoginScreen(QWidget *context) {
    open(context, QStringLiteral("LoginScreen"), factoryCall(screens().loginScreen, false));
}

void AppRoutes::gotoQrScreen(QWidget *context) {
    open(context, QStringLiteral("QrScreen"), factoryCall(screens().qrScreen));
}

void AppRoutes::gotoPartyListScreen(QWidget *context, Completion<QVariant> done) {
    open(context, QStringLiteral("PartyListScreen"),
         factoryCall(screens().partyListScreen, PartyListRequest{}), std::move(done));
}

void AppRoutes::gotoWebViewPage(QWidget *context, const QString &url, const QString &title) {
    open(context, QStringLiteral("WebViewPage"), factoryCall(screens().webViewPage, url, title));
}

void AppRoutes::gotoBusinessInfo(QWidget *context) {
    open(context, QStringLiteral("BusinessInfo"), factoryCall(screens().businessInfo));
}

void AppRoutes::gotoBusinessOffers(QWidget *context) {
    open(context, QStringLiteral("BusinessOffers"), factoryCall(screens().businessOffers));
}

void AppRoutes::gotoBusinessAwardRecognition(QWidget *context) {
    open(context, QStringLiteral("BusinessAwardRecognition"),
         factoryCall(screens().businessAwardRecognition));
}

void AppRoutes::gotoBusinessAddoffer(QWidget *context) {
    open(context, QStringLiteral("BusinessAddoffer"), factoryCall(screens().businessAddoffer));
}

void AppRoutes::gotoPictureView(QWidget *context, bool isViewOnly, const QList<QAction *> &actions,
                                const QStringList &imageFiles, const QStringList &imageUrls) {
    open(context, QStringLiteral("PictureView"),
         factoryCall(screens().pictureView,
                     PictureViewRequest{isViewOnly, actions, imageFiles, imageUrls}));
}

void AppRoutes::gotoGallery(QWidget *context, GalleryType type, Completion<void> done) {
    GalleryRequest request;
    request.type = type;
    open(context, QStringLiteral("Gallery"), factoryCall(screens().gallery, request));
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [done = std::move(done)] { done(); }, Qt::QueuedConnection);
}
