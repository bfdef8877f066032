/*
 * Gives each page context its fixed text.
 */
#include "core/base/PageName.h"

QString toString(PageName name) {
    switch (name) {
        case PageName::chat:
            return QStringLiteral("PageName.chat");
        case PageName::BusinessAdd:
            return QStringLiteral("PageName.BusinessAdd");
        case PageName::BusinessEdit:
            return QStringLiteral("PageName.BusinessEdit");
        case PageName::BusinessCategory:
            return QStringLiteral("PageName.BusinessCategory");
    }
    // Only a number cast to PageName that matches no enumerator gets here; it gives a null string.
    return {};
}
