#include "home/BottomBar.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "core/container/ProviderContainer.h"
#include "state/AddBusinesProvider.h"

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
    // The business list loads once the shell is up, unless it already has.
    QTimer::singleShot(0, this, &BottomBar::startUp);
}

void BottomBar::startUp() {
    AddBusinesProvider *business = appContainer().read(addBusinesProvider);
    if (business->businessFetchState() != BusinessFetchState::loaded) {
        business->MyBusineesList(this, false);
    }
}
