/*
 * Edits what one linked device may do, per business and per module. The rights live in the
 * permission provider: the page loads the business list, the module catalogue and the device's
 * rights in turn, then draws chips and module blocks from them. Taps call the provider, and its
 * changed signal makes rebuild() draw the blocks anew. m_content picks the loading, editor or
 * failure page and decides whether saving is possible, while m_tab selects the business shown. The
 * access-control header floats above the scroll area and is positioned by placePinned().
 */
#include "home/devices/PermissionPage.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "components/CustomAppBar.h"
#include "components/CustomBackButton.h"
#include "components/CustomToggleSwitch.h"
#include "components/FormTextField.h"
#include "components/InputFormField.h"
#include "components/Loading.h"
#include "components/MaterialIcon.h"
#include "components/MyButton.h"
#include "components/Regular.h"
#include "components/TapArea.h"
#include "components/TextEditingController.h"
#include "components/ThemePalette.h"
#include "core/async/AfterFirstFrame.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/theme/AppFonts.h"
#include "core/theme/HexColor.h"
#include "core/theme/ThemeNotifier.h"
#include "home/SettingsCard.h"
#include "state/AddBusinesProvider.h"
#include "state/PermissionProvider.h"

namespace {

using Json = nlohmann::ordered_json;

PermissionProvider *rightsState() {
    return appContainer().read(permissionProvider);
}

AddBusinesProvider *businessState() {
    return appContainer().read(addBusinesProvider);
}

QString editorText() {
    return appIsDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#1D262C");
}

Regular *editorHeading(const QString &text, qreal size, int weight, QWidget *parent) {
    auto *heading = new Regular(
        text, size, {.color = editorText(), .fontWeight = weight, .start = true}, parent);
    heading->followThemeColor([] { return HexColor(editorText()); });
    return heading;
}

// A missing field arrives as null and gives 0, as do text and fractions: 7 stays 7, but "7"
// becomes 0. Without the type test, get() would throw on text.
qint64 wholeOf(const Json &value) {
    return value.is_number_integer() ? value.get<qint64>() : 0;
}

// Only a real JSON true counts; 1 and "true" read as off.
bool jsonTrue(const Json &value) {
    return value.is_boolean() && value.get<bool>();
}

// On for the page when the module row is on and the map entry is, as a map or a flag.
bool subModuleSelected(const Json &row, qint64 subModuleId) {
    // The module's own status comes first, so a module that is off makes its sub-modules read as
    // unticked, whatever the map holds. The contains() test must precede the subscript, because
    // reading a missing key of a const object is undefined.
    if (!jsonTrue(row.value("status", Json())) || !row.contains("permission") ||
        !row["permission"].is_object()) {
        return false;
    }
    const Json &permission = row["permission"];
    // The map is keyed by the id as decimal text, so sub-module 12 is looked up as "12".
    const auto entry = permission.find(std::to_string(subModuleId));
    if (entry == permission.end()) {
        return false;
    }
    // In the map form either field is enough: status false with allow true still reads as on.
    if (entry->is_object()) {
        return jsonTrue(entry->value("status", Json())) || jsonTrue(entry->value("allow", Json()));
    }
    return jsonTrue(*entry);
}

void paintTick(QPainter &painter, const QRectF &box, bool on) {
    painter.setRenderHint(QPainter::Antialiasing);
    if (on) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(HexColor(appPrimaryColor));
        painter.drawRoundedRect(box, 5, 5);
        painter.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // Three points around the centre make the tick. For the rows' box at (16, 14), 22 wide,
        // the centre is (27, 25) and the line runs (22, 25), (25.5, 28.5), (32, 21.5).
        const QPointF c = box.center();
        painter.drawPolyline(
            QPolygonF({c + QPointF(-5, 0), c + QPointF(-1.5, 3.5), c + QPointF(5, -3.5)}));
    } else {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(HexColor(QStringLiteral("#BDBDBD")), 1.6));
        // The inset of 0.8 is half the pen width, so the outline ends where the filled box does.
        painter.drawRoundedRect(box.adjusted(0.8, 0.8, -0.8, -0.8), 5, 5);
    }
}

// One row of a module block: "Select all" or a sub-module, 50 high, a 22 check box.
class RightsTickRow final : public TapArea {
public:
    // The state is fixed for the life of the row; a changed right appears because rebuildBlocks()
    // makes a new one. The property exposes the state, which has no getter.
    RightsTickRow(const QString &text, bool on, bool divider, bool bold, std::function<void()> tap,
                  QWidget *parent)
        : TapArea(std::move(tap), parent),
          m_text(text),
          m_on(on),
          m_divider(divider),
          m_bold(bold) {
        setFixedHeight(50);
        setProperty("checked", on);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        // 14 is (50 - 22) / 2, which centres the box in the fixed row height; the two must change
        // together.
        paintTick(painter, QRectF(16, 14, 22, 22), m_on);
        painter.setPen(HexColor(editorText()));
        painter.setFont(AppFonts::font(QStringLiteral("Manrope"), 14, m_bold ? 600 : 500));
        painter.drawText(QRect(52, 0, width() - 64, height()), Qt::AlignVCenter | Qt::AlignLeft,
                         m_text);
        if (m_divider) {
            painter.setPen(QPen(
                HexColor(appIsDark ? QStringLiteral("#2A343B") : QStringLiteral("#EEEEEE")), 1));
            painter.drawLine(QPointF(52, height() - 0.5), QPointF(width() - 12, height() - 0.5));
        }
    }

private:
    QString m_text;
    bool m_on;
    bool m_divider;
    bool m_bold;
};

// A business chip of the pinned block.
class BusinessChip final : public TapArea {
public:
    BusinessChip(const QString &label, bool chosen, std::function<void()> tap, QWidget *parent)
        : TapArea(std::move(tap), parent), m_label(label), m_chosen(chosen) {
        setFixedHeight(34);
        // Must be the font that paintEvent() uses, or the measured width would not fit the drawn
        // label.
        const QFontMetrics metrics(AppFonts::font(QStringLiteral("Manrope"), 13, 600));
        // Text width plus 32, up to 220: 100 gives 132, and from 188 on the chip stays at 220.
        // Painting needs 24 of that for margins, so only labels that hit the limit can be elided.
        setFixedWidth(qMin(220, metrics.horizontalAdvance(label) + 32));
        setProperty("chosen", chosen);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor primary = HexColor(appPrimaryColor);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (m_chosen) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(primary);
        } else {
            painter.setPen(QPen(HexColor(QStringLiteral("#BDBDBD")), 1));
            painter.setBrush(Qt::NoBrush);
        }
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        painter.setPen(m_chosen ? QColor(Qt::white) : HexColor(QStringLiteral("#797C7B")));
        painter.setFont(AppFonts::font(QStringLiteral("Manrope"), 13, 600));
        painter.drawText(rect().adjusted(12, 0, -12, 0), Qt::AlignCenter,
                         painter.fontMetrics().elidedText(m_label, Qt::ElideRight, width() - 24));
    }

private:
    QString m_label;
    bool m_chosen;
};

}  // namespace

// The order of the tests matters: a module that is off reads "Disabled" even when it has
// sub-modules. When on, 3 ticked out of 5 gives "3 of 5 allowed", and a total of 0 gives
// "Enabled".
QString PermissionPage::Section::subtitle() const {
    if (!on) {
        return QStringLiteral("Disabled");
    }
    if (total > 0) {
        return QString::number(selected) + QStringLiteral(" of ") + QString::number(total) +
               QStringLiteral(" allowed");
    }
    return QStringLiteral("Enabled");
}

// Builds the whole frame before anything is connected or loaded, as rebuild() reaches into nearly
// all of its widgets. A device without an id is handled as id 0.
PermissionPage::PermissionPage(const LinkedDeviceDatum &device, QWidget *parent)
    : QWidget(parent),
      m_deviceId(device.id.value_or(0)),
      m_name(new TextEditingController({}, this)),
      m_search(new TextEditingController({}, this)),
      m_pages(new QStackedWidget(this)) {
    setObjectName(QStringLiteral("PermissionPage"));
    const QString name = device.name.value_or(QString());
    // An absent name and an empty one are treated alike: the field then starts with the device's
    // system text, or empty if that is absent too.
    m_initialName = !name.isEmpty() ? name : device.deviceos.value_or(QString());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new CustomAppBar(
        new CustomBackButton(),
        {.title = QStringLiteral("Linked Device Permission"), .title_center = false}, this));

    auto *loading = new QWidget(m_pages);
    auto *centre = new QVBoxLayout(loading);
    centre->addWidget(new Loading(48, loading), 0, Qt::AlignCenter);
    // The order in which pages are added matters, since rebuild() selects them by index: 0
    // loading, 1 editor, 2 failure.
    m_pages->addWidget(loading);

    m_body = new QWidget(m_pages);
    m_scroll = new QScrollArea(m_body);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    // eventFilter() needs both objects: the viewport for swipes between businesses, and the body
    // because it has no layout, so the scroll area must be resized by hand.
    m_scroll->viewport()->installEventFilter(this);
    m_body->installEventFilter(this);
    auto *content = new QWidget();
    content->setAutoFillBackground(false);
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(16, 16, 16, 24);
    stack->setSpacing(0);

    // Identity card.
    m_card = new SettingsCard(content);
    auto *card = new QVBoxLayout(m_card);
    card->setContentsMargins(16, 16, 16, 16);
    auto *identity = new QHBoxLayout();
    auto *iconBox = new QWidget(m_card);
    iconBox->setFixedSize(40, 40);
    const auto iconBoxLook = [iconBox] {
        QColor tint = HexColor(appPrimaryColor);
        tint.setAlphaF(0.12);
        iconBox->setStyleSheet(QStringLiteral("background-color:%1;border-radius:10px;")
                                   .arg(tint.name(QColor::HexArgb)));
    };
    // Run once now, then handed to the notifier: rebuild() does not touch this card, so the tint
    // would otherwise keep the old accent.
    iconBoxLook();
    ThemeNotifier::follow(iconBox, iconBoxLook);
    auto *iconLine = new QHBoxLayout(iconBox);
    iconLine->setContentsMargins(0, 0, 0, 0);
    iconLine->addWidget(
        (new MaterialIcon(QStringLiteral("devices"), 22, {}, iconBox))->followThemeColor([] {
            return HexColor(appPrimaryColor);
        }),
        0, Qt::AlignCenter);
    identity->addWidget(iconBox);
    auto *identityTexts = new QVBoxLayout();
    identityTexts->setSpacing(2);
    identityTexts->addWidget(editorHeading(QStringLiteral("Identity"), 16, 700, m_card));
    identityTexts->addWidget(new Regular(QStringLiteral("Name and identify this linked device"), 12,
                                         {.color = QStringLiteral("#797C7B"), .start = true},
                                         m_card));
    identity->addLayout(identityTexts, 1);
    card->addLayout(identity);
    card->addSpacing(14);
    card->addWidget(editorHeading(QStringLiteral("Device Name"), 13, 600, m_card));
    card->addSpacing(6);
    FieldLook look;
    look.enabled = {FieldBorderStyle::Kind::Outline, HexColor(QStringLiteral("#BDBDBD")), 1, 10};
    look.focused = {FieldBorderStyle::Kind::Outline, HexColor(appPrimaryColor), 1.4, 10};
    look.textFont = AppFonts::font(QStringLiteral("Manrope"), 14, 500);
    look.textColor = HexColor(editorText());
    look.hint = QStringLiteral("Enter device name");
    look.hintFont = look.textFont;
    look.hintColor = HexColor(QStringLiteral("#9E9E9E"));
    look.padding = {12, 12, 12, 12};
    auto *nameField = new FormTextField(m_name, look, {.type = KeyboardType::Name}, m_card);
    nameField->setObjectName(QStringLiteral("DeviceNameField"));
    // Works on a copy of the current look and replaces just the two theme colours, so borders,
    // fonts and hint keep the values set above.
    ThemeNotifier::follow(nameField, [nameField] {
        FieldLook colours = nameField->look();
        colours.focused.color = HexColor(appPrimaryColor);
        colours.textColor = HexColor(editorText());
        nameField->setColours(colours);
    });
    card->addWidget(nameField);
    stack->addWidget(m_card);
    stack->addSpacing(16);

    // Where the pinned block lies while the card is in view; the block itself floats.
    m_pinnedSlot = new QWidget(content);
    // The slot keeps this much of the scrolled content free, as m_pinned is not part of its
    // layout. rebuildChips() sets the height again, depending on whether there are chips.
    m_pinnedSlot->setFixedHeight(76);
    stack->addWidget(m_pinnedSlot);

    auto *clear = new TapArea([this] { m_search->clear(); });
    clear->setObjectName(QStringLiteral("SearchClear"));
    clear->setFixedSize(28, 28);
    auto *clearIcon = new QHBoxLayout(clear);
    clearIcon->setContentsMargins(0, 0, 0, 0);
    clearIcon->addWidget(
        new MaterialIcon(QStringLiteral("close"), 18, HexColor(QStringLiteral("#797C7B")), clear));
    clear->hide();
    auto *search = new InputFormField(
        m_search, [](const QString &) {},
        new MaterialIcon(QStringLiteral("search"), 20, HexColor(QStringLiteral("#797C7B"))), clear,
        QStringLiteral("Search module or submodule"), 12);
    search->setObjectName(QStringLiteral("PermissionSearch"));
    auto *searchSlot = new QWidget(content);
    searchSlot->setFixedHeight(66);
    auto *searchLine = new QVBoxLayout(searchSlot);
    searchLine->setContentsMargins(0, 6, 0, 12);
    searchLine->addWidget(search);
    stack->addWidget(searchSlot);
    // Listening to the controller catches typed text as well as the clear icon's
    // m_search->clear(), so the field's own callback above can stay empty. Only the blocks depend
    // on the search, so the chips are not rebuilt.
    connect(m_search, &TextEditingController::changed, this, [this, clear] {
        clear->setVisible(!m_search->text().isEmpty());
        rebuildBlocks();
    });

    m_blocksBox = new QWidget(content);
    m_blocks = new QVBoxLayout(m_blocksBox);
    m_blocks->setContentsMargins(0, 0, 0, 0);
    m_blocks->setSpacing(16);
    stack->addWidget(m_blocksBox);
    stack->addStretch(1);
    m_scroll->setWidget(content);
    // setWidget() has switched the fill on, so it is turned off again to let the page's background
    // show through.
    content->setAutoFillBackground(false);

    // The pinned block: "Access Control" and the business chips.
    m_pinned = new QWidget(m_body);
    m_pinned->setObjectName(QStringLiteral("PinnedBlock"));
    // This block needs a fill of its own, because the module blocks scroll underneath it.
    m_pinned->setAutoFillBackground(true);
    const auto pinnedLook = [pinnedBlock = m_pinned] {
        QPalette pinnedPalette = pinnedBlock->palette();
        pinnedPalette.setColor(QPalette::Window,
                               appIsDark ? QColor(0x1D, 0x26, 0x2C) : QColor(Qt::white));
        pinnedBlock->setPalette(pinnedPalette);
    };
    pinnedLook();
    ThemeNotifier::follow(m_pinned, pinnedLook);
    auto *pinned = new QVBoxLayout(m_pinned);
    pinned->setContentsMargins(16, 4, 16, 4);
    pinned->setSpacing(6);
    pinned->addWidget(editorHeading(QStringLiteral("Access Control"), 16, 700, m_pinned));
    m_chipScroll = new QScrollArea(m_pinned);
    m_chipScroll->setFrameShape(QFrame::NoFrame);
    m_chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipScroll->setWidgetResizable(true);
    m_chipScroll->setFixedHeight(38);
    m_chipScroll->viewport()->setAutoFillBackground(false);
    m_chips = new QWidget();
    m_chips->setAutoFillBackground(false);
    m_chipRow = new QHBoxLayout(m_chips);
    m_chipRow->setContentsMargins(0, 2, 0, 2);
    m_chipRow->setSpacing(8);
    m_chipScroll->setWidget(m_chips);
    m_chips->setAutoFillBackground(false);
    pinned->addWidget(m_chipScroll);
    // Without this the block would stay where the last rebuild or resize put it while the card
    // scrolls away.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &PermissionPage::placePinned);
    m_pages->addWidget(m_body);

    auto *failed = new QWidget(m_pages);
    auto *failedColumn = new QVBoxLayout(failed);
    failedColumn->addStretch(1);
    failedColumn->addWidget(
        new MaterialIcon(QStringLiteral("error"), 40, HexColor(QStringLiteral("#FF5252")), failed),
        0, Qt::AlignHCenter);
    m_failure =
        new QLabel(QStringLiteral("This device's rights could not be loaded, so nothing can be "
                                  "saved for it. Open the page again to retry."),
                   failed);
    m_failure->setObjectName(QStringLiteral("RightsLoadFailed"));
    m_failure->setWordWrap(true);
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setFont(AppFonts::font(QStringLiteral("Manrope"), 14, 500));
    ThemePalette::followInk(m_failure, [] { return HexColor(editorText()); });
    failedColumn->addWidget(m_failure);
    failedColumn->addStretch(2);
    m_pages->addWidget(failed);
    column->addWidget(m_pages, 1);

    auto *saveRow = new QHBoxLayout();
    saveRow->setContentsMargins(0, 8, 0, 14);
    m_save = new MyButton(appPrimaryColor, QStringLiteral("Update Permissions"),
                          QStringLiteral("#FFFFFF"),
                          {.onclick = [this] { save(); }, .height = 40, .borderRadius = 20}, this);
    static_cast<MyButton *>(m_save)->followAccent();
    m_save->setObjectName(QStringLiteral("UpdatePermissions"));
    saveRow->addStretch(1);
    saveRow->addWidget(m_save, 8);
    saveRow->addStretch(1);
    column->addLayout(saveRow);

    // With the page as receiver, Qt drops these connections when it is destroyed. A change from
    // either provider redraws from the provider's state, not from the widget that was tapped.
    connect(rightsState(), &PermissionProvider::changed, this, &PermissionPage::rebuild);
    connect(businessState(), &AddBusinesProvider::changed, this, &PermissionPage::rebuild);
    m_name->setText(m_initialName);
    // What was read for the device edited before is not this one's.
    rightsState()->clearEditableRights();
    rebuild();
    // The chips and the blocks read the theme as they are made.
    ThemeNotifier::followLater(this, [this] { rebuild(); });
    runAfterFirstFrame(this, [this] { loadInitialData(); });
}

PermissionPage::~PermissionPage() = default;

// Up to three steps run in order: business list, module catalogue, this device's rights. The first
// two are skipped when already loaded, and their result flags are ignored, so a failure there
// still leads on to the rights. The catalogue has to come before the rights are drawn, because
// rebuildBlocks() leaves out modules it does not find there.
void PermissionPage::loadInitialData() {
    const QPointer<PermissionPage> self(this);
    // The steps are defined last one first, since each captures its successor by value. An answer
    // can outlive the page, hence the QPointer test at the start of each.
    const auto rights = [self] {
        if (!self) {
            return;
        }
        rightsState()->getSinglepermission(
            QString::number(self->m_deviceId), false, self, Completion<bool>([self](bool loaded) {
                if (!self) {
                    return;
                }
                // Only this result decides between editor and failure page. The content and the
                // tab are set before rebuild(), which reads both; the tab returns to 0 because the
                // entries it indexed have been replaced.
                self->m_content = loaded ? Content::editor : Content::failed;
                self->m_tab = 0;
                self->rebuild();
            }));
    };
    const auto catalogue = [self, rights] {
        if (!self) {
            return;
        }
        // An empty catalogue counts as not loaded, so it is requested again each time a page opens
        // while it is empty.
        if (!rightsState()->moduleCatalog().isEmpty()) {
            rights();
            return;
        }
        rightsState()->getModuleswithSubmodules(self,
                                                Completion<bool>([rights](bool) { rights(); }));
    };
    if (!businessState()->businessListModel()) {
        businessState()->MyBusineesList(this, false, {},
                                        Completion<bool>([catalogue](bool) { catalogue(); }));
        return;
    }
    catalogue();
}

// At least 1 even without rights, so that tabCount() - 1 is a valid upper bound in rebuild().
int PermissionPage::tabCount() const {
    return qMax<int>(1, int(rightsState()->editableRights().size()));
}

// The index is clamped because the rights can shrink after m_tab was set: with m_tab at 3 and two
// entries, entry 1 is used. Without rights the result is 0.
qint64 PermissionPage::currentBusinessId() const {
    const Json &rights = rightsState()->editableRights();
    if (rights.empty()) {
        return 0;
    }
    const int index = qBound(0, m_tab, int(rights.size()) - 1);
    return wholeOf(rights[std::size_t(index)].value("business_id", Json()));
}

// loadInitialData() sets the editor state only after the rights have loaded, so a failed load
// cannot lead to saving rights that were never read.
bool PermissionPage::canSave() const {
    return m_content == Content::editor;
}

// One label per rights entry and in the same order, so a label's index is its tab index. An entry
// without a usable name keeps its place as "Business" instead of being skipped.
QStringList PermissionPage::chipLabels() const {
    QStringList labels;
    for (const Json &entry : rightsState()->editableRights()) {
        const Json name = entry.value("bussiness_name", Json());
        labels << (name.is_string() && !name.get<std::string>().empty()
                       ? QString::fromStdString(name.get<std::string>())
                       : QStringLiteral("Business"));
    }
    return labels;
}

void PermissionPage::rebuild() {
    const bool listLoading = businessState()->businessListLoading();
    // A business list that is loading wins over m_content, so the loading page returns during such
    // a reload even if the editor was already showing.
    const int page =
        listLoading || m_content == Content::loading ? 0 : (m_content == Content::editor ? 1 : 2);
    m_pages->setCurrentIndex(page);
    m_save->setVisible(canSave());
    if (m_content != Content::editor) {
        return;
    }
    // Clamped first, because the chosen chip and the entry drawn below both follow m_tab.
    m_tab = qBound(0, m_tab, tabCount() - 1);
    rebuildChips();
    rebuildBlocks();
    // Comes last, since rebuildChips() can change the slot height that is read there.
    placePinned();
}

void PermissionPage::rebuildChips() {
    const QStringList labels = chipLabels();
    // The separator is a control character that keeps neighbouring labels apart, and the tab
    // number at the end makes a mere change of tab count as a difference too.
    const QString signature = labels.join(QChar(0x1F)) + QLatin1Char('|') + QString::number(m_tab);
    // 76 holds the heading and the chip row, 30 the heading alone. The heights are set before the
    // early return below, so they are right even when the chips are kept.
    m_pinnedSlot->setFixedHeight(labels.isEmpty() ? 30 : 76);
    m_pinned->setFixedHeight(m_pinnedSlot->height());
    m_chipScroll->setVisible(!labels.isEmpty());
    // Toggling a right changes neither labels nor tab, so the chips stay, along with their scroll
    // position.
    if (signature == m_chipSignature) {
        return;
    }
    m_chipSignature = signature;
    // takeAt() hands over the layout item but not its widget, so the two are released separately;
    // the stretch has no widget. hide() removes the chip from view at once, while deleteLater()
    // waits until no handler of it is running.
    while (QLayoutItem *item = m_chipRow->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    QWidget *chosen = nullptr;
    for (int i = 0; i < labels.size(); ++i) {
        // The tap is put off by one event-loop turn, because selectTab() leads back here and would
        // discard the chip that is still handling it.
        auto *chip = new BusinessChip(
            labels[i], i == m_tab,
            [this, i] { QTimer::singleShot(0, this, [this, i] { selectTab(i); }); }, m_chips);
        chip->setObjectName(QStringLiteral("BusinessChip:%1").arg(i));
        m_chipRow->addWidget(chip);
        if (i == m_tab) {
            chosen = chip;
        }
    }
    m_chipRow->addStretch(1);
    if (chosen != nullptr) {
        // Scrolling waits a turn so that the layout can place the new chips. Another rebuild may
        // delete the chip meanwhile, hence the QPointer. A margin of half the view's width brings
        // the chip towards the middle.
        QPointer<QWidget> target(chosen);
        QTimer::singleShot(0, this, [this, target] {
            if (target) {
                m_chipScroll->ensureWidgetVisible(target, m_chipScroll->width() / 2, 0);
            }
        });
    }
}

// Draws the blocks of the current business and fills m_sections alongside, so that list holds only
// what the search leaves on screen. All blocks are made anew on each call, so no pointer to a
// block, row or section may be kept across it.
void PermissionPage::rebuildBlocks() {
    m_sections.clear();
    while (QLayoutItem *item = m_blocks->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    if (m_content != Content::editor) {
        return;
    }
    PermissionProvider *rights = rightsState();
    const Json &list = rights->editableRights();
    if (!list.empty()) {
        const Json &entry = list[std::size_t(qBound(0, m_tab, int(list.size()) - 1))];
        const qint64 businessId = wholeOf(entry.value("business_id", Json()));
        // Stays null when the rights name a business that is not in the loaded list, and
        // getSubModulesOf() is then called with null.
        const MybusinessDatum *business = nullptr;
        for (const MybusinessDatum &listed : businessState()->businessList()) {
            if (listed.business_id == businessId) {
                business = &listed;
                break;
            }
        }
        QHash<qint64, const ModulewithsubListDatum *> catalogued;
        for (const ModulewithsubListDatum &module : rights->moduleCatalog()) {
            // Modules without an id cannot be matched to a rights row and are left out.
            if (module.id) {
                catalogued.insert(*module.id, &module);
            }
        }
        // Trimmed and lower-cased, so typing " Chat " finds "group chat", and spaces alone count
        // as no search.
        const QString term = m_search->text().trimmed().toLower();
        const Json modules = entry.value("module", Json::array());
        for (const Json &row : modules) {
            const qint64 moduleId = wholeOf(row.value("module_id", Json()));
            // A rights row whose module the catalogue lacks is not shown. With an empty catalogue
            // that applies to all rows, and "No results found" appears.
            if (!catalogued.contains(moduleId)) {
                continue;
            }
            Section section;
            section.moduleId = moduleId;
            const Json name = row.value("module_name", Json());
            section.name = name.is_string() && !name.get<std::string>().empty()
                               ? QString::fromStdString(name.get<std::string>())
                               : QStringLiteral("Module");
            section.on = jsonTrue(row.value("status", Json()));
            // A hit on the module name keeps all its sub-modules; otherwise only those that match
            // themselves stay. For a module "Sales" with "Orders" and "Refunds", "sal" lists both
            // and "ref" lists just "Refunds".
            const bool nameMatches = term.isEmpty() || section.name.toLower().contains(term);
            for (const ModulewithsubListDatum &sub :
                 rights->getSubModulesOf(moduleId, businessId, business)) {
                if (!sub.id) {
                    continue;
                }
                // Both counts are taken before the search test, so the subtitle describes the
                // whole module even when rows are filtered out.
                ++section.total;
                section.selected += subModuleSelected(row, *sub.id) ? 1 : 0;
                const QString subName = sub.name.value_or(QStringLiteral("Unnamed"));
                if (nameMatches || subName.toLower().contains(term)) {
                    section.visible << *sub.id;
                    section.visibleNames << subName;
                }
            }
            // Without a visible row the block is dropped, unless the search is empty or fits the
            // module's name. That exception keeps modules that have no sub-modules at all.
            if (section.visible.isEmpty() && !(term.isEmpty() || nameMatches)) {
                continue;
            }
            m_sections << section;

            // The block: header, then "Select all" and the visible rows when expanded.
            auto *block = new SettingsCard(m_blocksBox);
            block->setObjectName(QStringLiteral("ModuleBlock:%1").arg(moduleId));
            auto *blockColumn = new QVBoxLayout(block);
            blockColumn->setContentsMargins(0, 0, 0, section.expanded() ? 14 : 0);
            blockColumn->setSpacing(0);
            auto *header = new QWidget(block);
            header->setFixedHeight(68);
            auto *headerLine = new QHBoxLayout(header);
            headerLine->setContentsMargins(12, 12, 12, 12);
            headerLine->setSpacing(12);
            auto *picture = new QWidget(header);
            picture->setFixedSize(44, 44);
            QColor tint = HexColor(appPrimaryColor);
            tint.setAlphaF(0.1);
            picture->setStyleSheet(QStringLiteral("background-color:%1;border-radius:10px;")
                                       .arg(tint.name(QColor::HexArgb)));
            auto *pictureLine = new QHBoxLayout(picture);
            pictureLine->setContentsMargins(0, 0, 0, 0);
            auto *initial =
                new Regular(section.name.left(1).toUpper(), 18,
                            {.color = appPrimaryColor, .fontWeight = 700, .start = true}, picture);
            pictureLine->addWidget(initial, 0, Qt::AlignCenter);
            headerLine->addWidget(picture);
            auto *texts = new QVBoxLayout();
            texts->setSpacing(2);
            texts->addWidget(new Regular(
                section.name, 15,
                {.color = editorText(), .fontWeight = 700, .lines = 1, .start = true}, header));
            auto *subtitle =
                new Regular(section.subtitle(), 12,
                            {.color = QStringLiteral("#797C7B"), .start = true}, header);
            subtitle->setObjectName(QStringLiteral("ModuleSubtitle"));
            texts->addWidget(subtitle);
            headerLine->addLayout(texts, 1);
            CustomToggleSwitch::Params params;
            params.value = section.on;
            params.activeColor = HexColor(appPrimaryColor);
            params.inactiveColor = HexColor(QStringLiteral("#797C7B"));
            params.width = 46;
            params.height = 26;
            params.thumbWidth = 20;
            params.thumbHeight = 20;
            // Toggling can lead to a rebuild that discards this very switch, so the call waits
            // until its handler has returned; the rows below do the same. Only ids are captured,
            // because the section and the JSON row are local to this loop.
            params.onChanged = [this, moduleId](bool value) {
                QTimer::singleShot(0, this,
                                   [this, moduleId, value] { toggleModule(moduleId, value); });
            };
            auto *toggle = new CustomToggleSwitch(section.on, params, header);
            toggle->setObjectName(QStringLiteral("ModuleSwitch:%1").arg(moduleId));
            headerLine->addWidget(toggle, 0, Qt::AlignVCenter);
            blockColumn->addWidget(header);
            if (section.expanded()) {
                // Looks at the visible rows alone, the set that toggleSelectAll() acts on: if a
                // search leaves 2 of 5 and both are on, the box is ticked even with the other
                // three off.
                bool allOn = true;
                for (const qint64 id : std::as_const(section.visible)) {
                    allOn = allOn && subModuleSelected(row, id);
                }
                auto *all = new RightsTickRow(
                    QStringLiteral("Select all"), allOn, true, true,
                    [this, moduleId] {
                        QTimer::singleShot(0, this,
                                           [this, moduleId] { toggleSelectAll(moduleId); });
                    },
                    block);
                all->setObjectName(QStringLiteral("SelectAll:%1").arg(moduleId));
                blockColumn->addWidget(all);
                for (qsizetype i = 0; i < section.visible.size(); ++i) {
                    const qint64 subId = section.visible[i];
                    // The third argument is false for the last row, which leaves the bottom of the
                    // block without a divider.
                    auto *item = new RightsTickRow(
                        section.visibleNames[i], subModuleSelected(row, subId),
                        i + 1 < section.visible.size(), false,
                        [this, moduleId, subId] {
                            QTimer::singleShot(0, this, [this, moduleId, subId] {
                                toggleSubModule(moduleId, subId);
                            });
                        },
                        block);
                    item->setObjectName(QStringLiteral("SubModule:%1:%2").arg(moduleId).arg(subId));
                    blockColumn->addWidget(item);
                }
            }
            m_blocks->addWidget(block);
        }
    }
    // Reached by a search without hits as well as by rights that hold no business or no module.
    if (m_sections.isEmpty()) {
        auto *none = new Regular(QStringLiteral("No results found"), 14,
                                 {.color = QStringLiteral("#797C7B"), .start = true}, m_blocksBox);
        none->setObjectName(QStringLiteral("NoResults"));
        m_blocks->addSpacing(40);
        m_blocks->addWidget(none, 0, Qt::AlignHCenter);
    }
}

// Searches what is drawn now, so a module hidden by the search gives null. The pointer is valid
// only until the next rebuildBlocks(), which clears m_sections.
const PermissionPage::Section *PermissionPage::sectionOf(qint64 moduleId) const {
    for (const Section &section : m_sections) {
        if (section.moduleId == moduleId) {
            return &section;
        }
    }
    return nullptr;
}

// The last argument "on" addresses the module's own switch, in the place where toggleSubModule()
// passes a sub-module id.
void PermissionPage::toggleModule(qint64 moduleId, bool on) {
    rightsState()->onToggleChanged(currentBusinessId(), moduleId, on, QStringLiteral("on"));
}

// Reads the current state from the provider and sends its opposite, since the tap arrives a turn
// late and the drawn row may be out of date. Under a module that is off, a sub-module reads as
// unselected, so the tap asks for on.
void PermissionPage::toggleSubModule(qint64 moduleId, qint64 subModuleId) {
    const Json &rights = rightsState()->editableRights();
    if (rights.empty()) {
        return;
    }
    bool selected = false;
    const Json &entry = rights[std::size_t(qBound(0, m_tab, int(rights.size()) - 1))];
    for (const Json &row : entry.value("module", Json::array())) {
        if (wholeOf(row.value("module_id", Json())) == moduleId) {
            selected = subModuleSelected(row, subModuleId);
            break;
        }
    }
    rightsState()->onToggleChanged(currentBusinessId(), moduleId, !selected,
                                   QString::number(subModuleId));
}

// Turns the visible sub-modules off only if all of them are on; a mixed state of on, off, on sends
// true for all three. Those hidden by the search are not sent and keep their state here.
void PermissionPage::toggleSelectAll(qint64 moduleId) {
    const Section *section = sectionOf(moduleId);
    if (section == nullptr || section->visible.isEmpty()) {
        return;
    }
    const Json &rights = rightsState()->editableRights();
    const Json &entry = rights[std::size_t(qBound(0, m_tab, int(rights.size()) - 1))];
    bool allOn = true;
    for (const Json &row : entry.value("module", Json::array())) {
        if (wholeOf(row.value("module_id", Json())) == moduleId) {
            for (const qint64 id : section->visible) {
                allOn = allOn && subModuleSelected(row, id);
            }
            break;
        }
    }
    // The ids are copied out before the provider is called, because a rebuild set off by that call
    // clears the section they come from.
    QStringList ids;
    for (const qint64 id : section->visible) {
        ids << QString::number(id);
    }
    rightsState()->onSelectAllChanged(currentBusinessId(), moduleId, !allOn, ids);
}

// A repeated or out-of-range index is ignored, which also spares a rebuild when the chosen chip is
// tapped again.
void PermissionPage::selectTab(int index) {
    if (index == m_tab || index < 0 || index >= tabCount()) {
        return;
    }
    m_tab = index;
    // Back to where the pinned block meets the first module block.
    const int cardHeight = m_card->height() + 16;
    // Scrolls up but not down: with a card 300 high the limit is 316, its height plus the spacing
    // below it, so position 900 moves to 316 and 200 stays.
    if (m_scroll->verticalScrollBar()->value() > cardHeight) {
        m_scroll->verticalScrollBar()->setValue(cardHeight);
    }
    rebuild();
}

// The button is hidden while saving is not possible, but the method is guarded as well for other
// callers. Only the id and the name are passed, since the edited rights are already in the
// provider.
void PermissionPage::save() {
    if (!canSave()) {
        return;
    }
    rightsState()->permissionupsert(this, m_deviceId, m_name->text());
}

// Converts the slot's place in the scrolled content to body coordinates, which works because the
// scroll area fills the body. With the slot at 250, an offset of 100 puts the block at 150, and
// from 250 on it stays at 0.
void PermissionPage::placePinned() {
    const int offset = m_scroll->verticalScrollBar()->value();
    // Scrolls away with the card, then stays at the top.
    const int top = qMax(0, m_pinnedSlot->geometry().top() - offset);
    // The width of a visible scroll bar is left free, so the block does not cover it.
    m_pinned->setGeometry(0, top,
                          m_body->width() - (m_scroll->verticalScrollBar()->isVisible()
                                                 ? m_scroll->verticalScrollBar()->width()
                                                 : 0),
                          m_pinnedSlot->height());
    // The scroll area is a sibling in the same body, so the block has to be on top of it to be
    // seen.
    m_pinned->raise();
}

// Placing waits one turn, because the slot may not have its new geometry until the inner layouts
// have run.
void PermissionPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    QTimer::singleShot(0, this, &PermissionPage::placePinned);
}

bool PermissionPage::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_body && event->type() == QEvent::Resize) {
        m_scroll->setGeometry(m_body->rect());
        QTimer::singleShot(0, this, &PermissionPage::placePinned);
    }
    if (watched == m_scroll->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_dragFrom = static_cast<QMouseEvent *>(event)->position().toPoint();
            m_dragClock.start();
        } else if (event->type() == QEvent::MouseButtonRelease && m_dragClock.isValid()) {
            const int dx =
                static_cast<QMouseEvent *>(event)->position().toPoint().x() - m_dragFrom.x();
            // At least 1 ms, so a press and release within the same millisecond do not divide by
            // zero.
            const qint64 ms = qMax<qint64>(1, m_dragClock.elapsed());
            // Average horizontal speed in pixels per second: 90 pixels to the left in 200 ms is
            // -450 and opens the next business, while the same distance in 400 ms is -225 and does
            // nothing.
            const qreal velocity = dx * 1000.0 / ms;
            // Marks the gesture as finished, so a release without a press of its own is not taken
            // for a swipe.
            m_dragClock.invalidate();
            if (velocity < -300 && m_tab + 1 < tabCount()) {
                selectTab(m_tab + 1);
            } else if (velocity > 300 && m_tab > 0) {
                selectTab(m_tab - 1);
            }
        } else if (event->type() == QEvent::Resize) {
            QTimer::singleShot(0, this, &PermissionPage::placePinned);
        }
    }
    // Events are only observed and then passed on, so scrolling goes on working during a swipe.
    return QWidget::eventFilter(watched, event);
}

// Fills the whole page, since the viewport and the scrolled content have their own fill switched
// off and let this colour through.
void PermissionPage::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), appIsDark ? QColor(0x1D, 0x26, 0x2C) : QColor(Qt::white));
}
