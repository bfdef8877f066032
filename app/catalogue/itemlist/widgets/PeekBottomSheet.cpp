/*
 * Builds two sheet pages: a host for the product form and the confirmation before a delete. The
 * host gets its form from the ScreenRegistry by key, so it does not depend on the form's class,
 * and takes it as a child. The confirmation deletes nothing itself; it passes itself to the action
 * it was given, which also has to close it.
 */
#include "catalogue/itemlist/widgets/PeekBottomSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/container/AppGlobals.h"
#include "core/theme/ThemeNotifier.h"
#include "ui/NavRoute.h"
#include "ui/ScreenRegistry.h"

PeekBottomSheet::PeekBottomSheet(std::optional<MybusinessDatum> business, itemlist::StockType,
                                 std::function<void()>, bool, StockRow product, QWidget *parent)
    : QWidget(parent), m_business(std::move(business)), m_product(std::move(product)) {
    setObjectName(QStringLiteral("PeekBottomSheet"));
    setAutoFillBackground(true);
    // One closure sets the colour now and is handed to ThemeNotifier to be run again; it reads
    // appIsDark on each run. The Window colour shows because autoFillBackground is on.
    const auto surface = [this] {
        QPalette look = palette();
        look.setColor(QPalette::Window, appIsDark ? QColor(0x12, 0x12, 0x12) : Qt::white);
        setPalette(look);
    };
    surface();
    ThemeNotifier::follow(this, surface);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The form saves for the business it is given here, not only for the current one.
    m_form = ScreenRegistry::make(ScreenKey::ServiceAdd{m_product, m_business}, "PeekBottomSheet");
    m_form->setParent(this);
    column->addWidget(m_form, 1);
}

chatbackupalert::chatbackupalert(std::function<void(QWidget *sheet)> action, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("chatbackupalert"));
    setMinimumHeight(230);
    auto *column = new QVBoxLayout(this);
    auto *header = new QHBoxLayout;
    // Stretches on both sides keep the title in the middle of the space left of the close button.
    header->addStretch(1);
    auto *title = new QLabel(QStringLiteral("Confirmation"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    header->addWidget(title);
    header->addStretch(1);
    auto *close = new QPushButton(QStringLiteral("✕"), this);
    close->setObjectName(QStringLiteral("close"));
    close->setFlat(true);
    connect(close, &QPushButton::clicked, this, [this] {
        // The route is looked up at the click, since the widget is not on one yet while it is
        // being constructed.
        if (NavRoute *route = NavRoute::of(this)) {
            route->close();
        }
    });
    header->addWidget(close);
    column->addLayout(header);
    auto *text =
        new QLabel(QStringLiteral("This item is used in internal records and cannot be deleted. "
                                  "Its stock will be set to 0 instead. Continue?"),
                   this);
    text->setWordWrap(true);
    column->addWidget(text);
    auto *proceed = new QPushButton(QStringLiteral("🗑  Continue"), this);
    proceed->setObjectName(QStringLiteral("continue"));
    proceed->setStyleSheet(
        QStringLiteral("QPushButton{background:#f1f1f1;border:none;border-radius:10px;"
                       "padding:12px;text-align:left;}"));
    // action is copied into the handler, because the constructor's parameter is gone by the time
    // of the click. With an empty action the button does nothing.
    connect(proceed, &QPushButton::clicked, this, [this, action] {
        if (action) {
            action(this);
        }
    });
    column->addWidget(proceed);
    column->addStretch(1);
}
