/*
 * Shows a bill as a receipt on white paper and switches between a loading page, a failure page and
 * the bill. The state object loads and prints; when it emits rebuildRequested, rebuild reads it
 * afresh, turns the reply into preview rows and builds a whole new page, while showPage swaps it
 * in and keeps the scroll position. rowWidget picks a widget by the kind of each row, with shared
 * helpers for fonts and columns. Construction only prepares the page: the state is started when
 * the widget is shown.
 */
#include "billview/view/BillInvoiceScreen.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "billview/figures/UpiQr.h"
#include "billview/pdf/BillPdfFile.h"
#include "billview/receipt/InvoiceReceipt.h"
#include "billview/view/BillInvoiceScreenState.h"
#include "components/CustomAppBar.h"
#include "components/MaterialIcon.h"
#include "components/MyButton.h"
#include "components/Tappable.h"
#include "components/ThemePalette.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/gateway/Urls.h"
#include "core/theme/AppFonts.h"
#include "core/theme/HexColor.h"
#include "core/theme/ThemeNotifier.h"
#include "ui/AdaptiveSheet.h"
#include "ui/ChildbottomsheetConfirmation.h"
#include "ui/Dialogs.h"
#include "ui/NavRoute.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/PellumoLoadingOverlay.h"
#include "ui/Responsive.h"
#include "ui/Util.h"

namespace {

using ScreenRowKind = BillPreviewRow::Kind;

const QColor kScreenGrey(0x75, 0x75, 0x75);

// A header icon in the theme's ink, kept through theme changes.
MaterialIcon *billHeaderIcon(const QString &name, const QColor &light) {
    // The colour passed in holds for the light theme; in the dark the icon is white whatever was
    // passed.
    auto *icon = new MaterialIcon(name, 22, appIsDark ? QColor(Qt::white) : light);
    ThemeNotifier::follow(icon,
                          [icon, light] { icon->setColor(appIsDark ? QColor(Qt::white) : light); });
    return icon;
}

// The receipt face: Courier Prime, Hindi from Noto Sans Devanagari, then any monospace.
QFont receiptFont(qreal px, int weight = 400) {
    QFont font = AppFonts::font(QStringLiteral("Courier Prime"), px, weight);
    // Qt goes down this list for characters the first family lacks, so a Hindi item name takes its
    // letters from the second entry while the figures beside it stay in the receipt face.
    font.setFamilies({font.family(), AppFonts::family(QStringLiteral("Noto Sans Devanagari")),
                      QStringLiteral("monospace"), QStringLiteral("Courier")});
    return font;
}

QLabel *receiptLabel(const QString &text, QWidget *parent, qreal px = 13, int weight = 400,
                     Qt::Alignment align = Qt::AlignLeft, const QColor &color = Qt::black) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("previewText"));
    label->setFont(receiptFont(px, weight));
    label->setAlignment(align | Qt::AlignTop);
    label->setWordWrap(true);
    // Names and notes are data: as plain text, an item called "<b>Tea" is shown as written and not
    // read as markup.
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    // The ink is set outright because the paper stays white in the dark theme, where an inherited
    // text colour could be light.
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QFrame *receiptRule(QWidget *parent, const QColor &color, int height) {
    auto *rule = new QFrame(parent);
    rule->setFixedHeight(height);
    // The frame has no shape of its own, so the line is its filled background: the fixed height
    // gives the thickness and the layout the width.
    rule->setAutoFillBackground(true);
    QPalette palette = rule->palette();
    palette.setColor(QPalette::Window, color);
    rule->setPalette(palette);
    return rule;
}

// Cells side by side in the given shares of the width; figures after the first column
// are right-aligned unless told otherwise.
QWidget *receiptColumns(const QStringList &cells, const QList<int> &shares, QWidget *parent,
                        int weight = 400, qreal px = 13, int leftAligned = 1, int boldLast = -1) {
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(6);
    for (qsizetype i = 0; i < cells.size(); ++i) {
        const Qt::Alignment align = i < leftAligned ? Qt::AlignLeft : Qt::AlignRight;
        // boldLast is a font weight, not a flag. With weight 400 and boldLast 700 only the last
        // cell is bold; at -1 it looks like the others.
        const int w = (boldLast >= 0 && i == cells.size() - 1) ? boldLast : weight;
        // Shares are stretch factors: 4, 2, 2, 2 gives the first cell about 40 percent of the row
        // and the others 20 each. A cell beyond the end of the list gets 2.
        layout->addWidget(receiptLabel(cells[i], row, px, w, align), shares.value(i, 2));
    }
    return row;
}

QWidget *receiptSides(const QString &left, const QString &right, QWidget *parent, qreal px,
                      int leftWeight, int rightWeight, const QColor &color = Qt::black) {
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->addWidget(receiptLabel(left, row, px, leftWeight, Qt::AlignLeft, color));
    // Only the right label stretches, so it takes the width the left one leaves and its text ends
    // at the right edge.
    layout->addWidget(receiptLabel(right, row, px, rightWeight, Qt::AlignRight, color), 1);
    return row;
}

// The faint stamp over a cancelled bill; taps go through to the page.
class CancelledStamp final : public QWidget {
public:
    explicit CancelledStamp(QWidget *parent) : QWidget(parent) {
        setObjectName(QStringLiteral("cancelledStamp"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // The stamp is in no layout, so it follows its parent by itself: the geometry is set once
        // here and again on each resize the filter sees. The parent must not be null.
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == parentWidget() && event->type() == QEvent::Resize) {
            setGeometry(parentWidget()->rect());
        }
        // The event is only watched. Returning true would keep the resize from the page.
        return false;
    }
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(0.18);
        // Move first, then turn: this way the stamp turns about the middle of the page. In the
        // other order the shift would follow the tilted axes and carry it off centre.
        p.translate(rect().center());
        p.rotate(-30);
        QFont font = AppFonts::font(QStringLiteral("Roboto"), 44, 800);
        p.setFont(font);
        const QString word = QStringLiteral("CANCELLED");
        // The frame is the word's own box widened by 18 at each side and 10 above and below.
        // Taking off its centre places it around the origin, for the frame and the word alike.
        const QRect box = QFontMetrics(font).boundingRect(word).adjusted(-18, -10, 18, 10);
        p.setPen(QPen(QColor(0xD3, 0x2F, 0x2F), 5));
        p.drawRoundedRect(box.translated(-box.center()), 10, 10);
        p.drawText(box.translated(-box.center()), Qt::AlignCenter, word);
    }
};

}  // namespace

BillInvoiceScreen::BillInvoiceScreen(BillInvoiceArgs args, QWidget *parent) : QWidget(parent) {
    setObjectName(pageName());
    m_state = new BillInvoiceScreenState(this, std::move(args));
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_loadingPage = new PellumoLoadingOverlay(QStringLiteral("Setting up your Bill"), this);
    // This page is added once and kept for the life of the screen, unlike the content pages, which
    // are replaced.
    m_stack->addWidget(m_loadingPage);
    connect(m_state, &BillInvoiceScreenState::rebuildRequested, this, &BillInvoiceScreen::rebuild);
    // Called by hand, since no signal has come yet. It reads the state and uses the stack, so both
    // have to exist by now.
    rebuild();
}

BillInvoiceScreen::~BillInvoiceScreen() {
    // Called while the members of this class still exist; child objects are deleted only
    // afterwards, by the base class.
    m_state->dispose();
}

void BillInvoiceScreen::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // A show event comes each time the widget is shown, not just the first time, so start has to
    // cope with repeated calls.
    m_state->start();
}

bool BillInvoiceScreen::showsLoading() const {
    return m_stack->currentWidget() == m_loadingPage;
}

// Tests loading, then failure, then draws the bill. The first two clear m_rows, so rows of an
// earlier bill do not stay behind a page that does not show them.
void BillInvoiceScreen::rebuild() {
    if (m_state->billLoading()) {
        m_rows.clear();
        m_stack->setCurrentWidget(m_loadingPage);
        return;
    }
    if (const std::optional<QString> &failure = m_state->loadFailure()) {
        m_rows.clear();
        showPage(buildFailedPage(*failure));
        return;
    }
    const BillDetailsModel *reply = m_state->loadedBill();
    // A reply may hold no bill. The page is built all the same, which is why the bill is tested
    // before each read below.
    const BillFigures figures(reply ? BillFigures::billOf(*reply) : std::nullopt,
                              m_state->viewSettings());
    m_rows = BillPreview::rows(figures, Urls::baseurl());
    // Kept for the total row of the extra charges, which has the same number of cells whether the
    // tax above it stands in one column or in two halves.
    m_extraHalves = figures.bill() && !figures.bill()->extra_charges.isEmpty() &&
                    !BillFigures::_isIgst(figures.bill());
    QWidget *page = new QWidget(this);
    page->setObjectName(QStringLiteral("billInvoicePage"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader(figures.bill()));
    column->addWidget(buildPage(), 1);
    if (figures.bill() && figures.bill()->status.value_or(QString()) == QStringLiteral("3")) {
        // Created after the header and the paper are in the page, so it lies above them. The page
        // is its parent and deletes it, so no pointer is kept.
        new CancelledStamp(page);
    }
    showPage(page);
}

// Puts a new page in place of the old one. While the loading page is up the old content stays in
// the stack, so its scroll position can still be read after a reload.
void BillInvoiceScreen::showPage(QWidget *page) {
    int scrolled = 0;
    if (m_content) {
        if (auto *before = m_content->findChild<QScrollArea *>()) {
            scrolled = before->verticalScrollBar()->value();
        }
        m_stack->removeWidget(m_content);
        // Deleted later, not at once, because a rebuild can be set off by a button on the old page
        // whose click is still being handled.
        m_content->deleteLater();
    }
    m_content = page;
    m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
    // A redraw keeps the reader's place; the new page has its height once laid out.
    if (scrolled > 0) {
        // Null when the new page has no scroll area, as on the failure page; the position is then
        // dropped.
        const QPointer<QScrollArea> after = page->findChild<QScrollArea *>();
        // Tied to the page, so it does not fire for one that has already been deleted. A position
        // beyond the end of a shorter bill is held to the scroll bar's maximum.
        QTimer::singleShot(0, page, [after, scrolled] {
            if (after) {
                after->verticalScrollBar()->setValue(scrolled);
            }
        });
    }
}

// The header with its back button over the reason and a retry: no bill is drawn.
QWidget *BillInvoiceScreen::buildFailedPage(const QString &message) {
    QWidget *page = new QWidget(this);
    page->setObjectName(QStringLiteral("billLoadFailedPage"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(buildHeader(nullptr, false));
    column->addStretch(1);
    auto *text = new QLabel(message, page);
    text->setObjectName(QStringLiteral("billLoadFailed"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setTextFormat(Qt::PlainText);
    text->setFont(AppFonts::font(QStringLiteral("Roboto"), 15, 500));
    ThemePalette::followInk(text, &ThemePalette::ink);
    column->addWidget(text);
    // The button calls the state directly; the new page then comes through the rebuild signal, not
    // from here.
    const QPointer<BillInvoiceScreenState> state(m_state);
    MyButton::Params params;
    params.onclick = [state] {
        if (state) {
            state->retryLoad();
        }
    };
    params.width = 160;
    params.height = 44;
    auto *retry = new MyButton(appPrimaryColor, QStringLiteral("Retry"), QStringLiteral("#FFFFFF"),
                               params, page);
    retry->setObjectName(QStringLiteral("retryLoad"));
    retry->setCursor(Qt::PointingHandCursor);
    column->addWidget(retry, 0, Qt::AlignHCenter);
    column->addStretch(2);
    return page;
}

// Chooses the actions by status. With actions on, "1" gives share and print, "3" gives neither,
// and another or missing status gives share alone. The back button is there in each case.
QWidget *BillInvoiceScreen::buildHeader(const Bill *bill, bool withActions) {
    const QString status = bill ? bill->status.value_or(QString()) : QString();
    QList<QWidget *> actions;
    if (withActions && status != QStringLiteral("3")) {
        auto *share = new Tappable(
            billHeaderIcon(QStringLiteral("share"), kScreenGrey), [this] { this->share(); },
            nullptr, QMargins(8, 8, 8, 8));
        share->setObjectName(QStringLiteral("shareAction"));
        share->setCursor(Qt::PointingHandCursor);
        actions << share;
    }
    // withActions is not asked here: the failure page passes no bill, and its empty status already
    // leaves print out.
    if (status == QStringLiteral("1")) {
        auto *print = new Tappable(
            billHeaderIcon(QStringLiteral("print"), kScreenGrey), [this] { openPrintSheet(); },
            nullptr, QMargins(8, 8, 8, 8));
        print->setObjectName(QStringLiteral("printAction"));
        print->setCursor(Qt::PointingHandCursor);
        actions << print;
    }
    auto *backIcon = new Tappable(
        billHeaderIcon(QStringLiteral("arrow_back"), QColor(0x21, 0x21, 0x21)), [this] { back(); },
        nullptr, QMargins(8, 8, 8, 8));
    backIcon->setObjectName(QStringLiteral("backAction"));
    CustomAppBar::Params params;
    params.title = QStringLiteral("Tandiro");
    params.actions = actions;
    params.backbuttonshowintablet = true;
    return new CustomAppBar(backIcon, params, this);
}

QWidget *BillInvoiceScreen::buildPage() {
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("billPreviewScroll"));
    // The paper takes the width of the view, so long texts wrap and only the height needs
    // scrolling.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The receipt is white paper in both themes.
    auto *paper = new QWidget(scroll);
    paper->setObjectName(QStringLiteral("billPreview"));
    // A child widget does not paint its window colour by itself; without this the theme's
    // background would show through the white.
    paper->setAutoFillBackground(true);
    QPalette palette = paper->palette();
    palette.setColor(QPalette::Window, Qt::white);
    paper->setPalette(palette);
    auto *column = new QVBoxLayout(paper);
    column->setContentsMargins(18, 16, 18, 24);
    column->setSpacing(4);
    for (const BillPreviewRow &row : std::as_const(m_rows)) {
        // A row whose kind has no widget gives null and takes no room.
        if (QWidget *widget = rowWidget(row, paper)) {
            widget->setProperty("previewKind", int(row.kind));
            column->addWidget(widget);
        }
    }
    // Keeps a short bill at the top instead of spreading its rows over the height.
    column->addStretch(1);
    // Set once the layout is in place, as the scroll area needs it to size the paper.
    scroll->setWidget(paper);
    return scroll;
}

// Maps a row to its widget. Single cells are read with value(), which gives an empty text past the
// end, so a row with too few cells is drawn with a blank and does not fail. A kind without a case
// falls out of the switch and draws nothing.
QWidget *BillInvoiceScreen::rowWidget(const BillPreviewRow &row, QWidget *parent) {
    const QStringList &c = row.cells;
    // Judged by the cells and not by the bill: three cells mean one tax column in the GST table,
    // four mean two. Only the GST table rows use it.
    const bool igst = c.size() == 3;
    switch (row.kind) {
        case ScreenRowKind::Title:
            return receiptLabel(c.value(0), parent, 16, 600, Qt::AlignHCenter);
        case ScreenRowKind::Logo: {
            auto *logo = new QLabel(parent);
            logo->setObjectName(QStringLiteral("businessLogo"));
            // The label stays in the layout at height 0 and grows to 80 once a picture has
            // arrived, so the rows below move down only then.
            logo->setFixedHeight(0);
            logo->setAlignment(Qt::AlignCenter);
            // The picture may arrive after a rebuild has deleted this label, so the callback holds
            // a guarded pointer.
            const QPointer<QLabel> guard(logo);
            const InvoiceReceipt::ImageFetch fetch =
                m_state->services().fetchImage ? m_state->services().fetchImage
                                               : &InvoiceReceipt::_fetchNetworkImageForPrint;
            // A logo that does not load leaves no room behind.
            fetch(c.value(0), [guard](std::optional<QImage> image) {
                if (!guard || !image || image->isNull()) {
                    return;
                }
                const int side = 80;
                // Scaled until both sides are at least 80, then cut to the square: a picture of
                // 200 by 100 becomes 160 by 80 and is cut to 80 by 80, so it fills the square
                // without being stretched.
                const QImage square = image
                                          ->scaled(side, side, Qt::KeepAspectRatioByExpanding,
                                                   Qt::SmoothTransformation)
                                          .copy(0, 0, side, side);
                guard->setPixmap(QPixmap::fromImage(square));
                guard->setFixedHeight(side);
            });
            return logo;
        }
        case ScreenRowKind::BusinessName:
            return receiptLabel(c.value(0), parent, 16, 600);
        case ScreenRowKind::BusinessLine:
        case ScreenRowKind::Term:
            return receiptLabel(c.value(0), parent, 12);
        case ScreenRowKind::Rule:
            return receiptRule(parent, QColor(0xE0, 0xE0, 0xE0), 1);
        case ScreenRowKind::SolidRule:
            return receiptRule(parent, Qt::black, 1);
        case ScreenRowKind::Meta:
            return receiptSides(c.value(0), c.value(1), parent, 12, 400, 700);
        case ScreenRowKind::ItemHeading:
            // The same shares and the same two left-aligned cells as the item lines and the
            // subtotal. Change them together, or the columns no longer stand under their headings.
            return receiptColumns(c, {4, 2, 2, 2}, parent, 700, 13, 2);
        case ScreenRowKind::GstHeading:
            return receiptLabel(c.value(0), parent, 12, 700);
        case ScreenRowKind::ItemLine:
        case ScreenRowKind::BatchLine: {
            QWidget *line = receiptColumns(c, {4, 2, 2, 2}, parent, 400, 13, 2);
            if (row.kind == ScreenRowKind::ItemLine) {
                // The first label found is the leftmost cell, because receiptColumns creates them
                // from left to right. Only that cell changes its font; the figures keep theirs.
                if (auto *name = line->findChild<QLabel *>()) {
                    name->setFont(receiptFont(13, 700));
                }
            } else if (auto *batch = line->findChild<QLabel *>()) {
                batch->setFont(receiptFont(11));
            }
            return line;
        }
        case ScreenRowKind::ItemNote:
            return receiptLabel(c.value(0), parent, 11, 700);
        case ScreenRowKind::Subtotal:
            return receiptColumns(c, {4, 2, 2, 2}, parent, 700, 13, 2);
        case ScreenRowKind::GstTableHeading:
        case ScreenRowKind::GstTableTotal:
            return receiptColumns(c, igst ? QList<int>{4, 3, 3} : QList<int>{4, 3, 3, 3}, parent,
                                  700, 12);
        case ScreenRowKind::GstTableRow:
            return receiptColumns(c, igst ? QList<int>{4, 3, 3} : QList<int>{4, 3, 3, 3}, parent,
                                  400, 12, 1, 700);
        case ScreenRowKind::ExtraTitle:
            return receiptLabel(c.value(0), parent, 13, 700);
        case ScreenRowKind::ExtraHeading:
            return receiptColumns(
                c, c.size() == 4 ? QList<int>{3, 2, 2, 2} : QList<int>{3, 2, 2, 2, 2}, parent, 700,
                12);
        case ScreenRowKind::ExtraRow:
            return receiptColumns(
                c, c.size() == 4 ? QList<int>{3, 2, 2, 2} : QList<int>{3, 2, 2, 2, 2}, parent, 400,
                12, 1, 700);
        // With halves, the share of 4 spans the two columns of 2 above it: 3, 2, 4, 2 and 3, 2, 2,
        // 2, 2 both add up to 11, so the last figure stays under its column.
        case ScreenRowKind::ExtraTotal:
            // One tax figure, under both halves within a state.
            return receiptColumns(c,
                                  m_extraHalves ? QList<int>{3, 2, 4, 2} : QList<int>{3, 2, 2, 2},
                                  parent, 700, 12);
        case ScreenRowKind::Sum:
            return receiptSides(c.value(0), c.value(1), parent, 13, 400, 400);
        case ScreenRowKind::NetTotal:
            return receiptSides(c.value(0), c.value(1), parent, 16, 700, 700);
        case ScreenRowKind::BalanceDue:
            return receiptSides(c.value(0), c.value(1), parent, 14, 700, 700,
                                QColor(0xD3, 0x2F, 0x2F));
        case ScreenRowKind::Upi: {
            auto *box = new QWidget(parent);
            box->setObjectName(QStringLiteral("billUpiQr"));
            box->setProperty("upiLink", c.value(0));
            auto *layout = new QVBoxLayout(box);
            layout->setContentsMargins(0, 6, 0, 6);
            auto *qr = new QLabel(box);
            qr->setObjectName(QStringLiteral("billUpiQrImage"));
            // Without an image the label stays empty, and the caption below is still shown.
            if (const std::optional<QImage> image = UpiQr::qrImage(c.value(0))) {
                // Fast scaling keeps the edges of the squares hard; smoothing would blur them and
                // make the code harder to scan.
                qr->setPixmap(QPixmap::fromImage(
                    image->scaled(160, 160, Qt::KeepAspectRatio, Qt::FastTransformation)));
            }
            layout->addWidget(qr, 0, Qt::AlignHCenter);
            layout->addWidget(receiptLabel(c.value(1), box, 11, 400, Qt::AlignHCenter));
            return box;
        }
        case ScreenRowKind::Note:
            return receiptLabel(c.value(0), parent, 13, 700);
        case ScreenRowKind::TermsHeading: {
            QLabel *heading = receiptLabel(c.value(0), parent, 13, 700, Qt::AlignHCenter);
            QFont font = heading->font();
            font.setUnderline(true);
            heading->setFont(font);
            return heading;
        }
        case ScreenRowKind::Thanks:
            return receiptLabel(c.value(0), parent, 13, 600, Qt::AlignHCenter);
        case ScreenRowKind::Keep:
            return receiptLabel(c.value(0), parent, 12, 400, Qt::AlignHCenter);
        case ScreenRowKind::PoweredBy: {
            auto *line = new QWidget(parent);
            auto *layout = new QHBoxLayout(line);
            layout->setContentsMargins(0, 4, 0, 0);
            layout->setSpacing(0);
            // Equal stretches on both sides keep the two labels together in the middle as one
            // line, though their fonts differ.
            layout->addStretch(1);
            layout->addWidget(receiptLabel(c.value(0), line, 11, 400, Qt::AlignLeft, kScreenGrey));
            layout->addWidget(receiptLabel(c.value(1), line, 12, 600));
            layout->addStretch(1);
            return line;
        }
    }
    return nullptr;
}

void BillInvoiceScreen::openPrintSheet() {
    // The buttons work later, from a sheet of their own, so they hold a guarded pointer to the
    // screen.
    const QPointer<BillInvoiceScreen> self(this);
    Util::showAdaptiveSheet(this, [self](QWidget *parent) -> QWidget * {
        auto *buttons = new QWidget();
        auto *column = new QVBoxLayout(buttons);
        column->setContentsMargins(0, 8, 0, 0);
        auto *row = new QHBoxLayout();
        auto *yes = new QPushButton(QStringLiteral("Yes"), buttons);
        yes->setObjectName(QStringLiteral("printYes"));
        // The style is given as a function, not a finished text, so the accent can be read again
        // when the theme changes.
        ThemePalette::followStyle(yes, [] {
            return QStringLiteral(
                       "QPushButton { background: %1; color: white; "
                       "border-radius: 8px; padding: 10px; }")
                .arg(appPrimaryColor);
        });
        auto *no = new QPushButton(QStringLiteral("No"), buttons);
        no->setObjectName(QStringLiteral("printNo"));
        // On the sheet's surface: the accent as ink, white in the dark.
        ThemePalette::followStyle(no, [] {
            return QStringLiteral(
                       "QPushButton { border: 1px solid %1; color: %1; "
                       "border-radius: 8px; padding: 10px; background: "
                       "transparent; }")
                .arg(ThemePalette::accentInk().name());
        });
        row->addWidget(yes, 1);
        row->addWidget(no, 1);
        column->addLayout(row);
        // "&&": a lone ampersand would mark a shortcut letter.
        auto *change = new QPushButton(QStringLiteral("Change Printer && Print"), buttons);
        change->setObjectName(QStringLiteral("printChange"));
        change->setFlat(true);
        ThemePalette::followStyle(change, [] {
            return QStringLiteral("QPushButton { color: %1; border: none; padding: 6px; }")
                .arg(appIsDark ? QStringLiteral("white") : QStringLiteral("#212121"));
        });
        MaterialIcon swap(QStringLiteral("swap_horiz"), 18, ThemePalette::accentInk());
        // Drawn in device pixels: at a ratio of 2, an icon of 18 by 18 gets a picture of 36 by 36,
        // and marking it with that ratio shows it at 18 again, but sharp.
        QPixmap swapPicture(swap.size() * buttons->devicePixelRatio());
        swapPicture.setDevicePixelRatio(buttons->devicePixelRatio());
        // A new pixmap has undefined content, so it is cleared before the icon is drawn.
        swapPicture.fill(Qt::transparent);
        // Drawing without the window background flag keeps the area around the symbol transparent.
        // The icon widget itself is never shown and goes at the end of the builder.
        swap.render(&swapPicture, QPoint(), QRegion(), QWidget::DrawChildren);
        change->setIcon(QIcon(swapPicture));
        column->addWidget(change, 0, Qt::AlignHCenter);
        auto *sheet = new ChildbottomsheetConfirmation(
            QStringLiteral("Print"), QStringLiteral("Are You Sure Want to Print ?"), 180, 320,
            buttons, nullptr, parent);
        sheet->setObjectName(QStringLiteral("printConfirmSheet"));
        // The route is looked up at the click, because the sheet does not stand in one yet while
        // this builder runs.
        const auto closeSheet = [sheet] {
            if (NavRoute *route = NavRoute::of(sheet)) {
                route->close();
            }
        };
        QObject::connect(yes, &QPushButton::clicked, sheet, [self, closeSheet] {
            if (self) {
                self->m_state->_handlePrint();
            }
            closeSheet();
        });
        QObject::connect(no, &QPushButton::clicked, sheet, closeSheet);
        // Passing true asks for a printer even when the role already has one. The sheet is closed
        // first, so the question does not open over it.
        QObject::connect(change, &QPushButton::clicked, sheet, [self, closeSheet] {
            closeSheet();
            if (self) {
                self->m_state->_handlePrint(true);
            }
        });
        return sheet;
    });
}

QString BillInvoiceScreen::shareMessage(const Bill &bill) {
    const QString party = bill.party_name.is_null() ? QStringLiteral("Walk In Customer")
                                                    : BillFigures::jsonText(bill.party_name);
    return QStringLiteral("Dear ") + party + QStringLiteral(", \n") +
           QStringLiteral("Your Barvin Book transaction statement is attached in PDF format 📑\n") +
           QStringLiteral("Thank you for using Tandiro.\nInvoice #") + bill.invoice_id +
           QStringLiteral("\nAmount: ₹") +
           BillFigures::_fmt(BillFigures::readNumber(bill.total_amount));
}

// Makes a PDF of the loaded bill and hands it to the share service with a message. done is called
// on each way out, including a missing bill and a share already running.
void BillInvoiceScreen::share(Completion<> done) {
    const BillDetailsModel *reply = m_state->loadedBill();
    const std::optional<Bill> bill = reply ? BillFigures::billOf(*reply) : std::nullopt;
    if (!bill) {
        Util::showSnackBar(this, QStringLiteral("Invoice data not loaded"));
        done();
        return;
    }
    // A second tap while a PDF is being made ends without a message and starts no second file.
    if (m_sharing) {
        done();
        return;
    }
    m_sharing = true;
    const LoadingHandle loading = showLoading(this);
    BillPdfFile::Sources sources;
    sources.settings = m_state->viewSettings();
    sources.billId = m_state->args().billId;
    sources.fetchImage = m_state->services().fetchImage;
    const QPointer<BillInvoiceScreen> self(this);
    // Written now, from the bill as it was when tapped; the loaded reply may be another one by the
    // time the file is ready.
    const QString text = shareMessage(*bill);
    // No context: the loading dialog closes whatever became of the screen.
    m_state->pdfFiles()._generatePdfFile(
        *reply, sources,
        Completion<std::optional<QString>>(
            [self, loading, text, done](const std::optional<QString> &path) {
                // Hidden before the screen is tested, so the dialog goes even when the screen has
                // gone; members are touched only after that test.
                hideLoading(loading);
                if (!self) {
                    done();
                    return;
                }
                // Reset before the path is looked at, so a failed PDF leaves sharing ready for
                // another try.
                self->m_sharing = false;
                if (!path) {
                    Util::showSnackBar(self, QStringLiteral("Failed to generate PDF"));
                    done();
                    return;
                }
                self->m_state->services().sharePdf(self, *path, QStringLiteral("application/pdf"),
                                                   text);
                // Follows as soon as the share call returns; nothing here waits to learn what the
                // user did with the file.
                done();
            }));
}

void BillInvoiceScreen::back() {
    PanelNavigationProvider *panels = appContainer().read(panelNavProvider);
    // A bill opened from a list (a report, a ledger) goes back to that list; only a bill
    // just saved leaves its finished editors for a fresh dashboard.
    const bool justSaved = m_state->args().isNewBill.value_or(false);
    // One reason is enough to go back a step: a mobile layout, a bill not just saved, or no
    // dashboard to build. An absent new-bill flag counts as not just saved, so a bill opened
    // without it returns to where it came from.
    if (Responsive::isMobile(this) || !justSaved || !m_state->services().dashboardRoot) {
        panels->pop();
        return;
    }
    panels->setRoot(m_state->services().dashboardRoot(), QStringLiteral("NewInvoiceDashboard"));
}
