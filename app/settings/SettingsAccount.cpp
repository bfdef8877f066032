/*
 * Draws the settings page with its language and theme rows, and puts the chooser each row opens
 * into a bottom sheet on the root navigator. The constructor sets up an empty layout and the
 * connection to the translations, then calls rebuild, which discards the old content and makes the
 * rows anew, because their texts are fixed when they are made. A theme change needs less: it only
 * schedules a repaint, and paintEvent reads the globals again.
 */
#include "settings/SettingsAccount.h"

#include <QPainter>
#include <QVBoxLayout>

#include "components/AppHorizontalAnimation.h"
#include "components/BoxShape.h"
#include "components/CustomAppBar.h"
#include "components/CustomBackButton.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/i18n/TranslationProvider.h"
#include "core/theme/HexColor.h"
#include "settings/LanguageScreen.h"
#include "settings/SettingScreen.h"
#include "settings/ThemeScreen.h"
#include "state/CommonProvider.h"
#include "ui/DotedDivider.h"
#include "ui/Navigator.h"
#include "ui/SheetBox.h"
#include "ui/TranslateContextX.h"

namespace LabelsScreen {

void openbottomsheet(QWidget *context, QWidget *page) {
    Navigator *navigator = Navigator::rootOf(context);
    if (navigator == nullptr) {
        // The page belongs to this function from the call on, so it must be freed here when there
        // is no navigator to show it.
        delete page;
        return;
    }
    ModalOptions options;
    options.placement = ModalOptions::Placement::Bottom;
    navigator->pushModal(QStringLiteral("settingsSheet"), options, [page](QWidget *parent) {
        auto *box = new SheetBox(
            HexColor(appIsDark ? QStringLiteral("#1D262C") : QStringLiteral("#FFFFFF")),
            CornerRadii{30, 30, 0, 0}, parent);
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        // The page arrives without a parent; from here the box owns it and the two are deleted
        // together.
        page->setParent(box);
        column->addWidget(page);
        return box;
    });
}

}  // namespace LabelsScreen

SettingsAccount::SettingsAccount(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("SettingsAccount"));
    new QVBoxLayout(this);
    layout()->setContentsMargins(0, 0, 0, 0);
    connect(&TranslationProvider::instance(), &TranslationProvider::changed, this,
            &SettingsAccount::rebuild);
    rebuild();
}

// Runs once from the constructor and again on each translation change. Deleting a layout item does
// not delete its widget, so the widget is released separately; deleteLater keeps it valid until
// control is back in the event loop, and hide takes it off the screen meanwhile.
void SettingsAccount::rebuild() {
    QLayout *column = layout();
    while (QLayoutItem *item = column->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // One widget holds everything a pass creates. It is also the context of the theme connection
    // below, so deleting it drops that connection and repeated rebuilds do not pile up repaints.
    auto *content = new QWidget(this);
    auto *rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->addWidget(new CustomAppBar(
        new CustomBackButton({.showOnWide = true}),
        {.title = TranslateContextX::tr(this, QStringLiteral("settings")), .title_center = false},
        content));
    auto *list = new QVBoxLayout();
    list->setContentsMargins(16, 8, 16, 8);
    list->addWidget(dotedDivider(this, {}, 6, 6));
    QWidget *language = SettingScreen::settingsRow(
        TranslateContextX::tr(this, QStringLiteral("devicelanguage")),
        TranslateContextX::tr(this, QStringLiteral("applanguage")),
        {.icon = QStringLiteral("assets/images/languagesvg.svg"),
         .ontap = [this] { LabelsScreen::openbottomsheet(this, new LanguageScreen()); }});
    language->setObjectName(QStringLiteral("SettingsLanguageRow"));
    list->addWidget(new AppHorizontalAnimation(language, 1, content));
    list->addWidget(dotedDivider(this, {}, 6, 6));
    QWidget *theme = SettingScreen::settingsRow(
        TranslateContextX::tr(this, QStringLiteral("switch")),
        TranslateContextX::tr(this, QStringLiteral("theme")),
        {.icon = QStringLiteral("assets/svg/chatsvgicon.svg"),
         .ontap = [this] { LabelsScreen::openbottomsheet(this, new ThemeScreen()); }},
        content);
    theme->setObjectName(QStringLiteral("SettingsThemeRow"));
    list->addWidget(theme);
    list->addWidget(dotedDivider(this, {}, 6, 6));
    // Adding the nested layout moves its widgets under content, including the dividers and the
    // language row, so the next rebuild removes them too.
    rows->addLayout(list);
    rows->addStretch(1);
    column->addWidget(content);
    // The theme is drawn from the globals; a change repaints the page.
    connect(appContainer().read(commonProvider), &CommonProvider::changed, content,
            [this] { update(); });
}

void SettingsAccount::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), appIsDark ? HexColor(QStringLiteral("#1D262C")) : QColor(Qt::white));
}
