#include "home/LoginScreen.h"

#include <QLabel>
#include <QVBoxLayout>

#include "ui/NavRoute.h"

LoginScreen::LoginScreen(bool flag, QWidget *parent) : QWidget(parent), m_flag(flag) {
    setObjectName(QStringLiteral("LoginScreen"));
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Sign in"), this);
    title->setObjectName(QStringLiteral("loginTitle"));
    title->setAlignment(Qt::AlignCenter);
    auto *hint = new QLabel(QStringLiteral("Signing in arrives with the sign-in screens."), this);
    hint->setAlignment(Qt::AlignCenter);
    layout->addStretch();
    layout->addWidget(title);
    layout->addWidget(hint);
    layout->addStretch();
}

void LoginScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (!m_flag) {
        if (NavRoute *route = NavRoute::of(this)) {
            route->setBackGuard([] { return false; });
        }
    }
}
