/*
 * Stores each value before notifying, so that listeners woken by the change read the new one. No
 * setter compares with the old value, so setting the same value again notifies too. The theme
 * starts as the light theme.
 */
#include "state/common/ThemeLanguageState.h"

#include "core/theme/Lighttheme.h"
#include "state/common/CommonServices.h"

namespace common {

ThemeLanguageState::ThemeLanguageState(CommonServices &services)
    : m_services(services), m_currentTheme(Lighttheme::lighttheme()) {}

void ThemeLanguageState::setAppLocale(const QString &locale) {
    m_appLocale = locale;
    m_services.notify();
}

void ThemeLanguageState::setCurrentTheme(const ThemeData &theme) {
    m_currentTheme = theme;
    m_services.notify();
}

void ThemeLanguageState::setIsNameEditing(bool editing) {
    m_isNameEditing = editing;
    m_services.notify();
}

void ThemeLanguageState::setIsmobileproabout(bool editing) {
    m_ismobileproabout = editing;
    m_services.notify();
}

}  // namespace common
