#include "components/StringCasingExtension.h"

#include <QRegularExpression>
#include <QStringList>

namespace StringCasingExtension {

QString toCapitalized(const QString &text) {
    if (text.isEmpty()) {
        return text;
    }
    // A letter outside the basic plane is two UTF-16 units: it is upper-cased whole.
    const int first = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
    return text.left(first).toUpper() + text.mid(first).toLower();
}

QString toTitleCase(const QString &text) {
    static const QRegularExpression blanks(QStringLiteral(" +"));
    QString collapsed = text;
    collapsed.replace(blanks, QStringLiteral(" "));
    QStringList pieces = collapsed.split(QLatin1Char(' '));
    for (QString &piece : pieces) {
        piece = toCapitalized(piece);
    }
    return pieces.join(QLatin1Char(' '));
}

}  // namespace StringCasingExtension
