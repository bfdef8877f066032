#include "ui/ShownTexts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "components/TextElement.h"
#include "core/i18n/ShownTranslation.h"
#include "core/i18n/TranslationProvider.h"
#include "core/i18n/TranslationService.h"

namespace {

// The text as the screen wrote it, and the text put in its place.
const char *const kSource = "tandiroShownSource";
const char *const kShownAs = "tandiroShownAs";

struct Shown {
    QString text;
    std::function<void(const QString &)> set;
};

Shown shownOf(QWidget *widget) {
    if (auto *text = qobject_cast<TextElement *>(widget)) {
        return {text->text(), [text](const QString &value) { text->setText(value); }};
    }
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        if (label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()))) {
            return {};
        }
        return {label->text(), [label](const QString &value) { label->setText(value); }};
    }
    if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        return {button->text(), [button](const QString &value) { button->setText(value); }};
    }
    if (auto *field = qobject_cast<QLineEdit *>(widget)) {
        return {field->placeholderText(),
                [field](const QString &value) { field->setPlaceholderText(value); }};
    }
    return {};
}

bool english() {
    return TranslationService::instance().currentLanguage() == QLatin1String("en");
}

void translateOne(QWidget *widget) {
    const Shown shown = shownOf(widget);
    if (!shown.set || shown.text.isEmpty()) {
        return;
    }
    // A text put here earlier and still shown goes back to what the screen wrote; a text
    // the screen set since is the new source.
    QString source = shown.text;
    const QVariant was = widget->property(kShownAs);
    if (was.isValid() && was.toString() == shown.text) {
        source = widget->property(kSource).toString();
    }
    const std::optional<ShownTranslation> found = shownTranslation::of(source);
    const QString wanted = found ? found->text : source;
    if (found) {
        widget->setProperty(kSource, source);
        widget->setProperty(kShownAs, wanted);
    } else if (was.isValid()) {
        widget->setProperty(kSource, QVariant());
        widget->setProperty(kShownAs, QVariant());
    }
    if (wanted != shown.text) {
        if (widget->accessibleName() == shown.text) {
            widget->setAccessibleName(wanted);
        }
        shown.set(wanted);
    }
}

class ShownTextFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    // Every event of every object passes here; the object is looked at only for the two
    // events that matter, since some of Qt's own objects (Qt WebEngine's) carry no type
    // information to check a call on them against.
    bool eventFilter(QObject *watched, QEvent *event) override {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Show && type != QEvent::Paint) || !watched->isWidgetType()) {
            return false;
        }
        if (type == QEvent::Show) {
            translateOne(static_cast<QWidget *>(watched));
        } else if (!english()) {
            // A text set while already shown (a page that fills in once loaded) is drawn
            // in the chosen language too.
            translateOne(static_cast<QWidget *>(watched));
        }
        return false;
    }
};

}  // namespace

namespace ShownTexts {

void install() {
    static QPointer<ShownTextFilter> filter;
    if (filter || qApp == nullptr) {
        return;
    }
    filter = new ShownTextFilter(qApp);
    qApp->installEventFilter(filter);
    QObject::connect(&TranslationProvider::instance(), &TranslationProvider::changed, filter, [] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            translateTree(top);
        }
    });
}

void translateTree(QWidget *widget) {
    if (widget == nullptr) {
        return;
    }
    translateOne(widget);
    for (QWidget *inside : widget->findChildren<QWidget *>()) {
        translateOne(inside);
    }
}

}  // namespace ShownTexts
