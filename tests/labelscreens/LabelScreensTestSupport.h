/*
 * Brings up enough of the application to work the label screens by mouse and keyboard. startApp
 * comes first, once, and sets the preferences file, assets, fonts and screen registration; prepare
 * then resets the login token, selected business and panel stack held in the shared container.
 * Window shows a navigator that reads that same container when it opens pages. The finders look at
 * visible children and give null when nothing fits, so callers have to check the result.
 */
#pragma once

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "components/FieldEditor.h"
#include "core/base/AppPaths.h"
#include "core/container/ProviderContainer.h"
#include "core/preferences/PrefStore.h"
#include "core/preferences/PrefUtils.h"
#include "core/theme/AppFonts.h"
#include "dashboard/PosMoreScreen.h"
#include "labels/screens/LabelDesignerScreen.h"
#include "labels/screens/LabelPrinterDetailScreen.h"
#include "labels/screens/LabelPrinterListScreen.h"
#include "labels/screens/LabelScreens.h"
#include "labels/screens/LabelSettingPickerSheet.h"
#include "shared/BusinessTestSupport.h"
#include "shared/WidgetWaits.h"
#include "state/AddBusinesProvider.h"
#include "state/LabelPrinterProvider.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/PanelNavigationProvider.h"

// What the label screen tests share: the window, the More menu's way in, and finders.
namespace labelscreentest {

using nlohmann::ordered_json;

inline LabelPrinterProvider *labels() {
    return appContainer().read(labelPrinterProvider);
}

// The default name is a null QString, which findChildren takes as "any name"; an empty but
// non-null one would match only unnamed children. isVisible is also false under a hidden parent,
// so children of a hidden page are passed over.
template <class T = QWidget>
T *shown(QWidget *root, const QString &name = {}) {
    if (root == nullptr) {
        return nullptr;
    }
    for (T *child : root->findChildren<T *>(name)) {
        if (child->isVisible()) {
            return child;
        }
    }
    return nullptr;
}

// The shown child of that name once one shows (pages show what they build a turn or more
// later on a slow machine); null after 15 s.
template <class T = QWidget>
T *waitShown(QWidget *root, const QString &name = {}) {
    T *found = nullptr;
    (void)QTest::qWaitFor([&] { return (found = shown<T>(root, name)) != nullptr; }, 15000);
    return found;
}

template <class T = QWidget>
QList<T *> allShown(QWidget *root, const QString &name = {}) {
    QList<T *> found;
    for (T *child : root->findChildren<T *>(name)) {
        if (child->isVisible()) {
            found << child;
        }
    }
    return found;
}

inline void click(QWidget *widget) {
    // QVERIFY returns from this helper alone: a null widget marks the test as failed, but the
    // calling test goes on with its next line.
    QVERIFY(widget != nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    widgetwaits::runQueued();
}

// Replaces a line field's text by typing.
inline void retype(QLineEdit *field, const QString &text) {
    QVERIFY(field != nullptr);
    field->setFocus();
    field->selectAll();
    // Key events make the field emit textEdited, which setText would not. Handlers therefore see
    // each step: "12" arrives as an empty text, "1" and then "12".
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
    widgetwaits::runQueued();
}

// The navigator takes the shared navigatorKey, so one Window lives at a time: the tests' cleanup
// drops the old one before init builds the next.
class Window {
public:
    Window() {
        m_nav = std::make_unique<Navigator>();
        m_nav->setKey(navigatorKey);
        m_nav->resize(900, 1100);
        m_nav->show();
    }
    Navigator *nav() const { return m_nav.get(); }

    void shoot(const QString &name) const {
        QVERIFY(widgetwaits::drawn(m_nav.get()));
        QDir().mkpath(QStringLiteral(TANDIRO_LABEL_SHOTS));
        m_nav->grab().save(QStringLiteral(TANDIRO_LABEL_SHOTS "/") + name + ".png");
    }

    template <class T>
    T *waitFor() const {
        T *found = nullptr;
        (void)QTest::qWaitFor([&] { return (found = shown<T>(m_nav.get())) != nullptr; }, 15000);
        // Null means either that no T showed in time or that its layout was not ready, so a page
        // returned here has positions that clicks can be aimed at.
        return found != nullptr && widgetwaits::laidOut(found) ? found : nullptr;
    }

    // More → "Label printer", searched and clicked; the page it puts on the panel stack is
    // shown the way the detail pane would.
    LabelPrinterListScreen *openFromMore() {
        auto *more = new PosMoreScreen();
        m_nav->pushPage(QStringLiteral("PosMoreScreen"), [more](QWidget *) { return more; });
        if (!QTest::qWaitFor([more] { return more->isVisible(); }, 3000)) {
            return nullptr;
        }
        auto *search = more->findChild<QWidget *>(QStringLiteral("MoreSearch"));
        FieldEditor *editor = search ? search->findChild<FieldEditor *>() : nullptr;
        if (editor == nullptr) {
            return nullptr;
        }
        editor->setFocus();
        QTest::keyClicks(editor, QStringLiteral("Label"));
        QWidget *row = nullptr;
        (void)QTest::qWaitFor(
            [&] { return (row = shown(more, QStringLiteral("MoreRow:Label printer"))); }, 3000);
        if (row == nullptr) {
            return nullptr;
        }
        QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
        PanelNavigationProvider *panel = appContainer().read(panelNavProvider);
        if (!QTest::qWaitFor(
                [panel] {
                    return panel->current() &&
                           panel->current()->name == QLatin1String("LabelPrinterListScreen");
                },
                15000)) {
            return nullptr;
        }
        // qobject_cast gives null for a null screen as well as for one of another type, so the one
        // check below covers both.
        auto *list = qobject_cast<LabelPrinterListScreen *>(panel->current()->screen.data());
        if (list == nullptr) {
            return nullptr;
        }
        m_nav->pushPage(QStringLiteral("LabelPrinterListScreen"),
                        [list](QWidget *) { return list; });
        return waitFor<LabelPrinterListScreen>();
    }

private:
    std::unique_ptr<Navigator> m_nav;
};

// The current business has the given business_id and, as its record id, a fixture
// business's record id, which the test server refuses on the label-setting routes.
inline void prepare(const QString &token, qint64 businessId) {
    PrefUtils::setToken(token);
    MybusinessDatum datum;
    datum.id = 1501;
    datum.business_id = businessId;
    appContainer().read(addBusinesProvider)->setSelectedBusiness(datum);
    businesstest::reset(token);
    PanelNavigationProvider *panel = appContainer().read(panelNavProvider);
    // Each reading is 1'000'000 above the last: 1'000'000, then 2'000'000. The counter is static,
    // so the time keeps rising across tests even though the clock is set again for each.
    panel->setClock([] {
        static std::int64_t now = 0;
        return now += 1'000'000;
    });
    panel->reset();
}

inline void startApp(const QString &prefs) {
    PrefStore::init(prefs);
    // With TANDIRO_BIN unset, qEnvironmentVariable gives an empty string and this path becomes
    // "/data", so the tests have to be started with it set.
    AppPaths::setAssetsDirectory(qEnvironmentVariable("TANDIRO_BIN") + QStringLiteral("/data"));
    AppFonts::loadFaces(qEnvironmentVariable("TANDIRO_BIN") + QStringLiteral("/data/assets/fonts"));
    LabelScreens::registerLabelScreens();
}

}  // namespace labelscreentest
