/*
 * Checks that texts on screen follow a language change, whether a widget sets them again itself or
 * set them just once. Each test builds widgets under a TranslationScope, switches language through
 * the shared TranslationProvider and compares the texts shown. A label that counts its own
 * rebuilds shows whether a switch reached it once, twice or not at all.
 */
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QVBoxLayout>

#include "components/TextElement.h"
#include "core/base/AppPaths.h"
#include "core/i18n/TranslateX.h"
#include "core/i18n/TranslationProvider.h"
#include "core/i18n/TranslationService.h"
#include "ui/TranslateContextX.h"
#include "ui/TranslationScope.h"

namespace {

// A label that sets its text the way screens do: once when made, again on every
// language change.
class WatchingLabel final : public QLabel {
public:
    WatchingLabel(QString key, QWidget *parent) : QLabel(parent), m_key(std::move(key)) {
        retranslate();
    }
    // Counts language changes only. The text set in the constructor is left out, so the first
    // switch brings it to 1.
    int rebuilds = 0;

protected:
    void changeEvent(QEvent *event) override {
        if (event->type() == QEvent::LanguageChange) {
            ++rebuilds;
            retranslate();
        }
        QLabel::changeEvent(event);
    }

private:
    void retranslate() { setText(TranslateContextX::tr(this, m_key)); }
    QString m_key;
};

// The change reports completion through a callback, so this waits up to 1000 ms for it. Callers
// can then compare texts directly after the call.
void switchTo(const QString &code) {
    bool done = false;
    TranslationProvider::instance().changeLanguage(code, nullptr, [&] { done = true; });
    QVERIFY(QTest::qWaitFor([&] { return done; }, 1000));
}

}  // namespace

class TranslationScopeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before the first init(), so the assets directory is set by the time a language is
    // loaded.
    void initTestCase() { AppPaths::setAssetsDirectory(qEnvironmentVariable("TANDIRO_ASSETS")); }

    // The provider is a shared instance and keeps its language between tests. Starting from
    // English makes the next switch to Hindi a real change, which the rebuild counts depend on.
    void init() { switchTo("en"); }

    // The rebuild count goes 0, 1, 1, 2 over the switches: to Hindi, to Hindi again, then back to
    // English.
    void switchingToHindiRedrawsTheWatchingTexts() {
        auto *content = new QWidget;
        auto *layout = new QVBoxLayout(content);
        auto *watching = new WatchingLabel("settings", content);
        auto *plain = new QLabel(TranslateX::tr("settings"), content);
        layout->addWidget(watching);
        layout->addWidget(plain);
        TranslationScope scope(content);
        scope.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scope));
        QCOMPARE(watching->text(), QStringLiteral("Settings"));

        switchTo("hi");
        QCOMPARE(scope.languageCode(), QStringLiteral("hi"));
        QCOMPARE(watching->text(), QStringLiteral("सेटिंग"));
        QVERIFY(watching->text().contains(QRegularExpression("[\\x{0900}-\\x{097F}]")));
        // Registered nothing, but it shows a text of the table: it follows by what it shows.
        QCOMPARE(plain->text(), QStringLiteral("सेटिंग"));
        QCOMPARE(watching->rebuilds, 1);

        switchTo("hi");  // the same code: reloaded, nothing redrawn
        QCOMPARE(watching->rebuilds, 1);
        switchTo("en");
        QCOMPARE(watching->text(), QStringLiteral("Settings"));
        QCOMPARE(plain->text(), QStringLiteral("Settings"));
        QCOMPARE(watching->rebuilds, 2);
    }

    // A screen that set its texts once, when it was made: every text still showing a
    // key's translation follows the language, what the user typed never does.
    void textsSetOnceFollowTheLanguage() {
        auto *screen = new QWidget;
        auto *layout = new QVBoxLayout(screen);
        auto *title = new TextElement(TranslateContextX::tr(screen, "settings"), {}, screen);
        auto *button = new QPushButton(TranslateContextX::tr(screen, "cancel"), screen);
        auto *field = new QLineEdit(screen);
        field->setPlaceholderText(TranslateContextX::tr(screen, "delete"));
        // The typed text equals the English translation of "settings" on purpose: a match on the
        // words alone would turn it into Hindi.
        auto *typed = new QLineEdit(QStringLiteral("Settings"), screen);
        // "OK 2" as a whole is no key's translation, so it cannot be matched and stays as it was
        // composed.
        auto *composed =
            new QLabel(TranslateContextX::tr(screen, "ok") + QStringLiteral(" 2"), screen);
        // The list type is spelled out because the pointers have different classes and no common
        // type could be deduced from them.
        for (QWidget *w : std::initializer_list<QWidget *>{title, button, field, typed, composed}) {
            layout->addWidget(w);
        }
        TranslationScope scope(screen);

        switchTo("hi");
        QCOMPARE(title->text(), QStringLiteral("सेटिंग"));
        QCOMPARE(button->text(), QStringLiteral("रद्द करें"));
        QCOMPARE(field->placeholderText(), QStringLiteral("हटाएँ"));
        QCOMPARE(typed->text(), QStringLiteral("Settings"));
        QCOMPARE(composed->text(), QStringLiteral("OK 2"));  // composed texts are the screen's
        // The way back starts from Hindi texts, so a widget has to be recognised by the
        // translation it shows now, not just by its first English one.
        switchTo("en");
        QCOMPARE(title->text(), QStringLiteral("Settings"));
        QCOMPARE(button->text(), QStringLiteral("Cancel"));
        QCOMPARE(field->placeholderText(), QStringLiteral("Delete"));
    }

    // Qt passes a LanguageChange event on from a widget to its children. Notifying outer and inner
    // separately would therefore rebuild inner twice, which the counts of 1 rule out.
    void nestedWatchersAndSeparateWindowsAreRedrawnOnce() {
        auto *outer = new WatchingLabel("cancel", nullptr);
        auto *inner = new WatchingLabel("delete", outer);
        TranslationScope scope(outer);
        // A window of its own, as dialogs are: it follows the root scope.
        WatchingLabel window("ok", nullptr);

        switchTo("hi");
        QCOMPARE(inner->text(), QStringLiteral("हटाएँ"));
        QCOMPARE(outer->text(), QStringLiteral("रद्द करें"));
        QCOMPARE(window.text(), QStringLiteral("ठीक है"));
        QCOMPARE(inner->rebuilds, 1);
        QCOMPARE(outer->rebuilds, 1);
    }
};

QTEST_MAIN(TranslationScopeTest)
#include "test_translation_scope.moc"
