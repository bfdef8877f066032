#include "runner/plugins/deep_links/LaunchCommandLine.h"

#include <QRegularExpression>
#include <QUrl>

namespace runner {

namespace {

// "scheme://" at the start, of any scheme: the shape of a link, not yet its check.
bool looksLikeLink(const QString &text) {
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    return shape.match(text).hasMatch();
}

LaunchSplit linkLaunch(const QString &link, const QStringList &schemes) {
    LaunchSplit split;
    split.forLink = true;
    if (isOwnLink(link, schemes)) {
        split.link = link;
    }
    return split;
}

}  // namespace

bool isOwnLink(const QString &link, const QStringList &schemes) {
    for (const QChar c : link) {
        if (c == QLatin1Char('"') || c.isSpace() || c.category() == QChar::Other_Control) {
            return false;
        }
    }
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || !looksLikeLink(link)) {
        return false;
    }
    return schemes.contains(url.scheme(), Qt::CaseInsensitive);
}

LaunchSplit splitLaunchArguments(const QStringList &arguments, const QStringList &schemes) {
    if (arguments.isEmpty() || !looksLikeLink(arguments.first())) {
        return {};
    }
    // Whatever follows the link came with it, not from the user: it is dropped.
    return linkLaunch(arguments.first(), schemes);
}

LaunchSplit splitWindowsCommandLine(const QString &commandLine, const QStringList &schemes) {
    // The program: up to the closing quote when it starts with one, else up to a blank
    // (the rule the C runtime applies to the first argument).
    qsizetype at = 0;
    const qsizetype size = commandLine.size();
    if (at < size && commandLine.at(at) == QLatin1Char('"')) {
        const qsizetype close = commandLine.indexOf(QLatin1Char('"'), 1);
        at = close < 0 ? size : close + 1;
    } else {
        while (at < size && commandLine.at(at) != QLatin1Char(' ') &&
               commandLine.at(at) != QLatin1Char('\t')) {
            ++at;
        }
    }
    while (at < size &&
           (commandLine.at(at) == QLatin1Char(' ') || commandLine.at(at) == QLatin1Char('\t'))) {
        ++at;
    }
    const QString rest = commandLine.mid(at);
    const bool quoted = rest.startsWith(QLatin1Char('"'));
    if (!looksLikeLink(quoted ? rest.mid(1) : rest)) {
        return {};
    }
    QString link;
    if (quoted) {
        const qsizetype last = rest.lastIndexOf(QLatin1Char('"'));
        link = last > 0 ? rest.mid(1, last - 1) : rest.mid(1);
    } else {
        link = rest.trimmed();
    }
    return linkLaunch(link, schemes);
}

}  // namespace runner
