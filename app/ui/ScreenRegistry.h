#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <type_traits>

#include "ui/ScreenKeys.h"
#include "ui/ScreenRights.h"

class QWidget;

// A screen of a subsystem not built yet: what the fallback page says is coming.
struct NotBuiltScreen {
    QString name;
    QString subsystem;
};

// The one place screens are found. Each module registers the screens it owns, once, in its
// register...Screens function; an opener asks for a screen by its key and gets a new widget
// without a parent. A key nobody registered is a fault: it is logged once per opener and
// opens a page that says so, unless its screen is listed in notBuilt(), whose page says
// which part of the app brings it. Every make first asks the device's rights
// (ScreenRights): a screen they forbid is the no-rights page, whoever asked.
class ScreenRegistry final {
public:
    template <class Key>
    using Factory = std::function<QWidget *(const Key &)>;

    template <class Key>
    static void add(Factory<Key> make) {
        static_assert(DeclaredScreenKeys::contains<Key>(), "declare the key in ScreenKeys.h");
        addErased(QString::fromLatin1(Key::name), std::make_shared<Factory<Key>>(std::move(make)));
    }

    // Never null. opener names the asking code for the fault's log line.
    template <class Key>
    static QWidget *make(const Key &key, const char *opener) {
        static_assert(DeclaredScreenKeys::contains<Key>(), "declare the key in ScreenKeys.h");
        const QString name = QString::fromLatin1(Key::name);
        if (!allows(key)) {
            return refused(name, opener);
        }
        if (const auto *factory = static_cast<const Factory<Key> *>(find(name));
            factory != nullptr && *factory) {
            if (QWidget *screen = (*factory)(key)) {
                return marked(screen, name);
            }
        }
        return missing(name, opener);
    }

    // A screen without a key (a named route, a page its own module opens): built by
    // `build` only when the rights table lets it open, else the no-rights page. Never null.
    static QWidget *makeNamed(const QString &name, const std::function<QWidget *()> &build,
                              const char *opener);
    static bool allowsNamed(const QString &name);

    // The name a screen was made under by make or makeNamed; empty for a widget built
    // around the registry (the census looks for those).
    static QString madeAs(const QWidget *screen);

    // Whether the device's rights let the screen open now.
    template <class Key>
    static bool allows(const Key &key) {
        return screenrights::allows(screenrights::of(key));
    }

    template <class Key>
    static bool has() {
        return isRegistered(QString::fromLatin1(Key::name));
    }

    static bool isRegistered(const QString &name);
    static QStringList registeredNames();
    // Every key an opener can ask for (DeclaredScreenKeys).
    static QStringList declaredNames();
    static const QList<NotBuiltScreen> &notBuilt();
    static bool isNotBuilt(const QString &name);

    // The page of a screen asked for and not registered.
    static QWidget *missing(const QString &name, const char *opener);
    // The page of a screen the rights forbid: the home shell's no-rights page once it is
    // set, else a placeholder marked `refused`.
    static QWidget *refused(const QString &name, const char *opener);
    static void setRefusedPage(std::function<QWidget *()> make);
    // Removes one registration or all of them (tests).
    static void remove(const QString &name);
    static void clear();

private:
    static QWidget *marked(QWidget *screen, const QString &name);
    static void addErased(const QString &name, std::shared_ptr<void> factory);
    static const void *find(const QString &name);
};
