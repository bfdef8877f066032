/*
 * Draws the point of sale's menu: rows grouped under initial letters, a search field above, a
 * letter rail on the right edge and a sign-out tile at the end. Changes of search text, business,
 * rights, theme or language lead to rebuild(), which takes the entries from groups(), cut first by
 * rights and then by search, and replaces the list when its signature differs or when forced. The
 * same pass records the letter headers that the rail scrolls to through jumpTo(). Sign-out and
 * label printer lookups finish in callbacks, which check that the screen still exists before using
 * it.
 */
#include "dashboard/PosMoreScreen.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "components/ActionTileWithIcon.h"
#include "components/CustomAppBar.h"
#include "components/CustomBackButton.h"
#include "components/SearchField.h"
#include "components/TapArea.h"
#include "components/TintedSvg.h"
#include "core/base/AppPaths.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/i18n/TranslateX.h"
#include "core/preferences/PrefUtils.h"
#include "core/theme/AppFonts.h"
#include "core/theme/MaterialIcons.h"
#include "core/theme/ThemeNotifier.h"
#include "dashboard/CommonSetting.h"
#include "dashboard/NewInvoiceTab.h"
#include "home/SignOutDialog.h"
#include "invoicesetup/InvoiceSetup.h"
#include "labels/LabelTarget.h"
#include "printerscreens/PrinterSettingsScreen.h"
#include "printing/RolePrinterResolver.h"
#include "printing/SavedPrinter.h"
#include "state/AddBusinesProvider.h"
#include "state/PermissionProvider.h"
#include "state/PosRestriction.h"
#include "ui/Dialogs.h"
#include "ui/DotedDivider.h"
#include "ui/MultiActionBottomSheet.h"
#include "ui/NavRouter.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/Responsive.h"
#include "ui/ScreenRegistry.h"
#include "ui/TranslateContextX.h"

namespace {

// Shared by the rail's fixed width and the list's right margin. The two have to match, or the rows
// would run under the rail.
constexpr int moreRailWidth = 28;

AddBusinesProvider *moreBusiness() {
    return appContainer().read(addBusinesProvider);
}

PermissionProvider *moreRights() {
    return appContainer().read(permissionProvider);
}

QString moreTextColor() {
    return appIsDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#1D262C");
}

// The glyph drawn for an entry's picture when the picture is not packaged.
QChar moreGlyphFor(const QString &asset) {
    static const QHash<QString, char16_t> glyphs{
        {QStringLiteral("businessAdd.svg"), 0xe8d1},
        {QStringLiteral("Participants.svg"), 0xe7fb},
        {QStringLiteral("productlist.svg"), 0xe146},
        {QStringLiteral("bookingCard.svg"), 0xead2},
        {QStringLiteral("barcodesvg.svg"), 0xef6b},
        {QStringLiteral("viewledger.svg"), 0xea19},
        {QStringLiteral("productcateloge.svg"), 0xe561},
        {QStringLiteral("unitimg.svg"), 0xe41c},
        {QStringLiteral("invoicesvg.svg"), 0xe8b0},
        {QStringLiteral("salereturnsvg.svg"), 0xe860},
        {QStringLiteral("purchaseinvoice.svg"), 0xe8cc},
        {QStringLiteral("salereporticon.svg"), 0xe26b},
        {QStringLiteral("stockaudit.svg"), 0xe179},
        {QStringLiteral("settingsIcon.svg"), 0xe8b8},
        {QStringLiteral("bill.svg"), 0xe873},
        {QStringLiteral("paymenticons.svg"), 0xef63},
        {QStringLiteral("printer.svg"), 0xe8ad},
        {QStringLiteral("logouticon.svg"), 0xe9ba},
    };
    // Looked up by file name alone, so the folder makes no difference: "assets/images/printer.svg"
    // finds the "printer.svg" glyph. A name that is not in the table gets the fallback code, so a
    // new entry still has a glyph to draw.
    return QChar(glyphs.value(QFileInfo(asset).fileName(), 0xe5d3));
}

// The packaged picture of an asset path written from the assets folder's parent.
QString moreAssetPath(const QString &asset) {
    // Only a leading "assets/" (7 characters) is cut: "assets/images/bill.svg" becomes
    // "images/bill.svg". A path without that prefix passes unchanged, since remove(0, 0) takes
    // nothing away.
    QString relative = asset;
    relative.remove(0, relative.startsWith(QLatin1String("assets/")) ? 7 : 0);
    return AppPaths::asset(relative);
}

// One menu row: the icon in its tinted box and the title; a tap runs the entry.
class MoreMenuRow final : public QWidget {
public:
    MoreMenuRow(const PosMoreScreen::MenuEntry &entry, QWidget *parent)
        : QWidget(parent), m_entry(entry) {
        setObjectName(QStringLiteral("MoreRow:") + entry.title);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(52);
        const QString path = moreAssetPath(entry.iconAsset);
        const qreal size = entry.iconSize.value_or(20);
        if (QFileInfo::exists(path)) {
            // Colour and pixel ratio are fixed into the image here, once per row, so a theme
            // change needs new rows; rebuild() makes them because its signature holds the theme
            // and the primary colour. When the file is missing the image stays null and
            // paintEvent() draws the glyph instead.
            m_picture = tintedSvg(path, {size, size}, iconColor(), devicePixelRatioF());
        }
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // With the row fixed at 52 high, the 36-pixel box sits at y = (52 - 36) / 2 = 8 and spans
        // x from 12 to 48.
        const QRectF box(12, (height() - 36) / 2.0, 36, 36);
        QColor tint(appPrimaryColor);
        tint.setAlphaF(0.12f);
        QPainterPath path;
        path.addRoundedRect(box, 10, 10);
        painter.fillPath(path, tint);
        const qreal size = m_entry.iconSize.value_or(20);
        if (!m_picture.isNull()) {
            // The image's size counts device pixels, and dividing by its ratio gives the logical
            // size to draw at: 40 pixels at ratio 2 fill 20 units. Drawn by raw size, the icon
            // would come out too large on dense displays.
            const QSizeF drawn = QSizeF(m_picture.size()) / m_picture.devicePixelRatio();
            painter.drawImage(
                QRectF(box.center() - QPointF(drawn.width(), drawn.height()) / 2, drawn),
                m_picture);
        } else {
            painter.setFont(MaterialIcons::font(size));
            painter.setPen(iconColor());
            painter.drawText(box, Qt::AlignCenter, QString(moreGlyphFor(m_entry.iconAsset)));
        }
        painter.setPen(QColor(moreTextColor()));
        painter.setFont(AppFonts::font(QStringLiteral("Manrope"), 14, 500));
        // The text starts at 48 + 14 = 62 and is the row's width minus 74 wide, which leaves 12
        // pixels free at the right. Longer titles are cut with an ellipsis.
        const QRectF text(box.right() + 14, 0, width() - box.right() - 26, height());
        painter.drawText(
            text, Qt::AlignVCenter | Qt::AlignLeft,
            painter.fontMetrics().elidedText(m_entry.title, Qt::ElideRight, int(text.width())));
    }
    void mouseReleaseEvent(QMouseEvent *event) override {
        // A release outside the row does nothing, so a press can be called off by dragging away.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
            m_entry.onTap) {
            // Runs a copy of the callback, so the function object stays alive until the call
            // returns even if the tap leads to this row, and m_entry with it, being destroyed.
            const auto tap = m_entry.onTap;
            tap();
        }
    }

private:
    static QColor iconColor() { return appIsDark ? QColor(Qt::white) : QColor(appPrimaryColor); }

    PosMoreScreen::MenuEntry m_entry;
    QImage m_picture;
};

// A glyph that runs an action on a click.
class MoreTapGlyph final : public TapArea {
public:
    MoreTapGlyph(QChar glyph, std::function<void()> tap) : TapArea(std::move(tap)), m_glyph(glyph) {
        setFixedSize(28, 28);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setFont(MaterialIcons::font(20));
        painter.setPen(QColor(0x79, 0x7C, 0x7B));
        painter.drawText(rect(), Qt::AlignCenter, QString(m_glyph));
    }

private:
    QChar m_glyph;
};

}  // namespace

// The A to Z and "#" rail over the list's right edge; letters with entries in colour.
class MoreLetterRail final : public QWidget {
public:
    MoreLetterRail(PosMoreScreen *screen, QWidget *parent) : QWidget(parent), m_screen(screen) {
        setObjectName(QStringLiteral("MoreLetterRail"));
        setFixedWidth(moreRailWidth);
        setCursor(Qt::PointingHandCursor);
    }
    void setColored(const QStringList &letters) {
        m_colored = letters;
        update();
    }
    const QStringList &colored() const { return m_colored; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setFont(AppFonts::font(QStringLiteral("Manrope"), 9, 600));
        const QStringList &letters = PosMoreScreen::indexLetters();
        // Splits the height into 27 equal cells, so 540 pixels give 20 per letter. jumpTo()
        // divides the height the same way; if one changed without the other, a press would land on
        // a different letter from the one drawn there.
        const qreal cell = qreal(height()) / letters.size();
        for (int i = 0; i < letters.size(); ++i) {
            painter.setPen(m_colored.contains(letters[i])
                               ? (appIsDark ? QColor(Qt::white) : QColor(appPrimaryColor))
                               : QColor(0x79, 0x7C, 0x7B));
            painter.drawText(QRectF(0, i * cell, width(), cell), Qt::AlignCenter, letters[i]);
        }
    }
    void mousePressEvent(QMouseEvent *event) override { m_screen->jumpTo(event->position().y()); }
    void mouseMoveEvent(QMouseEvent *event) override {
        // Holding the left button and dragging goes on jumping from letter to letter. The pointer
        // may leave the rail while held, so y can be negative or beyond the height; jumpTo()
        // clamps it.
        if (event->buttons() & Qt::LeftButton) {
            m_screen->jumpTo(event->position().y());
        }
    }

private:
    PosMoreScreen *m_screen;
    QStringList m_colored;
};

// --- Pure rules

const QStringList &PosMoreScreen::indexLetters() {
    // Built on the first call and kept until the program ends, which is why a reference can be
    // returned. The order, A to Z and then "#", is shared: it gives the rail its cells, jumpTo()
    // and _scrollToLetter() their index, and filterAndGroup() the order of its groups.
    static const QStringList letters = [] {
        QStringList list;
        for (char c = 'A'; c <= 'Z'; ++c) {
            list.append(QString(QLatin1Char(c)));
        }
        list.append(QStringLiteral("#"));
        return list;
    }();
    return letters;
}

QString PosMoreScreen::letterOf(const QString &title) {
    if (title.isEmpty()) {
        return QStringLiteral("#");
    }
    const QString first = title.left(1).toUpper();
    const QChar c = first.at(0);
    // Only plain A to Z count as letters: "tables" gives "T", while a title starting with a digit
    // or with "É" goes under "#".
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z') ? first : QStringLiteral("#");
}

QList<PosMoreScreen::Group> PosMoreScreen::filterAndGroup(const QList<MenuEntry> &entries,
                                                          const QString &search) {
    // A search of blanks alone trims to nothing and so keeps every entry, as an empty one does.
    const QString wanted = search.trimmed().toLower();
    QList<MenuEntry> kept;
    for (const MenuEntry &entry : entries) {
        if (wanted.isEmpty() || entry.title.toLower().contains(wanted)) {
            kept.append(entry);
        }
    }
    // Stable, so entries whose titles differ only in case, or not at all, keep the order
    // _buildEntries() gave them. Grouping appends in this order, which leaves each letter's
    // entries already sorted.
    std::stable_sort(kept.begin(), kept.end(), [](const MenuEntry &a, const MenuEntry &b) {
        return a.title.toLower() < b.title.toLower();
    });
    QHash<QString, QList<MenuEntry>> byLetter;
    for (const MenuEntry &entry : std::as_const(kept)) {
        byLetter[letterOf(entry.title)].append(entry);
    }
    QList<Group> groups;
    // Walks the fixed letter order because a QHash has none of its own, and skips letters without
    // entries. For example, searching " Return " among "Tables", "Sale Return Reports" and
    // "Purchase Return Reports" gives two groups, P and then S, with one entry each.
    for (const QString &letter : indexLetters()) {
        const auto it = byLetter.constFind(letter);
        if (it != byLetter.constEnd()) {
            groups.append({letter, *it});
        }
    }
    return groups;
}

// --- The screen

PosMoreScreen::PosMoreScreen(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PosMoreScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(
        new CustomAppBar(new CustomBackButton(), {.title = QStringLiteral("More")}, this));

    auto *clear = new MoreTapGlyph(QChar(char16_t(0xe5cd)), [this] { m_searchController.clear(); });
    clear->setObjectName(QStringLiteral("MoreSearchClear"));
    m_clear = clear;
    auto *search = new SearchField(&m_searchController,
                                   {.bgcolor = QStringLiteral("#858597"),
                                    .hintcolor = QStringLiteral("#797C7B"),
                                    .hinttext = QStringLiteral("Search Menu....."),
                                    .leftpadding = 8,
                                    .textcolor = moreTextColor(),
                                    .suffix = clear},
                                   this);
    search->setObjectName(QStringLiteral("MoreSearch"));
    auto *searchRow = new QVBoxLayout();
    searchRow->setContentsMargins(12, 8, 12, 8);
    searchRow->addWidget(search);
    column->addLayout(searchRow);
    connect(&m_searchController, &TextEditingController::changed, this, [this] {
        // Rebuilds only when the text really differs from the one last used, so a changed signal
        // that brings no new text costs nothing.
        if (m_searchController.text() != m_searchText) {
            m_searchText = m_searchController.text();
            rebuild();
        }
    });

    m_listArea = new QWidget(this);
    auto *overlay = new QGridLayout(m_listArea);
    overlay->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(m_listArea);
    m_scroll->setObjectName(QStringLiteral("MoreScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The rail takes the right edge; the wheel and the rail scroll the list.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Neither the viewport nor, after rebuild(), the inner widget fills its own background, so the
    // ground painted by paintEvent() shows through in both themes.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_rail = new MoreLetterRail(this, m_listArea);
    // The rail lies over the list's right edge, which the list leaves free.
    overlay->addWidget(m_scroll, 0, 0);
    overlay->addWidget(m_rail, 0, 0, Qt::AlignRight);
    column->addWidget(m_listArea, 1);

    // One animation serves all jumps. _scrollToLetter() stops it and starts it again from the
    // bar's present value, so a quick drag along the rail moves on from where the list is. The
    // hidden scroll bar still holds the position.
    m_scrollAnimation = new QVariantAnimation(this);
    m_scrollAnimation->setDuration(150);
    connect(
        m_scrollAnimation, &QVariantAnimation::valueChanged, this,
        [this](const QVariant &value) { m_scroll->verticalScrollBar()->setValue(value.toInt()); });

    // Business and rights both decide which entries are visible. rebuild() ignores a signal that
    // leaves its signature as it was, which keeps the rows and the scroll position.
    connect(moreBusiness(), &AddBusinesProvider::changed, this, [this] { rebuild(); });
    connect(moreRights(), &PermissionProvider::changed, this, [this] { rebuild(); });
    // The rows are drawn in the theme's ink when built; the signature holds the theme.
    ThemeNotifier::follow(this, [this] { rebuild(); });
    // Comes last because rebuild() uses m_clear, m_scroll, m_scrollAnimation and m_rail, which
    // must all exist by then.
    rebuild(true);
}

PosMoreScreen::~PosMoreScreen() = default;

QWidget *PosMoreScreen::rail() const {
    return m_rail;
}

QStringList PosMoreScreen::coloredLetters() const {
    return m_rail->colored();
}

// Null for a letter that has no group in the present list. The headers belong to the list's inner
// widget and are replaced with it at the next rebuild, so a caller should not hold on to one.
QWidget *PosMoreScreen::letterHeader(const QString &letter) const {
    return m_letterKeys.value(letter).data();
}

// Decides by the entry's id. An id that is no whole number, such as the empty one of the stock
// audit, is shown without a rights check. For a numeric id like "11", while rights are not loaded,
// the owner sees the entry and staff do not; afterwards posrestriction::can() decides. Staff
// therefore see numbered entries appear once the rights arrive, through the provider's changed
// signal.
bool PosMoreScreen::_isSubModuleVisible(const QString &id) const {
    bool whole = false;
    id.toLongLong(&whole);
    if (!whole) {
        return true;
    }
    AddBusinesProvider *business = moreBusiness();
    if (!moreRights()->rightsLoaded()) {
        return !business->isStaff();
    }
    return posrestriction::can(*moreRights(), *business, business->isStaff(), id);
}

QList<PosMoreScreen::MenuEntry> PosMoreScreen::_buildEntries() {
    const auto tr = [this](const char *key) {
        return TranslateContextX::tr(this, QString::fromLatin1(key));
    };
    // Each tap makes its screen then, through the registry's rights check.
    const auto push = [this](const QString &page, std::function<QWidget *()> make) {
        return [this, page, make = std::move(make)] { openPage(page, make()); };
    };
    // Copies the key into the returned function, so the local keys below may go out of scope while
    // the rows keep their own.
    const auto screen = [](auto key) {
        return [key]() -> QWidget * { return ScreenRegistry::make(key, "PosMoreScreen"); };
    };
    // For screens built directly with new instead of from a ScreenKey. The name is kept as a bare
    // pointer until the tap, so callers must pass a string literal or something else that lives as
    // long.
    const auto named = [](const char *name, std::function<QWidget *()> build) {
        return [name, build = std::move(build)]() -> QWidget * {
            return ScreenRegistry::makeNamed(QString::fromLatin1(name), build, "PosMoreScreen");
        };
    };
    ScreenKey::InvoiceRegistrer businessEdit;
    businessEdit.business = moreBusiness()->selectedBusiness();
    businessEdit.pageName = PageName::BusinessEdit;
    ScreenKey::PartyListScreen contacts;
    contacts.showContacts = true;
    ScreenKey::InvoiceProductList stickers;
    stickers.business = moreBusiness()->selectedBusiness();
    stickers.mode = ScreenKey::InvoiceProductList::Mode::GenerateBarcode;
    const auto report = [screen](ScreenKey::ReportPage::Kind kind) {
        return screen(ScreenKey::ReportPage{kind});
    };
    // The id drives the rights check, so entries sharing one, like the two printer entries with
    // "21", show or hide together. A nullopt icon size means 20 in MoreMenuRow. The order written
    // here matters only between equal titles, since filterAndGroup() sorts the rest.
    QList<MenuEntry> entries{
        {"11", tr("businessedit"), "assets/svg/businessAdd.svg",
         push("InvoiceRegistrer", screen(businessEdit)), std::nullopt, "InvoiceRegistrer"},
        {"12", tr("createparty"), "assets/svg/Participants.svg",
         push("PartyListScreen", screen(contacts)), std::nullopt, "PartyListScreen"},
        {"13", tr("addproduct"), "assets/svg/productlist.svg", [this] { openProductForm(); },
         std::nullopt, "name"},
        {"34", "Tables", "assets/svg/bookingCard.svg",
         push("RestroTableAdd", screen(ScreenKey::RestroTableAdd{})), std::nullopt,
         "RestroTableAdd"},
        {"14", tr("genbar"), "assets/svg/barcodesvg.svg",
         push("InvoiceProductList", screen(stickers)), std::nullopt, "InvoiceProductList"},
        {"15", tr("view_ledger"), "assets/svg/viewledger.svg",
         push("InvoiceProductList", screen(ScreenKey::PartyListScreen{})), 16,
         "InvoiceProductList"},
        {"36", tr("Productcatalogue"), "assets/svg/productcateloge.svg",
         push("FoodCategoryAdd", screen(ScreenKey::FoodCategoryAdd{})), std::nullopt,
         "FoodCategoryAdd"},
        {"9", tr("Unit"), "assets/svg/unitimg.svg", push("UnitList", screen(ScreenKey::UnitList{})),
         std::nullopt, "UnitList"},
        {"16", tr("saleinvoice"), "assets/svg/invoicesvg.svg",
         push("PageName.NewInvoiceTab", screen(ScreenKey::NewInvoiceTab{false, true})), 22,
         "PageName.NewInvoiceTab"},
        {"17", tr("salereturn"), "assets/svg/salereturnsvg.svg",
         push("PageName.SaleReturnCreateBill", screen(ScreenKey::SaleReturnCreateBill{})), 22,
         "PageName.SaleReturnCreateBill"},
        {"18", tr("purchaseinvoice"), "assets/svg/purchaseinvoice.svg",
         push("PurchaseInvoiceCreateBill", screen(ScreenKey::PurchaseInvoiceCreateBill{})), 22,
         "PurchaseInvoiceCreateBill"},
        {"38", "Sale Reports", "assets/svg/salereporticon.svg",
         push("SaleReports", report(ScreenKey::ReportPage::Kind::SaleReport)), 22, "SaleReports"},
        {"37", "Purchase Reports", "assets/svg/salereporticon.svg",
         push("PurchaseReports", report(ScreenKey::ReportPage::Kind::PurchaseReport)), 22,
         "PurchaseReports"},
        {"39", "Sale Return Reports", "assets/svg/salereporticon.svg",
         push("SaleReturnReports", report(ScreenKey::ReportPage::Kind::SaleReturnReport)), 22,
         "SaleReturnReports"},
        {"39", "Purchase Return Reports", "assets/svg/salereporticon.svg",
         push("PurchaseReturnReports", report(ScreenKey::ReportPage::Kind::PurchaseReturnReport)),
         22, "PurchaseReturnReports"},
        {"", tr("Stock Audit"), "assets/svg/stockaudit.svg",
         push("StockAudit", screen(ScreenKey::StockAudit{})), std::nullopt, "StockAudit"},
        {"41", tr("common_setting"), "assets/svg/settingsIcon.svg",
         push("CommonSetting", named("CommonSetting", [] { return new CommonSetting(); })),
         std::nullopt, "CommonSetting"},
        {"33", tr("invoicebill"), "assets/images/bill.svg",
         push("InvoiceSetup", named("InvoiceSetup", [] { return new InvoiceSetup(); })),
         std::nullopt, "InvoiceSetup"},
        {"20", "Payment Collection", "assets/images/paymenticons.svg",
         push("PAYMENT_COLLECTION", screen(ScreenKey::PaymentCollection{})), 25,
         "PAYMENT_COLLECTION"},
        {"21", tr("printersetting"), "assets/images/printer.svg",
         push("PrinterSettingsScreen",
              named("PrinterSettingsScreen", [] { return new PrinterSettingsScreen(); })),
         std::nullopt, "PrinterSettingsScreen"},
        {"21", "Label printer", "assets/images/printer.svg",
         [this] {
             // Read when the row is tapped, so the key carries the business selected at that
             // moment. No selection, or a business without a business_id, gives 0.
             const std::optional<MybusinessDatum> &selected = moreBusiness()->selectedBusiness();
             ScreenKey::LabelPrinterListScreen key;
             // Label settings are kept under the business_id, as sticker printing reads them.
             key.businessId = selected ? selected->business_id.value_or(0) : 0;
             // The pushed list screen may call resolve after this menu has been destroyed. The
             // guarded pointer turns that call into an empty result, so the caller still gets its
             // answer.
             QPointer<PosMoreScreen> self(this);
             key.resolve = [self](bool forceAsk, Completion<std::optional<MoreLabelTarget>> done) {
                 if (self) {
                     self->_resolveLabelTarget(forceAsk, std::move(done));
                 } else {
                     done(std::nullopt);
                 }
             };
             openPage(QStringLiteral("LabelPrinterListScreen"),
                      ScreenRegistry::make(key, "PosMoreScreen"));
         },
         std::nullopt, "LabelPrinterListScreen"},
    };
    return entries;
}

QList<PosMoreScreen::Group> PosMoreScreen::groups() {
    QList<MenuEntry> visible;
    // Rights are applied before the search, so a hidden entry cannot be found by typing its title.
    for (MenuEntry &entry : _buildEntries()) {
        if (_isSubModuleVisible(entry.id)) {
            visible.append(std::move(entry));
        }
    }
    return filterAndGroup(visible, m_searchText);
}

// Hands over the target to print labels on, in three steps: the one kept from an earlier call
// unless forceAsk is set, else the printer found for the "label" role, else nothing. Each branch
// here that ends without a target calls done with nullopt, so a waiting caller is released. A
// forced ask that comes to nothing leaves the earlier m_labelTarget in place for later calls.
void PosMoreScreen::_resolveLabelTarget(bool forceAsk,
                                        Completion<std::optional<MoreLabelTarget>> done) {
    if (m_labelTarget && !forceAsk) {
        done(m_labelTarget);
        return;
    }
    QPointer<PosMoreScreen> self(this);
    RolePrinterResolver::resolveRolePrinter(
        this, QStringLiteral("label"), QStringLiteral("Label"), forceAsk,
        [self, done](const std::optional<SavedPrinter> &printer) {
            // The screen is checked after each asynchronous step, here and once the target is
            // built, because it may be closed while the printer is being chosen or prepared.
            if (!printer || !self) {
                done(std::nullopt);
                return;
            }
            LabelTarget::forPrinter(
                *printer, [self, done](const std::optional<LabelTarget> &built) {
                    if (!built || !self) {
                        done(std::nullopt);
                        return;
                    }
                    // Copied so that the send function owns its target: the optional behind the
                    // reference need not outlive this callback, while the kept target is used for
                    // later prints.
                    const LabelTarget target = *built;
                    MoreLabelTarget kept{target.name,
                                         [target](const QByteArray &bytes, Completion<bool> sent) {
                                             target.send(bytes, std::move(sent));
                                         }};
                    self->m_labelTarget = kept;
                    done(kept);
                });
        });
}

void PosMoreScreen::openPage(const QString &pageName, QWidget *screen) {
    NavRouter::push(false, pageName, screen, this);
}

// The product form opens only for a selected business that has category mappings. With no
// business, or with none mapped, a sheet asks first: "Yes" leads to the category screen, "No" has
// no action of its own. The sheet's callback guards against this screen having gone in the
// meantime.
void PosMoreScreen::openProductForm() {
    const std::optional<MybusinessDatum> &selected = moreBusiness()->selectedBusiness();
    if (selected && !selected->category_mappings.isEmpty()) {
        openPage(QStringLiteral("name"),
                 ScreenRegistry::make(ScreenKey::PeekBottomSheet{}, "PosMoreScreen add product"));
        return;
    }
    QPointer<PosMoreScreen> self(this);
    auto *alert = new MultiActionBottomSheet(
        TranslateX::tr(QStringLiteral("businessmapalert")),
        {ActionItem{QStringLiteral("Yes"), QString(),
                    [self] {
                        if (self) {
                            self->openPage(QStringLiteral("ServiceCategory"),
                                           ScreenRegistry::make(ScreenKey::ServiceCategory{},
                                                                "PosMoreScreen category alert"));
                        }
                    },
                    QStringLiteral("check"), QStringLiteral("#16A34A")},
         ActionItem{QStringLiteral("No"),
                    QString(),
                    {},
                    QStringLiteral("close"),
                    QStringLiteral("#FF0000")}});
    alert->setObjectName(QStringLiteral("MoreCategoryAlert"));
    childbottomsheet(this, alert);
}

void PosMoreScreen::openSignOutSheet() {
    auto *dialog = new SignOutDialog(
        {QStringLiteral("MoreLogoutDialog"), QStringLiteral("MoreLogout")}, {}, false,
        [self = QPointer<PosMoreScreen>(this)](bool signedOut, SignOutDialog *shown) {
            // Only a sign-out that happened leaves the businesses behind; after a refusal
            // the user is still signed in on this business.
            const bool sessionGone = PrefUtils::getToken().value_or(QString()).isEmpty();
            // Goes on if either sign holds: the dialog reports a sign-out, or no token is left. So
            // a false result with an empty stored token still counts as signed out, and only a
            // false result with a token present stops here.
            if (!signedOut && !sessionGone) {
                return;
            }
            // These steps work on shared state and do not need this screen, so they run even when
            // it has already been destroyed; only the rebuild below depends on self.
            moreBusiness()->forgetBusinessList();
            appContainer().read(panelNavProvider)->setCurrentIndex(0);
            SignOutDialog::resetWhenSignedOut(signedOut, shown);
            if (self) {
                self->rebuild(true);
            }
        },
        nullptr);
    dialog->setFixedHeight(260);
    childPopup(this, dialog, Responsive::isMobile(this));
}

void PosMoreScreen::rebuild(bool force) {
    // Computes the groups on each call, even when the rows are then kept, because the signature is
    // made from their titles. Rows are replaced when search text, theme, primary colour or the
    // list of titles differs from the last build; force skips that comparison.
    const QList<Group> shown = groups();
    QString signature =
        m_searchText + QLatin1Char('\n') + QString::number(int(appIsDark)) + appPrimaryColor;
    for (const Group &group : shown) {
        for (const MenuEntry &entry : group.entries) {
            signature += QLatin1Char('\n') + entry.title;
        }
    }
    m_clear->setVisible(!m_searchText.isEmpty());
    if (!force && signature == m_signature) {
        return;
    }
    m_signature = signature;

    auto *inner = new QWidget();
    auto *rows = new QVBoxLayout(inner);
    rows->setContentsMargins(0, 0, moreRailWidth, 24);
    rows->setSpacing(0);
    // The recorded headers belong to the list about to be replaced. Without clearing, a letter
    // that has lost its entries could still lead the rail to a header of the old list.
    m_letterKeys.clear();
    QStringList colored;
    if (shown.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("No menu items found"), inner);
        none->setObjectName(QStringLiteral("MoreNoItems"));
        none->setAlignment(Qt::AlignCenter);
        none->setFont(AppFonts::font(QStringLiteral("Manrope"), 12, 400));
        none->setStyleSheet(QStringLiteral("color:") + moreTextColor() +
                            QStringLiteral(";padding:24px 0;"));
        rows->addWidget(none);
    }
    for (const Group &group : shown) {
        colored.append(group.letter);
        auto *header = new QLabel(group.letter, inner);
        header->setObjectName(QStringLiteral("MoreHeader:") + group.letter);
        header->setFont(AppFonts::font(QStringLiteral("Manrope"), 16, 600));
        header->setStyleSheet(QStringLiteral("color:") + moreTextColor() +
                              QStringLiteral(";padding:10px 12px 4px 12px;"));
        m_letterKeys.insert(group.letter, header);
        rows->addWidget(header);
        for (qsizetype i = 0; i < group.entries.size(); ++i) {
            // Dividers go between rows only: three entries get two, and a single entry gets none.
            // The divider before the sign-out tile is added apart, after all groups.
            if (i > 0) {
                rows->addWidget(dotedDivider(inner, {}, 60.0, 10.0));
            }
            rows->addWidget(new MoreMenuRow(group.entries[i], inner));
        }
    }
    rows->addWidget(dotedDivider(inner, {}, 10.0, 10.0));
    // Stands outside the groups, so neither rights nor search can hide it; it is there even below
    // "No menu items found".
    auto *signOut = new ActionTileWithIcon(
        QStringLiteral("images/logouticon.svg"), [this] { openSignOutSheet(); },
        TranslateContextX::tr(this, QStringLiteral("logout")),
        {.icon = QStringLiteral("exit_to_app"),
         .hight = 20,
         .showArrow = false,
         .showBorder = false},
        inner);
    signOut->setObjectName(QStringLiteral("MoreSignOut"));
    auto *signOutRow = new QVBoxLayout();
    signOutRow->setContentsMargins(12, 4, 12, 0);
    signOutRow->addWidget(signOut);
    rows->addLayout(signOutRow);
    rows->addStretch(1);
    // A running animation aims at an offset in the old list and would go on moving the new one.
    m_scrollAnimation->stop();
    // Taken out first because setWidget() deletes the widget it replaces on the spot. A rebuild
    // can be set off from a click inside the old rows, so the old widget is hidden and left to
    // deleteLater(), which waits for the event loop.
    QWidget *old = m_scroll->takeWidget();
    m_scroll->setWidget(inner);
    // Has to follow setWidget(), which switches automatic background filling on for the widget it
    // receives.
    inner->setAutoFillBackground(false);
    if (old != nullptr) {
        old->hide();
        old->deleteLater();
    }
    m_inner = inner;
    m_rail->setColored(colored);
}

// Turns a height on the rail into a letter index. On a rail 540 high, y = 330 gives 330 / 540 * 27
// = 16.5, cut to 16, which is Q. A y above the rail gives A, one below it gives "#", and qMax()
// keeps a rail of no height from dividing by zero.
void PosMoreScreen::jumpTo(qreal y) {
    const int count = int(indexLetters().size());
    const int index = qBound(0, int(y / qMax(1, m_rail->height()) * count), count - 1);
    _scrollToLetter(index);
}

// Scrolls to the first letter at or after the index that has a header. With groups only for P and
// S, index 16 (Q) passes R and stops at S. It never looks backwards, so a press below the last
// group returns false and leaves the list where it is.
bool PosMoreScreen::_scrollToLetter(int index) {
    const QStringList &letters = indexLetters();
    for (int i = qMax(0, index); i < letters.size(); ++i) {
        QWidget *header = m_letterKeys.value(letters[i]).data();
        if (header == nullptr) {
            continue;
        }
        QScrollBar *bar = m_scroll->verticalScrollBar();
        m_scrollAnimation->stop();
        m_scrollAnimation->setStartValue(bar->value());
        // The header's y is measured inside the scrolled widget, so it is also the scroll value
        // that brings the header to the top. Near the end of the list it is capped at the bar's
        // maximum, and the header then stops lower down.
        m_scrollAnimation->setEndValue(qMin(header->y(), bar->maximum()));
        m_scrollAnimation->start();
        return true;
    }
    return false;
}

void PosMoreScreen::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // Forced because the sign-out label is not part of the signature. With a search that
        // leaves only untranslated titles such as "Tables", the signature would stay the same and
        // that label would keep the old language.
        rebuild(true);
    }
}

void PosMoreScreen::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), appIsDark ? QColor(0x1D, 0x26, 0x2C) : QColor(Qt::white));
}
