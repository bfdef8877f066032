#include "home/BottomBar.h"

#include <QLabel>
#include <QVBoxLayout>

BottomBar::BottomBar(bool is_new_login, QWidget *parent)
    : QWidget(parent), m_isNewLogin(is_new_login) {
    setObjectName(QStringLiteral("BottomBar"));
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Home"), this);
    title->setObjectName(QStringLiteral("homeTitle"));
    title->setAlignment(Qt::AlignCenter);
    auto *hint =
        new QLabel(QStringLiteral("The home shell arrives with the sign-in subsystem."), this);
    hint->setAlignment(Qt::AlignCenter);
    layout->addStretch();
    layout->addWidget(title);
    layout->addWidget(hint);
    layout->addStretch();
}
