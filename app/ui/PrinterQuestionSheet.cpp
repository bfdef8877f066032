/*
 * Builds the question sheet from the texts and object names in PrinterQuestion and turns a button
 * click into the route's result. The function only makes the body; the caller puts it in a route,
 * and the answer travels back through that route's close.
 */
#include "ui/PrinterQuestionSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/container/AppGlobals.h"
#include "core/theme/HexColor.h"
#include "core/theme/ThemeNotifier.h"
#include "ui/NavRoute.h"

QWidget *printerQuestionSheet(QWidget *parent, const PrinterQuestion &question) {
    auto *body = new QWidget(parent);
    body->setObjectName(question.sheetName);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(12);
    auto *title = new QLabel(question.title, body);
    // Starts from the label's own font, so the family stays and only size and weight change.
    QFont bold = title->font();
    bold.setPixelSize(17);
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);
    auto *text = new QLabel(question.message, body);
    text->setObjectName(question.messageName);
    text->setWordWrap(true);
    column->addWidget(text);
    auto *buttons = new QHBoxLayout;
    // The leading stretch pushes both buttons to the right edge.
    buttons->addStretch(1);
    auto *later = new QPushButton(QStringLiteral("Not now"), body);
    later->setObjectName(QStringLiteral("notNow"));
    later->setFlat(true);
    later->setStyleSheet(QStringLiteral("color: #757575;"));
    auto *action = new QPushButton(question.action, body);
    action->setObjectName(question.actionName);
    action->setFlat(true);
    QFont semi = action->font();
    semi.setWeight(QFont::DemiBold);
    action->setFont(semi);
    // The dark palette's accent is black: its sheet takes white ink instead.
    const auto actionLook = [action] {
        action->setStyleSheet(QStringLiteral("color: %1;")
                                  .arg(appIsDark ? QStringLiteral("#FFFFFF")
                                                 : HexColor::hexToColor(appPrimaryColor).name()));
    };
    // Run once here for the first look; the same function is then handed on for theme changes, so
    // it reads the theme globals afresh instead of keeping a colour.
    actionLook();
    ThemeNotifier::follow(action, actionLook);
    // Pairs each button with its answer: "Not now" closes with false, the action with true. The
    // init-capture copies the answer, as the handler outlives this loop.
    for (const auto &[button, answer] : {std::pair{later, false}, std::pair{action, true}}) {
        QObject::connect(button, &QPushButton::clicked, body, [body, answer = answer] {
            // Looked up at the click because the body need not be in a route while it is being
            // built; without one the click does nothing.
            if (NavRoute *route = NavRoute::of(body)) {
                route->close(answer);
            }
        });
    }
    buttons->addWidget(later);
    buttons->addWidget(action);
    column->addLayout(buttons);
    return body;
}
