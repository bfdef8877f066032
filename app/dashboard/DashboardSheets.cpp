/*
 * Opens two overlays: a searchable sheet for changing the business and a sign-out dialog sized by
 * the window. The switcher works on a copy of the business list taken when it opens, and filter
 * rebuilds its rows from that copy whenever the search text changes. A tapped row goes through
 * choose, which closes the sheet and then tells the opener through its callback. Text colours are
 * passed around as functions, so that labels can ask for them again after a theme change.
 */
#include "dashboard/DashboardSheets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "auth/AuthProvider.h"
#include "components/InputFormField.h"
#include "components/Loading.h"
#include "components/MaterialIcon.h"
#include "components/MyButton.h"
#include "components/TapArea.h"
#include "components/ThemePalette.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/i18n/TranslateX.h"
#include "core/preferences/PrefUtils.h"
#include "core/text/TextHelpers.h"
#include "core/theme/AppFonts.h"
#include "core/theme/ThemeNotifier.h"
#include "dashboard/NewInvoiceDashboard.h"
#include "home/SessionReset.h"
#include "home/SignOutDialog.h"
#include "link/ChatUserListProvider.h"
#include "state/AddBusinesProvider.h"
#include "ui/AdaptiveSheet.h"
#include "ui/NavRoute.h"
#include "ui/NavRouter.h"
#include "ui/Navigator.h"
#include "ui/NavigatorKey.h"
#include "ui/Responsive.h"
#include "ui/ScreenRegistry.h"
#include "ui/UserContactProfile.h"

namespace {

QString sheetTextColor() {
    return appIsDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#1D262C");
}

// The accent as ink on the sheet.
QString sheetAccent() {
    return ThemePalette::accentInk().name();
}

// A function although the colour is fixed, so that it can stand where sheetLabel expects a colour
// function.
QString sheetReview() {
    return QStringLiteral("#FF8D28");
}

QString sheetSuspended() {
    return QStringLiteral("#EC3B10");
}

// A label in a colour the theme gives, kept through theme changes.
QLabel *sheetLabel(const QString &text, qreal size, int weight, QString (*color)(),
                   QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setFont(AppFonts::font(QStringLiteral("Manrope"), size, weight));
    // The function pointer is kept by the style callback, so it must not be null: the colour is
    // asked for through it.
    ThemePalette::followStyle(
        label, [color] { return QStringLiteral("color:") + color() + QLatin1Char(';'); });
    return label;
}

// One business: avatar and name, and with a phone number the first one and the status
// word. The current business is tinted and outlined.
class SwitcherRow final : public TapArea {
public:
    SwitcherRow(const MybusinessDatum &business, bool current, std::function<void()> tap,
                QWidget *parent)
        : TapArea(std::move(tap), parent), m_current(current) {
        const QString name = business.bussiness_name.value_or(QString());
        // The name after the prefix is what rowNames reads back, so the prefix must be the same in
        // both places.
        setObjectName(QStringLiteral("SwitcherRow:") + name);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(12);
        row->addWidget(userContactProfile(
            business.id ? UserColorExtension::userColor(*business.id) : QString(),
            business.bussiness_logo.value_or(QString()), name, {}, this));
        auto *lines = new QVBoxLayout();
        lines->setSpacing(2);
        lines->addWidget(sheetLabel(name, 15, 600, sheetTextColor, this));
        // The status word shares a line with the phone number, so a business without a phone shows
        // neither, whatever its status.
        const QStringList phones = NewInvoiceDashboard::_extractPhones(business.contact_details);
        if (!phones.isEmpty()) {
            auto *detail = new QHBoxLayout();
            detail->setSpacing(10);
            detail->addWidget(sheetLabel(phones.first(), 12, 400, sheetTextColor, this));
            QString word;
            // Stays null for a status other than 1, 2 or 3. The word is then empty too, and the
            // label is not made, so a new status must set both.
            QString (*color)() = nullptr;
            if (business.status == 1) {
                word = QStringLiteral("Active");
                color = sheetAccent;
            } else if (business.status == 2) {
                word = QStringLiteral("Under Review");
                color = sheetReview;
            } else if (business.status == 3) {
                word = QStringLiteral("Suspended");
                color = sheetSuspended;
            }
            if (!word.isEmpty()) {
                auto *status = sheetLabel(word, 12, 700, color, this);
                status->setObjectName(QStringLiteral("SwitcherStatus"));
                detail->addWidget(status);
            }
            detail->addStretch(1);
            lines->addLayout(detail);
        }
        row->addLayout(lines, 1);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The one-pixel inset leaves room for the outline of the current row: a 1.5 pen reaches
        // 0.75 outside the path and would otherwise be cut at the edge.
        path.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
        const QColor primary(appPrimaryColor);
        if (m_current) {
            QColor tint = primary;
            tint.setAlphaF(0.08f);
            painter.fillPath(path, tint);
            painter.setPen(QPen(primary, 1.5));
            painter.drawPath(path);
        } else {
            painter.fillPath(path, appIsDark ? QColor(0x26, 0x32, 0x3A) : QColor(0xF5, 0xF6, 0xF8));
        }
    }

private:
    bool m_current;
};

// Does nothing for a widget that is not inside a route.
void closeRouteOf(QWidget *widget) {
    if (NavRoute *route = NavRoute::of(widget)) {
        route->close();
    }
}

}  // namespace

namespace dashboardsheets {

// The limits belong to the wider step: 599 gives the first set, 600 the second and 1024 the third.
LogoutMeasures logoutMeasures(qreal windowWidth) {
    if (windowWidth < 600) {
        return {340, 36, 16, 14, 44};
    }
    if (windowWidth < 1024) {
        return {420, 44, 18, 15, 48};
    }
    return {440, 48, 20, 16, 50};
}

void openBusinessSwitcher(QWidget *context, bool staff,
                          std::function<void(const MybusinessDatum &)> onChoose) {
    // A copy, so a reload of the provider while the sheet is open does not change the list under
    // the user.
    const QList<MybusinessDatum> snapshot = appContainer().read(addBusinesProvider)->businessList();
    // Nine tenths of the window's height, or 600 when there is no window to measure. The sheet
    // later caps it at 720: a window 700 high gives 630, one 1000 high gives 720.
    const int height = context != nullptr && context->window() != nullptr
                           ? int(context->window()->height() * 0.9)
                           : 600;
    // The builder captures copies, so it does not depend on this function's locals. The sheet's
    // own close button is turned off because the switcher has one in its header.
    Util::showAdaptiveSheet(context,
                            [snapshot, staff, onChoose, height](QWidget *parent) -> QWidget * {
                                auto *switcher =
                                    new BusinessSwitcher(snapshot, staff, onChoose, parent);
                                switcher->setMinimumHeight(qMin(height, 720));
                                return switcher;
                            },
                            {}, {.showCloseButton = false});
}

void openLogoutDialog(QWidget *context) {
    // The app-wide navigator comes first and the context is only the fallback. If neither gives
    // one, no dialog opens.
    Navigator *navigator = navigatorKey.currentState();
    if (navigator == nullptr) {
        navigator = Navigator::rootOf(context);
    }
    if (navigator == nullptr) {
        return;
    }
    const qreal width = navigator->window()->width();
    const LogoutMeasures measures = logoutMeasures(width);
    ModalOptions options;
    options.maxWidth = measures.maxWidth;
    options.margin = 16;
    options.maxHeightFactor = 0.9;
    // Below 340 the dialog is asked for its stacked form, so a window 320 wide gets the smallest
    // measures and stacking together.
    const bool stacked = width < 340;
    navigator->pushModal(
        QStringLiteral("logout"), options, [measures, stacked](QWidget *parent) -> QWidget * {
            auto *scroll = new QScrollArea(parent);
            scroll->setWidgetResizable(true);
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setWidget(new SignOutDialog(
                {QStringLiteral("DashboardLogoutDialog"), QStringLiteral("Logout")},
                {measures.icon, measures.title, measures.message, measures.button}, stacked,
                &SignOutDialog::resetWhenSignedOut, scroll));
            // Read after setWidget, since the height comes from the dialog inside. A scroll area's
            // own size hint is limited and would not ask for the full height of a tall dialog.
            scroll->setMinimumHeight(scroll->widget()->sizeHint().height());
            return scroll;
        });
}

}  // namespace dashboardsheets

// --- The switcher

BusinessSwitcher::BusinessSwitcher(QList<MybusinessDatum> businesses, bool staff,
                                   std::function<void(const MybusinessDatum &)> onChoose,
                                   QWidget *parent)
    : QWidget(parent), m_businesses(std::move(businesses)), m_onChoose(std::move(onChoose)) {
    setObjectName(QStringLiteral("BusinessSwitcher"));
    setAutoFillBackground(true);
    // Used once now and again on each theme change. It starts from the widget's present palette
    // and replaces the window colour alone, which is what the automatic background fill paints.
    const auto ground = [this] {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window,
                         appIsDark ? QColor(0x1D, 0x26, 0x2C) : QColor(Qt::white));
        setPalette(palette);
    };
    ground();
    ThemeNotifier::follow(this, ground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto *top = new QHBoxLayout();
    auto *titles = new QVBoxLayout();
    titles->setSpacing(2);
    titles->addWidget(sheetLabel(TranslateX::tr(QStringLiteral("changebusiness")), 18, 700,
                                 sheetTextColor, this));
    titles->addWidget(sheetLabel(TranslateX::tr(QStringLiteral("choosebusiness")), 13, 400,
                                 sheetTextColor, this));
    top->addLayout(titles, 1);
    auto *close = new TapArea([this] { closeRouteOf(this); }, this);
    close->setObjectName(QStringLiteral("SwitcherClose"));
    close->setFixedSize(32, 32);
    auto *closeLayout = new QVBoxLayout(close);
    closeLayout->setContentsMargins(0, 0, 0, 0);
    auto *cross = new MaterialIcon(QStringLiteral("close"), 22, QColor(sheetTextColor()), close);
    cross->followThemeColor([] { return QColor(sheetTextColor()); });
    closeLayout->addWidget(cross);
    top->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(top);

    // Clearing the text is enough: the controller's changed signal leads to filter, which restores
    // the full list and hides this icon again.
    auto *clear = new TapArea([this] { m_search.clear(); }, nullptr);
    clear->setObjectName(QStringLiteral("SwitcherClear"));
    clear->setFixedSize(24, 24);
    auto *clearLayout = new QVBoxLayout(clear);
    clearLayout->setContentsMargins(0, 0, 0, 0);
    clearLayout->addWidget(
        new MaterialIcon(QStringLiteral("clear"), 20, QColor(0x9C, 0xA3, 0xAF), clear));
    // Kept because filter shows or hides it, so it has to be set before filter first runs.
    m_clear = clear;
    auto *field = new InputFormField(
        &m_search, [this](const QString &) { filter(); },
        new MaterialIcon(QStringLiteral("search"), 20, QColor(0x9C, 0xA3, 0xAF)), clear,
        TranslateX::tr(QStringLiteral("searchby")), 10, {}, this);
    field->setObjectName(QStringLiteral("SwitcherSearch"));
    column->addWidget(field);
    // Emptying the field by its clear icon does not go through the change action.
    connect(&m_search, &TextEditingController::changed, this, &BusinessSwitcher::filter);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rows = new QWidget(scroll);
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(10);
    scroll->setWidget(m_rows);
    scroll->viewport()->setAutoFillBackground(false);
    // Must come after setWidget, which turns the background filling of its widget on. With both
    // off, the sheet's own ground shows between the rows.
    m_rows->setAutoFillBackground(false);
    column->addWidget(scroll, 1);

    auto *none =
        sheetLabel(TranslateX::tr(QStringLiteral("nobusiness")), 14, 400, sheetTextColor, this);
    none->setAlignment(Qt::AlignCenter);
    none->setObjectName(QStringLiteral("SwitcherNoBusiness"));
    m_none = none;
    column->addWidget(m_none);

    // Staff get no button for adding a business, and m_addNew is not set for them.
    if (!staff) {
        auto *add = new TapArea(
            [this] {
                // The context is the navigator's and not this sheet's, because the sheet is closed
                // before the next screen is pushed.
                QWidget *context = navigatorKey.currentContext();
                closeRouteOf(this);
                NavRouter::pushAdaptive(context,
                                        ScreenRegistry::make(ScreenKey::InvoiceIntroScreen{false},
                                                             "business switcher add new"));
            },
            this);
        add->setObjectName(QStringLiteral("SwitcherAddNew"));
        add->setFixedHeight(46);
        // The selector names this one object, so the border does not spread to the icon and label
        // inside it.
        ThemePalette::followStyle(add, [] {
            return QStringLiteral("#SwitcherAddNew{border:1px solid ") + sheetAccent() +
                   QStringLiteral(";border-radius:10px;}");
        });
        // A QWidget subclass does not draw a style sheet's border by itself; without this
        // attribute the outline would be missing.
        add->setAttribute(Qt::WA_StyledBackground);
        auto *addRow = new QHBoxLayout(add);
        addRow->setContentsMargins(12, 0, 12, 0);
        // This stretch and the one at the end share the spare width equally, which keeps the icon
        // and text centred.
        addRow->addStretch(1);
        auto *plus = new MaterialIcon(QStringLiteral("add"), 20, QColor(sheetAccent()), add);
        plus->followThemeColor([] { return QColor(sheetAccent()); });
        addRow->addWidget(plus);
        addRow->addWidget(
            sheetLabel(TranslateX::tr(QStringLiteral("addnew")), 14, 600, sheetAccent, add));
        addRow->addStretch(1);
        m_addNew = add;
        column->addWidget(add);
    }
    // Comes last because it uses the clear icon, the row layout and the empty-list label. The
    // search is still empty here, so this call fills the sheet for the first time.
    filter();
}

// Rebuilds the rows from scratch, so running it twice for the same text leaves the same rows.
void BusinessSwitcher::filter() {
    m_clear->setVisible(!m_search.text().isEmpty());
    while (QLayoutItem *item = m_rowsLayout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Hidden at once so that old rows do not show among the new ones, and deleted later
            // because the object may still be handling an event.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const QList<MybusinessDatum> kept =
        NewInvoiceDashboard::_filterBusinessList(m_businesses, m_search.text());
    // Read again on each run, unlike the list, so the highlight follows the provider's selection
    // as of the latest filtering. Without a selection no row is highlighted.
    const std::optional<MybusinessDatum> &current =
        appContainer().read(addBusinesProvider)->selectedBusiness();
    for (const MybusinessDatum &business : kept) {
        const bool isCurrent = current && current->id == business.id;
        // The tap keeps its own copy of the business, since the filtered list is a local and ends
        // with this call.
        m_rowsLayout->addWidget(new SwitcherRow(
            business, isCurrent, [this, business] { choose(business); }, m_rows));
    }
    m_rowsLayout->addStretch(1);
    // The same label serves an empty list and a search that matches nothing.
    m_none->setVisible(kept.isEmpty());
}

QStringList BusinessSwitcher::rowNames() const {
    QStringList names;
    // Goes through the layout rather than the child widgets, so rows already taken out and waiting
    // for deletion are not counted. The stretch has no widget and is skipped; "SwitcherRow:Corner
    // Shop" gives "Corner Shop".
    for (int i = 0; i < m_rowsLayout->count(); ++i) {
        if (QWidget *w = m_rowsLayout->itemAt(i)->widget()) {
            names.append(w->objectName().mid(QStringLiteral("SwitcherRow:").size()));
        }
    }
    return names;
}

void BusinessSwitcher::choose(const MybusinessDatum &business) {
    // The callback is copied before the route closes, so that calling it afterwards does not read
    // a member of a sheet that is going away. Closing comes first, so the sheet is already on its
    // way out when the opener reacts.
    const auto onChoose = m_onChoose;
    closeRouteOf(this);
    if (onChoose) {
        onChoose(business);
    }
}
