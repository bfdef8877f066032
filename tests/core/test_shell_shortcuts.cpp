/*
 * Checks that AppShortcutManager publishes the two launcher shortcuts with their icons, leaves out
 * an icon it cannot read, and reports a failed channel call as false to its callback. The manager
 * talks to a fake launcher channel, or to a messenger on which nobody answers. Icon files are
 * found through AppPaths, so initTestCase sets the assets folder before the first test.
 */
#include <QFile>
#include <QTest>

#include "core/base/AppPaths.h"
#include "core/shell/AppShortcutManager.h"
#include "engine/ChannelNames.h"
#include "shared/FakePlatformChannel.h"

using engine::Json;

class ShellShortcutsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { AppPaths::setAssetsDirectory(qEnvironmentVariable("TANDIRO_ASSETS")); }

    void publishesBothShortcutsWithTheirIcons() {
        engine::BinaryMessenger messenger;
        FakePlatformChannel launcher(&messenger, engine::channels::kAppShortcuts);
        AppShortcutManager manager(&messenger);
        // An optional, so that no answer yet differs from the answer false.
        std::optional<bool> done;
        manager.setupAppShortcuts("Point of sale", "Profile", nullptr, [&](bool ok) { done = ok; });
        QVERIFY(settles([&] { return done.has_value(); }));
        QVERIFY(*done);
        QCOMPARE(launcher.methods(), QStringList({"setDynamicShortcuts"}));
        const Json shortcuts = launcher.argumentsOf("setDynamicShortcuts")["shortcuts"];
        QCOMPARE(int(shortcuts.size()), 2);
        const struct {
            const char *id, *label, *asset, *icon;
        } expected[] = {{"pos", "Point of sale", "svg/shortcut/pos-outline.png", "ic_shortcut_pos"},
                        {"profile", "Profile", "svg/shortcut/profile.png", "ic_shortcut_profile"}};
        for (int i = 0; i < 2; ++i) {
            const Json &entry = shortcuts[i];
            // The order of the keys is compared too, so Json has to keep the order of insertion:
            // sorted by name, icon would come before id.
            QStringList keys;
            for (const auto &[key, value] : entry.items()) {
                keys.append(QString::fromStdString(key));
            }
            QCOMPARE(keys, QStringList({"id", "label", "iconBase64", "icon"}));
            QCOMPARE(js(entry["id"]), js(expected[i].id));
            QCOMPARE(js(entry["label"]), js(expected[i].label));
            QCOMPARE(js(entry["icon"]), js(expected[i].icon));
            QFile icon(AppPaths::asset(expected[i].asset));
            QVERIFY(icon.open(QIODevice::ReadOnly));
            // The icon travels as the Base64 of the unchanged file bytes, without a prefix.
            QCOMPARE(QByteArray::fromStdString(entry["iconBase64"].get<std::string>()),
                     icon.readAll().toBase64());
        }
    }

    void aMissingIconIsLeftOutAndTheShortcutStillPublished() {
        // No such file exists, so iconBase64 is missing from the entry, while the icon name stays.
        // The message is built directly, without a channel.
        const Json message = AppShortcutManager::shortcutsMessage(
            {{"pos", "POS", "assets/svg/shortcut/nowhere.png", "ic_shortcut_pos"}});
        QCOMPARE(js(message),
                 QString(R"({"shortcuts":[{"id":"pos","label":"POS","icon":"ic_shortcut_pos"}]})"));
    }

    void failuresOnlyReachTheLog() {
        engine::BinaryMessenger messenger;  // no launcher answers
        AppShortcutManager manager(&messenger);
        std::optional<bool> updated;
        std::optional<bool> removed;
        manager.setupAppShortcuts("POS", "Profile", nullptr, [&](bool ok) { updated = ok; });
        manager.removeAllShortcuts(nullptr, [&](bool ok) { removed = ok; });
        // Tests that both answers are there, not what they are; the values are checked on the next
        // line.
        QVERIFY(settles([&] { return updated && removed; }));
        QVERIFY(!*updated && !*removed);

        FakePlatformChannel launcher(&messenger, engine::channels::kAppShortcuts);
        manager.removeAllShortcuts(nullptr, [&](bool ok) { removed = ok; });
        QVERIFY(settles([&] { return launcher.count("clearDynamicShortcuts") == 1; }));
        // removed still holds false from the first attempt, so this waits for the value to turn
        // true. The same manager works as soon as a launcher is on the messenger.
        QVERIFY(settles([&] { return *removed; }));
        // The call carries no arguments, which the fake records as JSON null.
        QCOMPARE(js(launcher.argumentsOf("clearDynamicShortcuts")), QString("null"));
    }
};

QTEST_GUILESS_MAIN(ShellShortcutsTest)
#include "test_shell_shortcuts.moc"
