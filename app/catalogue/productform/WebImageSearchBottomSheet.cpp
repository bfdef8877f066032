/*
 * Runs a web picture search and lets the user tick hits up to a limit. Typed text waits on a
 * single-shot timer, while submitting or tapping the search icon skips the wait; both end in
 * _runSearch, which numbers its requests so that late answers are dropped. An answer replaces
 * m_results, and refresh() and rebuildGrid() then redraw the sheet from the stored state, so code
 * that changes that state calls both. Taps go through _toggleSelection, which keeps the picks by
 * address and in order until addSelected closes the sheet and hands them over.
 */
#include "catalogue/productform/WebImageSearchBottomSheet.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "catalogue/productform/WebPictureDownload.h"
#include "components/FormTextField.h"
#include "components/HeadingTextFormField.h"
#include "components/Loading.h"
#include "components/MaterialIcon.h"
#include "components/Tappable.h"
#include "components/TextEditingController.h"
#include "components/ThemePalette.h"
#include "core/container/AppGlobals.h"
#include "core/gateway/NetworkImageCache.h"
#include "ui/NavRoute.h"
#include "ui/Util.h"

namespace {

constexpr int kCellWidth = 104;
constexpr int kCellHeight = 122;  // 0.85 as wide as high

QColor primaryColour() {
    return QColor(appPrimaryColor);
}

// One hit: the picture cropped to fill, its outline, the "Added" veil and the check circle.
class WebImageCell final : public QWidget {
public:
    // The tick and the veil are fixed here for the life of the cell. A changed selection shows
    // only because rebuildGrid makes new cells.
    WebImageCell(const QString &address, bool chosen, bool added, QWidget *parent)
        : QWidget(parent), m_chosen(chosen), m_added(added) {
        setFixedSize(kCellWidth, kCellHeight);
        const QUrl url(address);
        // An address that cannot be fetched starts no request, and the cell paints the warning
        // sign from the beginning.
        if (address.isEmpty() || !WebPictureDownload::isFetchable(url)) {
            m_failed = true;
            return;
        }
        // Taking a cached picture at once matters because each tap rebuilds the whole grid.
        // Without it the hits would fall back to the placeholder until a load answered.
        if (const auto cached = NetworkImageCache::instance().cached(url)) {
            m_picture = *cached;
            return;
        }
        // rebuildGrid may delete this cell while its picture is still on the way, so the callback
        // checks the pointer before it touches a member.
        const QPointer<WebImageCell> self(this);
        NetworkImageCache::instance().load(url, this, [self](const QImage &picture) {
            if (self) {
                self->m_picture = picture;
                // A null picture counts as a failed load and turns the dots into the warning sign.
                self->m_failed = picture.isNull();
                self->update();
            }
        });
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The widest outline is 2.5, so 1.25 of it falls outside the box. An inset of 1.5 keeps it
        // within the widget and leaves a box of 101 by 119.
        const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        QPainterPath clip;
        clip.addRoundedRect(box, 8, 8);
        p.fillPath(clip, QColor(0xF2, 0xF2, 0xF5));
        if (!m_picture.isNull()) {
            p.save();
            p.setClipPath(clip);
            // Scales to cover the box, not to fit inside it. A 200 by 100 picture becomes 238 by
            // 119 for the 101 by 119 box; centred, it sticks out 68.5 on the left and right, and
            // the clip path cuts that off.
            const QSize scaled =
                m_picture.size().scaled(box.size().toSize(), Qt::KeepAspectRatioByExpanding);
            const QRectF target(box.center().x() - scaled.width() / 2.0,
                                box.center().y() - scaled.height() / 2.0, scaled.width(),
                                scaled.height());
            p.drawImage(target, m_picture);
            p.restore();
        } else {
            p.setPen(QColor(0x85, 0x85, 0x97));
            p.drawText(box, Qt::AlignCenter,
                       m_failed ? QStringLiteral("\u26A0") : QStringLiteral("\u2026"));
        }
        if (m_added) {
            p.fillPath(clip, QColor(0, 0, 0, 89));
            p.setPen(Qt::white);
            p.drawText(box.adjusted(0, 0, 0, -6), Qt::AlignHCenter | Qt::AlignBottom,
                       QStringLiteral("Added"));
        }
        // A hit already in the form gets the same outline and tick as a fresh pick; only the veil
        // and its label tell them apart.
        const bool chosen = m_chosen || m_added;
        QPen outline(chosen ? primaryColour() : QColor(0x85, 0x85, 0x97, 102), chosen ? 2.5 : 1);
        p.setPen(outline);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box, 8, 8);
        // In a cell 104 wide the circle runs from x 76 to 98, which leaves 6 to the right edge,
        // the same as at the top.
        const QRectF circle(width() - 28, 6, 22, 22);
        p.setBrush(chosen ? primaryColour() : QColor(255, 255, 255, 235));
        p.setPen(chosen ? Qt::NoPen : QPen(QColor(0x9E, 0x9E, 0x9E), 1));
        p.drawEllipse(circle);
        if (chosen) {
            p.setPen(QPen(Qt::white, 2));
            p.drawPolyline(
                QPolygonF({circle.topLeft() + QPointF(6, 11), circle.topLeft() + QPointF(10, 15),
                           circle.topLeft() + QPointF(16, 8)}));
        }
    }

private:
    QImage m_picture;
    bool m_chosen;
    bool m_added;
    // Tells a failed load from one still pending, since m_picture is null in both cases.
    bool m_failed = false;
};

}  // namespace

// m_params is declared before m_searchController, so it already holds the moved-in values when the
// controller reads the first query from it. Keep that order in the class.
WebImageSearchBottomSheet::WebImageSearchBottomSheet(Params params, QWidget *parent)
    : QWidget(parent),
      m_params(std::move(params)),
      m_searchController(new TextEditingController(m_params.initialQuery.trimmed(), this)),
      m_timer(new QTimer(this)) {
    setObjectName(QStringLiteral("WebImageSearchBottomSheet"));
    // Each start() begins the wait anew, so a search runs only after kPauseMs (600 ms) without a
    // change. The text is read when the timer fires, not when it was started.
    m_timer->setSingleShot(true);
    m_timer->setInterval(kPauseMs);
    connect(m_timer, &QTimer::timeout, this,
            [this] { _runSearch(m_searchController->text().trimmed()); });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Select Web Images"), this);
    // Written on the sheet's surface, which follows the theme.
    ThemePalette::followStyle(title, [] {
        return QStringLiteral("font-size: 16px; font-weight: 600; color: %1;")
            .arg(appIsDark ? QStringLiteral("white") : QStringLiteral("black"));
    });
    header->addWidget(title, 1);
    auto *cross = new MaterialIcon(QStringLiteral("close"), 22, appIsDark ? Qt::white : Qt::black);
    cross->followThemeColor([] { return appIsDark ? Qt::white : Qt::black; });
    auto *closeIcon = new Tappable(
        cross, [this] { close(); }, this);
    closeIcon->setObjectName(QStringLiteral("closeWebImages"));
    header->addWidget(closeIcon);
    column->addLayout(header);

    // The icon and the spinner share one fixed-size stack, so the field does not shift when a
    // search starts. refresh() finds this stack as the parent of m_spinner, so the spinner must
    // stay a direct page of it.
    auto *end = new QStackedWidget;
    end->setFixedSize(28, 24);
    m_spinner = new Loading(18, 2, end);
    m_searchIcon = new Tappable(
        new MaterialIcon(QStringLiteral("search"), 20, QColor(0x85, 0x85, 0x97)),
        [this] { _onSearchTriggered(); }, end);
    end->addWidget(m_searchIcon);
    end->addWidget(m_spinner);
    HeadingTextFormField::Params fieldParams;
    fieldParams.headingtext = QStringLiteral("Image Search");
    fieldParams.textInputAction = TextInputAction::Search;
    fieldParams.onChanged = [this](const QString &text) { _onQueryChanged(text); };
    fieldParams.suffix = end;
    auto *search = new HeadingTextFormField(
        m_searchController, QStringLiteral("Search product image"), fieldParams, this);
    m_field = search->field();
    m_field->setObjectName(QStringLiteral("imageSearchField"));
    connect(m_field, &FormTextField::submitted, this,
            [this](const QString &) { _onSearchTriggered(); });
    column->addWidget(search);

    // Written once from the parameters; picks made in the sheet do not change these numbers, they
    // show in m_selectedCount.
    auto *status = new QLabel(QStringLiteral("Already added: %1  \u2022  You can select %2 more")
                                  .arg(m_params.alreadyPresent)
                                  .arg(m_params.maxSelectable),
                              this);
    status->setObjectName(QStringLiteral("webImageStatus"));
    status->setStyleSheet(QStringLiteral("color: #676767; font-size: 12px;"));
    column->addWidget(status);

    m_gridArea = new QStackedWidget(this);
    auto *spinnerPage = new QWidget;
    auto *spinnerRow = new QHBoxLayout(spinnerPage);
    spinnerRow->addWidget(new Loading(40, spinnerPage), 0, Qt::AlignCenter);
    m_message = new QLabel;
    m_message->setObjectName(QStringLiteral("webImageMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setStyleSheet(QStringLiteral("color: #858597;"));
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_gridHost = new QWidget;
    m_grid = new QGridLayout(m_gridHost);
    m_grid->setSpacing(10);
    // Keeps a short list of hits packed in the top left corner; otherwise the cells would spread
    // over the free space.
    m_grid->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    scroll->setWidget(m_gridHost);
    // rebuildGrid picks these pages by index: 0 is the spinner, 1 the message, 2 the grid. Adding
    // them in another order would show the wrong page.
    m_gridArea->addWidget(spinnerPage);
    m_gridArea->addWidget(m_message);
    m_gridArea->addWidget(scroll);
    column->addWidget(m_gridArea, 1);

    m_selectedCount = new QLabel(this);
    m_selectedCount->setObjectName(QStringLiteral("webImageSelected"));
    column->addWidget(m_selectedCount);

    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelWebImages"));
    connect(cancel, &QPushButton::clicked, this, [this] { close(); });
    m_add = new QPushButton(QStringLiteral("Add Selected Images"), this);
    m_add->setObjectName(QStringLiteral("addWebImages"));
    connect(m_add, &QPushButton::clicked, this, [this] { addSelected(); });
    buttons->addWidget(cancel);
    buttons->addWidget(m_add);
    column->addLayout(buttons);

    setMinimumSize(380, 560);
    // These two use the labels, the stack and the Add button without null checks, so they can run
    // only after all of those exist.
    refresh();
    rebuildGrid();
    if (!m_searchController->text().isEmpty()) {
        // Waits for the next turn of the event loop, so the caller's search function does not run
        // inside the constructor. Deleting the sheet first cancels it.
        QTimer::singleShot(0, this, [this] { _runSearch(m_searchController->text()); });
    }
}

WebImageSearchBottomSheet::~WebImageSearchBottomSheet() = default;

// The address also serves as the identity of a hit: two hits with the same address are ticked and
// unticked together.
QString WebImageSearchBottomSheet::addressOf(const SearchImageDatum &result) {
    if (result.image_url) {
        return *result.image_url;
    }
    return result.thumbnail.value_or(QString());
}

// Text that is not blank only restarts the wait, and the old hits stay until an answer comes.
// Blank text clears the hits at once. The selection is kept in both cases.
void WebImageSearchBottomSheet::_onQueryChanged(const QString &text) {
    m_timer->stop();
    if (!text.trimmed().isEmpty()) {
        m_timer->start();
        return;
    }
    // Makes an answer still on the way out of date, so it cannot refill the grid just cleared.
    ++m_requestNumber;
    m_results.clear();
    m_lastQuery.clear();
    m_loading = false;
    refresh();
    rebuildGrid();
}

// Stops the pending wait first, or the timer would run a second search for the same text.
void WebImageSearchBottomSheet::_onSearchTriggered() {
    m_timer->stop();
    _runSearch(m_searchController->text().trimmed());
}

void WebImageSearchBottomSheet::_runSearch(const QString &query) {
    // A repeated query is skipped only while there are hits to show. After an empty answer, which
    // may also mean a failed search, the same text can be sent again.
    if (query.isEmpty() || (query == m_lastQuery && !m_results.isEmpty()) || !m_params.search) {
        return;
    }
    // If "tea" is request 1 and "tea cup" is request 2, a late answer to 1 finds m_requestNumber
    // at 2 and is ignored, so the newer query wins whatever the order of the answers.
    const quint64 number = ++m_requestNumber;
    m_loading = true;
    refresh();
    rebuildGrid();
    m_params.search(query, this, [this, number, query](const QList<SearchImageDatum> &found) {
        if (number != m_requestNumber) {
            return;
        }
        m_results = found;
        // Set only when the answer arrives, so it names the query that m_results belongs to, not
        // one still running.
        m_lastQuery = query;
        m_loading = false;
        refresh();
        rebuildGrid();
    });
}

bool WebImageSearchBottomSheet::_isAlreadyAdded(const SearchImageDatum &result) const {
    const QString address = addressOf(result);
    // A hit without an address never counts as added, even if the set holds an empty string.
    return !address.isEmpty() && m_params.alreadyAdded.contains(address);
}

void WebImageSearchBottomSheet::_toggleSelection(const SearchImageDatum &result) {
    const QString address = addressOf(result);
    if (address.isEmpty()) {
        return;
    }
    if (_isAlreadyAdded(result)) {
        Util::showSnackBar(this, QStringLiteral("This image is already added"));
        return;
    }
    // Tested before the limit, so a pick can still be taken back when all places are used. With a
    // limit of 2 and A and B chosen, tapping C shows the notice, while tapping A leaves only B.
    if (m_selection.contains(address)) {
        m_selection.remove(address);
        m_selectionOrder.removeAll(address);
    } else if (m_selectionOrder.size() >= m_params.maxSelectable) {
        Util::showSnackBar(
            this,
            QStringLiteral("You can select maximum %1 more image(s)").arg(m_params.maxSelectable));
        return;
    } else {
        // The hash holds the hit and the list holds the order. Both must change together, because
        // addSelected looks up each listed address in the hash.
        m_selection.insert(address, result);
        m_selectionOrder.append(address);
    }
    refresh();
    rebuildGrid();
}

void WebImageSearchBottomSheet::addSelected() {
    if (m_selectionOrder.isEmpty()) {
        return;
    }
    QList<SearchImageDatum> chosen;
    // Picks made under earlier queries are included, as a new search does not touch the selection.
    for (const QString &address : std::as_const(m_selectionOrder)) {
        chosen.append(m_selection.value(address));
    }
    // Copied out before closing, as the route may take the sheet with it. From here on only locals
    // are used.
    const auto onAdd = m_params.onAdd;
    close();
    if (onAdd) {
        onAdd(chosen);
    }
}

void WebImageSearchBottomSheet::close() {
    // A search still waiting on the timer must not start after the sheet was closed.
    m_timer->stop();
    if (NavRoute *route = NavRoute::of(this)) {
        route->close();
    }
}

QString WebImageSearchBottomSheet::gridMessage() const {
    if (m_loading && m_results.isEmpty()) {
        return {};
    }
    if (m_results.isEmpty()) {
        // The prompt needs both a blank field and no answered query; otherwise an empty result
        // reads as a search without hits.
        return !m_lastQuery.isEmpty() || !m_searchController->text().trimmed().isEmpty()
                   ? QStringLiteral("No images found")
                   : QStringLiteral("Enter a product name to search images");
    }
    return {};
}

void WebImageSearchBottomSheet::refresh() {
    if (auto *end = qobject_cast<QStackedWidget *>(m_spinner->parentWidget())) {
        end->setCurrentWidget(m_loading ? m_spinner : m_searchIcon);
    }
    m_selectedCount->setVisible(!m_selectionOrder.isEmpty());
    m_selectedCount->setText(QStringLiteral("%1 image(s) selected").arg(m_selectionOrder.size()));
    m_add->setEnabled(!m_selectionOrder.isEmpty());
}

void WebImageSearchBottomSheet::rebuildGrid() {
    // The spinner page appears only when there is nothing to show; during a later search the old
    // hits stay visible. This exit and the next leave old cells in the hidden grid page, and they
    // are removed once there are hits again.
    if (m_loading && m_results.isEmpty()) {
        m_gridArea->setCurrentIndex(0);
        return;
    }
    if (m_results.isEmpty()) {
        m_message->setText(gridMessage());
        m_gridArea->setCurrentIndex(1);
        return;
    }
    // Later: the cell that was tapped is still handling its release.
    while (QLayoutItem *item = m_grid->takeAt(0)) {
        if (QWidget *old = item->widget()) {
            // Deletion waits for the event loop, so the old cell is hidden now to keep it from
            // showing among the new ones.
            old->hide();
            old->deleteLater();
        }
        // takeAt() hands over the layout item, which is separate from its widget and has to be
        // deleted here.
        delete item;
    }
    for (int i = 0; i < m_results.size(); ++i) {
        // Fills rows of three from the left: hit 7 goes to row 2, column 1, both counted from 0.
        m_grid->addWidget(cellFor(m_results.at(i)), i / 3, i % 3);
    }
    m_gridArea->setCurrentIndex(2);
}

QWidget *WebImageSearchBottomSheet::cellFor(const SearchImageDatum &result) {
    const QString address = addressOf(result);
    auto *cell =
        new WebImageCell(address, m_selection.contains(address), _isAlreadyAdded(result), nullptr);
    // The handler keeps its own copy of the hit, because m_results may be replaced while this cell
    // still exists.
    auto *tap = new Tappable(
        cell, [this, result] { _toggleSelection(result); }, m_gridHost);
    tap->setObjectName(QStringLiteral("webImageCell"));
    return tap;
}
