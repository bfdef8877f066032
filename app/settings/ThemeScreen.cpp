/*
 * Shows the three theme options as radio buttons and passes a pick on to ThemeChoice. m_selected
 * holds the chosen number, and follow() is the one place that turns it into button marks. The
 * constructor starts on 0 and reads the stored choice after the first frame; a pick goes through
 * choose(), which marks it, has it applied and then closes the route.
 */
#include "settings/ThemeScreen.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "components/Regular.h"
#include "components/Roundedsvgimg.h"
#include "components/TapArea.h"
#include "core/async/AfterFirstFrame.h"
#include "settings/ThemeChoice.h"
#include "ui/NavRoute.h"
#include "ui/TranslateContextX.h"

ThemeScreen::ThemeScreen(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ThemeScreen"));
    setFixedHeight(280);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(8);
    auto *top = new QHBoxLayout();
    top->addWidget(new Regular(TranslateContextX::tr(this, QStringLiteral("choosetheme")), 18,
                               {.fontWeight = 600, .start = true}, this),
                   1);
    auto *close = new TapArea(
        [this] {
            if (NavRoute *route = NavRoute::of(this)) {
                route->close();
            }
        },
        this);
    close->setObjectName(QStringLiteral("ThemeClose"));
    auto *closeIcon = new QHBoxLayout(close);
    closeIcon->setContentsMargins(4, 4, 4, 4);
    closeIcon->addWidget(
        new Roundedsvgimg(20, QStringLiteral("assets/images/closesvg.svg"), {}, close));
    top->addWidget(close);
    column->addLayout(top);
    // The position in this list is the number ThemeChoice works with, so the order must stay:
    // "dark" is 2, and clicking it calls choose(2).
    const QStringList keys{QStringLiteral("default"), QStringLiteral("light"),
                           QStringLiteral("dark")};
    for (int value = 0; value < keys.size(); ++value) {
        auto *mark = new QRadioButton(TranslateContextX::tr(this, keys[value]), this);
        mark->setObjectName(QStringLiteral("ThemeOption:") + keys[value]);
        // Without exclusivity follow() can clear and set marks freely; a click on the marked
        // option unmarks it until choose() marks it again.
        mark->setAutoExclusive(false);
        mark->setMinimumHeight(44);
        connect(mark, &QRadioButton::clicked, this, [this, value] { choose(value); });
        m_marks << mark;
        column->addWidget(mark);
    }
    column->addStretch(1);
    follow();
    runAfterFirstFrame(this, [this] {
        m_selected = ThemeChoice::storedValue();
        follow();
    });
}

void ThemeScreen::follow() {
    for (int value = 0; value < m_marks.size(); ++value) {
        m_marks[value]->setChecked(value == m_selected);
    }
}

void ThemeScreen::choose(int value) {
    m_selected = value;
    follow();
    // The answer can arrive after the sheet is gone, so both callbacks check this pointer.
    const QPointer<ThemeScreen> self(this);
    ThemeChoice::choose(value, this, [self] {
        if (self) {
            self->follow();
        }
        // Closing waits for a later turn of the event loop, outside the completion itself.
        QTimer::singleShot(0, [self] {
            if (self) {
                if (NavRoute *route = NavRoute::of(self)) {
                    route->close();
                }
            }
        });
    });
}
