/*
 * Keeps the display choices in memory and hands them out by reference or value. Changes must go
 * through the setters, since they are what notifies through the common services; a direct write to
 * a member would leave listeners with the old value.
 */
#pragma once

#include <QObject>
#include <QString>

#include "core/theme/ThemeData.h"

namespace common {

class CommonServices;

// Language, theme and the profile editor's two flags; every change notifies.
class ThemeLanguageState final {
    Q_DISABLE_COPY_MOVE(ThemeLanguageState)

public:
    explicit ThemeLanguageState(CommonServices &services);

    const QString &appLocale() const { return m_appLocale; }
    void setAppLocale(const QString &locale);
    const ThemeData &currentTheme() const { return m_currentTheme; }
    void setCurrentTheme(const ThemeData &theme);
    bool isNameEditing() const { return m_isNameEditing; }
    void setIsNameEditing(bool editing);
    bool ismobileproabout() const { return m_ismobileproabout; }
    void setIsmobileproabout(bool editing);

private:
    CommonServices &m_services;
    QString m_appLocale = QStringLiteral("en");
    // Set in the constructor's initialiser list, so currentTheme() is usable from the start.
    ThemeData m_currentTheme;
    bool m_isNameEditing = false;
    bool m_ismobileproabout = false;
};

}  // namespace common
