/*
 * Drives the whole application by simulated clicks and keys, and asks the demo server directly
 * what came of them. Widgets are looked up by object name and waited for while events run, since
 * screens can be rebuilt between two steps. RoadApp::start() has to come first: it puts the
 * server's origin into the environment, where the request helpers read it, and runs the start-up
 * inside m_window; signIn() and the navigation methods build on that. The request helpers use
 * network managers of their own, so the time-out loseHeldReplies() sets on the application's
 * clients does not touch them.
 */
#include "road/support/RoadSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QListView>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScrollArea>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>

#include "boot/StartupSequence.h"
#include "catalogue/itemlist/widgets/InvoiceProductList.h"
#include "components/CustomeCheckbox.h"
#include "components/FieldEditor.h"
#include "components/FormTextField.h"
#include "components/HeadingTextFormField.h"
#include "core/gateway/HttpClientFactory.h"
#include "core/preferences/PrefStore.h"
#include "shared/ScreenLooks.h"
#include "shared/WidgetWaits.h"

namespace road {

// A dialog with a parent is both a top-level widget and a descendant of its parent's window, so a
// widget can be listed twice. Callers here ask for none, any or the last, which a duplicate does
// not change; a count would be wrong.
QList<QWidget *> visibleNamed(const QString &name) {
    QList<QWidget *> found;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible()) {
            continue;
        }
        if (top->objectName() == name) {
            found << top;
        }
        for (QWidget *w : top->findChildren<QWidget *>(name)) {
            if (w->isVisible()) {
                found << w;
            }
        }
    }
    return found;
}

double amountOf(const QString &text) {
    QString digits;
    for (const QChar c : text) {
        if (c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-')) {
            digits += c;
        }
    }
    return digits.toDouble();
}

bool click(QWidget *w) {
    if (w == nullptr) {
        return false;
    }
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    return true;
}

bool clickThrough(QWidget *w) {
    if (w == nullptr) {
        return false;
    }
    // QTest delivers the click to the very widget it is given, so the transparency has to be
    // followed by hand. The point moves along with each step: (50, 20) in a row placed at (10,
    // 200) becomes (60, 220) in its parent.
    QWidget *target = w;
    QPoint at = w->rect().center();
    while (target->testAttribute(Qt::WA_TransparentForMouseEvents) && target->parentWidget()) {
        at = target->mapToParent(at);
        target = target->parentWidget();
    }
    QTest::mouseClick(target, Qt::LeftButton, {}, at);
    return true;
}

bool clickNamed(const QString &name) {
    return click(shown(name));
}

// Only the nearest scroll area moves; one further out that holds it stays as it is. A null w does
// nothing.
void scrollTo(QWidget *w) {
    for (QWidget *p = w ? w->parentWidget() : nullptr; p != nullptr; p = p->parentWidget()) {
        if (auto *scroll = qobject_cast<QScrollArea *>(p)) {
            scroll->ensureWidgetVisible(w);
            return;
        }
    }
}

bool reachable(QWidget *w) {
    return widgetwaits::reachable(w);
}

bool reachableNamed(const QString &name) {
    const QList<QWidget *> all = visibleNamed(name);
    return std::any_of(all.cbegin(), all.cend(), reachable);
}

bool tapShown(const QString &name, int ms) {
    // Turns null should the queued work delete the widget between the lookup and the tap; each
    // poll looks it up again.
    QPointer<QWidget> target;
    const bool ready = QTest::qWaitFor(
        [&] {
            const QList<QWidget *> all = visibleNamed(name);
            target = all.isEmpty() ? nullptr : all.last();
            if (target == nullptr) {
                return false;
            }
            scrollTo(target);
            // What the scroll and a rebuild queued runs here: a widget made anew meanwhile
            // is looked up again, and the one tapped is the one a user can reach now.
            widgetwaits::runQueued();
            widgetwaits::applyLayouts();
            return reachable(target);
        },
        ms);
    return ready && click(target);
}

namespace {

// Waits for the widget through shown(), then takes the editor from the form field around it, or
// the first one found inside any other widget. Null when nothing came or it holds no FieldEditor.
FieldEditor *editorOf(const QString &name) {
    QWidget *w = shown(name);
    if (auto *heading = qobject_cast<HeadingTextFormField *>(w)) {
        return heading->field()->editor();
    }
    if (auto *field = qobject_cast<FormTextField *>(w)) {
        return field->editor();
    }
    if (auto *editor = qobject_cast<FieldEditor *>(w)) {
        return editor;
    }
    return w != nullptr ? w->findChild<FieldEditor *>() : nullptr;
}

// Ten seconds at most, then the request is aborted. The HTTP status is not looked at: a JSON
// object sent with an error status comes back like any other, while an empty body, broken JSON or
// a JSON array gives an empty object. The caller's network manager has to live until this returns.
QJsonObject waitedFor(QNetworkReply *reply) {
    if (!QTest::qWaitFor([reply] { return reply->isFinished(); }, 10000)) {
        reply->abort();
    }
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return answer;
}

// The parts are joined as they stand: the origin must end in a slash and the path must start
// without one, so "bills" is asked at the origin followed by "api/bills".
QNetworkRequest requestTo(const QString &path, const QByteArray &token = "demo-token") {
    QNetworkRequest request(
        QUrl(qEnvironmentVariable("TANDIRO_SERVER_ORIGIN") + QStringLiteral("api/") + path));
    request.setRawHeader("Authorization", "Bearer " + token);
    return request;
}

}  // namespace

bool typeInto(const QString &name, const QString &text) {
    QWidget *editor = editorOf(name);
    if (editor == nullptr) {
        // One second is enough here, as editorOf() has already waited for that name.
        editor = shown<QLineEdit>(name, 1000);
    }
    if (editor == nullptr) {
        return false;
    }
    editor->setFocus();
    // Nothing is cleared first: keys add to what the field already holds.
    QTest::keyClicks(editor, text);
    return true;
}

QJsonObject serverGet(const QString &path, const QByteArray &token) {
    QNetworkAccessManager network;
    return waitedFor(network.get(requestTo(path, token)));
}

QJsonObject serverPost(const QString &path, const QJsonObject &body) {
    QNetworkAccessManager network;
    QNetworkRequest request = requestTo(path);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    return waitedFor(network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact)));
}

// The flag has to agree with the fault beside it: in "status" mode the write counts as applied
// only where "apply" is sent, while "drop" and "late" are listed as applied without it.
QList<FaultMode> faultModes() {
    return {
        {"applied, then the connection drops", {{"mode", "drop"}}, true},
        // Answered after the client's time-out (the road's clients give up after 8 s).
        {"applied, answered after the client gave up", {{"mode", "late"}, {"delay", 14000}}, true},
        {"refused before it was applied", {{"mode", "refuse"}}, false},
        {"a bare 503, not applied", {{"mode", "status"}, {"status", 503}}, false},
        {"applied, then a bare 502", {{"mode", "status"}, {"status", 502}, {"apply", true}}, true},
        {"applied, then a bare 401", {{"mode", "status"}, {"status", 401}, {"apply", true}}, true},
    };
}

void addFaultRows() {
    QTest::addColumn<QJsonObject>("fault");
    QTest::addColumn<bool>("applies");
    // The rows come from faultModes(), so a mode added there becomes a row in each test that uses
    // them.
    for (const FaultMode &mode : faultModes()) {
        QTest::newRow(mode.name) << mode.fault << mode.applies;
    }
}

// Call it before the write whose reply is to be lost. With 8 s against the 14 s delay of the
// "late" mode, the client gives up six seconds before the answer is due. Nothing here puts the
// earlier time-out back.
void loseHeldReplies() {
    using namespace std::chrono_literals;
    HttpClientFactory::jsonClient().setTransferTimeout(8s);
    HttpClientFactory::multipartClient().setTransferTimeout(8s);
}

void resetFaults() {
    serverPost(QStringLiteral("test/faults/reset"), {{"token", "demo-token"}});
}

bool askFault(const QString &route, QJsonObject fault) {
    // Both inserts replace a token or route the caller may have put into the fault.
    fault.insert(QStringLiteral("token"), QStringLiteral("demo-token"));
    fault.insert(QStringLiteral("route"), route);
    return serverPost(QStringLiteral("test/faults"), fault)
        .value(QStringLiteral("status"))
        .toBool();
}

// The route goes into the query unescaped, so it must not hold characters such as "&" or "#". The
// -1 keeps an unanswered question apart from a true count of 0.
int appliedWrites(const QString &route) {
    return serverGet(QStringLiteral("test/faults/applied?token=demo-token&route=") + route)
        .value(QStringLiteral("count"))
        .toInt(-1);
}

QJsonObject newestBill(const QString &billType) {
    // With one row per page, the first row is the newest only as long as the server lists the
    // newest first. The list is used for the id alone; the bill itself takes a second request.
    const QJsonArray bills =
        serverGet(QStringLiteral("bills?business_id=42&page=1&limit=1&bill_type=") + billType)
            .value(QStringLiteral("data"))
            .toObject()
            .value(QStringLiteral("bills"))
            .toArray();
    if (bills.isEmpty()) {
        return {};
    }
    const QString id =
        QString::number(bills.first().toObject().value(QStringLiteral("id")).toInt());
    return serverGet(QStringLiteral("bills/getbill/") + id)
        .value(QStringLiteral("data"))
        .toObject()
        .value(QStringLiteral("bill"))
        .toObject();
}

// One page of at most 1000 rows is read, and further pages are not asked for. Should a stock id
// come twice, the later row replaces the earlier.
QHash<qint64, QJsonObject> stockRows() {
    QHash<qint64, QJsonObject> rows;
    const QJsonArray list =
        serverGet(QStringLiteral("product/stock/list?shop_id=42&page=1&limit=1000"))
            .value(QStringLiteral("data"))
            .toObject()
            .value(QStringLiteral("data"))
            .toArray();
    for (const QJsonValue &row : list) {
        rows.insert(row.toObject().value(QStringLiteral("stock_id")).toInteger(), row.toObject());
    }
    return rows;
}

double onHandOf(const QJsonObject &row) {
    // The quantity is expected as a JSON string; a JSON number would read as 0 here.
    return row.value(QStringLiteral("qty_on_hand")).toString().toDouble();
}

double baseQtyOf(const QJsonObject &line, const QJsonObject &row) {
    const double qty = line.value(QStringLiteral("qty")).toString().toDouble();
    for (const QJsonValue &unit : row.value(QStringLiteral("units")).toArray()) {
        if (unit.toObject().value(QStringLiteral("unit_id")).toInteger() ==
            line.value(QStringLiteral("unit_id")).toInteger()) {
            // A qty of "2" in a unit with base_qty 12 gives 24. A base_qty that is missing or
            // below 1 counts as 1, and a unit the row does not list leaves qty as it is.
            return qty *
                   std::max(1.0, unit.toObject().value(QStringLiteral("base_qty")).toDouble());
        }
    }
    return qty;
}

bool addFromList(InvoiceProductList *list, const QString &name) {
    // The list may be destroyed while events run in the wait below, so from here on it is reached
    // through the guard. It must not be null on entry, as the search field is read from it
    // unchecked.
    const QPointer<InvoiceProductList> guard(list);
    QLineEdit *search = list->searchField();
    search->setFocus();
    search->selectAll();
    QTest::keyClick(search, Qt::Key_Backspace);
    QTest::keyClicks(search, name);
    // Each key filters at once, and the list filters once more a moment after the last: a
    // row is tapped once that last pass has run, so no rebuild is left to come between.
    const int typed = list->rebuildCount();
    int row = -1;
    const bool found = QTest::qWaitFor(
        [&] {
            if (!guard || guard->rebuildCount() == typed) {
                return false;
            }
            const QList<StockRow> &items = guard->shownItems();
            row = -1;
            for (int i = 0; i < items.size(); ++i) {
                const QString shownName = items.at(i)->product_name.value_or(QString());
                // One row without the name means the shown items are not yet the filtered ones, so
                // the wait goes on. An empty list leaves row at -1 and waits too.
                if (!shownName.contains(name, Qt::CaseInsensitive)) {
                    return false;
                }
                if (row < 0) {
                    row = i;
                }
            }
            return row >= 0 && !guard->partRect(row, itemlist::CardHit::Add).isNull();
        },
        10000);
    if (!found || !guard) {
        return false;
    }
    // The rectangle is asked for again at the click, and its centre is used in the viewport's
    // coordinates.
    QTest::mouseClick(guard->view()->viewport(), Qt::LeftButton, {},
                      guard->partRect(row, itemlist::CardHit::Add).center());
    return true;
}

bool addPlainFromList(InvoiceProductList *list, const QString &name) {
    if (!addFromList(list, name)) {
        return false;
    }
    const QPointer<InvoiceProductList> guard(list);
    return QTest::qWaitFor(
        [&] {
            if (!guard) {
                return false;
            }
            const QList<StockRow> &items = guard->shownItems();
            for (int i = 0; i < items.size(); ++i) {
                // Stricter than the search in addFromList(), which ignores case and accepts the
                // name anywhere: here it must begin the product name, in the same case. The first
                // such row decides, so it should also be the first row the search shows, the one
                // that was tapped.
                if (items.at(i)->product_name.value_or(QString()).startsWith(name)) {
                    return !guard->partRect(i, itemlist::CardHit::Plus).isNull();
                }
            }
            return false;
        },
        5000);
}

RoadApp::RoadApp() = default;

RoadApp::~RoadApp() = default;

QString RoadApp::documents() {
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString RoadApp::start() {
    QFile ready(qEnvironmentVariable("TANDIRO_DEMO_READY"));
    if (!ready.open(QIODevice::ReadOnly)) {
        return QStringLiteral("the demo server is not up");
    }
    // The file's whole content is the origin; trimming takes off a closing line break that would
    // otherwise end up inside each URL.
    const QByteArray origin = ready.readAll().trimmed();
    qputenv("TANDIRO_SERVER_ORIGIN", origin);
    qputenv("TANDIRO_TEST_SERVER", origin);

    // A newcomer: nothing stored from an earlier run, no documents yet.
    PrefStore::init();
    PrefStore::clear();
    // The whole documents folder goes, whatever it holds, so a run needs a documents location of
    // its own.
    QDir(documents()).removeRecursively();

    m_window.resize(kWidth, kHeight);
    auto *layout = new QVBoxLayout(&m_window);
    // Without margins the content gets the full 1280 by 720, the size shot() measures against.
    layout->setContentsMargins(0, 0, 0, 0);
    m_window.show();
    if (!QTest::qWaitForWindowExposed(&m_window)) {
        return QStringLiteral("the window did not show");
    }

    StartupHost host;
    host.messenger = &m_messenger;
    host.assetsDirectory = qEnvironmentVariable("TANDIRO_BIN") + QStringLiteral("/data/assets");
    host.window = &m_window;
    host.setContent = [this](QWidget *root) { m_window.layout()->addWidget(root); };
    m_startup = new StartupSequence(host, &m_window);
    bool finished = false;
    bool ok = false;
    // Connected before run(), so that a start-up finishing within that call is noticed as well.
    QObject::connect(m_startup, &StartupSequence::finished, &m_window, [&](bool good) {
        finished = true;
        ok = good;
    });
    m_startup->run();
    if (!QTest::qWaitFor([&] { return finished; }, 20000)) {
        return QStringLiteral("the start-up did not finish");
    }
    return ok ? QString() : m_startup->error();
}

bool RoadApp::signIn(const QString &mobile) {
    if (shown(QStringLiteral("LoginScreen"), 15000) == nullptr) {
        return false;
    }
    // The picture is taken before anything is typed, and a sign-in screen too tall for the road's
    // height fails the sign-in here.
    if (!shot(QStringLiteral("sign-in")) || !typeInto(QStringLiteral("LoginMobile"), mobile)) {
        return false;
    }
    auto *consent = shown<CustomeCheckbox>(QStringLiteral("LoginConsent"));
    // The same button serves both steps: the first click has to bring up the code field, the
    // second sends the code. The chain stops at the first step that fails.
    if (consent == nullptr || !click(consent->box()) ||
        !clickNamed(QStringLiteral("LoginMainButton")) ||
        shown(QStringLiteral("LoginOtp")) == nullptr ||
        !typeInto(QStringLiteral("LoginOtp"), QStringLiteral("123456")) ||
        !clickNamed(QStringLiteral("LoginMainButton"))) {
        return false;
    }
    return shown(QStringLiteral("NewInvoiceTile"), 15000) != nullptr;
}

// Takes both pictures, but judges the fit at 1280 alone. Content that needs 760 pixels keeps the
// window at 760 after a resize to 720, so the result is false, though the pictures are still
// saved.
bool RoadApp::shot(const QString &name) {
    QDir().mkpath(screenlooks::folder());
    bool fits = true;
    for (const int width : {kWidth, 449}) {
        // The window keeps the height its content asks for, should that be more.
        m_window.resize(width, kHeight);
        if (!widgetwaits::settled(&m_window)) {
            return false;
        }
        if (width == kWidth) {
            fits = m_window.height() == kHeight;
        }
        m_window.grab().save(
            QStringLiteral("%1/road-%2-%3.png").arg(screenlooks::folder(), name).arg(width));
    }
    // Back to the road's size, so that the steps after a picture meet the wide layout again.
    m_window.resize(kWidth, kHeight);
    if (!widgetwaits::settled(&m_window)) {
        return false;
    }
    if (!fits) {
        qWarning().noquote() << name << "does not fit" << kHeight << "high:" << m_window.height();
    }
    return fits;
}

bool RoadApp::backToDashboard() {
    // Of the "backAction" pages one click must clear all; if one still shows after 5 s, the way
    // back has failed.
    if (!visibleNamed(QStringLiteral("backAction")).isEmpty()) {
        clickNamed(QStringLiteral("backAction"));
        if (!QTest::qWaitFor([] { return visibleNamed(QStringLiteral("backAction")).isEmpty(); },
                             5000)) {
            return false;
        }
    }
    // A full page over the dashboard (the More menu, the stock list) goes back by its own
    // arrow; told once the pages have settled, since one still sliding in leaves the page
    // under it shown.
    const QString tile = QStringLiteral("NewInvoiceTile");
    // At most three pages are left this way. The result is true even if the tile is still covered
    // afterwards, so callers find that out when their own next step fails.
    for (int i = 0; i < 3 && widgetwaits::settled(&m_window) && !reachableNamed(tile); ++i) {
        if (visibleNamed(QStringLiteral("CustomAppBarBack")).isEmpty()) {
            break;
        }
        clickNamed(QStringLiteral("CustomAppBarBack"));
        // The outcome can be ignored: the loop condition checks the tile again.
        static_cast<void>(QTest::qWaitFor([&tile] { return reachableNamed(tile); }, 3000));
    }
    return true;
}

QWidget *RoadApp::openFromMore(const QString &entry, const QString &screen) {
    if (!backToDashboard()) {
        return nullptr;
    }
    // The menu may still be open on the master pane.
    if (visibleNamed(QStringLiteral("PosMoreScreen")).isEmpty() &&
        !clickNamed(QStringLiteral("QuickAction:more"))) {
        return nullptr;
    }
    // tapShown() waits, which gives a menu opened just now time to appear, and scrolls to an entry
    // further down.
    if (!tapShown(QStringLiteral("MoreRow:") + entry)) {
        return nullptr;
    }
    return shown(screen);
}

QWidget *RoadApp::openQuickAction(const QString &key, const QString &screen) {
    if (!backToDashboard()) {
        return nullptr;
    }
    // A full page over the dashboard (the More menu, the floor) goes back by its own arrow.
    // Told once the pages have settled: a page still sliding in leaves the one under it shown.
    const QString action = QStringLiteral("QuickAction:") + key;
    // Needed on top of backToDashboard(), which stops once the new-invoice tile can be reached;
    // the action itself may still be covered then.
    for (int i = 0; i < 3 && widgetwaits::settled(&m_window) && !reachableNamed(action); ++i) {
        if (visibleNamed(QStringLiteral("CustomAppBarBack")).isEmpty()) {
            break;
        }
        clickNamed(QStringLiteral("CustomAppBarBack"));
        static_cast<void>(QTest::qWaitFor([&action] { return reachableNamed(action); }, 3000));
    }
    return openShownQuickAction(action, screen);
}

QWidget *RoadApp::openShownQuickAction(const QString &name, const QString &screen) {
    if (!tapShown(name)) {
        return nullptr;
    }
    return shown(screen, 15000);
}

bool RoadApp::pickParty(const QString &search, const QString &picture) {
    if (!typeInto(QStringLiteral("partySearch"), search)) {
        return false;
    }
    const QPointer<QListView> rows = shown<QListView>(QStringLiteral("partyRows"));
    // The search has to match exactly one party: with none, or with two, this gives up after 5 s.
    // The pointer is checked in each poll because the list may be deleted meanwhile.
    if (rows == nullptr ||
        !QTest::qWaitFor([&rows] { return rows && rows->model()->rowCount() == 1; }, 5000)) {
        return false;
    }
    // The row found drawn where it settles (the list may still be sliding in).
    if (!widgetwaits::settled(rows) || (!picture.isEmpty() && !shot(picture)) || !rows) {
        return false;
    }
    // visualRect() answers in viewport coordinates, so the click goes to the viewport: 60 pixels
    // in from the row's left edge, at half its height.
    const QRect first = rows->visualRect(rows->model()->index(0, 0));
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                      QPoint(first.left() + 60, first.center().y()));
    return true;
}

}  // namespace road
