/*
 * Builds the theme value behind both theme providers. Everything in it is fixed except the status
 * bar's colour, which the caller passes in.
 */
#include "core/theme/ThemeData.h"

ThemeData ThemeData::appTheme(const QString &primaryColor) {
    ThemeData theme;
    theme.brightness = Brightness::dark;
    theme.appBarTheme.elevation = 0;
    theme.appBarTheme.iconColor = QStringLiteral("#FFFFFF");
    theme.appBarTheme.titleTextStyle = {QStringLiteral("Roboto"), 16, 600,
                                        QStringLiteral("#FFFFFF")};
    theme.systemOverlayStyle = {primaryColor, true};
    return theme;
}
