/*
 * Marks a widget as its form's primary action by giving it a tag object as a child, and later
 * finds that tag by object name. activateFrom climbs from the focused widget, searches each
 * ancestor's whole subtree for tags and runs the first one whose widget is visible and enabled.
 * Running means calling the stored function, clicking a button, or sending a synthetic press and
 * release.
 */
#include "components/PrimaryAction.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include "components/PanelPageScope.h"

namespace {

// Lives on the marked widget, so the mark goes with it.
class PrimaryActionTag final : public QObject {
public:
    PrimaryActionTag(std::function<void()> run, QWidget *action)
        : QObject(action), m_action(action), m_run(std::move(run)) {
        setObjectName(QStringLiteral("PrimaryActionTag"));
    }

    QWidget *action() const { return m_action; }

    // Without a stored function the action widget must still exist, which activateFrom checks
    // before calling.
    void run() const {
        if (m_run) {
            const auto run = m_run;  // may delete the form
            run();
            return;
        }
        if (auto *button = qobject_cast<QAbstractButton *>(m_action.data())) {
            button->click();
            return;
        }
        // A tappable box answers a press and a release at its centre.
        const QPointer<QWidget> target = m_action;
        const QPointF centre = QRectF(target->rect()).center();
        const QPointF global = target->mapToGlobal(centre);
        QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
        // The press handler may have deleted the widget, so the release is sent only if it is
        // still there.
        if (target) {
            QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton,
                                Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &release);
        }
    }

private:
    QPointer<QWidget> m_action;
    std::function<void()> m_run;
};

PrimaryActionTag *tagOf(const QWidget *action) {
    return action->findChild<PrimaryActionTag *>(QStringLiteral("PrimaryActionTag"),
                                                 Qt::FindDirectChildrenOnly);
}

}  // namespace

namespace PrimaryAction {

void mark(QWidget *action, std::function<void()> run) {
    if (action == nullptr) {
        return;
    }
    // A widget holds one tag at most, so marking it again replaces the earlier function; deleting
    // null does nothing.
    delete tagOf(action);
    new PrimaryActionTag(std::move(run), action);
}

bool isMarked(const QWidget *action) {
    return action != nullptr && tagOf(action) != nullptr;
}

bool activateFrom(QWidget *focus) {
    if (focus == nullptr) {
        return false;
    }
    for (QWidget *around = focus; around != nullptr; around = around->parentWidget()) {
        for (PrimaryActionTag *tag :
             around->findChildren<PrimaryActionTag *>(QStringLiteral("PrimaryActionTag"))) {
            QWidget *action = tag->action();
            if (action != nullptr && action->isVisible() && action->isEnabled()) {
                // Nothing from the loop may be touched after this call, as it can destroy the form
                // along with the remaining tags.
                tag->run();
                return true;
            }
        }
        // Never past the page or sheet that holds focus: a route of the navigator, a
        // page of the panels.
        QWidget *parent = around->parentWidget();
        // Tested after the search, so the boundary widget's own content still counts while its
        // siblings and parents do not.
        if (around->isWindow() || qobject_cast<PanelPageScope *>(around) != nullptr ||
            (parent != nullptr && parent->inherits("Navigator"))) {
            break;
        }
    }
    return false;
}

}  // namespace PrimaryAction
