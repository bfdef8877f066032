/*
 * Builds the contents of the floor's sheets: two button styles, a yes-or-no question and a list of
 * choices to tick. Results leave through callbacks only; on Confirm or the list's action the sheet
 * is closed first and the callback runs after. In the tick list m_ticked alone holds what is
 * ticked: a tap on a row or its box goes to toggle, which changes the set, updates the action
 * button and draws the rows anew from it.
 */
#include "restaurant/floor/FloorSheets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "components/CustomeCheckbox.h"
#include "components/ThemePalette.h"
#include "core/container/AppGlobals.h"
#include "ui/NavRoute.h"

namespace FloorSheets {

namespace {

QLabel *floorSheetTitle(const QString &text, QWidget *parent) {
    auto *title = new QLabel(text, parent);
    title->setObjectName(QStringLiteral("SheetTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size:16px;font-weight:600;color:#1E293B;"));
    return title;
}

QLabel *floorSheetText(const QString &text, const QString &name, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("font-size:13px;color:#475569;"));
    return label;
}

void closeSheetOf(QWidget *content) {
    if (NavRoute *route = NavRoute::of(content)) {
        route->close();
    }
}

// A row of the tick list: a tap anywhere on it flips its box.
class FloorTickRow final : public QWidget {
public:
    FloorTickRow(std::function<void()> onTap, QWidget *parent)
        : QWidget(parent), m_onTap(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override {
        // Sliding off the row before letting go counts as no tap.
        if (rect().contains(event->position().toPoint()) && m_onTap) {
            m_onTap();
        }
    }

private:
    std::function<void()> m_onTap;
};

}  // namespace

QPushButton *filledButton(const QString &text, const QString &objectName, QWidget *parent) {
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(38);
    // Without a primary colour the rule would have an empty background value, so a fixed violet
    // steps in. The colour is read anew each time the style is applied.
    ThemePalette::followStyle(button, [] {
        return QStringLiteral(
                   "QPushButton{background:%1;color:white;border:none;"
                   "border-radius:8px;font-weight:600;padding:0 14px;}"
                   "QPushButton:disabled{background:rgba(139,92,246,0.4);}")
            .arg(appPrimaryColor.isEmpty() ? QStringLiteral("#8B5CF6") : appPrimaryColor);
    });
    return button;
}

QPushButton *outlinedButton(const QString &text, const QString &objectName, QWidget *parent) {
    auto *button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(38);
    button->setStyleSheet(
        QStringLiteral("QPushButton{background:white;color:#334155;"
                       "border:1px solid #CBD5E1;border-radius:8px;"
                       "font-weight:600;padding:0 14px;}"));
    return button;
}

QWidget *confirmContent(QWidget *parent, const QString &title, const QString &message,
                        const QString &confirmText, std::function<void()> onConfirm) {
    auto *content = new QWidget(parent);
    content->setObjectName(QStringLiteral("ConfirmSheet"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    layout->addWidget(floorSheetTitle(title, content));
    layout->addWidget(floorSheetText(message, QStringLiteral("ConfirmMessage"), content));
    auto *buttons = new QHBoxLayout();
    QPushButton *cancel =
        outlinedButton(QStringLiteral("Cancel"), QStringLiteral("ConfirmCancel"), content);
    QPushButton *confirm =
        filledButton(confirmText, QStringLiteral("ConfirmSheetConfirm"), content);
    buttons->addWidget(cancel, 1);
    buttons->addWidget(confirm, 1);
    layout->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, content, [content] { closeSheetOf(content); });
    // onConfirm is captured by value, as it is called after this function has returned, and it may
    // be empty: Confirm then just closes the sheet.
    QObject::connect(confirm, &QPushButton::clicked, content, [content, onConfirm] {
        closeSheetOf(content);
        if (onConfirm) {
            onConfirm();
        }
    });
    return content;
}

TickListContent::TickListContent(const QString &title, const QString &text,
                                 QList<TickChoice> choices, QSet<QString> ticked,
                                 const QString &emptyText, const QString &actionText,
                                 std::function<void(const QStringList &)> onAction, QWidget *parent)
    : QWidget(parent), m_choices(std::move(choices)), m_ticked(std::move(ticked)) {
    setObjectName(QStringLiteral("TickListSheet"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    layout->addWidget(floorSheetTitle(title, this));
    layout->addWidget(floorSheetText(text, QStringLiteral("SheetText"), this));
    // The row layout is only made when there are choices, so rebuildRows must not be called for an
    // empty list.
    if (m_choices.isEmpty()) {
        QLabel *empty = floorSheetText(emptyText, QStringLiteral("SheetEmpty"), this);
        empty->setAlignment(Qt::AlignCenter);
        layout->addWidget(empty);
    } else {
        auto *scroll = new QScrollArea(this);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        auto *list = new QWidget(scroll);
        m_rows = new QVBoxLayout(list);
        m_rows->setContentsMargins(0, 0, 0, 0);
        m_rows->setSpacing(10);
        scroll->setWidget(list);
        // At most 40 % of the window's height.
        const int limit = parent && parent->window() ? parent->window()->height() * 2 / 5 : 300;
        scroll->setMaximumHeight(std::max(limit, 80));
        // Reckons 38 for a row, capped by the same limit as the maximum so the minimum can't
        // exceed it: 3 choices ask for 114, while 20 would need 760, get 320 in that window and
        // scroll.
        scroll->setMinimumHeight(std::min(int(m_choices.size()) * 38, std::max(limit, 80)));
        layout->addWidget(scroll);
        // Can run before m_action exists, because it doesn't touch the button; toggle does, and it
        // needs the finished sheet.
        rebuildRows();
    }
    auto *buttons = new QHBoxLayout();
    buttons->addStretch(1);
    QPushButton *cancel =
        outlinedButton(QStringLiteral("Cancel"), QStringLiteral("TickCancel"), this);
    m_action = filledButton(actionText, QStringLiteral("TickAction"), this);
    buttons->addWidget(cancel);
    buttons->addWidget(m_action);
    layout->addLayout(buttons);
    m_action->setEnabled(!m_ticked.isEmpty());
    connect(cancel, &QPushButton::clicked, this, [this] { closeSheetOf(this); });
    connect(m_action, &QPushButton::clicked, this, [this, onAction] {
        QStringList chosen;
        // Walks the choices and not the set, since a QSet has no fixed order: with A, B and C
        // shown, ticking C and then A still hands on A, C.
        for (const TickChoice &choice : m_choices) {
            if (m_ticked.contains(choice.key)) {
                chosen << choice.key;
            }
        }
        closeSheetOf(this);
        if (onAction && !chosen.isEmpty()) {
            onAction(chosen);
        }
    });
}

void TickListContent::toggle(const QString &key, bool on) {
    if (on) {
        m_ticked.insert(key);
    } else {
        m_ticked.remove(key);
    }
    m_action->setEnabled(!m_ticked.isEmpty());
    rebuildRows();
}

void TickListContent::rebuildRows() {
    // takeAt gives null once the layout is empty; this also takes out the closing stretch, which
    // has no widget and is added again at the end.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // The tap that led here may still be running inside this row or its box, so deleting
            // it outright would pull the object from under its own handler. Hiding keeps the old
            // row from showing until the event loop deletes it.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    for (const TickChoice &choice : m_choices) {
        const QString key = choice.key;
        // toggle sets a state and doesn't flip it, so the row works out the opposite from m_ticked
        // at the moment of the tap, while the box passes the state it reports.
        auto *row = new FloorTickRow([this, key] { toggle(key, !m_ticked.contains(key)); },
                                     m_rows->parentWidget());
        row->setObjectName(QStringLiteral("TickRow:") + key);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(4, 4, 4, 4);
        auto *box = new CustomeCheckbox(
            m_ticked.contains(key), choice.label, [this, key](bool on) { toggle(key, on); }, row);
        box->setObjectName(QStringLiteral("TickBox:") + key);
        h->addWidget(box);
        h->addStretch(1);
        m_rows->addWidget(row);
    }
    m_rows->addStretch(1);
}

}  // namespace FloorSheets
