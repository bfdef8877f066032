/*
 * Shows the size of each media category and clears the ones the user picks. The constructor builds
 * the fixed widgets once and queues scanSizes(), whose results land in m_items. That list holds
 * sizes and selection, and together with the flags m_scanning, m_clearing and m_selectionMode it
 * is what the screen is drawn from: a method changes them first and then calls rebuild(), which
 * throws the old cards away and makes new ones. Clearing runs from confirmClear() through the
 * dialog to clearSelected(). Rows are known by their index in m_items, which keeps its length and
 * order after construction.
 */
#include "home/storage/ManageStorageScreen.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "components/CustomAppBar.h"
#include "components/CustomBackButton.h"
#include "components/Loading.h"
#include "components/MaterialIcon.h"
#include "components/Regular.h"
#include "components/TapArea.h"
#include "core/base/Directories.h"
#include "core/base/Notices.h"
#include "core/container/AppGlobals.h"
#include "core/theme/AppFonts.h"
#include "core/theme/HexColor.h"
#include "core/theme/ThemeNotifier.h"
#include "home/SettingsCard.h"
#include "home/scanner/Haptics.h"
#include "ui/ModalOptions.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"

namespace {

constexpr int kStorageBarHeight = 76;

QString storageText() {
    return appIsDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#1D262C");
}

// The accent's symbols; the dark palette's accent is black, so white there.
QColor storageAccent() {
    return appIsDark ? QColor(Qt::white) : HexColor(appPrimaryColor);
}

QLabel *storageLabel(const QString &text, qreal size, int weight, const QString &colour,
                     QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setFont(AppFonts::font(QStringLiteral("Manrope"), size, weight));
    label->setStyleSheet(QStringLiteral("color:") + colour + QLatin1Char(';'));
    return label;
}

// Corner and glyph are sized from `side`: 44 gives a radius of 11 and a glyph of 24.2, 36 gives 9
// and 19.8. HexArgb keeps the 15 percent alpha in the style text, so white becomes #26ffffff.
QWidget *storageSymbol(const QString &icon, const QColor &colour, int side, QWidget *parent) {
    auto *box = new QWidget(parent);
    box->setFixedSize(side, side);
    QColor tint = colour;
    tint.setAlphaF(0.15);
    box->setStyleSheet(QStringLiteral("background-color:%1;border-radius:%2px;")
                           .arg(tint.name(QColor::HexArgb))
                           .arg(side / 4));
    auto *line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    // On the light ground a light category colour vanishes into its own tint (under 2:1):
    // there the glyph takes a deeper shade of it.
    const auto glyph = [colour] { return appIsDark ? colour : colour.darker(150); };
    line->addWidget((new MaterialIcon(icon, side * 0.55, glyph(), box))->followThemeColor(glyph), 0,
                    Qt::AlignCenter);
    return box;
}

// A category row: a tap toggles it in selection mode, a long press starts that mode.
class StorageRow final : public QWidget {
public:
    // Both callbacks are run from a zero timer and not inside the mouse or timer handler: they
    // lead to rebuild(), which discards this very row. Each is copied first, as the row and its
    // members may be gone by then, and the parent as context drops the call if the card has been
    // destroyed.
    StorageRow(std::function<void()> tap, std::function<void()> longPress, bool tinted,
               QWidget *parent)
        : QWidget(parent),
          m_tap(std::move(tap)),
          m_longPressed(std::move(longPress)),
          m_tinted(tinted) {
        setCursor(Qt::PointingHandCursor);
        m_timer.setSingleShot(true);
        m_timer.setInterval(500);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            // Marks the press as used up. A hold of 700 ms fires here at 500, and the release at
            // 700 must not count as a tap, or toggleItem() would take away the selection the long
            // press has just made.
            m_fired = true;
            const auto action = m_longPressed;
            QTimer::singleShot(0, parentWidget(), [action] { action(); });
        });
    }

protected:
    // QWidget's own handler would ignore the press and let it go on to the parent; without that
    // call the press stays accepted and this row gets the matching release.
    void mousePressEvent(QMouseEvent *event) override {
        if (event->button() == Qt::LeftButton) {
            m_fired = false;
            m_timer.start();
        }
    }
    void mouseReleaseEvent(QMouseEvent *event) override {
        // Stopping first ends a hold shorter than 500 ms, so a release at 300 can only be a tap.
        // Releasing outside the row before the timer fires does nothing, which lets the user slide
        // off to cancel.
        m_timer.stop();
        if (event->button() == Qt::LeftButton && !m_fired &&
            rect().contains(event->position().toPoint())) {
            const auto action = m_tap;
            QTimer::singleShot(0, parentWidget(), [action] { action(); });
        }
    }
    void paintEvent(QPaintEvent *) override {
        if (!m_tinted) {
            return;
        }
        QPainter painter(this);
        QColor tint = HexColor(appPrimaryColor);
        tint.setAlphaF(appIsDark ? 0.18 : 0.08);
        painter.fillRect(rect(), tint);
    }

private:
    std::function<void()> m_tap;
    std::function<void()> m_longPressed;
    bool m_tinted;
    bool m_fired = false;
    QTimer m_timer;
};

// The round check mark of selection mode.
class StorageCheck final : public TapArea {
public:
    // The state is fixed for the widget's life: a tap changes m_items and rebuild() makes a new
    // mark. The circle leaves 2 on each side for the outline's pen.
    StorageCheck(bool on, std::function<void()> tap, QWidget *parent)
        : TapArea(std::move(tap), parent), m_on(on) {
        setFixedSize(24, 24);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF circle(2, 2, 20, 20);
        if (m_on) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(HexColor(appPrimaryColor));
            painter.drawEllipse(circle);
            painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawPolyline(
                QPolygonF({QPointF(7.5, 12), QPointF(10.5, 15), QPointF(16.5, 9)}));
        } else {
            painter.setPen(QPen(HexColor(QStringLiteral("#9E9E9E")), 1.6));
            painter.drawEllipse(circle);
        }
    }

private:
    bool m_on;
};

}  // namespace

ManageStorageScreen::ManageStorageScreen(QWidget *parent, QString appFolder, QString mediaRoot)
    : QWidget(parent),
      m_appFolder(appFolder.isEmpty() ? Directories::mainDir() : std::move(appFolder)),
      m_root(mediaRoot.isEmpty() ? Directories::mainMediaDir() : std::move(mediaRoot)),
      m_pages(new QStackedWidget(this)),
      m_barAnim(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("ManageStorageScreen"));
    // One entry for each category, with size 0 until the scan answers. Nothing adds, removes or
    // reorders entries later, and the row callbacks, the scan results and clearSelected() all rely
    // on that by keeping plain indexes.
    for (const MediaStorage::Category &category : MediaStorage::categoriesUnder(m_root)) {
        m_items.append({category, 0, false});
    }
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new CustomAppBar(new CustomBackButton(),
                                {.title = QStringLiteral("Storage"), .title_center = false}, this);
    column->addWidget(m_header);

    m_selectionHeader = new QWidget(this);
    m_selectionHeader->setObjectName(QStringLiteral("SelectionBar"));
    m_selectionHeader->setFixedHeight(56);
    m_selectionHeader->setAutoFillBackground(true);
    const auto selectionLook = [bar = m_selectionHeader] {
        QPalette barPalette = bar->palette();
        barPalette.setColor(QPalette::Window,
                            HexColor(appIsDark ? QStringLiteral("#0B141B") : appPrimaryColor));
        bar->setPalette(barPalette);
    };
    selectionLook();
    ThemeNotifier::follow(m_selectionHeader, selectionLook);
    auto *selectionLine = new QHBoxLayout(m_selectionHeader);
    selectionLine->setContentsMargins(8, 0, 16, 0);
    auto *close = new TapArea([this] { exitSelection(); });
    close->setObjectName(QStringLiteral("ExitSelection"));
    close->setFixedSize(40, 40);
    auto *closeIcon = new QHBoxLayout(close);
    closeIcon->addWidget(new MaterialIcon(QStringLiteral("close"), 22, Qt::white, close));
    selectionLine->addWidget(close);
    m_selectionTitle =
        storageLabel(QString(), 17, 600, QStringLiteral("#FFFFFF"), m_selectionHeader);
    selectionLine->addWidget(m_selectionTitle, 1);
    auto *selectAll = new TapArea([this] { toggleSelectAll(); });
    selectAll->setObjectName(QStringLiteral("SelectAllCategories"));
    auto *selectAllLine = new QHBoxLayout(selectAll);
    selectAllLine->setContentsMargins(6, 6, 6, 6);
    m_selectAll = storageLabel(QString(), 14, 600, QStringLiteral("#FFFFFF"), selectAll);
    selectAllLine->addWidget(m_selectAll);
    selectionLine->addWidget(selectAll);
    m_selectionHeader->hide();
    column->addWidget(m_selectionHeader);

    // Page 0 is the spinner and page 1, added below, the list. rebuild() picks by these numbers,
    // so the order of the two addWidget() calls matters.
    auto *spinner = new QWidget(m_pages);
    auto *centre = new QVBoxLayout(spinner);
    centre->addWidget(new Loading(48, spinner), 0, Qt::AlignCenter);
    m_pages->addWidget(spinner);

    auto *scroll = new QScrollArea(m_pages);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    m_listBox = new QWidget();
    m_listBox->setAutoFillBackground(false);
    m_list = new QVBoxLayout(m_listBox);
    // The bottom margin of 100 is more than the 88 the raised bar takes with its gap, so the last
    // row can be scrolled clear of it.
    m_list->setContentsMargins(16, 16, 16, 100);
    m_list->setSpacing(14);
    scroll->setWidget(m_listBox);
    // setWidget() turns the fill on, so it is turned off again here for the ground drawn in
    // paintEvent() to show through.
    m_listBox->setAutoFillBackground(false);
    m_pages->addWidget(scroll);
    column->addWidget(m_pages, 1);

    // The bottom bar lies over the list and slides in with selection mode.
    m_bar = new SettingsCard(this);
    m_bar->setObjectName(QStringLiteral("StorageBar"));
    m_bar->setFixedHeight(kStorageBarHeight);
    auto *barLine = new QHBoxLayout(m_bar);
    barLine->setContentsMargins(18, 10, 14, 10);
    auto *barTexts = new QVBoxLayout();
    barTexts->setSpacing(2);
    m_barCount = storageLabel(QString(), 15, 600, storageText(), m_bar);
    m_barSize = storageLabel(QString(), 12, 500, QStringLiteral("#797C7B"), m_bar);
    barTexts->addWidget(m_barCount);
    barTexts->addWidget(m_barSize);
    barLine->addLayout(barTexts, 1);
    // Asks for the enabled state through m_clear, which is set a few lines below and so is valid
    // by the time of a tap.
    auto *clear = new TapArea([this] {
        if (m_clear->isEnabled()) {
            confirmClear();
        }
    });
    clear->setObjectName(QStringLiteral("ClearButton"));
    clear->setFixedHeight(44);
    clear->setAutoFillBackground(true);
    auto *clearLine = new QHBoxLayout(clear);
    clearLine->setContentsMargins(16, 0, 18, 0);
    clearLine->setSpacing(6);
    clearLine->addWidget(new MaterialIcon(QStringLiteral("delete"), 20, Qt::white, clear));
    m_clearLabel = storageLabel(QStringLiteral("Clear"), 15, 600, QStringLiteral("#FFFFFF"), clear);
    clearLine->addWidget(m_clearLabel);
    m_clear = clear;
    barLine->addWidget(clear);
    m_barAnim->setDuration(220);
    m_barAnim->setEasingCurve(QEasingCurve::OutCubic);
    m_barAnim->setStartValue(0.0);
    m_barAnim->setEndValue(1.0);
    connect(m_barAnim, &QVariantAnimation::valueChanged, this, [this] { placeBar(); });
    m_barAnim->setCurrentTime(0);

    rebuild();
    // The list reads the theme as it is made; the bar's count is made once.
    ThemeNotifier::followLater(this, [this] {
        m_barCount->setStyleSheet(QStringLiteral("color:") + storageText() + QLatin1Char(';'));
        rebuild();
    });
    // One frame first, so the spinner shows while the tree is walked.
    QTimer::singleShot(0, this, [this] { scanSizes(); });
}

ManageStorageScreen::~ManageStorageScreen() = default;

// Measures from copies: the work function gets only the folder lists, so it reads neither m_items
// nor a widget. Its answer has one size for each category in the same order, and the second
// function writes them back by index.
void ManageStorageScreen::scanSizes() {
    m_scanning = true;
    QList<QStringList> folders;
    for (const StorageItem &item : std::as_const(m_items)) {
        folders << item.category.folders;
    }
    MediaStorage::runAsync<QList<qint64>>(
        this,
        [folders] {
            QList<qint64> sizes;
            for (const QStringList &one : folders) {
                sizes << MediaStorage::measure(one);
            }
            return sizes;
        },
        [this](QList<qint64> sizes) {
            for (qsizetype i = 0; i < m_items.size() && i < sizes.size(); ++i) {
                m_items[i].size = sizes[i];
            }
            // Must come before rebuild(), which would otherwise stay on the spinner and return
            // early. The signal comes last, when items and labels already agree.
            m_scanning = false;
            rebuild();
            Q_EMIT scanned();
        });
}

qint64 ManageStorageScreen::totalSize() const {
    qint64 total = 0;
    for (const StorageItem &item : m_items) {
        total += item.size;
    }
    return total;
}

QString ManageStorageScreen::totalText() const {
    return MediaStorage::formatSize(totalSize());
}

int ManageStorageScreen::selectedCount() const {
    int count = 0;
    for (const StorageItem &item : m_items) {
        count += item.selected ? 1 : 0;
    }
    return count;
}

QString ManageStorageScreen::selectedText() const {
    const int count = selectedCount();
    return QString::number(count) +
           (count == 1 ? QStringLiteral(" item") : QStringLiteral(" items")) +
           QStringLiteral(" selected");
}

// Lists the labels in the order of m_items; two chosen ones named A and B give "A, B will be
// removed from this device." The text is worked out at the call, so it fits the selection of that
// moment.
QString ManageStorageScreen::confirmMessage() const {
    QStringList labels;
    for (const StorageItem &item : m_items) {
        if (item.selected) {
            labels << item.category.label;
        }
    }
    return labels.join(QStringLiteral(", ")) +
           QStringLiteral(
               " will be removed from this device.\n\nYour messages and account will not "
               "be affected.");
}

// In selection mode this does nothing, and since the row has marked its press as used, a long hold
// there changes no selection at all. The pressed row is selected at once, so the mode starts with
// a count of 1.
void ManageStorageScreen::enterSelectionMode(int item) {
    if (m_selectionMode || item < 0 || item >= m_items.size()) {
        return;
    }
    Haptics::mediumImpact();
    m_selectionMode = true;
    m_items[item].selected = true;
    slideBar(true);
    rebuild();
}

// Outside selection mode this returns at once, which is why a plain tap on a row has no effect.
// The mode ends with its last selected item: with two selected, the first tap leaves 1 and the
// second leaves 0, and the bar slides out.
void ManageStorageScreen::toggleItem(int item) {
    if (!m_selectionMode || item < 0 || item >= m_items.size()) {
        return;
    }
    m_items[item].selected = !m_items[item].selected;
    if (selectedCount() == 0) {
        m_selectionMode = false;
        slideBar(false);
    }
    rebuild();
}

void ManageStorageScreen::toggleSelectAll() {
    // Taken before the loop, which changes the count. With 3 of 4 selected it is false and the
    // loop selects all 4; with 4 of 4 it is true, the loop clears them and the mode ends.
    const bool all = selectedCount() == m_items.size();
    for (StorageItem &item : m_items) {
        item.selected = !all;
    }
    if (all) {
        m_selectionMode = false;
        slideBar(false);
    }
    rebuild();
}

void ManageStorageScreen::exitSelection() {
    for (StorageItem &item : m_items) {
        item.selected = false;
    }
    m_selectionMode = false;
    slideBar(false);
    rebuild();
}

void ManageStorageScreen::confirmClear() {
    Navigator *navigator = Navigator::rootOf(this);
    if (navigator == nullptr) {
        return;
    }
    ModalOptions options;
    options.placement = ModalOptions::Placement::Centre;
    options.maxWidth = 400;
    options.margin = 24;
    // The message is made now and captured by value, the screen only through a QPointer, as the
    // function that builds the dialog and the buttons' handlers may run after the screen is gone.
    const QString message = confirmMessage();
    const QPointer<ManageStorageScreen> self(this);
    navigator->pushModal(QStringLiteral("clearStorage"), options, [self, message](QWidget *parent) {
        auto *dialog = new SettingsCard(parent);
        dialog->setObjectName(QStringLiteral("ClearConfirmation"));
        auto *column = new QVBoxLayout(dialog);
        column->setContentsMargins(22, 20, 22, 14);
        column->addWidget(
            storageLabel(QStringLiteral("Clear selected?"), 18, 700, storageText(), dialog));
        column->addSpacing(10);
        auto *text = storageLabel(message, 14, 400, storageText(), dialog);
        text->setObjectName(QStringLiteral("ClearMessage"));
        text->setWordWrap(true);
        column->addWidget(text);
        column->addSpacing(14);
        auto *actions = new QHBoxLayout();
        actions->addStretch(1);
        // Makes either button; `clear` tells them apart. Both close the dialog's route first, and
        // then the confirming one goes on to clearSelected() if the screen still exists.
        const auto action = [dialog](const QString &label, const QString &colour, bool clear,
                                     QPointer<ManageStorageScreen> screen) {
            auto *button = new TapArea([dialog, clear, screen] {
                if (NavRoute *route = NavRoute::of(dialog)) {
                    route->close();
                }
                if (clear && screen) {
                    screen->clearSelected();
                }
            });
            button->setObjectName(clear ? QStringLiteral("ConfirmClear")
                                        : QStringLiteral("CancelClear"));
            auto *line = new QHBoxLayout(button);
            line->setContentsMargins(14, 8, 14, 8);
            line->addWidget(storageLabel(label, 14, 600, colour, button));
            return button;
        };
        actions->addWidget(action(QStringLiteral("Cancel"), storageText(), false, self));
        actions->addWidget(action(QStringLiteral("Clear"), QStringLiteral("#E53935"), true, self));
        column->addLayout(actions);
        return dialog;
    });
}

// Clears the folders of the selected categories. m_clearing turns away a second call until the
// first has answered, and the rebuild() right after it is set dims the button and shows
// "Clearing...".
void ManageStorageScreen::clearSelected() {
    if (m_clearing) {
        return;
    }
    m_clearing = true;
    rebuild();
    // The indexes are kept beside the folders so that the answer is applied to the rows that were
    // sent, even if another row is tapped while the work runs.
    QList<int> chosen;
    QStringList folders;
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i].selected) {
            chosen << i;
            folders << m_items[i].category.folders;
        }
    }
    const QString appFolder = m_appFolder;
    const QString root = m_root;
    MediaStorage::runAsync<bool>(
        this, [appFolder, root, folders] { return MediaStorage::clear(appFolder, root, folders); },
        [this, chosen](bool done) {
            // After success the sizes are set to 0 without a new scan. After a failure they stay
            // as they were and no notice is shown. cleared() is emitted in both cases, so it tells
            // that the attempt has ended and not that it worked.
            if (done) {
                for (const int i : chosen) {
                    m_items[i].size = 0;
                    m_items[i].selected = false;
                }
            }
            m_clearing = false;
            m_selectionMode = false;
            slideBar(false);
            rebuild();
            if (done) {
                presentNotice({Notice::Kind::SnackBar,
                               QStringLiteral("Storage cleared successfully"), appPrimaryColor,
                               this});
            }
            Q_EMIT cleared();
        });
}

// start() on a stopped animation begins at the end that fits its direction, at 0 ms going forward
// and at 220 going backward, so stop and direction come first.
void ManageStorageScreen::slideBar(bool in) {
    m_barAnim->stop();
    m_barAnim->setDirection(in ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
    m_barAnim->start();
}

// The bar is in no layout, so it is placed here as the animation moves and on resize. At height
// 800 the value 0 gives y = 800, just below the edge, 0.5 gives 756 and 1 gives 712, which leaves
// a gap of 12 under the bar.
void ManageStorageScreen::placeBar() {
    const qreal shown = m_barAnim->currentValue().toReal();
    const int y = height() - qRound(shown * (kStorageBarHeight + 12));
    m_bar->setGeometry(12, y, width() - 24, kStorageBarHeight);
    m_bar->setVisible(shown > 0);
    m_bar->raise();
}

void ManageStorageScreen::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeBar();
}

// Brings the whole screen in line with the state. The headers, texts and button are kept and
// updated; the cards are made anew in the theme and selection of the moment.
void ManageStorageScreen::rebuild() {
    m_header->setVisible(!m_selectionMode);
    m_selectionHeader->setVisible(m_selectionMode);
    const int count = selectedCount();
    m_selectionTitle->setText(QString::number(count) + QStringLiteral(" selected"));
    m_selectAll->setText(count == m_items.size() ? QStringLiteral("Deselect all")
                                                 : QStringLiteral("Select all"));
    m_pages->setCurrentIndex(m_scanning ? 0 : 1);
    m_barCount->setText(selectedText());
    qint64 chosenSize = 0;
    for (const StorageItem &item : std::as_const(m_items)) {
        chosenSize += item.selected ? item.size : 0;
    }
    m_barSize->setText(MediaStorage::formatSize(chosenSize));
    const bool enabled = count > 0 && !m_clearing;
    m_clear->setEnabled(enabled);
    QPalette clearPalette = m_clear->palette();
    QColor red = HexColor(QStringLiteral("#E53935"));
    red.setAlphaF(enabled ? 1.0 : 0.4);
    clearPalette.setColor(QPalette::Window, red);
    m_clear->setPalette(clearPalette);
    m_clearLabel->setText(m_clearing ? QStringLiteral("Clearing...") : QStringLiteral("Clear"));

    // takeAt() hands the item over, so it is deleted here; the closing stretch has no widget. The
    // widgets go through deleteLater() so that one still handling an event is not destroyed under
    // it, and hide() keeps them from being seen until then.
    while (QLayoutItem *item = m_list->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    if (m_scanning) {
        return;
    }
    // Information banner.
    auto *banner = new QWidget(m_listBox);
    banner->setObjectName(QStringLiteral("StorageBanner"));
    QColor tint = HexColor(appPrimaryColor);
    tint.setAlphaF(0.1);
    // The id selector keeps the tint to the banner; without it the icon and text inside would get
    // it as well, laid over the banner's own.
    banner->setStyleSheet(
        QStringLiteral("QWidget#StorageBanner{background-color:%1;border-radius:12px;}")
            .arg(tint.name(QColor::HexArgb)));
    auto *bannerLine = new QHBoxLayout(banner);
    bannerLine->setContentsMargins(14, 12, 14, 12);
    bannerLine->addWidget(
        new MaterialIcon(QStringLiteral("info_outline"), 20, storageAccent(), banner), 0,
        Qt::AlignTop);
    auto *bannerText =
        storageLabel(QStringLiteral("Long press any category to select and clear it. "
                                    "Your chats and account stay safe."),
                     13, 500, storageText(), banner);
    bannerText->setWordWrap(true);
    bannerLine->addWidget(bannerText, 1);
    m_list->addWidget(banner);

    // Total card.
    auto *total = new SettingsCard(m_listBox);
    auto *totalLine = new QHBoxLayout(total);
    totalLine->setContentsMargins(16, 16, 16, 16);
    totalLine->setSpacing(14);
    totalLine->addWidget(storageSymbol(QStringLiteral("storage"), storageAccent(), 44, total));
    auto *totalTexts = new QVBoxLayout();
    totalTexts->addWidget(storageLabel(QStringLiteral("Total media size"), 13, 500,
                                       QStringLiteral("#797C7B"), total));
    auto *totalSize = storageLabel(totalText(), 22, 700, storageText(), total);
    totalSize->setObjectName(QStringLiteral("TotalSize"));
    totalTexts->addWidget(totalSize);
    totalLine->addLayout(totalTexts, 1);
    m_list->addWidget(total);

    // Category card.
    auto *categories = new SettingsCard(m_listBox);
    auto *rows = new QVBoxLayout(categories);
    rows->setContentsMargins(0, 4, 0, 4);
    rows->setSpacing(0);
    for (int i = 0; i < m_items.size(); ++i) {
        const StorageItem &item = m_items[i];
        if (i > 0) {
            auto *divider = new QWidget(categories);
            divider->setFixedHeight(1);
            divider->setStyleSheet(
                QStringLiteral("background-color:%1;margin-left:70px;")
                    .arg(appIsDark ? QStringLiteral("#2A343B") : QStringLiteral("#EEEEEE")));
            rows->addWidget(divider);
        }
        auto *row = new StorageRow([this, i] { toggleItem(i); },
                                   [this, i] { enterSelectionMode(i); }, item.selected, categories);
        row->setObjectName(QStringLiteral("StorageRow:") + item.category.label);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(16, 12, 16, 12);
        line->setSpacing(12);
        if (m_selectionMode) {
            // The mark has its own tap area, so it needs its own route to toggleItem(). The zero
            // timer puts the call after the tap has been handled, because the rebuild() it causes
            // discards the mark.
            line->addWidget(new StorageCheck(
                item.selected,
                [this, i] { QTimer::singleShot(0, this, [this, i] { toggleItem(i); }); }, row));
        }
        line->addWidget(storageSymbol(item.category.icon, item.category.colour,
                                      m_selectionMode ? 36 : 44, row));
        line->addWidget(
            storageLabel(item.category.label, 15, item.selected ? 700 : 500, storageText(), row),
            1);
        auto *size = storageLabel(MediaStorage::formatSize(item.size), 14, 600,
                                  QStringLiteral("#797C7B"), row);
        size->setObjectName(QStringLiteral("CategorySize"));
        line->addWidget(size);
        rows->addWidget(row);
    }
    m_list->addWidget(categories);
    m_list->addStretch(1);
}

// Draws the ground for the whole screen, list included, because the viewport and the list box do
// not fill their own.
void ManageStorageScreen::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), appIsDark ? QColor(0x1D, 0x26, 0x2C) : QColor(Qt::white));
}
