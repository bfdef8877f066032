#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <concepts>
#include <functional>
#include <optional>

#include "core/async/Completion.h"
#include "core/base/GalleryType.h"
#include "ui/AppRouteScreens.h"

class QAction;
class QWidget;

// The full-window destinations several subsystems open. Each pushes a page route
// without a name onto the navigator holding context (the root one when none does), with
// the screen the registry makes for its key.
// Stateless: call as AppRoutes::gotoX(...) or AppRoutes().gotoX(...).
class AppRoutes final {
public:
    // A full-screen selection page with search; the choice reaches onSelected.
    template <class T>
    static void gotoAllDropdown(QWidget *context, const QList<T> &items,
                                std::function<QString(const T &)> label,
                                std::function<void(const T &)> onSelected,
                                const std::optional<T> &selectedItem, const QString &title,
                                std::function<QString(const T &)> subtitleBuilder = {},
                                const QStringList &tabItems = {});

    static void gotoServiceAdd(QWidget *context, const QVariant &stockRow = {});
    static void gotoBottomBar(QWidget *context, bool is_new_login = false);
    static void gotoLoginScreen(QWidget *context);
    static void gotoQrScreen(QWidget *context);
    // done gets the party the list closed with, or nothing when the user went back.
    static void gotoPartyListScreen(QWidget *context, Completion<QVariant> done = {});
    static void gotoWebViewPage(QWidget *context, const QString &url, const QString &title);
    static void gotoBusinessInfo(QWidget *context);
    static void gotoBusinessOffers(QWidget *context);
    static void gotoBusinessAwardRecognition(QWidget *context);
    static void gotoBusinessAddoffer(QWidget *context);
    static void gotoPictureView(QWidget *context, bool isViewOnly,
                                const QList<QAction *> &actions = {},
                                const QStringList &imageFiles = {},
                                const QStringList &imageUrls = {});
    // done runs once the route is pushed; the gallery's own result is not waited for.
    static void gotoGallery(QWidget *context, GalleryType type, Completion<void> done = {});

    static void openDropdown(QWidget *context, const DropdownRequest &request);
};

template <class T>
void AppRoutes::gotoAllDropdown(QWidget *context, const QList<T> &items,
                                std::function<QString(const T &)> label,
                                std::function<void(const T &)> onSelected,
                                const std::optional<T> &selectedItem, const QString &title,
                                std::function<QString(const T &)> subtitleBuilder,
                                const QStringList &tabItems) {
    DropdownRequest request;
    request.title = title;
    request.tabItems = tabItems;
    for (const T &item : items) {
        request.labels.append(label ? label(item) : QString());
        if (subtitleBuilder) {
            request.subtitles.append(subtitleBuilder(item));
        }
    }
    if constexpr (std::equality_comparable<T>) {
        if (selectedItem) {
            const auto it = std::find(items.begin(), items.end(), *selectedItem);
            request.selectedIndex = it == items.end() ? -1 : int(it - items.begin());
        }
    }
    request.onSelected = [items, onSelected](int index) {
        if (onSelected && index >= 0 && index < items.size()) {
            onSelected(items.at(index));
        }
    };
    openDropdown(context, request);
}
