/*
 * Runs a multi-step wizard whose current step lives in the shared AddBusinesProvider state, not in
 * the widget. The step buttons write a new index to that state, and its changed signal leads back
 * to refresh, which makes the page if needed, raises it, moves the dots and replaces the header.
 * Nothing here switches pages directly, so a step set from elsewhere follows the same path. The
 * constructor builds the stack and the dots before its first refresh, because refresh uses both.
 */
#include "businessprofile/BusinessCreate.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "businessprofile/BusineesContactAdd.h"
#include "businessprofile/BusinessContactDetails.h"
#include "businessprofile/BusinessInfo.h"
#include "businessprofile/BusinessMaps.h"
#include "businessprofile/BusinessPhotoVideo.h"
#include "businessprofile/BusinessProvider.h"
#include "businessprofile/BusinessSocialMedia.h"
#include "businessprofile/EditBusinessCategories.h"
#include "components/CustomAppBar.h"
#include "components/CustomBackButton.h"
#include "components/Regular.h"
#include "components/ThemePalette.h"
#include "core/container/AppGlobals.h"
#include "core/theme/MaterialIcons.h"
#include "core/theme/ThemeNotifier.h"
#include "dashboard/NewInvoiceListing.h"
#include "state/AddBusinesProvider.h"
#include "ui/AppRoutes.h"
#include "ui/Navigator.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/ScreenRegistry.h"

namespace {

// The lowest step that can be shown, so slot 0 of m_pages stays null.
constexpr int kFirstWizardStep = 1;

AddBusinesProvider *wizardState() {
    return appContainer().read(addBusinesProvider);
}

// The index of the last entry: eight pages give 7. The list must hold at least two entries, since
// shownStep clamps between 1 and this value and std::clamp needs its lower bound not above the
// upper.
int lastWizardStep() {
    return int(wizardState()->businessPages().size()) - 1;
}

// A round step button with the kit's chevron, in the theme's colours.
QToolButton *wizardRoundButton(const QString &name, const QString &icon, QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setFixedSize(30, 30);
    button->setFont(MaterialIcons::font(14));
    button->setText(QString(MaterialIcons::codepoint(icon)));
    button->setCursor(Qt::PointingHandCursor);
    // Run once for the first look and then handed to ThemeNotifier, so both use the same colours.
    // It captures the button by pointer. The 15 px radius is half the fixed 30 px side, which
    // makes the square a circle.
    const auto restyle = [button] {
        button->setStyleSheet(
            QStringLiteral("QToolButton { border-radius: 15px; border: 1px solid %1; "
                           "background: %2; color: %3; }")
                .arg(appIsDark ? QStringLiteral("#3A4750") : QStringLiteral("#B0BEC5"),
                     appIsDark ? QStringLiteral("#26323A") : QStringLiteral("white"),
                     appIsDark ? QStringLiteral("#FFFFFF") : appPrimaryColor));
    };
    restyle();
    ThemeNotifier::follow(button, restyle);
    return button;
}

// The text doubles as the object name, so changing the wording also changes how the button is
// found by name.
QPushButton *wizardHeaderAction(const QString &text, QWidget *parent) {
    auto *button = new QPushButton(text, parent);
    button->setObjectName(text);
    button->setFlat(true);
    QFont font = button->font();
    font.setPixelSize(14);
    font.setBold(true);
    button->setFont(font);
    return button;
}

}  // namespace

BusinessStepDots::BusinessStepDots(int count, QWidget *parent) : QWidget(parent), m_count(count) {
    setObjectName(QStringLiteral("stepDots"));
    // The animation only supplies a progress value from 0 to 1. Each tick asks for a repaint, and
    // paintEvent turns the value into sizes and colours.
    m_animation.setDuration(250);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

// Starts a blend from the step last set to the new one. Setting the same step again returns early,
// so a running animation is not restarted by an unrelated refresh. A change made in mid-animation
// starts from the previous target, not from the sizes on screen at that moment.
void BusinessStepDots::setStep(int step) {
    if (step == m_step) {
        return;
    }
    m_from = isVisible() ? m_step : step;  // the first step shows at once
    m_step = step;
    m_animation.stop();
    m_animation.start();
}

QSize BusinessStepDots::sizeHint() const {
    return {m_count * 24, 24};
}

void BusinessStepDots::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Outside a running animation the progress counts as finished, so a plain repaint draws the
    // final state.
    const qreal t = m_animation.state() == QAbstractAnimation::Running
                        ? m_animation.currentValue().toReal()
                        : 1.0;
    const QColor primary = palette().color(QPalette::Highlight);
    const QColor grey(0xB0, 0xBE, 0xC5);
    const qreal slot = 24;
    // Centres the row of 24 px slots: eight dots in a width of 240 leave (240 - 192) / 2 = 24 px
    // on the left.
    const qreal left = (width() - slot * m_count) / 2;
    for (int dot = 0; dot < m_count; ++dot) {
        // Going from step 2 to 3, dot 3 grows from 10 to 16 px and is 13 px wide at half progress.
        // Dots 0 to 2 have equal start and end sizes and stay still.
        const qreal size = dotSize(dot, m_from) + (dotSize(dot, m_step) - dotSize(dot, m_from)) * t;
        const bool on = dot <= m_step;
        const bool was = dot <= m_from;
        QColor colour = on ? primary : grey;
        // Only dots that the move turns on or off change colour. Each channel is blended apart,
        // from the old colour to the new.
        if (on != was) {
            const QColor start = was ? primary : grey;
            colour.setRgbF(start.redF() + (colour.redF() - start.redF()) * t,
                           start.greenF() + (colour.greenF() - start.greenF()) * t,
                           start.blueF() + (colour.blueF() - start.blueF()) * t);
        }
        const QPointF centre(left + slot * dot + slot / 2, height() / 2.0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(centre, size / 2, size / 2);
        // The tick depends on the new step alone, so it appears or goes at the first frame instead
        // of fading with the dot.
        if (dotTicked(dot, m_step)) {
            painter.setPen(QPen(Qt::white, 1.6));
            painter.drawPolyline(QPolygonF{centre + QPointF(-3.5, 0), centre + QPointF(-1, 2.5),
                                           centre + QPointF(3.5, -2.5)});
        }
    }
}

BusinessCreate::BusinessCreate(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("BusinessCreate"));
    setAutoFillBackground(true);
    // The pages are plain widgets: they write in the theme's ink on its ground.
    ThemePalette::follow(this, QColor(0xF5, 0xFA, 0xFC), QColor(0x1D, 0x26, 0x2C));
    AddBusinesProvider *state = wizardState();
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_stack = new QStackedWidget(this);
    // One empty slot for each step, so a step number indexes m_pages directly. refresh fills a
    // slot on the first visit.
    for (int step = 0; step < state->businessPages().size(); ++step) {
        m_pages.push_back(nullptr);
    }
    m_column->addWidget(m_stack, 1);

    auto *nav = new QWidget(this);
    auto *row = new QHBoxLayout(nav);
    row->setContentsMargins(16, 8, 16, 12);
    m_back = wizardRoundButton(QStringLiteral("wizardBack"), QStringLiteral("arrow_back_ios"), nav);
    row->addWidget(m_back);
    row->addSpacing(10);
    row->addWidget(new Regular(QStringLiteral("Back"), 16, {}, nav));
    // The count includes step 0. As the shown step is at least 1, that first dot is drawn as done.
    m_dots = new BusinessStepDots(int(state->businessPages().size()), nav);
    row->addWidget(m_dots, 1);
    row->addWidget(new Regular(QStringLiteral("Next"), 12, {}, nav));
    row->addSpacing(10);
    m_next =
        wizardRoundButton(QStringLiteral("wizardNext"), QStringLiteral("arrow_forward_ios"), nav);
    row->addWidget(m_next);
    m_column->addWidget(nav);

    // Step 0 names this host: Back stops at the first page, Next at the last.
    connect(m_back, &QToolButton::clicked, this, [this] {
        // At step 1 this asks for max(1, 0) = 1, so the page stays. The move starts from the shown
        // step, not the raw index, which may lie outside the range.
        wizardState()->change_page_set(std::max(kFirstWizardStep, shownStep() - 1));
    });
    connect(m_next, &QToolButton::clicked, this, [this] {
        wizardState()->change_page_set(std::min(lastWizardStep(), shownStep() + 1));
    });
    // The state outlives any one visit, so its current step is applied by the direct call below
    // without waiting for a change.
    connect(state, &AddBusinesProvider::changed, this, &BusinessCreate::refresh);
    refresh();
}

// Only the reading is clamped; the state keeps its own index. An index of 0 therefore shows step 1
// while the state still holds 0.
int BusinessCreate::shownStep() const {
    return std::clamp(wizardState()->businessPageIndex(), kFirstWizardStep, lastWizardStep());
}

// Null for a step out of range and also for one not visited yet, so callers must check the result.
QWidget *BusinessCreate::page(int step) const {
    return step >= 0 && step < m_pages.size() ? m_pages[step] : nullptr;
}

void BusinessCreate::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Showing the widget again, for example after it was hidden, must not clear a name typed
    // meanwhile. The zero timer puts the reset off until control returns to the event loop, and
    // having this widget as its context cancels it if the wizard is destroyed first.
    if (!m_opened) {
        m_opened = true;
        // A new visit starts without the last visit's contact name.
        QTimer::singleShot(
            0, this, [] { appContainer().read(businessProvider)->setFirstContactName(QString()); });
    }
}

// The case numbers must follow the order of businessPages(), because the header takes its title
// from that list by the same index. Step 7 falls to the default.
QWidget *BusinessCreate::makePage(int step) {
    switch (step) {
        case 1:
            return new BusineesContactAdd(m_stack);
        case 2:
            return new BusinessMaps(m_stack);
        case 3:
            return new BusinessContactDetails(m_stack);
        case 4:
            return new EditBusinessCategories(m_stack);
        case 5:
            return new BusinessPhotoVideo(m_stack);
        case 6:
            return new BusinessSocialMedia(m_stack);
        default:
            return new BusinessInfo(m_stack);
    }
}

// Runs on every change of the state, not just on a change of step, so each part does little when
// the step is the same: the page exists, setStep returns and the header is kept.
void BusinessCreate::refresh() {
    const int step = shownStep();
    if (m_pages[step] == nullptr) {
        // The slot is filled before the state is told of the page, so a refresh set off by that
        // call would find it and not make a second one.
        m_pages[step] = makePage(step);
        m_stack->addWidget(m_pages[step]);
        wizardState()->setBusinessPage(step, m_pages[step]);
    }
    m_stack->setCurrentWidget(m_pages[step]);
    m_dots->setStep(step);
    rebuildHeader(step);
}

void BusinessCreate::rebuildHeader(int step) {
    // Keeps the header while the step is unchanged. The title is therefore read once per step
    // change, and a new page name for the current step would not show by itself.
    if (m_header != nullptr && m_headerStep == step) {
        return;
    }
    m_headerStep = step;
    // Unlike the round Back button below the pages, this one leaves the wizard by popping its
    // route. Without a navigator above the widget it does nothing.
    auto *back = new CustomBackButton({.onTap = [this] {
        if (Navigator *navigator = Navigator::of(this)) {
            navigator->maybePop();
        }
    }});
    back->setObjectName(QStringLiteral("headerBack"));
    CustomAppBarParams params;
    params.title = wizardState()->businessPages()[step].pageName;
    params.title_center = true;
    // These step numbers are tied to the page order too: moving a page means changing them along
    // with makePage.
    if (step == 6) {
        QPushButton *skip = wizardHeaderAction(QStringLiteral("Skip"), nullptr);
        connect(skip, &QPushButton::clicked, this, [this] { AppRoutes::gotoBusinessInfo(this); });
        params.actions.push_back(skip);
    } else if (step == 7) {
        QPushButton *exit = wizardHeaderAction(QStringLiteral("Exit"), nullptr);
        connect(exit, &QPushButton::clicked, this, [this] {
            // The landing is pushed first and the wizard's page closed last, since closing it may
            // end the life of the widget this handler works with.
            appContainer()
                .read(panelNavProvider)
                ->push(QStringLiteral("gotoNewInvoiceListing"),
                       ScreenRegistry::makeNamed(
                           QStringLiteral("NewInvoiceListing"),
                           [] { return new NewInvoiceListing(); }, "BusinessCreate exit"));
            // The landing opens under the wizard's window page: the wizard leaves.
            if (NavRoute *page = Navigator::windowPageOf(this)) {
                page->close();
            }
        });
        params.actions.push_back(exit);
    }
    auto *header = new CustomAppBar(back, std::move(params), this);
    header->setObjectName(QStringLiteral("wizardHeader"));
    // replaceWidget swaps the header in place and leaves the old widget alive. It is deleted
    // later, not at once, because the change may come from a click inside it; hiding it keeps it
    // from being drawn over the new one until then.
    if (m_header != nullptr) {
        // The layout hands back the old header's item; it is ours to delete.
        delete m_column->replaceWidget(m_header, header);
        m_header->deleteLater();
        m_header->hide();
    } else {
        // The stack and the button row are already in the column, so the first header goes in at
        // index 0 to stand above them.
        m_column->insertWidget(0, header);
    }
    m_header = header;
    // A child made under a visible parent starts hidden, so it is shown in the same pass that hid
    // the old one.
    header->show();
}
