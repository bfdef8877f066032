#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

#include "core/base/GalleryType.h"
#include "core/base/PageName.h"

class QAction;
class QWidget;

// What AppRoutes hands the selection page: the items already turned into texts, and
// the choice reported back by index.
struct DropdownRequest {
    QStringList labels;
    QStringList subtitles;  // empty without a subtitle builder
    int selectedIndex = -1;
    QString title;
    QString searchHint = QStringLiteral("Search...");
    bool flag = true;
    QStringList tabItems;
    std::function<void(int index)> onSelected;
};

struct PartyListRequest {
    bool firstFlag = true;
    bool showBackButton = true;
    bool addPartyFormFlag = false;  // handed on to the add-party form
    bool showContactsTab = true;
};

struct PictureViewRequest {
    bool isViewOnly = true;
    QList<QAction *> actions;
    QStringList imageFiles;
    QStringList imageUrls;
};

struct GalleryRequest {
    GalleryType type = GalleryType::forChat;
    bool firstFlag = false;
    bool secondFlag = false;
    QStringList preselectedFiles;
    QString caption;
    bool defaultClose = false;
    PageName pageName = PageName::chat;
};

// The screens behind AppRoutes. The subsystems that own them fill this table at
// start-up; a destination left empty opens a placeholder page with its screen's
// name. Each factory makes a new screen without a parent.
struct AppRouteScreens {
    std::function<QWidget *(const DropdownRequest &)> allDropdown;
    std::function<QWidget *(const QVariant &stockRow)> serviceAdd;  // invalid: a new product
    std::function<QWidget *(bool isNewLogin)> bottomBar;
    std::function<QWidget *(bool flag)> loginScreen;  // false: back leaves the application
    std::function<QWidget *()> qrScreen;
    // Choosing a party closes the route with that party as its result.
    std::function<QWidget *(const PartyListRequest &)> partyListScreen;
    std::function<QWidget *(const QString &url, const QString &title)> webViewPage;
    std::function<QWidget *()> businessInfo;
    std::function<QWidget *()> businessOffers;
    std::function<QWidget *()> businessAwardRecognition;
    std::function<QWidget *()> businessAddoffer;
    std::function<QWidget *(const PictureViewRequest &)> pictureView;
    std::function<QWidget *(const GalleryRequest &)> gallery;
    // The point-of-sale intro of a user without a business; isRoot: it is all the module
    // (no back button, a sign-out action instead).
    std::function<QWidget *(bool isRoot)> invoiceIntro;
};
