#pragma once

#include <QDir>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include "core/base/Notices.h"
#include "shared/CommonTestSupport.h"
#include "shared/WidgetWaits.h"

// The device routes of the test server (tests/server/routes/027_devices.js), a recorder
// of the notices shown, and the gestures the device screens take.
namespace devicestest {

using nlohmann::ordered_json;

inline bool script(const QString &token, const char *route, const ordered_json &body,
                   int status = 200, int times = 1) {
    const ordered_json answer =
        commontest::call(HttpMethod::post, QStringLiteral("test/devices/script"),
                         {{"token", token.toStdString()},
                          {"route", route},
                          {"status", status},
                          {"times", times},
                          {"body", body}});
    return answer.is_object() && answer.value("status", false);
}

inline ordered_json seen(const QString &token) {
    return commontest::call(HttpMethod::get, QStringLiteral("test/devices/seen"),
                            {{"token", token.toStdString()}});
}

inline void reset(const QString &token) {
    commontest::call(HttpMethod::post, QStringLiteral("test/devices/reset"),
                     {{"token", token.toStdString()}});
}

// Every notice's text, in order, while alive.
class NoticeLog {
public:
    NoticeLog() {
        setNoticePresenter([this](const Notice &notice) { m_texts << notice.text; });
    }
    ~NoticeLog() { setNoticePresenter({}); }
    Q_DISABLE_COPY_MOVE(NoticeLog)
    QStringList texts() const { return m_texts; }
    void clear() { m_texts.clear(); }

private:
    QStringList m_texts;
};

inline void click(QWidget *widget) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// A drag from one point to another in small steps.
inline void drag(QWidget *widget, QPoint from, QPoint to, int steps = 8) {
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    for (int i = 1; i <= steps; ++i) {
        QTest::mouseMove(widget, from + (to - from) * i / steps, 5);
    }
    QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
}

// The press may rebuild what was pressed; the release then goes to its window.
inline void longPress(QWidget *widget) {
    QWidget *window = widget->window();
    const QPoint at = widget->mapTo(window, widget->rect().center());
    QPointer<QWidget> pressed(widget);
    QTest::mousePress(widget, Qt::LeftButton, {}, widget->rect().center());
    // The hold itself, past the press limit; then the timer that came due runs.
    QTest::qWait(650);
    widgetwaits::runQueued();
    if (pressed) {
        QTest::mouseRelease(pressed, Qt::LeftButton, {}, pressed->rect().center());
    } else {
        QTest::mouseRelease(window, Qt::LeftButton, {}, at);
    }
}

inline void shoot(QWidget *window, const QString &name) {
    QVERIFY(widgetwaits::drawn(window));
    const QString dir = QStringLiteral(TANDIRO_DEVICES_SHOTS);
    QDir().mkpath(dir);
    QVERIFY(window->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
}

}  // namespace devicestest
