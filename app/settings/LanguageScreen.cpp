/*
 * Lists the languages as radio rows and switches the application to the one that is tapped.
 * choose() asks TranslationProvider to load the language and, in the callback, checks whether it
 * really became current. On success the selection, the stored preference and the launcher
 * shortcuts follow; otherwise a notice appears. In both cases follow() sets the marks from
 * m_selected, which is the one source for what is checked.
 */
#include "settings/LanguageScreen.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QRadioButton>
#include <QVBoxLayout>

#include "components/Regular.h"
#include "components/Roundedsvgimg.h"
#include "components/TapArea.h"
#include "core/base/Notices.h"
#include "core/i18n/TranslateX.h"
#include "core/i18n/TranslationProvider.h"
#include "core/preferences/PrefUtils.h"
#include "core/shell/AppShortcutManager.h"
#include "ui/NavRoute.h"
#include "ui/TranslateContextX.h"

namespace {

struct LanguageOption {
    const char *code;
    const char *label;  // fixed, not translated
};

constexpr LanguageOption kLanguageOptions[] = {{"en", "English"}, {"hi", "Hindi"}};

}  // namespace

LanguageScreen::LanguageScreen(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("LanguageScreen"));
    setFixedHeight(320);
    m_selected = PrefUtils::getlanguage();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(6);
    auto *top = new QHBoxLayout();
    auto *close = new TapArea(
        [this] {
            // Does nothing when the sheet is not inside a route.
            if (NavRoute *route = NavRoute::of(this)) {
                route->close();
            }
        },
        this);
    close->setObjectName(QStringLiteral("LanguageClose"));
    auto *closeIcon = new QHBoxLayout(close);
    closeIcon->setContentsMargins(4, 4, 4, 4);
    closeIcon->addWidget(
        new Roundedsvgimg(20, QStringLiteral("assets/images/closesvg.svg"), {}, close));
    top->addWidget(close);
    auto *title = new Regular(TranslateContextX::tr(this, QStringLiteral("chooselanguage")), 18,
                              {.fontWeight = 600, .start = true}, this);
    title->setObjectName(QStringLiteral("LanguageTitle"));
    top->addWidget(title, 1);
    column->addLayout(top);
    bool first = true;
    for (const LanguageOption &option : kLanguageOptions) {
        // Draws a line between rows but not above the first; two languages give one line.
        if (!first) {
            auto *rule = new QWidget(this);
            rule->setFixedHeight(1);
            rule->setStyleSheet(QStringLiteral("background-color:#C6C6C8;"));
            column->addWidget(rule);
        }
        first = false;
        const QString code = QString::fromLatin1(option.code);
        auto *mark = new QRadioButton(QString::fromLatin1(option.label), this);
        mark->setObjectName(QStringLiteral("LanguageOption:") + code);
        // follow() alone decides what is checked. An auto-exclusive button would also ignore
        // setChecked(false) while it is the checked one.
        mark->setAutoExclusive(false);
        // Puts the radio circle at the right end of the row.
        mark->setLayoutDirection(Qt::RightToLeft);
        mark->setMinimumHeight(44);
        // Uses clicked because setChecked() does not emit it, so follow() cannot start another
        // language change.
        connect(mark, &QRadioButton::clicked, this, [this, code] { choose(code); });
        // follow() pairs marks and options by index, so the marks must be added in the order of
        // kLanguageOptions.
        m_marks << mark;
        column->addWidget(mark);
    }
    column->addStretch(1);
    follow();
}

// A stored code that matches no option leaves all rows unchecked.
void LanguageScreen::follow() {
    for (int i = 0; i < m_marks.size(); ++i) {
        m_marks[i]->setChecked(QLatin1String(kLanguageOptions[i].code) == m_selected);
    }
}

// The tap has already toggled its own mark by now, so two rows may be checked, or none after a tap
// on the current language. follow() in the callback puts that right.
void LanguageScreen::choose(const QString &code) {
    const QPointer<LanguageScreen> self(this);
    TranslationProvider::instance().changeLanguage(code, this, [self, code] {
        if (!self) {
            return;
        }
        if (TranslationProvider::instance().currentLang() != code) {
            // No table for it: the language and its preference stay as they were.
            self->follow();
            presentNotice({Notice::Kind::SnackBar,
                           QStringLiteral("This language is not available"),
                           {},
                           self.data()});
            return;
        }
        self->m_selected = code;
        self->follow();
        // Comes after the check, so a language that failed to load is never stored. The shortcut
        // labels are translated here because the new table is now in use.
        PrefUtils::setlanguage(code);
        AppShortcutManager::instance().setupAppShortcuts(TranslateX::tr(QStringLiteral("pos")),
                                                         TranslateX::tr(QStringLiteral("profile")));
    });
}
