/*
 * Fills a scrollable page with sample instances of the shared widgets, grouped in titled blocks.
 * rebuild() makes a fresh content widget, then walks a table of builder functions, wrapping a
 * Section around a new block for each one and letting the function add its samples. The palette
 * comes from the global appIsDark, read while the samples are being constructed, so switching it
 * means throwing the content away and running rebuild() again. The constructor sets up the scroll
 * area first, because rebuild() takes the old content out of it and puts the new one in.
 */
#include "ui/ComponentGallery.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

#include "components/AppBarTitle.h"
#include "components/AppHorizontalAnimation.h"
#include "components/AppStaggerAnimation.h"
#include "components/Circularimage.h"
#include "components/CustomBackButton.h"
#include "components/DecimalInputFormatter.h"
#include "components/DotsLoadingIndicator.h"
#include "components/ElevetedButtonGradient.h"
#include "components/FirstLetterCapitalFormatter.h"
#include "components/HeadingTextFormField.h"
#include "components/InputFormField.h"
#include "components/Inputtextwithlabeltext.h"
#include "components/InvoiceButtonTheme.h"
#include "components/InvoiceCustomAppBar.h"
#include "components/Loading.h"
#include "components/MaterialIcon.h"
#include "components/MonoRopeText.h"
#include "components/MyButton.h"
#include "components/Nodata.h"
#include "components/PopinsTextThin.h"
#include "components/PoppinsText.h"
#include "components/Profiletext.h"
#include "components/Regular.h"
#include "components/RoundedConatiner.h"
#include "components/Roundedimage.h"
#include "components/Roundedsvgimg.h"
#include "components/SearchField.h"
#include "components/Semibold.h"
#include "components/StringCasingExtension.h"
#include "components/TextEditingController.h"
#include "components/TextFormFieldLogin.h"
#include "components/TextFormFieldUnderline.h"
#include "components/UpperCaseTextFormatter.h"
#include "core/base/AppPaths.h"
#include "core/container/AppGlobals.h"
#include "core/theme/HexColor.h"
#include "ui/GalleryChoiceSections.h"

namespace {

// Gives the text colour as a hex string, the form the text components take. The string does not
// follow a later change of appIsDark; rebuild() has to ask for it again.
QString ink() {
    return appIsDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#000000");
}

// Used both for the content's palette and in paintEvent(), so the content and the area around it
// keep one colour. Change it here rather than in either place.
QColor surface() {
    return appIsDark ? QColor(0x1D, 0x26, 0x2C) : QColor(Qt::white);
}

// One titled block of the page.
class Section {
public:
    // Only two raw pointers are held here: the box belongs to owner and the column to the box. A
    // Section can therefore be a short-lived local, and its block stays on the page after it is
    // gone. m_box must stay declared before m_column, whose initialiser uses it.
    Section(QVBoxLayout *page, const QString &name, const QString &title, QWidget *owner)
        : m_box(new QWidget(owner)), m_column(new QVBoxLayout(m_box)) {
        // The key "text" becomes "gallery_text", a name by which the block can be looked up among
        // the content's children.
        m_box->setObjectName(QStringLiteral("gallery_") + name);
        m_column->setContentsMargins(16, 12, 16, 12);
        m_column->setSpacing(10);
        m_column->addWidget(new Semibold(title, 16, ink(), {.start = true}, m_box));
        page->addWidget(m_box);
    }

    // Parent for the samples of this block, so that deleting the content deletes them too.
    QWidget *owner() const { return m_box; }
    // Adding to the column also makes the box the widget's parent, so a widget created without one
    // is owned from here on.
    void add(QWidget *widget) { m_column->addWidget(widget); }
    void add(QWidget *widget, Qt::Alignment alignment) {
        m_column->addWidget(widget, 0, alignment);
    }
    // Several widgets side by side.
    void row(std::initializer_list<QWidget *> widgets) {
        // The line has no parent widget yet. Only addLayout() below ties it to the box, and at
        // that point the widgets in it become children of the box as well; this is how samples
        // made without a parent get an owner.
        auto *line = new QHBoxLayout();
        line->setSpacing(12);
        for (QWidget *w : widgets) {
            line->addWidget(w);
        }
        // The stretch takes the leftover width, so the widgets stay together at the left instead
        // of being spread over the line.
        line->addStretch(1);
        m_column->addLayout(line);
    }
    // Makes a new controller on each call, so no two fields share their text. It is handed the
    // block, not the field, because the field that will use it does not exist yet.
    TextEditingController *controller(const QString &text = {}) {
        return new TextEditingController(text, m_box);
    }

private:
    QWidget *m_box;
    QVBoxLayout *m_column;
};

// Shared by the one-line Regular and the AppBarTitle, to show how each of them ends a text that is
// too long.
const QString kLong = QStringLiteral(
    "A long line of text that does not fit the width it is given and has to end somewhere");

// Most labels spell out the options their sample is built with, such as the size, colour or
// weight. When an option changes, its label has to change with it, or the page misleads.
void textElements(Section &s) {
    QWidget *o = s.owner();
    s.add(new Regular(QStringLiteral("Regular 14, palette colour, centred"), 14, {}, o));
    s.add(new Regular(QStringLiteral("Regular in #676767, start"), 14,
                      {.color = QStringLiteral("#676767"), .start = true}, o));
    // Limited to one line, this sample has to cut the text off, where a free line count could wrap
    // it.
    s.add(new Regular(kLong, 14, {.lines = 1, .start = true}, o));
    s.add(new Regular(QStringLiteral("Regular at opacity 0.5"), 14, {.opacity = 0.5}, o));
    s.add(new Semibold(QStringLiteral("Semibold Poppins 600"), 16, QStringLiteral("#3D5CFF"),
                       {.start = false}, o));
    s.add(new PoppinsText(QStringLiteral("PoppinsText in #16A34A (white when dark)"), 14,
                          QStringLiteral("#16A34A"), {}, o));
    s.add(new MonoRopeText(QStringLiteral("MonoRopeText weight 700"), 15, {.fontWeight = 700}, o));
    s.add(new PopinsTextThin(QStringLiteral("PopinsTextThin caption"), o));
    s.add(new Regular(QStringLiteral("Courier Prime: INVOICE #1042  \u20B9 1,250.00"), 14,
                      {.fontFamily = QStringLiteral("Courier Prime")}, o));
    s.add(new Regular(QStringLiteral("Inter: Product name, HSN 1006"), 14,
                      {.fontFamily = QStringLiteral("Inter")}, o));
    // Devanagari text with joined vowel signs shows whether the default font setting copes with a
    // script other than Latin.
    s.add(new Regular(QStringLiteral("हिंदी पाठ: बिक्री बिल"), 14, {}, o));
    // Created without a parent: the text is handed to the round box as its child, and row() then
    // gives the box its place in the block.
    auto *initials = new Profiletext(QStringLiteral("ab"), 18, QStringLiteral("#3D5CFF"));
    auto *avatar = new RoundedConatiner(48, {.child = initials, .color = "#EAEAFF"});
    s.row({avatar, new AppBarTitle(QStringLiteral("AppBarTitle: ") + kLong, o)});
}

// No click handler is passed to these buttons; they are here for their looks. White buttons stand
// beside coloured ones so that the border can be judged in both palettes.
void buttons(Section &s) {
    QWidget *o = s.owner();
    s.add(new MyButton(appPrimaryColor, QStringLiteral("Save"), QStringLiteral("#FFFFFF"), {}, o));
    s.add(new MyButton(QStringLiteral("#FFFFFF"), QStringLiteral("Cancel"),
                       QStringLiteral("#000000"), {}, o));
    s.add(new MyButton(QStringLiteral("#FFFFFF"), QStringLiteral("Grey border"),
                       QStringLiteral("#000000"), {.bordercolor = QStringLiteral("#D3D3D3")}, o));
    // The set width of 260, the icon and the long label belong together: they force the label to
    // compete for room, which the short labels above do not.
    s.add(new MyButton(
        QStringLiteral("#16A34A"),
        QStringLiteral("Pay with an icon, a long label that shrinks to fit the button"),
        QStringLiteral("#FFFFFF"),
        {.width = 260,
         .icon = new MaterialIcon(QStringLiteral("check"), 20, Qt::white),
         .isiconfirst = true},
        o));
    s.add(new ElevetedButtonGradient(QStringLiteral("Get OTP"),
                                     appIsDark ? QColor(Qt::black) : QColor(Qt::white), {}, o));
    s.add(new InvoiceButtonTheme(QStringLiteral("Save Category"), QStringLiteral("Add Packaging"),
                                 {}, o));
    s.add(new InvoiceButtonTheme(QStringLiteral("Back"), QString(), {}, o));
}

// An empty controller shows a field with its hint or label at rest, a filled one shows it with
// text in it. The samples alternate between the two to cover both states.
void fields(Section &s) {
    QWidget *o = s.owner();
    s.add(new HeadingTextFormField(s.controller(), QStringLiteral("Enter product name"),
                                   {.headingtext = QStringLiteral("Product name")}, o));
    s.add(new HeadingTextFormField(s.controller(QStringLiteral("Typed text")),
                                   QStringLiteral("Floated label"), {}, o));
    // The validator ignores its argument and returns a message each time, so this field stays in
    // the error state whatever is typed into it.
    auto *failing =
        new HeadingTextFormField(s.controller(QStringLiteral("12.505")), QStringLiteral("Price"),
                                 {.validator = [](const QString &) -> std::optional<QString> {
                                     return QStringLiteral("Enter a valid price");
                                 }},
                                 o);
    // Validation is run by hand, so the error is there when the page opens and needs no edit
    // first.
    failing->field()->validate();
    s.add(failing);
    // The controller is empty on purpose: the prefix has to be seen while there is no text, which
    // is the case alwaysShowPrefix is about.
    s.add(new HeadingTextFormField(
        s.controller(), QStringLiteral("Mobile number"),
        {.prefixicon = new Regular(QStringLiteral("+91"), 14, {}), .alwaysShowPrefix = true}, o));
    // Three lines of text lie between minLines 2 and maxLines 5, so the field is neither at its
    // smallest nor at its largest height.
    s.add(new HeadingTextFormField(s.controller(QStringLiteral("Line one\nLine two\nLine three")),
                                   QStringLiteral("Address"),
                                   {.ismultiplelineallow = true, .maxLines = 5, .minLines = 2}, o));
    s.add(new InputFormField(s.controller(), {},
                             new MaterialIcon(QStringLiteral("search"), 20, HexColor("#858597")),
                             nullptr, QStringLiteral("Search products"), 10, {}, o));
    s.add(new TextFormFieldLogin(
        HexColor(QStringLiteral("#BDBDBD")), s.controller(),
        QStringLiteral("https://your-site.example"), {}, ink(), 10, 10,
        {.prefix = new MaterialIcon(QStringLiteral("link"), 20, HexColor("#797C7B"))}, o));
    s.add(new TextFormFieldUnderline(s.controller(QStringLiteral("About me\nsecond line\nthird")),
                                     {}, false, {}, o));
    // The start text is in lower case although the formatter makes upper case, so the value as set
    // can be compared with what typing produces.
    s.add(new Inputtextwithlabeltext(TextInputAction::Next,
                                     s.controller(QStringLiteral("27abcde1234f1z5")),
                                     {std::make_shared<UpperCaseTextFormatter>()},
                                     QStringLiteral("GST number"), KeyboardType::Text, {}, o));
}

// The two fields are there to be typed into, since formatters work on edits. The two lines below
// them need no typing: their casing is worked out once, while the block is built.
void formatters(Section &s) {
    QWidget *o = s.owner();
    const FormatterList decimal{std::make_shared<DecimalInputFormatter>()};
    s.add(new HeadingTextFormField(s.controller(QStringLiteral("12.50")), QStringLiteral("Amount"),
                                   {.type = KeyboardType::Decimal, .inputFormatters = decimal}, o));
    s.add(new HeadingTextFormField(
        s.controller(QStringLiteral("Paneer Tikka")), QStringLiteral("Item name"),
        {.inputFormatters = {std::make_shared<FirstLetterCapitalFormatter>()}}, o));
    // The input has runs of three and two spaces, so the result also shows what the function does
    // with uneven gaps between words.
    s.add(
        new Regular(QStringLiteral("toTitleCase: ") +
                        StringCasingExtension::toTitleCase(QStringLiteral("samsung   galaxy  s21")),
                    14, {.start = true}, o));
    s.add(new Regular(QStringLiteral("toCapitalized: ") +
                          StringCasingExtension::toCapitalized(QStringLiteral("WINDOWS")),
                      14, {.start = true}, o));
}

// The first field is empty and shows its hint; the second starts with text and carries a suffix,
// so its hint can be seen only after clearing it.
void search(Section &s) {
    QWidget *o = s.owner();
    s.add(new SearchField(s.controller(),
                          {.bgcolor = QStringLiteral("#858597"),
                           .hintcolor = QStringLiteral("#858597"),
                           .hinttext = QStringLiteral("Search Category"),
                           .leftpadding = 8,
                           .textcolor = ink()},
                          o));
    s.add(new SearchField(s.controller(QStringLiteral("Ravi")),
                          {.bgcolor = appPrimaryColor,
                           .hintcolor = QStringLiteral("#797C7B"),
                           .hinttext = QStringLiteral("Search Contacts..."),
                           .bgopacity = 0.1,
                           .rightpadding = 8,
                           .textcolor = ink(),
                           .suffix = new RoundedConatiner(
                               32, {.child = new MaterialIcon(QStringLiteral("add"), 20, Qt::white),
                                    .color = appPrimaryColor})},
                          o));
}

// The bars cover a title with a back control, actions without a title, and a centred title with
// neither. showOnWide is set so that the back control can be seen in a wide gallery window too.
void headers(Section &s) {
    QWidget *o = s.owner();
    s.add(new InvoiceCustomAppBar(QStringLiteral("Stock Audit"), false,
                                  {new MaterialIcon(QStringLiteral("search"), 24, HexColor(ink()))},
                                  new CustomBackButton({.showOnWide = true}), o));
    s.add(new InvoiceCustomAppBar(
        QString(), false,
        {new MyButton(appPrimaryColor, QStringLiteral("Export"), QStringLiteral("#FFFFFF"),
                      {.height = 32, .width = 80, .textsize = 12}),
         new MaterialIcon(QStringLiteral("close"), 24, HexColor(ink()))},
        nullptr, o));
    s.add(new InvoiceCustomAppBar(QStringLiteral("Centred title"), true, {}, nullptr, o));
    s.row({new CustomBackButton({.showOnWide = true}, o),
           new Regular(QStringLiteral("back control (square on wide windows)"), 12, {}, o)});
}

// The plain boxes are made without a parent and get one through row(). Between them they cover the
// defaults, one radius for the whole box, and a radius for each corner.
void boxes(Section &s) {
    QWidget *o = s.owner();
    s.row(
        {new RoundedConatiner(20, {.color = "#3D5CFF"}), new RoundedConatiner(40),
         new RoundedConatiner(40, {.color = "#3D5CFF", .opacity = 0.14, .radius = 8, .width = 120}),
         new RoundedConatiner(40, {.borderRadius = CornerRadii{0, 16, 0, 16},
                                   .bordercolor = "#D3D3D3",
                                   .color = "#FFF4E5",
                                   .width = 80})});
    // The second picture points to a file that is meant to be absent, to show what appears when
    // loading fails. Circularimage gets a path already resolved by AppPaths::asset(), while the
    // other three get the asset name as it stands.
    s.row({new Roundedimage(56, QStringLiteral("assets/app_icon.png"), true, {}, o),
           new Roundedimage(56, QStringLiteral("assets/images/missing.png"), true, {}, o),
           new Roundedsvgimg(56, QStringLiteral("assets/svg/nodataimg.svg"), {.iconSize = 28}, o),
           new Circularimage(AppPaths::asset(QStringLiteral("assets/app_icon.png")), o)});
}

// Loading appears through both of its constructor forms, and Nodata once with its own message and
// picture and once with its defaults.
void loaders(Section &s) {
    QWidget *o = s.owner();
    auto *dots = new DotsLoadingIndicator(appPrimaryColor, 10, 1200, o);
    s.row({new Loading(60, o), new Loading(40, 2, o), dots});
    s.add(new Nodata({.message = QStringLiteral("No items found"),
                      .picture = QStringLiteral("assets/svg/nodataimg.svg")},
                     o));
    s.add(new Nodata({}, o));
}

// The index goes into the label as well as to the animation, so the order of entrance can be
// checked against the text. rebuild() makes new wrappers, so the entrances start afresh with it.
void animations(Section &s) {
    QWidget *o = s.owner();
    for (int i = 0; i < 4; ++i) {
        auto *row = new MyButton(QStringLiteral("#EAEAFF"),
                                 QStringLiteral("AppHorizontalAnimation row %1").arg(i), ink(),
                                 {.height = 40});
        s.add(new AppHorizontalAnimation(row, i, o));
    }
    for (int i = 0; i < 3; ++i) {
        s.add(new AppStaggerAnimation(
            new Regular(QStringLiteral("AppStaggerAnimation row %1").arg(i), 14, {}), i, o));
    }
}

}  // namespace

ComponentGallery::ComponentGallery(QWidget *parent)
    : QWidget(parent), m_scroll(new QScrollArea(this)) {
    setObjectName(QStringLiteral("ComponentGallery"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Lets the content follow the width of the viewport; otherwise it would keep its own size and
    // not adapt to the window.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // With its fill switched off, the viewport lets the colour painted by paintEvent() show
    // wherever the content does not reach.
    m_scroll->viewport()->setAutoFillBackground(false);
    layout->addWidget(m_scroll);
    rebuild();
}

void ComponentGallery::rebuild() {
    // takeWidget() hands ownership back, so the old content must be deleted here, and its blocks
    // and samples go with it. On the first call there is no content: it returns null, and deleting
    // null does nothing.
    delete m_scroll->takeWidget();
    // Has no parent while it is being filled; setWidget() at the end passes it to the scroll area.
    m_content = new QWidget();
    m_content->setObjectName(QStringLiteral("ComponentGalleryContent"));
    m_content->setAutoFillBackground(true);
    QPalette p = m_content->palette();
    p.setColor(QPalette::Window, surface());
    m_content->setPalette(p);
    auto *page = new QVBoxLayout(m_content);
    page->setContentsMargins(0, 0, 0, 16);
    page->setSpacing(4);

    // The label names the palette a click leads to, not the one in use.
    auto *toggle =
        new MyButton(appPrimaryColor,
                     appIsDark ? QStringLiteral("Light palette") : QStringLiteral("Dark palette"),
                     QStringLiteral("#FFFFFF"),
                     {.onclick =
                          [this] {
                              appIsDark = !appIsDark;
                              rebuild();
                          },
                      .height = 40,
                      .width = 200});
    toggle->setObjectName(QStringLiteral("GalleryThemeToggle"));
    auto *top = new QHBoxLayout();
    top->setContentsMargins(16, 12, 16, 0);
    // Stretch 1 gives the title all spare width, which pushes the toggle to the right edge.
    top->addWidget(new AppBarTitle(QStringLiteral("Components"), m_content), 1);
    top->addWidget(toggle);
    page->addLayout(top);

    // Runs in parallel with titles below: entry 3, "formatters", takes title 3, "Input formatters
    // and casing". A new section needs an entry at the same position in both lists, or the titles
    // shift and at() runs past the end.
    const std::pair<const char *, void (*)(Section &)> sections[] = {
        {"text", textElements},     {"buttons", buttons}, {"fields", fields},
        {"formatters", formatters}, {"search", search},   {"headers", headers},
        {"boxes", boxes},           {"loaders", loaders}, {"animations", animations},
    };
    const QStringList titles{
        QStringLiteral("Text elements"),      QStringLiteral("Buttons"),
        QStringLiteral("Text fields"),        QStringLiteral("Input formatters and casing"),
        QStringLiteral("Search field"),       QStringLiteral("Header bar and back button"),
        QStringLiteral("Boxes and images"),   QStringLiteral("Loaders and empty state"),
        QStringLiteral("Entrance animations")};
    int i = 0;
    for (const auto &[name, build] : sections) {
        Section section(page, QString::fromLatin1(name), titles.at(i++), m_content);
        build(section);
    }
    // Called after the loop, so these sections come below the ones from the table, in the same
    // page layout.
    addGalleryChoiceSections(page, m_content);
    // Takes the spare height when the window is taller than the page, so the blocks are not pulled
    // apart.
    page->addStretch(1);
    // Done last, because a scroll area expects the layout of its widget to be in place before
    // setWidget().
    m_scroll->setWidget(m_content);
    // The backdrop belongs to this widget, not to the content just replaced, so it needs its own
    // repaint in the new colour.
    update();
}

void ComponentGallery::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), surface());
}
