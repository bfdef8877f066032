#pragma once

#include <QDir>
#include <QPointer>
#include <QTest>
#include <QUuid>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

#include "shared/CommonTestSupport.h"
#include "shared/WidgetWaits.h"
#include "ui/Navigator.h"

class PanelNavigationProvider;

// What the settings tests share: a window with the root navigator, a private sign-in
// token per test, the notices shown, clicks and pictures.
namespace settingstest {

using nlohmann::ordered_json;

struct SettingsWindow {
    QWidget window;
    Navigator *navigator = nullptr;
};

// Preferences, assets, English, the start-up's registrations and the home services; a
// window 1280 x 860 with the root navigator and a first page under it.
std::unique_ptr<SettingsWindow> startApp();
// A new token of its own, stored with the user's details as a sign-in stores them (the
// administrator mark included).
QString signIn(const QString &prefix, bool linked = false, bool admin = false);

PanelNavigationProvider *panel();
// The panel stack back to empty, with a clock that lets every push through.
void resetPanel();
// The top panel page's screen, or null.
QWidget *topPanelScreen();

void click(QWidget *widget);
template <class T = QWidget>
T *shown(QWidget *root, const QString &name = {}) {
    if (root == nullptr) {
        return nullptr;
    }
    for (T *child : root->findChildren<T *>(name)) {
        if (child->isVisibleTo(root->window())) {
            return child;
        }
    }
    return nullptr;
}
// The first child like shown()'s, waited for; null when none shows within the bound.
template <class T = QWidget>
T *waitShown(QWidget *root, const QString &name = {}) {
    const QPointer<QWidget> guard(root);
    QPointer<T> found;
    const bool seen =
        QTest::qWaitFor([&] { return guard && (found = shown<T>(guard, name)) != nullptr; }, 10000);
    return seen ? found.data() : nullptr;
}
// The top route's content once it is a T, shown and laid out; null when none comes.
template <class T>
T *waitTopContent(Navigator *navigator) {
    QPointer<T> found;
    const bool opened = QTest::qWaitFor(
        [&] {
            const NavRoute *top = navigator->topRoute();
            return top != nullptr && (found = qobject_cast<T *>(top->content())) != nullptr;
        },
        widgetwaits::kTimeoutMs);
    return opened && widgetwaits::laidOut(found) ? found.data() : nullptr;
}
// The screen shown in a page of its own on the navigator, saved as a picture.
void shot(SettingsWindow &app, QWidget *screen, const QString &name);
// The window as it is, saved as a picture.
void shotWindow(SettingsWindow &app, const QString &name);

// Every notice text shown since the last take.
QStringList takeNotices();

}  // namespace settingstest
