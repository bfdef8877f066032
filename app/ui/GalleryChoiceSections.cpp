/*
 * Builds the choice, row, sheet, toggle, outline and carousel sections of a component gallery,
 * filling each with sample widgets in fixed states. addGalleryChoiceSections walks a table of
 * titles and builder functions. For each entry gallerySection makes a titled box, and the builder
 * then appends its samples to that box's column. The box names come from a separate array,
 * kChoiceSections, matched to the table by position alone, so both lists must keep the same order
 * and length. Theme colours are read while the sections are being built.
 */
#include "ui/GalleryChoiceSections.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "components/ActionTileWithIcon.h"
#include "components/AutoCompleteField.h"
#include "components/CustomToggleSwitch.h"
#include "components/CustomeCheckbox.h"
#include "components/DashedBorder.h"
#include "components/DotedContainer.h"
#include "components/DropdownTextfield.h"
#include "components/MaterialIcon.h"
#include "components/ORV_Dropdown.h"
#include "components/Regular.h"
#include "components/Semibold.h"
#include "components/Slidable.h"
#include "components/SlidableAction.h"
#include "components/StarRating.h"
#include "components/TextEditingController.h"
#include "core/container/AppGlobals.h"
#include "core/theme/HexColor.h"
#include "ui/Alertbottomsheet.h"
#include "ui/AllDropdown.h"
#include "ui/AllDropdownTrigger.h"
#include "ui/CarouselSlider.h"
#include "ui/ChildbottomsheetConfirmation.h"
#include "ui/FilePickerBottomSheet.h"
#include "ui/MultiActionBottomSheet.h"

namespace {

// White when appIsDark is set, black otherwise. The flag is read at each call, so a section title
// takes the theme in force when its section is built.
QString galleryInk() {
    return appIsDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#000000");
}

// A titled block of the gallery page.
QVBoxLayout *gallerySection(QVBoxLayout *page, QWidget *owner, const QString &name,
                            const QString &title) {
    // The object name is the fixed prefix plus the section name, so "toggles" gives
    // "gallery_toggles", and the box can be found by that name.
    auto *box = new QWidget(owner);
    box->setObjectName(QStringLiteral("gallery_") + name);
    // Constructing the layout on the box installs it there and makes the box its parentWidget().
    // addGalleryChoiceSections depends on this to recover the box from the returned column.
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(10);
    column->addWidget(new Semibold(title, 16, galleryInk(), {.start = true}, box));
    page->addWidget(box);
    return column;
}

// Shared by several samples below. The embedded page also pairs its subtitles with this list and
// selects from it by number, so reordering or shortening the list changes what those samples show.
const QList<QString> kGalleryUnits{"Kilogram", "Gram", "Litre", "Millilitre",
                                   "Piece",    "Box",  "Dozen", "Packet"};

// Identity mapping for items that are already strings. The fields are templates over the item type
// and ask for a function that turns an item into its text.
QString galleryLabel(const QString &s) {
    return s;
}

// Shows the trigger field with one value chosen, with several chosen, disabled and loading. After
// those it embeds two selection pages directly in the column, one with entries and one without.
void selectionSection(QVBoxLayout *s, QWidget *o) {
    s->addWidget(new AllDropdownTrigger(
        AllDropdownTriggerParams<QString>{.items = {"GST 0%", "GST 5%", "GST 12%", "GST 18%"},
                                          .itemLabel = galleryLabel,
                                          .selectedItem = QStringLiteral("GST 18%"),
                                          .title = "Select GST Slab",
                                          .hint = "GST Slab",
                                          .showLabel = true,
                                          .heading = "Tax"},
        o));
    // The chosen items are named by text and in a different order from the list: Gram comes last
    // here but second in kGalleryUnits.
    s->addWidget(new AllDropdownTrigger(
        AllDropdownTriggerParams<QString>{.items = kGalleryUnits,
                                          .itemLabel = galleryLabel,
                                          .selectedItems = {"Box", "Dozen", "Packet", "Gram"},
                                          .multiple = true,
                                          .isCheckbox = true,
                                          .title = "Select Category",
                                          .hint = "Select Category"},
        o));
    // Nothing is selected here, so the sample has only its hint to show, in the disabled state.
    s->addWidget(
        new AllDropdownTrigger(AllDropdownTriggerParams<QString>{.items = kGalleryUnits,
                                                                 .itemLabel = galleryLabel,
                                                                 .title = "Select Unit",
                                                                 .hint = "Select (disabled)",
                                                                 .enabled = false},
                               o));
    // The loading state is shown before any items have arrived, hence the empty list.
    s->addWidget(new AllDropdownTrigger(
        AllDropdownTriggerParams<QString>{
            .items = {}, .itemLabel = galleryLabel, .isLoading = true},
        o));
    // The page itself, as the narrow window shows it.
    AllDropdownSetup page;
    // The page takes plain labels instead of typed items with a label function. The eight
    // subtitles stand in the same order as the eight units, so "pcs" belongs to "Piece".
    page.title = QStringLiteral("Select Unit");
    page.labels = kGalleryUnits;
    page.subtitles = QStringList{"kg", "g", "l", "ml", "pcs", "box", "dz", "pkt"};
    page.multiple = true;
    // Entries are picked by number here, not by text as in the triggers above. Counted from zero
    // in kGalleryUnits, 1 is Gram and 4 is Piece.
    page.selectedEntries = {1, 4};
    auto *dropdown = new AllDropdown(page, o);
    // The page sits inside a column instead of filling a window, so its height is pinned to keep
    // it from taking whatever its size hint asks for.
    dropdown->setFixedHeight(360);
    s->addWidget(dropdown);
    // Only the title is set, which leaves the labels empty and shows the page with nothing to
    // choose.
    AllDropdownSetup empty;
    empty.title = QStringLiteral("Select Reason");
    auto *none = new AllDropdown(empty, o);
    none->setFixedHeight(220);
    s->addWidget(none);
}

// The first field starts with "Basmati" already typed, a prefix of both suggestions. The second
// starts blank, with no suggestions and the loading flag set.
void autocompleteSection(QVBoxLayout *s, QWidget *o) {
    auto *typed = new TextEditingController(QStringLiteral("Basmati"), o);
    s->addWidget(new AutoCompleteField<QString>({.label = "Product name",
                                                 .controller = typed,
                                                 .suggestions = {"Basmati Rice", "Basmati 5kg"},
                                                 .itemLabel = galleryLabel},
                                                o));
    s->addWidget(
        new AutoCompleteField<QString>({.label = "Product name (loading)",
                                        .controller = new TextEditingController(QString(), o),
                                        .itemLabel = galleryLabel,
                                        .isLoading = true},
                                       o));
}

// The samples below fill this by position. All three members are strings, so changing their order
// would still compile but would put names, numbers and ids in the wrong places.
struct GalleryParty {
    QString name, mobile, id;
};

// Covers the typed dropdown over a record, the simple dropdown with and without a value, and the
// generic dropdown in its single and multiple forms. Two of the fields are validated at once to
// bring up their messages.
void dropdownsSection(QVBoxLayout *s, QWidget *o) {
    using Field = DropdownTextfield<GalleryParty>;
    // The lambdas give the field different views of one record. For the first party the searched
    // text is "Ravi Kumar 9876543210", the option reads "9876543210  (Ravi Kumar)" and the
    // selected text is the number alone. The starting text "98" occurs in both parties' numbers.
    auto *mobile = new Field(
        {.controller = new TextEditingController(QStringLiteral("98"), o),
         .options = {{"Ravi Kumar", "9876543210", "7"}, {"Sita", "9812345678", "12"}},
         .searchText = [](const GalleryParty &p) { return p.name + " " + p.mobile; },
         .optionLabel = [](const GalleryParty &p) { return p.mobile + "  (" + p.name + ")"; },
         .selectedText = [](const GalleryParty &p) { return std::optional<QString>(p.mobile); },
         .heading = "Mobile Number",
         .hint = "10-digit Phone Number",
         .suffix = new MaterialIcon(QStringLiteral("person"), 22, HexColor(appPrimaryColor)),
         .validator = [](const QString &t) -> std::optional<QString> {
             // The message is wrapped in std::optional by hand because a string literal and
             // std::nullopt have no common type for the conditional operator, even though the
             // lambda states its return type.
             return t.size() == 10 ? std::nullopt
                                   : std::optional<QString>("Enter a 10-digit number");
         },
         .name = [](const GalleryParty &p) { return std::optional<QString>(p.name); },
         .id = [](const GalleryParty &p) { return std::optional<QString>(p.id); }},
        o);
    // Runs the validator now instead of waiting for input. "98" has two characters, not ten, so
    // the validator returns its message.
    mobile->validate();
    s->addWidget(mobile);
    // The same dropdown twice: no value first, then "Manager", which has to be spelled as it is in
    // the item list.
    s->addWidget(new CustomDropdown(std::nullopt, {"CEO", "Manager", "Developer", "Designer"}, {},
                                    QStringLiteral("Position"), o));
    s->addWidget(new CustomDropdown(QStringLiteral("Manager"),
                                    {"CEO", "Manager", "Developer", "Designer"}, {},
                                    QStringLiteral("Position"), o));
    // One decoration serves the three generic dropdowns below. Only the border colour is set, and
    // the other fields keep their defaults.
    ORVDropdownDecoration look;
    look.borderColor = QColor(0xE0, 0xE0, 0xE0);
    s->addWidget(new ORV_Dropdown<QString>(
        {.items = {"Retail", "Restaurant", "Wholesale"}, .text = galleryLabel, .decoration = look},
        o));
    s->addWidget(new ORV_Dropdown<QString>({.items = {"Retail", "Restaurant", "Wholesale"},
                                            .initialItem = QStringLiteral("Restaurant"),
                                            .text = galleryLabel,
                                            .decoration = look},
                                           o));
    auto *multi = ORV_Dropdown<QString>::multiSelect(
        {.items = {"Grocery", "Dairy", "Snacks"},
         .listValidator = [](const QList<QString> &l) -> std::optional<QString> {
             // An empty list is the failing case; one chosen item is enough to pass.
             return l.isEmpty() ? std::optional<QString>("Choose a category") : std::nullopt;
         },
         .text = galleryLabel,
         .decoration = look},
        o);
    // No item was preselected, so validating straight away meets the empty list and yields "Choose
    // a category".
    multi->validate();
    s->addWidget(multi);
}

// Makes one swipeable row with an edit and a delete action. The actions and the content are
// created without a parent and handed to the Slidable, which itself is created under o.
Slidable *galleryRow(const QString &text, QWidget *o) {
    ActionPane pane;
    pane.children = {new SlidableAction(QStringLiteral("edit"),
                                        {.backgroundColor = HexColor(QStringLiteral("#3D5CFF")),
                                         .foregroundColor = Qt::white}),
                     new SlidableAction(QStringLiteral("delete"),
                                        {.backgroundColor = HexColor(QStringLiteral("#FF3B30")),
                                         .foregroundColor = Qt::white})};
    auto *content = new QWidget();
    // A plain QWidget paints no background unless this is on, and the Window colour set below
    // would then have no effect.
    content->setAutoFillBackground(true);
    // Starting from the widget's own palette keeps its other roles, text colours included, and
    // replaces only the background.
    QPalette p = content->palette();
    p.setColor(QPalette::Window, appIsDark ? QColor(0x0B, 0x14, 0x1B) : QColor(0xF2, 0xF4, 0xF7));
    content->setPalette(p);
    auto *line = new QHBoxLayout(content);
    line->addWidget(new Regular(text, 14, {.start = true}, content));
    // The pane is moved from here, so it must not be read after this line.
    auto *row = new Slidable(content, std::move(pane), o);
    row->setFixedHeight(56);
    return row;
}

// Two identical rows, the second opened from code so that its actions can be seen without a swipe.
void swipeableSection(QVBoxLayout *s, QWidget *o) {
    s->addWidget(galleryRow(QStringLiteral("Row at rest"), o));
    Slidable *open = galleryRow(QStringLiteral("Row opened by its controller"), o);
    s->addWidget(open);
    // Stands in for a drag: a small step first, then a larger one of the same sign. The row is
    // left at -0.4.
    open->controller()->setRatio(-0.05);
    open->controller()->setRatio(-0.4);
}

// The sheets are added as ordinary child widgets of the section, so they can be seen side by side
// without being opened over the page.
void sheetsSection(QVBoxLayout *s, QWidget *o) {
    s->addWidget(new ActionTileWithIcon(
        QString(), {}, QStringLiteral("Language"),
        {.subtitle = QStringLiteral("English, Hindi"), .icon = QStringLiteral("link")}, o));
    // Departs from the first tile in several ways at once: a picture path, a red icon colour, a
    // set height, no arrow and a border.
    s->addWidget(new ActionTileWithIcon(QStringLiteral("assets/images/delete.svg"), {},
                                        QStringLiteral("Outlined, picture, no arrow"),
                                        {.iconColor = QStringLiteral("#FF0000"),
                                         .hight = 20,
                                         .showArrow = false,
                                         .showBorder = true},
                                        o));
    s->addWidget(new MultiActionBottomSheet(QStringLiteral("Do you want to remove this item?"),
                                            {ActionItem{"Yes", "", {}, "check", "#16A34A"},
                                             ActionItem{"No", "", {}, "close", "#FF0000"}},
                                            o));
    s->addWidget(new ChildbottomsheetConfirmation(QStringLiteral("Delete Product"),
                                                  QStringLiteral("This cannot be undone."), 50, 220,
                                                  nullptr, nullptr, o));
    s->addWidget(
        new Alertbottomsheet({}, QStringLiteral("Your account and data will be removed."), o));
    // The remove flag and the multi-file type are both set. The image callback is an empty
    // function, as are onFiles and onRemoveOwnPhoto, which keep their defaults.
    s->addWidget(new FilePickerBottomSheet(true, {}, {.type = FilePickerType::forMultifile}, o));
}

void togglesSection(QVBoxLayout *s, QWidget *o) {
    auto *line = new QHBoxLayout();
    line->setSpacing(16);
    line->addWidget(new CustomToggleSwitch(true, {}, o));
    line->addWidget(new CustomToggleSwitch(false, {}, o));
    // Differs from the switch before it only in its params, which set value to true and use the
    // primary colour as the active one.
    line->addWidget(new CustomToggleSwitch(
        false, {.value = true, .activeColor = HexColor(appPrimaryColor)}, o));
    // The stretch takes the spare width, so the samples keep their own size at the start of the
    // line instead of spreading across it.
    line->addStretch(1);
    s->addLayout(line);
    auto *boxes = new QHBoxLayout();
    boxes->setSpacing(16);
    boxes->addWidget(new CustomeCheckbox(true, QStringLiteral("Ticked"), {}, o));
    boxes->addWidget(new CustomeCheckbox(false, QStringLiteral("Not ticked"), {}, o));
    boxes->addWidget(new CustomeCheckbox(false, QString(), {}, o));
    boxes->addStretch(1);
    s->addLayout(boxes);
    // 3.5 falls on half a star and 1.4 does not, so the pair shows how both kinds of fraction are
    // drawn.
    s->addWidget(new StarRating(3.5, {}, o));
    s->addWidget(new StarRating(1.4, {}, o));
}

// A box drawn with the dashed border, square or rounded.
class DashedBox final : public QWidget {
public:
    // The size is fixed so that the layout cannot stretch the outline. A radius of 0 gives square
    // corners.
    DashedBox(qreal radius, QSize size, QWidget *parent) : QWidget(parent), m_radius(radius) {
        setFixedSize(size);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        DashedBorder border(DashedBorder::Side{HexColor(appPrimaryColor), 1.5});
        // Painting is clipped to the widget, so a line centred on its very edge would lose its
        // outer half. The outline is therefore inset by one pixel on each side: a box of 100 by 40
        // gets an outline of 98 by 38 starting at (1, 1).
        border.paint(p, QRectF(rect()).adjusted(1, 1, -1, -1), CornerRadii::all(m_radius));
    }

private:
    qreal m_radius;
};

// The three boxes vary both radius and size, so the dashes can be compared on short and long sides
// and round tight and wide corners.
void dashedSection(QVBoxLayout *s, QWidget *o) {
    auto *line = new QHBoxLayout();
    line->setSpacing(16);
    line->addWidget(new DashedBox(0, QSize(100, 40), o));
    line->addWidget(new DashedBox(4, QSize(105, 60), o));
    line->addWidget(new DashedBox(12, QSize(80, 80), o));
    line->addStretch(1);
    s->addLayout(line);
    s->addWidget(new DotedContainer({.icon = QStringLiteral("cloud_upload"),
                                     .title = QStringLiteral("Upload offer banner"),
                                     .subtitle = QStringLiteral("PNG or JPG, up to 2 MB"),
                                     .height = 120,
                                     .width = 300},
                                    o));
    // A lambda with an empty body is still a callable handler, so this container has a tap action
    // while its neighbours set none.
    s->addWidget(new DotedContainer({.onTap = [] {}, .width = 300}, o));
    // Created without a parent and passed to the container as its child, in place of an icon,
    // title and subtitle.
    auto *content = new Regular(QStringLiteral("Caller's content"), 14, {});
    s->addWidget(new DotedContainer({.height = 40, .child = content, .radius = 4}, o));
}

void carouselSection(QVBoxLayout *s, QWidget *o) {
    const QStringList colours{"#3D5CFF", "#16A34A", "#F59E0B"};
    CarouselOptions options;
    options.height = 160;
    // The slide count must not exceed the number of colours, because colours.at(index) needs an
    // index inside the list. The list is captured by value so that the builder stays valid if it
    // is called after this function has returned.
    s->addWidget(new CarouselSlider(
        options, 3,
        [colours](QWidget *parent, int index, int) {
            // The index counts from zero and the caption from one, so index 0 reads "Slide 1". The
            // label belongs to the parent passed to the builder.
            auto *slide = new QLabel(QStringLiteral("Slide %1").arg(index + 1), parent);
            slide->setAlignment(Qt::AlignCenter);
            slide->setStyleSheet(
                QStringLiteral(
                    "background: %1; color: white; font-size: 20px; border-radius: 12px;")
                    .arg(colours.at(index)));
            return slide;
        },
        nullptr, o));
}

// Entry n names the box of entry n in the builders table, and these names are also what
// galleryChoiceSectionNames hands out.
const char *const kChoiceSections[] = {"selection", "autocomplete", "dropdowns", "swipeable",
                                       "sheets",    "toggles",      "dashed",    "carousel"};

}  // namespace

// Writes the number of names through count without checking it, so count must point to an int. The
// returned array has static storage: it stays valid for the whole run and must not be freed.
const char *const *galleryChoiceSectionNames(int *count) {
    *count = int(std::size(kChoiceSections));
    return kChoiceSections;
}

void addGalleryChoiceSections(QVBoxLayout *page, QWidget *owner) {
    // Table order is the order on the page. To add a section, put its title and builder here and
    // its name at the same position in kChoiceSections.
    const std::pair<const char *, void (*)(QVBoxLayout *, QWidget *)> builders[] = {
        {"Selection page and trigger field", selectionSection},
        {"Autocomplete field", autocompleteSection},
        {"Dropdown fields", dropdownsSection},
        {"Swipeable rows", swipeableSection},
        {"Menu tiles and sheets", sheetsSection},
        {"Toggle, check box and rating", togglesSection},
        {"Dashed outlines", dashedSection},
        {"Slide carousel", carouselSection},
    };
    int i = 0;
    for (const auto &[title, build] : builders) {
        // The index advances once per table entry. On the fourth pass it is 3, which pairs
        // "Swipeable rows" with "swipeable". A name array shorter than the table would be read
        // past its end.
        QVBoxLayout *column = gallerySection(page, owner, QString::fromLatin1(kChoiceSections[i++]),
                                             QString::fromLatin1(title));
        // The builder receives the section's box, not the page's owner, so the samples become
        // children of the box and go when it goes.
        build(column, column->parentWidget());
    }
}
