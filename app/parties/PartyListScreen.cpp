/*
 * Shows the parties held by the shared business state as a searchable list, and turns row clicks
 * into picking, editing or opening a ledger. Typing restarts a timer whose expiry normalises the
 * query and redraws; a new list or loading flag in the business state redraws too. redraw() fills
 * m_shown and the row model in the same order, so the row number the delegate reports is a valid
 * index for tapRow() and editRow(). Adding and editing both go through openForm(), which redraws
 * once its sheet completes.
 */
#include "parties/PartyListScreen.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include "components/CustomAppBar.h"
#include "components/CustomBackButton.h"
#include "components/Loading.h"
#include "components/MaterialIcon.h"
#include "components/SearchField.h"
#include "components/Semibold.h"
#include "components/TapArea.h"
#include "components/TextEditingController.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/theme/AppFonts.h"
#include "core/theme/MaterialIcons.h"
#include "core/theme/ThemeNotifier.h"
#include "parties/ContactList.h"
#include "parties/InvoicePersonDetails.h"
#include "parties/PartyRules.h"
#include "state/AddBusinesProvider.h"
#include "ui/AdaptiveSheet.h"
#include "ui/NavRoute.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/ScreenRegistry.h"
#include "ui/TranslateContextX.h"

namespace {

// Null selects the system timers. The pointer is not owned here.
TimerSource *gPartyListTimers = nullptr;

// The system source is built on the first call that finds no override, then shared by every screen
// for the rest of the program.
TimerSource &partyListTimers() {
    if (gPartyListTimers == nullptr) {
        static const std::unique_ptr<TimerSource> system = TimerSource::makeSystem();
        return *system;
    }
    return *gPartyListTimers;
}

// Computed on each call, so painting and the theme callbacks get the ink of the theme in force at
// that moment.
QColor partyListInk() {
    return appIsDark ? QColor(Qt::white) : QColor(0x1D, 0x26, 0x2C);
}

constexpr int kPartyRowHeight = 64;
// Sets the pencil's drawing area, its click area and the space the text leaves free, so the three
// stay in step.
constexpr int kPartyEditWidth = 44;
constexpr int kPartyNameRole = Qt::DisplayRole;
// Own roles start above Qt::UserRole to keep clear of the roles Qt defines itself.
constexpr int kPartyNumberRole = Qt::UserRole + 1;
constexpr int kPartyWalkInRole = Qt::UserRole + 2;

// Paints a party row (name over number, the edit pencil at the right, the dotted divider
// above every row but the first) and turns a click into a tap or an edit: no widget per row.
class PartyRowDelegate final : public QStyledItemDelegate {
public:
    // Both callbacks receive a row number. The parent is also the context object of the deferred
    // calls in editorEvent().
    PartyRowDelegate(std::function<void(int)> tap, std::function<void(int)> edit, QObject *parent)
        : QStyledItemDelegate(parent), m_tap(std::move(tap)), m_edit(std::move(edit)) {}

    // The height must stay the same for every row, because the view is set to uniform item sizes.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override {
        return {option.rect.width(), kPartyRowHeight};
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        // The view reuses one painter for its rows, so the pen, font and render hint set here must
        // be undone by the restore() at the end.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QRect r = option.rect;
        if (index.row() > 0) {
            QPen dash(appIsDark ? QColor(0x67, 0x67, 0x67) : QColor(0xBD, 0xBD, 0xBD), 1);
            // Dash lengths are in units of the pen width, here 1: four pixels drawn, three left
            // out. The 0.5 offset below centres the line on a pixel row, since antialiasing would
            // otherwise smear it over two.
            dash.setDashPattern({4, 3});
            p->setPen(dash);
            p->drawLine(QPointF(r.left() + 6, r.top() + 0.5), QPointF(r.right(), r.top() + 0.5));
        }
        const bool walkIn = index.data(kPartyWalkInRole).toBool();
        // The text stops 4 pixels before the pencil area. In a row spanning x 0 to 299, a party's
        // text ends at 251 and the pencil starts at 255; the walk-in row has no pencil, so its
        // text runs on to 287.
        const int right = r.right() - (walkIn ? 12 : kPartyEditWidth + 4);
        const QFont nameFont = AppFonts::font(QStringLiteral("Manrope"), 15, 600);
        const QFontMetrics nameMetrics(nameFont);
        p->setFont(nameFont);
        p->setPen(partyListInk());
        const QRect nameRect(r.left() + 14, r.top() + 12, right - r.left() - 14,
                             nameMetrics.height());
        // Eliding measures with the same font that draws; a different one would cut the name too
        // early or too late.
        p->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                    nameMetrics.elidedText(index.data(kPartyNameRole).toString(), Qt::ElideRight,
                                           nameRect.width()));
        // The number and the pencil use the ink at 60% opacity, so they follow the theme without
        // colours of their own.
        QColor faint = partyListInk();
        faint.setAlphaF(0.6f);
        p->setPen(faint);
        p->setFont(AppFonts::font(QStringLiteral("Manrope"), 12));
        p->drawText(QRect(nameRect.left(), nameRect.bottom() + 4, nameRect.width(), 18),
                    Qt::AlignLeft | Qt::AlignVCenter, index.data(kPartyNumberRole).toString());
        if (!walkIn) {
            p->setFont(MaterialIcons::font(20));
            p->setPen(faint);
            p->drawText(editRect(r), Qt::AlignCenter,
                        QString(MaterialIcons::codepoint(QStringLiteral("edit"))));
        }
        p->restore();
    }

    // Only the release of the left button is consumed. Other events return false, which leaves
    // them to the view's own handling.
    bool editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override {
        if (event->type() != QEvent::MouseButtonRelease) {
            return false;
        }
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton) {
            return false;
        }
        const int row = index.row();
        const bool walkIn = index.data(kPartyWalkInRole).toBool();
        // Deferred: either action may replace the rows under this event.
        if (!walkIn && editRect(option.rect).contains(mouse->position().toPoint())) {
            // The callback is copied into the lambda, so the call does not reach back into the
            // delegate. With the parent as context, Qt drops the call if the view is destroyed
            // first.
            QTimer::singleShot(0, parent(), [edit = m_edit, row] { edit(row); });
        } else {
            QTimer::singleShot(0, parent(), [tap = m_tap, row] { tap(row); });
        }
        return true;
    }

    // Shared by paint() and editorEvent(), so the spot that reacts is the spot where the pencil is
    // drawn. It takes the full row height, not just the glyph.
    static QRect editRect(const QRect &row) {
        return {row.right() - kPartyEditWidth, row.top(), kPartyEditWidth, row.height()};
    }

private:
    std::function<void(int)> m_tap;
    std::function<void(int)> m_edit;
};

}  // namespace

// The shown rows: the walk-in entry (its two keys) and the matching parties.
class PartyRowsModel final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // The parties passed in must not include the walk-in customer: the flag adds that row.
    // Everything changes between beginResetModel() and endResetModel(), so the view does not read
    // a mix of old and new rows.
    void setRows(bool walkIn, QString walkInName, QString walkInLine,
                 QList<PartyListDatum> parties) {
        beginResetModel();
        m_walkIn = walkIn;
        m_walkInName = std::move(walkInName);
        m_walkInLine = std::move(walkInLine);
        m_parties = std::move(parties);
        endResetModel();
    }

    int rowCount(const QModelIndex &parent = {}) const override {
        // A list has no child rows, hence 0 under a valid parent. Three parties with the walk-in
        // entry give 4.
        return parent.isValid() ? 0 : int(m_parties.size()) + (m_walkIn ? 1 : 0);
    }

    QVariant data(const QModelIndex &index, int role) const override {
        if (!index.isValid()) {
            return {};
        }
        const int row = index.row();
        if (m_walkIn && row == 0) {
            switch (role) {
                case kPartyNameRole:
                    return m_walkInName;
                case kPartyNumberRole:
                    return m_walkInLine;
                case kPartyWalkInRole:
                    return true;
                default:
                    return {};
            }
        }
        // The walk-in entry shifts the parties down by one: with it shown, row 1 reads
        // m_parties.at(0). at() needs an index in range, which holds for rows below rowCount().
        const PartyListDatum &party = m_parties.at(row - (m_walkIn ? 1 : 0));
        switch (role) {
            case kPartyNameRole:
                return party.party_name.value_or(QString());
            case kPartyNumberRole:
                return party.contact_number.value_or(QString());
            case kPartyWalkInRole:
                return false;
            default:
                return {};
        }
    }

private:
    bool m_walkIn = false;
    QString m_walkInName;
    QString m_walkInLine;
    QList<PartyListDatum> m_parties;
};

// The source must outlive the screens that use it. Change it only while no search wait is pending:
// a handle is cancelled at whichever source is current then, not at the one that issued it.
void PartyListScreen::setTimers(TimerSource *timers) {
    gPartyListTimers = timers;
}

// The business state is looked up once and held by a QPointer, which turns null if that object is
// destroyed, so each use checks it first. All pages are built before setCurrentTab() and redraw()
// run at the end, since both work on them.
PartyListScreen::PartyListScreen(Args args, QWidget *parent)
    : QWidget(parent),
      m_args(std::move(args)),
      m_business(appContainer().read(addBusinesProvider)) {
    setObjectName(QStringLiteral("PartyListScreen"));
    setFocusPolicy(Qt::StrongFocus);
    const auto tr = [this](const char *key) {
        return TranslateContextX::tr(this, QString::fromUtf8(key));
    };
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_addButton = new TapArea([this] { openAddForm(); });
    m_addButton->setObjectName(QStringLiteral("addPartyButton"));
    auto *addRow = new QHBoxLayout(m_addButton);
    addRow->setContentsMargins(10, 4, 12, 4);
    addRow->setSpacing(4);
    auto *addIcon = new MaterialIcon(QStringLiteral("add"), 18, partyListInk(), m_addButton);
    // The icon got a fixed colour at creation, so a theme change has to set it again.
    ThemeNotifier::follow(addIcon, [addIcon] { addIcon->setColor(partyListInk()); });
    addRow->addWidget(addIcon);
    auto *addText = new Semibold(tr("addnewparty"), 13, partyListInk().name(), {}, m_addButton);
    addText->followThemeColor([] { return partyListInk(); });
    addRow->addWidget(addText);
    // The id selector keeps the border on the button itself; a bare rule would also apply to the
    // icon and label inside it.
    m_addButton->setStyleSheet(
        QStringLiteral("#addPartyButton { border: 1px solid #C8CDD2; "
                       "border-radius: 8px; }"));
    // A QWidget subclass may not paint its style sheet's background and border without this
    // attribute.
    m_addButton->setAttribute(Qt::WA_StyledBackground);
    auto *bar = new CustomAppBar(new CustomBackButton({.showOnWide = m_args.showBack}),
                                 {.title = tr("parties"), .actions = {m_addButton}}, this);
    column->addWidget(bar);

    // Without contacts, m_tabBar and m_contacts stay null and m_tabButtons stays empty;
    // setCurrentTab() then holds the index at 0.
    if (m_args.showContacts) {
        m_tabBar = new QWidget(this);
        m_tabBar->setObjectName(QStringLiteral("partyTabs"));
        auto *tabs = new QHBoxLayout(m_tabBar);
        tabs->setContentsMargins(12, 0, 12, 0);
        int i = 0;
        for (const char *key : {"allparty", "contacts"}) {
            // i is captured by value, so each button keeps its own index although the counter
            // moves on.
            auto *tab = new TapArea([this, i] { setCurrentTab(i); }, m_tabBar);
            tab->setObjectName(QStringLiteral("partyTab%1").arg(i));
            tab->setFixedHeight(40);
            auto *tabRow = new QHBoxLayout(tab);
            tabRow->setContentsMargins(0, 0, 0, 0);
            auto *label = new QLabel(tr(key), tab);
            label->setAlignment(Qt::AlignCenter);
            tabRow->addWidget(label);
            tab->setAttribute(Qt::WA_StyledBackground);
            tabs->addWidget(tab, 1);
            m_tabButtons << tab;
            ++i;
        }
        column->addWidget(m_tabBar);
        // The tab style sheets contain the ink as text, so a theme change must write them again.
        // setCurrentTab() uses m_tabs, which is created only below, so this callback must not run
        // before that.
        ThemeNotifier::follow(m_tabBar, [this] { setCurrentTab(m_tab); });
    }

    auto *tabsHost = new QWidget(this);
    // Page order must match the button order above: parties at 0, contacts at 1.
    m_tabs = new QStackedLayout(tabsHost);
    auto *partiesTab = new QWidget(tabsHost);
    auto *partiesColumn = new QVBoxLayout(partiesTab);
    partiesColumn->setContentsMargins(12, 10, 12, 0);
    partiesColumn->setSpacing(8);
    m_search = new TextEditingController(QString(), this);
    auto *search = new SearchField(m_search,
                                   {.bgcolor = QStringLiteral("#858597"),
                                    .hintcolor = QStringLiteral("#858597"),
                                    .hinttext = tr("searchparty"),
                                    .leftpadding = 8,
                                    .textcolor = partyListInk().name()},
                                   partiesTab);
    search->setObjectName(QStringLiteral("partySearch"));
    partiesColumn->addWidget(search);
    connect(m_search, &TextEditingController::changed, this, &PartyListScreen::onTyped);

    auto *bodyHost = new QWidget(partiesTab);
    // Holds three pages, spinner, rows and not-found, of which one shows at a time. redraw()
    // chooses the page, and showsSpinner() and showsNotFound() read the choice back from here.
    m_partiesBody = new QStackedLayout(bodyHost);
    m_spinner = new QWidget(bodyHost);
    auto *spinnerColumn = new QVBoxLayout(m_spinner);
    spinnerColumn->addWidget(new Loading(60, m_spinner), 0, Qt::AlignCenter);
    m_partiesBody->addWidget(m_spinner);

    m_rows = new QListView(bodyHost);
    m_rows->setObjectName(QStringLiteral("partyRows"));
    m_rows->setFrameShape(QFrame::NoFrame);
    // Lets the view measure one item and reuse the result, which keeps long lists cheap to lay
    // out.
    m_rows->setUniformItemSizes(true);
    m_rows->setSelectionMode(QAbstractItemView::NoSelection);
    m_rows->setMouseTracking(true);
    m_rows->viewport()->setAutoFillBackground(false);
    m_rows->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    m_model = new PartyRowsModel(m_rows);
    m_rows->setModel(m_model);
    // The delegate's row numbers count the shown rows, walk-in entry included, so they pass on
    // without conversion.
    m_rows->setItemDelegate(new PartyRowDelegate([this](int row) { tapRow(row); },
                                                 [this](int row) { editRow(row); }, m_rows));
    m_partiesBody->addWidget(m_rows);

    m_notFound = new QWidget(bodyHost);
    m_notFound->setObjectName(QStringLiteral("partyNotFound"));
    auto *notFound = new QVBoxLayout(m_notFound);
    notFound->addStretch(1);
    notFound->addWidget(
        new MaterialIcon(QStringLiteral("search_off"), 48, QColor(0x8A, 0x8F, 0x94), m_notFound), 0,
        Qt::AlignHCenter);
    notFound->addWidget(new Semibold(tr("Not Found"), 15, partyListInk().name(), {}, m_notFound), 0,
                        Qt::AlignHCenter);
    m_notFoundText = new QLabel(m_notFound);
    m_notFoundText->setObjectName(QStringLiteral("partyNotFoundQuery"));
    m_notFoundText->setStyleSheet(QStringLiteral("color: #8A8F94; font-size: 13px;"));
    notFound->addWidget(m_notFoundText, 0, Qt::AlignHCenter);
    notFound->addStretch(2);
    m_partiesBody->addWidget(m_notFound);
    partiesColumn->addWidget(bodyHost, 1);
    m_tabs->addWidget(partiesTab);

    if (m_args.showContacts) {
        m_contacts = new ContactList(ContactAddType::partycreate, tabsHost);
        m_tabs->addWidget(m_contacts);
    }
    column->addWidget(tabsHost, 1);

    if (m_business) {
        connect(m_business, &AddBusinesProvider::changed, this,
                &PartyListScreen::onBusinessChanged);
    }
    setCurrentTab(0);
    // Draws whatever the business state already holds, so a list loaded earlier appears without
    // waiting for a request.
    redraw();
    // Runs once control is back in the event loop, after construction has finished, and is dropped
    // if the screen is gone by then. Only an empty list is fetched; a filled one is reused until
    // refresh() is called.
    QTimer::singleShot(0, this, [this] {
        if (m_business && m_business->partyList().isEmpty()) {
            refresh();
        }
    });
}

// A handle of 0 means no wait is pending. Cancelling here keeps the timer from firing for a
// destroyed screen.
PartyListScreen::~PartyListScreen() {
    if (m_debounce != 0) {
        partyListTimers().cancel(m_debounce);
    }
}

void PartyListScreen::setCurrentTab(int tab) {
    // Out-of-range values are clamped: with contacts, 5 becomes 1 and -1 becomes 0.
    m_tab = m_args.showContacts ? qBound(0, tab, 1) : 0;
    m_tabs->setCurrentIndex(m_tab);
    for (int i = 0; i < m_tabButtons.size(); ++i) {
        // The chosen tab is written and underlined in the theme's ink.
        m_tabButtons.at(i)->setStyleSheet(
            i == m_tab ? QStringLiteral("border-bottom: 2px solid %1; color: %1; font-weight: 600;")
                             .arg(partyListInk().name())
                       : QStringLiteral("border-bottom: 1px solid #E0E0E0; color: #8A8F94;"));
    }
}

bool PartyListScreen::showsSpinner() const {
    return m_partiesBody->currentWidget() == m_spinner;
}

bool PartyListScreen::showsNotFound() const {
    return m_partiesBody->currentWidget() == m_notFound;
}

// Each change cancels the running wait and starts a new one. Changes at 0, 100 and 300 ms
// therefore lead to a single filtering, at 700 ms.
void PartyListScreen::onTyped() {
    if (m_debounce != 0) {
        partyListTimers().cancel(m_debounce);
    }
    m_debounce = partyListTimers().schedule(std::chrono::milliseconds(searchDelayMs),
                                            [self = QPointer(this)] {
                                                if (self) {
                                                    // The handle is spent once the timer fires. Clearing
                                                    // it keeps the next change, or the destructor, from
                                                    // cancelling a wait that no longer exists.
                                                    self->m_debounce = 0;
                                                    self->applyQuery();
                                                }
                                            });
}

void PartyListScreen::applyQuery() {
    const QString query = parties::appliedQuery(m_search->text());
    // Compares normalised queries, so adding a trailing space or changing "ali" to "Ali" filters
    // nothing again.
    if (query == m_query) {
        return;
    }
    m_query = query;
    redraw();
}

void PartyListScreen::onBusinessChanged() {
    // The business state notifies for every change of a bill too: only a new party list or
    // a new loading flag is worth a redraw here.
    if (!m_business || (m_business->partyList().isSharedWith(m_seenList) &&
                        m_business->partyListLoading() == m_seenLoading)) {
        return;
    }
    redraw();
}

// Records the list and flag being drawn before anything else, since onBusinessChanged() compares
// against them. Both paths emit redrawn() last, when rows, flags and page agree.
void PartyListScreen::redraw() {
    ++m_redraws;
    m_seenList = m_business ? m_business->partyList() : QList<PartyListDatum>();
    m_seenLoading = m_business && m_business->partyListLoading();
    if (m_seenLoading) {
        // Emptied while loading, so a late tap or edit finds no row and is ignored.
        m_shown.clear();
        m_walkInShown = false;
        m_model->setRows(false, {}, {}, {});
        m_partiesBody->setCurrentWidget(m_spinner);
        Q_EMIT redrawn();
        return;
    }
    QList<PartyListDatum> matches = parties::filterParties(m_seenList, m_query);
    // With an empty query the walk-in row is present even when there are no parties, so the
    // not-found page appears only for a query without matches.
    m_walkInShown = m_query.isEmpty();
    // m_shown gets the walk-in entry as a real element while matches stays without it, because the
    // model adds that row itself. Two matches on an empty query give three elements here and 2 + 1
    // rows there.
    m_shown = matches;
    if (m_walkInShown) {
        m_shown.prepend(PartyListDatum::walkInCustomer());
    }
    if (m_shown.isEmpty()) {
        // Quotes the field's text in the case it was typed, not the lower-cased m_query.
        m_notFoundText->setText(QLatin1Char('"') + m_search->text().trimmed() + QLatin1Char('"'));
        m_model->setRows(false, {}, {}, {});
        m_partiesBody->setCurrentWidget(m_notFound);
    } else {
        m_model->setRows(m_walkInShown, TranslateContextX::tr(this, QStringLiteral("cashsale")),
                         TranslateContextX::tr(this, QStringLiteral("customer")),
                         std::move(matches));
        m_partiesBody->setCurrentWidget(m_rows);
    }
    Q_EMIT redrawn();
}

void PartyListScreen::tapRow(int row) {
    // Clicks arrive deferred, so the rows may have been replaced or shortened since the click.
    if (row < 0 || row >= m_shown.size()) {
        return;
    }
    // A copy, because selecting may run outside code or close the route while the party is still
    // in use.
    const PartyListDatum party = m_shown.at(row);
    // The walk-in customer is recognised by its position and the flag, not by anything in its
    // data.
    const bool walkIn = m_walkInShown && row == 0;
    // Picking comes first, with or without contacts. Outside picking, a screen with the contacts
    // tab does nothing on a tap.
    if (m_args.isPicker) {
        _selectParty(party);
        return;
    }
    if (m_args.showContacts) {
        return;
    }
    // The walk-in customer's ledger is tied to the selected business; if none is selected, the row
    // is built without a business id.
    const DuePartyListDatum ledger =
        walkIn ? parties::walkInLedgerRow(m_business && m_business->selectedBusiness()
                                              ? m_business->selectedBusiness()->business_id
                                              : std::nullopt)
               : parties::ledgerRowOf(party);
    appContainer()
        .read(panelNavProvider)
        ->push(QStringLiteral("name"),
               ScreenRegistry::make(ScreenKey::RecoveryDashboard{ledger}, "PartyListScreen row"));
}

// The walk-in entry is refused here as well as in the delegate, since callers can reach this
// method without a click.
void PartyListScreen::editRow(int row) {
    if (row < 0 || row >= m_shown.size() || (m_walkInShown && row == 0)) {
        return;
    }
    // An edit passes false even if the screen was opened with doubleback; only the add form
    // receives that setting.
    openForm(m_shown.at(row), false);
}

void PartyListScreen::openAddForm() {
    openForm(std::nullopt, m_args.doubleback);
}

// No party means a blank form for adding. The two text fields are filled before party is moved
// into the arguments, as it must not be read afterwards.
void PartyListScreen::openForm(std::optional<PartyListDatum> party, bool doubleback) {
    InvoicePersonDetails::Args form;
    form.doubleback = doubleback;
    if (party) {
        form.contactNumber = party->contact_number.value_or(QString());
        form.partyName = party->party_name.value_or(QString());
    }
    form.party = std::move(party);
    // The builder keeps its own copy of the arguments, so it does not depend on this call's
    // locals. The sheet's result is ignored: the rows come from the business state, so the redraw
    // reads them from there whatever the outcome.
    Util::showAdaptiveSheet(
        this, [form](QWidget *parent) { return new InvoicePersonDetails(form, parent); },
        Completion<QVariant>(this, [this](const QVariant &) { redraw(); }));
}

// Without a business state the failure is reported right here; otherwise done is handed over to
// the request.
void PartyListScreen::refresh(Completion<bool> done) {
    if (!m_business) {
        done(false);
        return;
    }
    m_business->getparty_list(this, QString(), std::move(done));
}

void PartyListScreen::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_F5) {
        refresh();
        return;
    }
    // Other keys go to the base class, which ignores them so that a parent widget can handle them.
    QWidget::keyPressEvent(event);
}

// With onSelect set, the route is not closed here; that is left to the callback. Otherwise the
// route's result is a QVariant holding a PartyListDatum, and outside a route nothing happens.
void PartyListScreen::_selectParty(const PartyListDatum &party) {
    if (m_args.onSelect) {
        m_args.onSelect(party);
        return;
    }
    if (NavRoute *route = NavRoute::of(this)) {
        route->close(QVariant::fromValue(party));
    }
}
