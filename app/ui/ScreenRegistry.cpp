/*
 * Keeps the table of screen factories and answers each request with a widget, falling back to a
 * page that explains why the screen did not open. Rights are checked first, then the factory or
 * build function runs, and its widget is stamped with the name it was asked for. The templates in
 * the header do the typed half; here factories are held without their type, under the key's name.
 * The table lives in the app container.
 */
#include "ui/ScreenRegistry.h"

#include <QHash>
#include <QLoggingCategory>
#include <QSet>
#include <QWidget>

#include "core/container/ProviderContainer.h"
#include "engine/LogCategory.h"
#include "ui/PlaceholderPage.h"

TANDIRO_LOGGING_CATEGORY(lcScreens, "tandiro.screens")

namespace {

struct RegisteredScreens {
    // Each entry points to a Factory of the key with that name. make casts it back by name alone,
    // so two keys must never share a name.
    QHash<QString, std::shared_ptr<void>> factories;
    QSet<QString> reported;  // "name/opener" pairs already logged
    std::function<QWidget *()> refusedPage;
};

const Provider<RegisteredScreens> registeredScreens{"registeredScreens"};

constexpr char kMadeAs[] = "screenRegistryName";

RegisteredScreens &screenTable() {
    return *appContainer().read(registeredScreens);
}

}  // namespace

const QList<NotBuiltScreen> &ScreenRegistry::notBuilt() {
    // Shrinks as the subsystems arrive; the census test fails when a name here is
    // registered.
    static const QList<NotBuiltScreen> table{};
    return table;
}

bool ScreenRegistry::isNotBuilt(const QString &name) {
    for (const NotBuiltScreen &screen : notBuilt()) {
        if (screen.name == name) {
            return true;
        }
    }
    return false;
}

QStringList ScreenRegistry::declaredNames() {
    return DeclaredScreenKeys::names();
}

bool ScreenRegistry::isRegistered(const QString &name) {
    return screenTable().factories.contains(name);
}

QStringList ScreenRegistry::registeredNames() {
    QStringList names = screenTable().factories.keys();
    // QHash returns its keys in no fixed order; sorting makes the list repeatable.
    names.sort();
    return names;
}

void ScreenRegistry::addErased(const QString &name, std::shared_ptr<void> factory) {
    // Adding a name again replaces its earlier factory.
    screenTable().factories.insert(name, std::move(factory));
}

// The pointer belongs to the table and is good only until that name is replaced, removed or
// cleared, so use it at once.
const void *ScreenRegistry::find(const QString &name) {
    const auto &factories = screenTable().factories;
    const auto it = factories.constFind(name);
    return it == factories.constEnd() ? nullptr : it->get();
}

void ScreenRegistry::remove(const QString &name) {
    screenTable().factories.remove(name);
}

void ScreenRegistry::clear() {
    screenTable().factories.clear();
    // Forgetting the logged pairs lets the same opener be logged again; refusedPage stays set.
    screenTable().reported.clear();
}

QWidget *ScreenRegistry::missing(const QString &name, const char *opener) {
    for (const NotBuiltScreen &screen : notBuilt()) {
        if (screen.name == name) {
            return new PlaceholderPage(name, QStringLiteral("Coming with ") + screen.subsystem);
        }
    }
    const QString from = QString::fromLatin1(opener);
    // One screen asked for by two openers gives two log lines, while one opener asking twice gives
    // one.
    if (!screenTable().reported.contains(name + QLatin1Char('/') + from)) {
        screenTable().reported.insert(name + QLatin1Char('/') + from);
        qCDebug(lcScreens) << "screen not registered:" << name << "asked for by" << from;
    }
    auto *page = new PlaceholderPage(
        name, QStringLiteral("Not registered (asked for by ") + from + QLatin1Char(')'));
    // This page does not go through marked, so madeAs answers an empty string for it.
    page->setProperty("unregistered", true);
    return page;
}

QWidget *ScreenRegistry::makeNamed(const QString &name, const std::function<QWidget *()> &build,
                                   const char *opener) {
    if (!allowsNamed(name)) {
        return refused(name, opener);
    }
    // build runs only after the rights check. An empty function and a null result both end in
    // missing, which keeps the answer non-null.
    if (QWidget *screen = build ? build() : nullptr) {
        return marked(screen, name);
    }
    return missing(name, opener);
}

bool ScreenRegistry::allowsNamed(const QString &name) {
    return screenrights::allows(screenrights::ofName(name));
}

QWidget *ScreenRegistry::marked(QWidget *screen, const QString &name) {
    screen->setProperty(kMadeAs, name);
    return screen;
}

QString ScreenRegistry::madeAs(const QWidget *screen) {
    return screen != nullptr ? screen->property(kMadeAs).toString() : QString();
}

void ScreenRegistry::setRefusedPage(std::function<QWidget *()> make) {
    screenTable().refusedPage = std::move(make);
}

QWidget *ScreenRegistry::refused(const QString &name, const char *opener) {
    qCInfo(lcScreens) << "screen refused by the device's rights:" << name << "asked for by"
                      << opener;
    QWidget *page = nullptr;
    if (const auto &make = screenTable().refusedPage) {
        page = make();
    }
    // Reached when no page maker is set and also when the maker returns null.
    if (page == nullptr) {
        page = new PlaceholderPage(name, QStringLiteral("Not allowed on this device"));
    }
    page->setProperty("refused", name);
    // The stamp is the name asked for, so madeAs reports the refused screen and not the page shown
    // in its place.
    return marked(page, name);
}
