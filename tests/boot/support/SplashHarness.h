#pragma once

#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <chrono>
#include <memory>

#include "boot/MyApp.h"
#include "boot/Splashsreen.h"
#include "core/realtime/SocketIoOptions.h"
#include "core/realtime/SocketManager.h"
#include "home/HomeRoutes.h"
#include "ui/AppRoutes.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"

// A main window with the root navigator and its named routes, the home screens
// registered and the splash's wait shortened, as the start-up leaves them.
class SplashHarness {
public:
    static constexpr std::chrono::milliseconds kDelay{150};

    SplashHarness() {
        SocketIoOptions fast;
        fast.reconnectionDelay = 50;
        fast.reconnectionDelayMax = 200;
        fast.timeout = 3000;
        SocketManager::setOptions(fast);
        Splashsreen::setBootDelay(kDelay);
        registerHomeScreens();
        window.resize(800, 600);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new Navigator(&window);
        navigator->setKey(navigatorKey);
        navigator->setNamedRoutes(MyApp::routes());
        layout->addWidget(navigator);
        window.show();
    }

    // Opens route "/" and waits for the splash to open its next screen; that screen,
    // or null when it did not within the time.
    QWidget *openSplash(bool *signedIn = nullptr) {
        NavRoute *route = navigator->pushNamed(QStringLiteral("/"));
        auto *splash = qobject_cast<Splashsreen *>(route->content());
        if (splash == nullptr) {
            return nullptr;
        }
        QSignalSpy spy(splash, &Splashsreen::navigated);
        if (!spy.wait(5000)) {
            return nullptr;
        }
        if (signedIn != nullptr) {
            *signedIn = spy.first().first().toBool();
        }
        NavRoute *top = navigator->topRoute();
        return top != nullptr && top != route ? top->content() : nullptr;
    }

    QWidget window;
    Navigator *navigator = nullptr;
};
