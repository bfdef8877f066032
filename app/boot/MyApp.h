#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

#include "core/theme/ThemeData.h"
#include "ui/Navigator.h"

class TranslationScope;

// The root of the screen tree: a translation scope around the window's navigator,
// which starts on the splash screen. It gives the window its title, theme and locale
// and applies them again whenever the settings provider notifies.
class MyApp final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MyApp)
public:
    // window: the main window whose title and locale follow the settings.
    // initialRoute: the first page, the splash screen unless a debug page is asked for.
    explicit MyApp(QWidget *window, const QString &initialRoute = QStringLiteral("/"),
                   QWidget *parent = nullptr);

    Navigator *navigator() const { return m_navigator; }
    TranslationScope *scope() const { return m_scope; }

    // "/" the splash screen; the storage, profile and point-of-sale pages; the
    // component gallery.
    static QHash<QString, Navigator::WidgetBuilder> routes();
    static QString title() { return QStringLiteral("Tandiro"); }

    // The theme in use: always the settings provider's current one.
    const ThemeData &theme() const { return m_theme; }

private:
    void applySettings();

    QPointer<QWidget> m_window;
    ThemeData m_theme;
    TranslationScope *m_scope = nullptr;
    Navigator *m_navigator = nullptr;
};
