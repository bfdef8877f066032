#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

// What the realtime link tells the header bars for their audio banner.
class AudioBannerSource : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AudioBannerSource)
public:
    using QObject::QObject;
    ~AudioBannerSource() override = default;

    virtual bool audioLoaded() const = 0;
    virtual bool bannerShown() const = 0;
    virtual bool playing() const = 0;
    virtual qint64 positionMs() const = 0;
    virtual qint64 durationMs() const = 0;
    // true toggles between playing and paused; false stops and hides the banner.
    virtual void playPause(bool toggle) = 0;

Q_SIGNALS:
    void changed();
};

// The services of the layers above that the back button and the header bar use: the
// panel stack, the business list, the exit sheet and the realtime link. The start-up
// fills them in; unset, a header steps back nowhere and shows no banner.
struct HeaderServices {
    std::function<bool(const QWidget *context)> isMobile{};  // else the window's width < 450
    std::function<bool()> canGoBack{};
    std::function<bool()> back{};
    std::function<QString()> topPanelPageName{};
    std::function<bool()> businessListEmpty{};  // the fetch state is "empty"
    std::function<void(QWidget *context)> showExitSheet{};
    // Whether context stands in a page pushed on the window navigator (above the home
    // shell or another page), and closing that page through its back guard.
    std::function<bool(const QWidget *context)> inWindowPage{};
    std::function<bool(const QWidget *context)> leaveWindowPage{};
    QPointer<AudioBannerSource> audio{};

    static HeaderServices &current();
    static void install(HeaderServices services);

    // Stepping back on the panels would close the onboarding intro of a user without
    // businesses (a QR-linked device is never locked).
    static bool introLocked(bool linkedDevice);
    // One step back on the panel stack when there is one and the intro does not lock it.
    static bool stepBackOnPanels();
    static bool inWindowPageOf(const QWidget *context);
    static bool leaveWindowPageOf(const QWidget *context);
};
