/*
 * Turns each navigation call into a screen key and pushes the screen the registry makes for it as
 * a page route without a name. The goto methods here differ in the key they fill and share
 * openRoutedScreen, which finds the navigator and hands the caller's completion to the route. The
 * selection page takes another way: the header's template reduces typed items to texts and an
 * index, and openDropdown copies those into the setup that AllDropdown opens.
 */
#include "ui/AppRoutes.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QWidget>

#include "ui/AllDropdown.h"
#include "ui/Navigator.h"
#include "ui/ScreenRegistry.h"

Q_DECLARE_LOGGING_CATEGORY(lcNavigator)

namespace {

// Pushes the screen the registry makes for key.
template <class Key>
void openRoutedScreen(QWidget *context, const Key &key, const char *opener,
                      Completion<QVariant> done = {}) {
    Navigator *navigator = Navigator::of(context);
    if (navigator == nullptr) {
        qCWarning(lcNavigator) << "no navigator to open" << Key::name;
        // With no route pushed, nothing would ever close and report back, so the completion is
        // finished here without a value; otherwise its caller would be left waiting.
        PendingResult(std::move(done)).complete();
        return;
    }
    // The callback holds a copy of key but just the pointer of opener, so opener must outlive the
    // call, as the string literals passed below do.
    navigator->pushPage(
        QString(),
        [key, opener](QWidget *) -> QWidget * { return ScreenRegistry::make(key, opener); },
        std::move(done));
}

}  // namespace

void AppRoutes::openDropdown(QWidget *context, const DropdownRequest &request) {
    AllDropdownSetup setup;
    setup.title = request.title;
    setup.labels = request.labels;
    setup.subtitles = request.subtitles;
    setup.searchHint = request.searchHint;
    // Index 0 is a real choice; a negative index means none, and selectedItem then stays as the
    // setup made it.
    if (request.selectedIndex >= 0) {
        setup.selectedItem = request.selectedIndex;
    }
    // Just the number of tabs travels on, not their texts.
    setup.tabCount = int(request.tabItems.size());
    setup.onSelected = request.onSelected;
    AllDropdown::openSetup(context, std::move(setup), {});
}

void AppRoutes::gotoServiceAdd(QWidget *context, const QVariant &stockRow) {
    ScreenKey::ServiceAdd key;
    // An empty variant, which is the default argument, or a value that is no StockRow leaves
    // key.product as the key made it.
    if (stockRow.canConvert<StockRow>()) {
        key.product = stockRow.value<StockRow>();
    }
    openRoutedScreen(context, key, "AppRoutes::gotoServiceAdd");
}

void AppRoutes::gotoBottomBar(QWidget *context, bool is_new_login) {
    // A sign-in replaces the screens above the first one (the sign-in screen, the shell
    // of an earlier session) instead of stacking another shell on them.
    if (Navigator *navigator = Navigator::of(context)) {
        // The predicate accepts no route, so no route name stops the popping before the first
        // screen.
        navigator->popUntil([](const QString &) { return false; });
        // The widget passed in may belong to a screen that was just popped, so the navigator
        // itself serves as context for the push.
        context = navigator;
    }
    openRoutedScreen(context, ScreenKey::BottomBar{is_new_login}, "AppRoutes::gotoBottomBar");
}

void AppRoutes::gotoLoginScreen(QWidget *context) {
    openRoutedScreen(context, ScreenKey::LoginScreen{false}, "AppRoutes::gotoLoginScreen");
}

void AppRoutes::gotoQrScreen(QWidget *context) {
    openRoutedScreen(context, ScreenKey::QrScreen{}, "AppRoutes::gotoQrScreen");
}

void AppRoutes::gotoPartyListScreen(QWidget *context, Completion<QVariant> done) {
    ScreenKey::PartyListScreen key;
    // Opened for choosing, since done expects the party the list closes with.
    key.isPicker = true;
    key.showBack = true;
    key.showContacts = true;
    openRoutedScreen(context, key, "AppRoutes::gotoPartyListScreen", std::move(done));
}

void AppRoutes::gotoWebViewPage(QWidget *context, const QString &url, const QString &title) {
    openRoutedScreen(context, ScreenKey::WebViewPage{url, title}, "AppRoutes::gotoWebViewPage");
}

void AppRoutes::gotoBusinessInfo(QWidget *context) {
    openRoutedScreen(context, ScreenKey::BusinessInfo{}, "AppRoutes::gotoBusinessInfo");
}

void AppRoutes::gotoBusinessOffers(QWidget *context) {
    openRoutedScreen(context, ScreenKey::BusinessOffers{}, "AppRoutes::gotoBusinessOffers");
}

void AppRoutes::gotoBusinessAwardRecognition(QWidget *context) {
    openRoutedScreen(context, ScreenKey::BusinessAwardRecognition{},
                     "AppRoutes::gotoBusinessAwardRecognition");
}

void AppRoutes::gotoBusinessAddoffer(QWidget *context) {
    openRoutedScreen(context, ScreenKey::BusinessAddoffer{}, "AppRoutes::gotoBusinessAddoffer");
}

void AppRoutes::gotoPictureView(QWidget *context, bool isViewOnly, const QList<QAction *> &actions,
                                const QStringList &imageFiles, const QStringList &imageUrls) {
    openRoutedScreen(context, ScreenKey::PictureView{isViewOnly, actions, imageFiles, imageUrls},
                     "AppRoutes::gotoPictureView");
}

void AppRoutes::gotoGallery(QWidget *context, GalleryType type, Completion<void> done) {
    ScreenKey::Gallery key;
    key.type = type;
    key.defaultClose = true;  // a route of the window navigator
    // The route gets no completion, so whatever the gallery closes with is dropped.
    openRoutedScreen(context, key, "AppRoutes::gotoGallery");
    // Queued on the application object, done runs from the event loop after this method has
    // returned, also when no navigator was found. The lambda holds nothing but done, so it does
    // not depend on context still existing.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [done = std::move(done)] { done(); }, Qt::QueuedConnection);
}
