/*
 * Shows the linked devices as a list whose rows can be tapped, ticked, swiped to sign out and
 * pulled down to reload. The devices and their ticks live in HomeProvider; its changed signal
 * calls rebuild(), which picks the visible page, sets the master box and the bottom swipe and
 * makes all rows anew. DeviceRow turns mouse events into gestures and reports them to
 * LinkedDevices with its row index. The screen then changes the provider or opens another page, so
 * a change comes back to the rows through the next rebuild. Selection mode is the screen's own
 * state, so it has to be set before the provider call whose signal should show it.
 */
#include "home/devices/LinkedDevices.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "components/CustomAppBar.h"
#include "components/CustomBackButton.h"
#include "components/CustomeCheckbox.h"
#include "components/MaterialIcon.h"
#include "components/Nodata.h"
#include "components/Regular.h"
#include "components/StringCasingExtension.h"
#include "components/TapArea.h"
#include "core/async/AfterFirstFrame.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/theme/HexColor.h"
#include "core/theme/MaterialIcons.h"
#include "core/theme/ThemeNotifier.h"
#include "home/devices/LinkedFiltterBottomSheet.h"
#include "home/devices/LinkedSignOutSheet.h"
#include "home/devices/PermissionPage.h"
#include "home/devices/SwipeToConfirm.h"
#include "home/scanner/QRScannerScreen.h"
#include "linkeddevices/HomeProvider.h"
#include "state/AddCustomerProvider.h"
#include "ui/DotedDivider.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/ScreenRegistry.h"
#include "ui/Shimmer.h"
#include "ui/TranslateContextX.h"

namespace {

HomeProvider *deviceList() {
    return appContainer().read(homeProvider);
}

QString devicesTextColour() {
    return appIsDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#1D262C");
}

// The device's symbol by its system, in a round tinted box.
QWidget *deviceSymbol(const QString &deviceos, QWidget *parent) {
    // The comparison ignores case, so "iOS" matches "ios". An empty or unknown system keeps the
    // laptop and the blue set here.
    const QString os = deviceos.toLower();
    QString icon = QStringLiteral("laptop");
    QColor colour = HexColor(QStringLiteral("#3B7DD8"));
    // Each glyph reads on its tinted box in both palettes (the rows are made again on a
    // theme change).
    if (os == QLatin1String("android")) {
        icon = QStringLiteral("phone_android");
        colour = HexColor(appIsDark ? QStringLiteral("#53C28B") : QStringLiteral("#2E8B57"));
    } else if (os == QLatin1String("ios")) {
        icon = QStringLiteral("phone_iphone");
        colour = HexColor(devicesTextColour());
    }
    auto *box = new QWidget(parent);
    box->setFixedSize(40, 40);
    // The box has the symbol's colour at 14 % opacity. The name is written with HexArgb because
    // the plain form would drop the alpha and fill the box solidly.
    QColor tint = colour;
    tint.setAlphaF(0.14);
    box->setStyleSheet(
        QStringLiteral("background-color:%1;border-radius:20px;").arg(tint.name(QColor::HexArgb)));
    auto *centre = new QHBoxLayout(box);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(new MaterialIcon(icon, 24, colour, box), 0, Qt::AlignCenter);
    return box;
}

}  // namespace

// The master tick box: ticked, mixed or empty.
class SelectAllBox final : public TapArea {
public:
    SelectAllBox(std::function<void()> tap, QWidget *parent) : TapArea(std::move(tap), parent) {
        setObjectName(QStringLiteral("MasterTick"));
        setFixedSize(28, 28);
    }
    // 0 is empty, 1 mixed and 2 ticked. paintEvent() draws only what was set here; the count
    // behind it is made in rebuild().
    void setState(int state) {
        m_state = state;
        update();
    }
    int state() const { return m_state; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box(5, 5, 18, 18);
        const QColor primary = HexColor(appPrimaryColor);
        if (m_state == 0) {
            painter.setPen(QPen(HexColor(QStringLiteral("#797C7B")), 2));
            painter.drawRoundedRect(box, 3, 3);
            return;
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(primary);
        painter.drawRoundedRect(box, 3, 3);
        painter.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        if (m_state == 1) {
            painter.drawLine(QPointF(9, 14), QPointF(19, 14));
        } else {
            painter.drawPolyline(
                QPolygonF({QPointF(9, 14), QPointF(12.5, 17.5), QPointF(19, 10.5)}));
        }
    }

private:
    int m_state = 0;
};

void LinkedDevices::open() {
    appContainer()
        .read(panelNavProvider)
        ->push(pageName(), ScreenRegistry::makeNamed(
                               QStringLiteral("LinkedDevices"), [] { return new LinkedDevices(); },
                               "LinkedDevices::open"));
}

LinkedDevices::LinkedDevices(QWidget *parent) : QWidget(parent), m_pages(new QStackedWidget(this)) {
    setObjectName(QStringLiteral("LinkedDevices"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    const auto iconColour = [] {
        return HexColor(appIsDark ? QStringLiteral("#FFFFFF") : appPrimaryColor);
    };
    auto *scan = new TapArea([this] { scanQR(); });
    scan->setObjectName(QStringLiteral("LinkDeviceScan"));
    auto *scanIcon = new QHBoxLayout(scan);
    scanIcon->setContentsMargins(6, 6, 6, 6);
    scanIcon->addWidget(
        (new MaterialIcon(QStringLiteral("add"), 24, {}, scan))->followThemeColor(iconColour));
    auto *filter = new TapArea([this] { openFilter(); });
    filter->setObjectName(QStringLiteral("LinkDeviceFilter"));
    auto *filterIcon = new QHBoxLayout(filter);
    filterIcon->setContentsMargins(6, 6, 12, 6);
    filterIcon->addWidget((new MaterialIcon(QStringLiteral("filter_list"), 24, {}, filter))
                              ->followThemeColor(iconColour));
    m_scan = scan;
    m_filter = filter;
    column->addWidget(
        new CustomAppBar(new CustomBackButton(),
                         {.title = TranslateContextX::tr(this, QStringLiteral("linkedDevices")),
                          .title_center = false,
                          .actions = {scan, filter}},
                         this));

    auto *hintRow = new QHBoxLayout();
    hintRow->setContentsMargins(16, 8, 16, 4);
    m_hint = new Regular(TranslateContextX::tr(this, QStringLiteral("swipelogout")), 13,
                         {.color = QStringLiteral("#797C7B"), .start = true}, this);
    hintRow->addWidget(m_hint, 1);
    m_master = new SelectAllBox([this] { masterTapped(); }, this);
    hintRow->addWidget(m_master);
    column->addLayout(hintRow);

    // Ten grey rows while the list loads.
    auto *skeleton = new Shimmer(new QWidget(), true, m_pages);
    // The order in which the three pages are added (skeleton, list, empty) gives their indexes.
    // rebuild() and content() cast between these and Content, so the enum's values have to follow
    // the same order.
    m_pages->addWidget(skeleton);

    auto *scroll = new QScrollArea(m_pages);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    m_listBox = new QWidget();
    m_list = new QVBoxLayout(m_listBox);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(0);
    // setWidget() switches the widget's background filling on, so switching it off has to come
    // after this call.
    scroll->setWidget(m_listBox);
    // The page's own colour shows through; the scroll area would fill with the palette's.
    m_listBox->setAutoFillBackground(false);
    m_pages->addWidget(scroll);

    auto *empty = new QWidget(m_pages);
    empty->setObjectName(QStringLiteral("LinkedDevicesEmpty"));
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(
        new Nodata({.message = TranslateContextX::tr(this, QStringLiteral("linkother")),
                    .picture = QStringLiteral("assets/svg/linkdevicenew.svg"),
                    .pictureHeight = 100,
                    .pictureWidth = 160},
                   empty),
        0, Qt::AlignHCenter);
    // The dark palette's accent is black: white reads on its page.
    auto *learn =
        new Regular(TranslateContextX::tr(this, QStringLiteral("learnmore")), 14,
                    {.color = iconColour().name(), .fontWeight = 600, .start = true}, empty);
    learn->followThemeColor(iconColour);
    emptyColumn->addWidget(learn, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(2);
    m_pages->addWidget(empty);
    column->addWidget(m_pages, 1);

    // The ids are read when the swipe is confirmed, so it signs out the devices ticked at that
    // moment, not those ticked when the bar was made.
    m_bottom = new SwipeToConfirm(TranslateContextX::tr(this, QStringLiteral("swipe")), [this] {
        deviceList()->link_log_out(this, deviceList()->selectedIds());
    });
    m_bottom->setObjectName(QStringLiteral("SignOutSelected"));
    auto *bottomRow = new QHBoxLayout();
    bottomRow->setContentsMargins(16, 8, 16, 16);
    bottomRow->addWidget(m_bottom);
    column->addLayout(bottomRow);

    // Connected only here because rebuild() uses the hint, the master box, the list and the bottom
    // swipe, all created above.
    connect(deviceList(), &HomeProvider::changed, this, &LinkedDevices::rebuild);
    // Every opening starts without ticks, and the list comes again from the server.
    deviceList()->setAllSelected(false);
    // Called outright, so the first state of the page does not depend on the provider reporting a
    // change.
    rebuild();
    // The rows get their colours when they are made, so a new theme needs new rows.
    ThemeNotifier::followLater(this, [this] { rebuild(); });
    // The result is ignored: a failed load ends the opening phase too, and the page then shows
    // whatever the provider holds. m_opening is not part of the provider, so clearing it needs its
    // own rebuild().
    runAfterFirstFrame(this, [this] {
        deviceList()->getlinkeddevice(std::nullopt, this, [this](bool) {
            m_opening = false;
            rebuild();
        });
    });
}

LinkedDevices::~LinkedDevices() = default;

LinkedDevices::Content LinkedDevices::content() const {
    return Content(m_pages->currentIndex());
}

int LinkedDevices::masterState() const {
    return m_master->state();
}

QWidget *LinkedDevices::masterBox() const {
    return m_master;
}

// Makes the whole view again from the provider and m_selectionMode. Rows from before the call are
// on their way to deletion afterwards, so a row may be kept across it only by a guarded pointer.
void LinkedDevices::rebuild() {
    HomeProvider *provider = deviceList();
    const QList<LinkedDeviceDatum> &devices = provider->devices();
    // What the provider held from an earlier visit is not shown until the list came again.
    if (provider->devicesLoading() || m_opening) {
        m_pages->setCurrentIndex(int(Content::loading));
    } else {
        m_pages->setCurrentIndex(int(devices.isEmpty() ? Content::empty : Content::list));
    }
    m_hint->setVisible(!devices.isEmpty());
    m_master->setVisible(!devices.isEmpty() && m_selectionMode);
    int ticked = 0;
    for (const LinkedDeviceDatum &device : devices) {
        ticked += device.selected ? 1 : 0;
    }
    // With three devices, no tick gives 0, one or two give 1 and three give 2.
    m_master->setState(ticked == 0 || devices.isEmpty() ? 0 : (ticked == devices.size() ? 2 : 1));
    m_bottom->setVisible(ticked > 0);

    // takeAt() hands over the layout item, and deleting that does not delete its widget. The
    // widget is hidden at once, as deleteLater() waits for the event loop and the old rows would
    // otherwise stay among the new ones. It must not be deleted directly: a tick in a row can lead
    // here while that row's own handler is still running.
    while (QLayoutItem *item = m_list->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // m_rows runs parallel to the provider's devices: the same index means the same device.
    // Dividers go into the layout only.
    m_rows.clear();
    for (qsizetype i = 0; i < devices.size(); ++i) {
        if (i > 0) {
            m_list->addWidget(dotedDivider(m_listBox, {}, 70.0, 16.0));
        }
        auto *row = new DeviceRow(this, int(i), devices[i], m_selectionMode, m_listBox);
        m_list->addWidget(row);
        m_rows.append(row);
    }
    // Keeps a short list at the top. Being an item without a widget, the stretch is removed by the
    // loop above on the next rebuild.
    m_list->addStretch(1);
}

void LinkedDevices::rowTapped(int row) {
    const QList<LinkedDeviceDatum> &devices = deviceList()->devices();
    // A tap arrives through a zero timer, so the list may have become shorter since the release;
    // an index beyond its end is dropped.
    if (row < 0 || row >= devices.size()) {
        return;
    }
    appContainer()
        .read(panelNavProvider)
        ->push(PermissionPage::pageName(), new PermissionPage(devices[row]));
}

void LinkedDevices::rowLongPressed() {
    // Selection mode is unknown to the provider, so no signal follows and the rows are rebuilt
    // from here. A further long press changes nothing.
    if (!m_selectionMode) {
        m_selectionMode = true;
        rebuild();
    }
}

void LinkedDevices::rowTicked(int row, bool ticked) {
    HomeProvider *provider = deviceList();
    // Ending selection mode first, so the one rebuild already hides the boxes.
    if (!ticked) {
        // The row itself is left out because the provider still holds its old tick until
        // setSelected() below. With A and B ticked, unticking A finds B and keeps the mode;
        // unticking B then finds none and ends it.
        bool othersTicked = false;
        for (qsizetype i = 0; i < provider->devices().size(); ++i) {
            othersTicked = othersTicked || (i != row && provider->devices()[i].selected);
        }
        if (!othersTicked) {
            m_selectionMode = false;
        }
    }
    provider->setSelected(row, ticked);
}

void LinkedDevices::masterTapped() {
    HomeProvider *provider = deviceList();
    // Only a full box clears the ticks and leaves selection mode; an empty or mixed one ticks all
    // devices. The mode is changed before the provider call, so the rebuild which that sets off
    // already leaves out the tick boxes.
    if (m_master->state() == 2) {
        m_selectionMode = false;
        provider->setAllSelected(false);
        return;
    }
    provider->setAllSelected(true);
}

void LinkedDevices::rowSwiped(int row) {
    const QList<LinkedDeviceDatum> &devices = deviceList()->devices();
    // The sheet is opened with the device's id, so a device without one opens none.
    if (row < 0 || row >= devices.size() || !devices[row].id) {
        return;
    }
    // The sheet may outlast the row, since a rebuild deletes it. The guarded pointer then reads
    // null and there is nothing left to move back. value() gives null for an index outside the
    // list.
    QPointer<DeviceRow> swiped = m_rows.value(row);
    LinkedSignOutSheet::open(this, *devices[row].id, [swiped] {
        if (swiped) {
            swiped->springBack();
        }
    });
}

void LinkedDevices::scanQR() {
    QPointer<LinkedDevices> self(this);
    // A result that holds no text converts to an empty string, which handleScanned() drops.
    QRScannerScreen::push(this, Completion<QVariant>(this, [self](const QVariant &text) {
                              if (self) {
                                  self->handleScanned(text.toString());
                              }
                          }));
}

void LinkedDevices::handleScanned(const QString &text) {
    if (text.isEmpty()) {
        return;
    }
    // The device link is tried first and ends the handling when it matches. Only other texts are
    // read as a contact card, and what is neither is ignored without a message.
    if (const auto token = HomeProvider::deviceLinkToken(text)) {
        deviceList()->linkDevice(*token);
        return;
    }
    // A contact card: {name, mobile} as texts.
    const QJsonDocument card = QJsonDocument::fromJson(text.toUtf8());
    // Text that is not valid JSON gives a null document, which is no object either, so it ends
    // here as well.
    if (!card.isObject()) {
        return;
    }
    const QJsonValue name = card.object().value(QStringLiteral("name"));
    const QJsonValue mobile = card.object().value(QStringLiteral("mobile"));
    // A missing key reads as undefined and fails this test like any other type:
    // {"name":"A","mobile":123} is ignored because the number is not a text.
    if (!name.isString() || !mobile.isString()) {
        return;
    }
    appContainer().read(addCustomerProvider)->addContact(this, name.toString(), mobile.toString());
}

void LinkedDevices::refresh() {
    deviceList()->getlinkeddevice();
}

void LinkedDevices::openFilter() {
    LinkedFiltterBottomSheet::open(this);
}

void LinkedDevices::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), appIsDark ? QColor(0x1D, 0x26, 0x2C) : QColor(Qt::white));
}

// --- DeviceRow

DeviceRow::DeviceRow(LinkedDevices *screen, int row, const LinkedDeviceDatum &device,
                     bool selectionMode, QWidget *parent)
    : QWidget(parent),
      m_screen(screen),
      m_row(row),
      m_content(new QWidget(this)),
      m_longPress(new QTimer(this)) {
    // All that the row shows lies in m_content, which place() shifts by m_offset. The row itself
    // stays where the list put it and paints what the shift uncovers.
    setObjectName(QStringLiteral("DeviceRow"));
    m_content->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    m_content->setAutoFillBackground(false);
    const QString os = device.deviceos.value_or(QString());
    const QString name = device.name.value_or(QString());
    m_title = StringCasingExtension::toTitleCase(name.isEmpty() ? os : name);
    // Worked out once against the present time, so the text does not move on until the row is made
    // again.
    m_lastActive = device.date_time
                       ? HomeProvider::formatLastActive(device.date_time->toQDateTime(),
                                                        QDateTime::currentDateTime())
                       : QStringLiteral("not known");

    auto *line = new QHBoxLayout(m_content);
    line->setContentsMargins(16, 12, 16, 12);
    line->setSpacing(14);
    line->addWidget(deviceSymbol(os, m_content), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    texts->addWidget(new Regular(
        m_title, 15, {.color = devicesTextColour(), .fontWeight = 600, .lines = 1, .start = true},
        m_content));
    texts->addWidget(new Regular(QStringLiteral("Last active ") + m_lastActive, 12,
                                 {.color = QStringLiteral("#797C7B"), .start = true}, m_content));
    const QString address = device.address.value_or(QString());
    if (!address.isEmpty()) {
        texts->addWidget(new Regular(
            QStringLiteral("Address ") + address, 12,
            {.color = QStringLiteral("#797C7B"), .lines = 1, .start = true}, m_content));
    }
    line->addLayout(texts, 1);
    // The box exists only in selection mode; otherwise m_tick has to stay null, which
    // mousePressEvent() tests before it looks at the box.
    if (selectionMode) {
        const QPointer<LinkedDevices> owner(screen);
        auto *tick = new CustomeCheckbox(device.selected, QString(), [owner, row](bool value) {
            if (owner) {
                owner->rowTicked(row, value);
            }
        });
        tick->setObjectName(QStringLiteral("DeviceTick"));
        line->addWidget(tick, 0, Qt::AlignVCenter);
        m_tick = tick;
    }

    m_longPress->setSingleShot(true);
    m_longPress->setInterval(500);
    // A release, a drag and a pull each stop the timer, so it fires only for a pointer held for
    // 500 ms without one of these.
    connect(m_longPress, &QTimer::timeout, this, [this] {
        if (m_pressed && !m_dragging) {
            // Remembered so that the release which follows is not taken for a tap as well.
            m_longPressed = true;
            if (m_screen) {
                // The rows are rebuilt: this one goes.
                QTimer::singleShot(0, m_screen.data(), [screen = m_screen] {
                    if (screen) {
                        screen->rowLongPressed();
                    }
                });
            }
        }
    });
}

// m_content is placed by hand and not by a layout of the row, so the row has to report its size
// itself; the list could not tell its height otherwise.
QSize DeviceRow::sizeHint() const {
    return m_content->sizeHint();
}

void DeviceRow::resizeEvent(QResizeEvent *) {
    place();
}

// The content keeps the row's full width and is only moved. At width 400 and offset -80 it covers
// -80 to 320, clipped at the left, and leaves 320 to 400 free.
void DeviceRow::place() {
    m_content->setGeometry(m_offset, 0, width(), height());
}

void DeviceRow::springBack() {
    m_offset = 0;
    place();
    update();
}

void DeviceRow::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // The tick box takes its own clicks.
    if (m_tick != nullptr &&
        m_tick->rect().contains(m_tick->mapFrom(this, event->position().toPoint()))) {
        event->ignore();
        return;
    }
    // Each press starts as a possible tap and clears what the last gesture left behind. The move
    // handler may then turn it into a pull or a drag.
    m_pressed = true;
    m_dragging = false;
    m_pulling = false;
    m_longPressed = false;
    m_pressAt = event->position().toPoint();
    m_longPress->start();
}

void DeviceRow::mouseMoveEvent(QMouseEvent *event) {
    if (!m_pressed) {
        return;
    }
    const int dx = event->position().toPoint().x() - m_pressAt.x();
    const int dy = event->position().toPoint().y() - m_pressAt.y();
    // The first direction to pass 10 px wins until the release. A move of (-4, 12) becomes a pull,
    // (-12, 12) a drag, and (-10, 10) is still neither. Upward moves never start a pull.
    if (!m_dragging && !m_pulling && dy > 10 && std::abs(dx) <= 10) {
        m_pulling = true;
        m_longPress->stop();
    }
    if (m_pulling) {
        return;
    }
    // Once begun, a drag stays one even if the pointer returns to its start, so its release is no
    // tap. A move to the right begins one too, but the bound below holds the offset at 0.
    if (!m_dragging && std::abs(dx) > 10) {
        m_dragging = true;
        m_longPress->stop();
    }
    // At width 400, a dx of -250 is held at -200, -60 is taken as it is and 30 gives 0.
    if (m_dragging) {
        // Only towards the leading edge.
        m_offset = qBound(-width() / 2, dx, 0);
        place();
        update();
    }
}

void DeviceRow::mouseReleaseEvent(QMouseEvent *event) {
    if (!m_pressed || event->button() != Qt::LeftButton) {
        return;
    }
    m_pressed = false;
    m_longPress->stop();
    // Only the point of release counts: pulled down 120 px and back to 60, the list is not asked
    // for again.
    if (m_pulling) {
        m_pulling = false;
        // Pulled down far enough: the whole list again, without a system filter.
        if (event->position().toPoint().y() - m_pressAt.y() >= 80 && m_screen) {
            const QPointer<LinkedDevices> screen = m_screen;
            QTimer::singleShot(0, screen.data(), [screen] {
                if (screen) {
                    screen->refresh();
                }
            });
        }
        return;
    }
    if (m_dragging) {
        m_dragging = false;
        // The limit is a fifth of the width but at least 48 px: 80 at width 400, 48 at width 200.
        // Beyond it the row comes to rest at 80 px, however far it was dragged, until springBack()
        // or a rebuild.
        if (m_offset <= -qMax(48, width() / 5)) {
            m_offset = -80;
            place();
            update();
            if (m_screen) {
                m_screen->rowSwiped(m_row);
            }
        } else {
            springBack();
        }
        return;
    }
    // A tap needs a release inside the row and no long press before it.
    if (!m_longPressed && rect().contains(event->position().toPoint()) && m_screen) {
        const QPointer<LinkedDevices> screen = m_screen;
        const int row = m_row;
        // Handed on after this handler has returned. The screen and the index are copied because
        // the row itself may be deleted by then, and the timer is dropped if the screen goes
        // first.
        QTimer::singleShot(0, screen.data(), [screen, row] {
            if (screen) {
                screen->rowTapped(row);
            }
        });
    }
}

void DeviceRow::paintEvent(QPaintEvent *) {
    if (m_offset >= 0) {
        return;
    }
    // The parent paints before its children and m_content fills no background, so red outside the
    // strip would show through behind the texts. At width 400 and offset -80 the strip runs from
    // 320 to 400.
    QPainter painter(this);
    // Only the strip the content has uncovered.
    painter.fillRect(QRect(width() + m_offset, 0, -m_offset, height()),
                     HexColor(QStringLiteral("#FF0000")));
    painter.setPen(Qt::white);
    // The symbol is a character of the icon font, so that font has to be set before the text is
    // drawn.
    painter.setFont(MaterialIcons::font(24));
    painter.drawText(QRect(width() + m_offset, 0, -m_offset, height()), Qt::AlignCenter,
                     QString(MaterialIcons::codepoint(QStringLiteral("delete"))));
}
