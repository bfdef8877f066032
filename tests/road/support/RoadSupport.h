#pragma once

#include <QApplication>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QWidget>

#include "engine/BinaryMessenger.h"

class InvoiceProductList;
class StartupSequence;

// The newcomer's road: the whole app started as scripts/run starts it, against the demo
// server named in TANDIRO_DEMO_READY, driven by clicks and keys.
namespace road {

// The size the road runs at: a small laptop's screen.
inline constexpr int kWidth = 1280;
inline constexpr int kHeight = 720;

// Every visible widget of that name in the application's windows, the last made last.
QList<QWidget *> visibleNamed(const QString &name);

// The last visible widget of that name (and type), waited for; null when none came.
template <class T = QWidget>
T *shown(const QString &name, int ms = 10000) {
    T *hit = nullptr;
    static_cast<void>(QTest::qWaitFor(
        [&] {
            for (QWidget *w : visibleNamed(name)) {
                if (auto *t = qobject_cast<T *>(w)) {
                    hit = t;
                }
            }
            return hit != nullptr;
        },
        ms));
    return hit;
}

// The last visible widget of that type in the application's windows, waited for.
template <class T>
T *shownOf(int ms = 10000) {
    T *hit = nullptr;
    static_cast<void>(QTest::qWaitFor(
        [&] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (!top->isVisible()) {
                    continue;
                }
                for (T *t : top->findChildren<T *>()) {
                    if (t->isVisible()) {
                        hit = t;
                    }
                }
            }
            return hit != nullptr;
        },
        ms));
    return hit;
}

// The number in a shown amount ("₹1,250.50" is 1250.5).
double amountOf(const QString &text);

bool click(QWidget *w);
// A click on what lies under w when w lets clicks through (a row drawn over its list).
bool clickThrough(QWidget *w);
bool clickNamed(const QString &name);
// Types into the field of that name, as a user would: a form field's editor or a line edit.
bool typeInto(const QString &name, const QString &text);
// Scrolls w into view in the scroll area that holds it, if any.
void scrollTo(QWidget *w);
// Whether a tap on the middle of w reaches it: shown, and no page, sheet or barrier over it.
bool reachable(QWidget *w);
bool reachableNamed(const QString &name);
// The last visible widget of that name, scrolled into view and laid out, tapped once a tap
// reaches it; false when none came.
bool tapShown(const QString &name, int ms = 10000);

// Requests to the demo server as its demo account, waited for; an empty object on failure.
QJsonObject serverGet(const QString &path, const QByteArray &token = "demo-token");
QJsonObject serverPost(const QString &path, const QJsonObject &body);

// The test server's fault modes: what the fault asks and whether the server applies the
// write it takes.
struct FaultMode {
    const char *name;
    QJsonObject fault;
    bool applies;
};
QList<FaultMode> faultModes();
// A data row per fault mode (columns "fault" and "applies").
void addFaultRows();
// The demo account's faults and its count of applied writes cleared.
void resetFaults();
// The clients give up on a reply after 8 s, so a reply the server holds back counts as lost
// and its late answer comes after; long enough that a loaded machine's replies are not.
void loseHeldReplies();
// The next write of route meets the fault; false when the server refused to set it.
bool askFault(const QString &route, QJsonObject fault);
// Writes the server applied on route (and the paths below it) since the last reset; -1 when
// it did not say.
int appliedWrites(const QString &route);

// The newest bill of a kind the server keeps ("1" sale, "2" sale return, "3" purchase).
QJsonObject newestBill(const QString &billType);
// The stock rows of the demo business as the server holds them now, by stock id.
QHash<qint64, QJsonObject> stockRows();
double onHandOf(const QJsonObject &row);
// A bill line's quantity in its item's base unit (a carton is twelve).
double baseQtyOf(const QJsonObject &line, const QJsonObject &row);

// Types name into the item list's search and taps "Add" on the first row that shows it.
bool addFromList(InvoiceProductList *list, const QString &name);
// The plain row of that name taken once: its "Add" gives way to the stepper.
bool addPlainFromList(InvoiceProductList *list, const QString &name);

// The application in a window of the road's size, started and signed in.
class RoadApp {
public:
    RoadApp();
    ~RoadApp();

    QWidget &window() { return m_window; }

    // Reads the demo server's origin, clears what an earlier run stored, and runs the real
    // start-up; the error, empty when it went well.
    QString start();
    // Signs in with that mobile number and the demo code, as the sign-in screen asks; true
    // once the dashboard shows.
    bool signIn(const QString &mobile);
    // The window saved as road-<name>-1280.png, and at a phone's width; false when a screen
    // does not fit the road's height (the window grew).
    bool shot(const QString &name);
    // Back to the dashboard, then the More menu's entry of that title; the screen it opens
    // (by its object name), or null.
    QWidget *openFromMore(const QString &entry, const QString &screen);
    // Back to the dashboard, then its quick action of that key; the screen, or null.
    QWidget *openQuickAction(const QString &key, const QString &screen);
    // On the party list: searched for, the one row found tapped.
    bool pickParty(const QString &search, const QString &picture = {});
    // Taps back until the dashboard's tiles show.
    bool backToDashboard();

    static QString documents();

private:
    QWidget *openShownQuickAction(const QString &name, const QString &screen);

    QWidget m_window;
    engine::BinaryMessenger m_messenger;
    StartupSequence *m_startup = nullptr;
};

}  // namespace road
