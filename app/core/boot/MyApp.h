#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

#include "core/widgets/Navigator.h"

class TranslationScope;

// The root of the screen tree: a translation scope around the window's navigator,
// which starts on the splash screen. It gives the window its title and locale and
// applies them again whenever the app-wide settings change.
class MyApp final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MyApp)
public:
    // window: the main window whose title and locale follow the settings.
    explicit MyApp(QWidget *window, QWidget *parent = nullptr);

    Navigator *navigator() const { return m_navigator; }
    TranslationScope *scope() const { return m_scope; }

    // "/" the splash screen; the storage, profile and point-of-sale pages.
    static QHash<QString, Navigator::WidgetBuilder> routes();
    static QString title() { return QStringLiteral("Tandiro"); }

private:
    void applySettings();

    QPointer<QWidget> m_window;
    TranslationScope *m_scope = nullptr;
    Navigator *m_navigator = nullptr;
};
