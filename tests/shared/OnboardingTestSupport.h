#pragma once

#include <QDir>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "shared/CommonTestSupport.h"

// The onboarding routes of the test server (tests/server/routes/005_onboarding.js): an
// account without a business per token, its registrations, topics and tickets.

namespace onboardingtest {

using commontest::call;
using nlohmann::ordered_json;

inline void reset(const QString &token, ordered_json options = ordered_json::object()) {
    options["token"] = token.toStdString();
    call(HttpMethod::post, QStringLiteral("test/onboarding/reset"), options);
}

inline ordered_json seen(const QString &token) {
    const ordered_json answer = call(HttpMethod::get, QStringLiteral("test/onboarding/seen"),
                                     ordered_json{{"token", token.toStdString()}});
    return answer.is_object() ? answer : ordered_json::object();
}

// One registration's parts as "name=value", files as "name@file name", in order.
inline QStringList partsOf(const ordered_json &parts) {
    QStringList lines;
    for (const ordered_json &part : parts) {
        const QString name = QString::fromStdString(part.value("name", std::string()));
        if (part["filename"].is_string()) {
            lines << name + QLatin1Char('@') +
                         QString::fromStdString(part["filename"].get<std::string>());
        } else {
            lines << name + QLatin1Char('=') +
                         QString::fromStdString(part.value("value", std::string()));
        }
    }
    return lines;
}

inline QStringList names(const QStringList &parts) {
    QStringList list;
    for (const QString &part : parts) {
        list << part.section(QRegularExpression(QStringLiteral("[=@]")), 0, 0);
    }
    return list;
}

// Saves a picture of the widget under the build folder's onboarding-shots.
inline QString shoot(QWidget *widget, const QString &name) {
    const QString folder = QDir::current().absoluteFilePath(QStringLiteral("onboarding-shots"));
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    widget->grab().save(path);
    qInfo().noquote() << "picture" << path;
    return path;
}

}  // namespace onboardingtest
