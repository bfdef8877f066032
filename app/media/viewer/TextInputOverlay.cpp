/*
 * Lets the user type or change one text of a picture, in a modal layer over the viewer. open()
 * pushes the overlay on the context's navigator and turns the route's result into an optional
 * TextItem. The controls write style, size, colour and background into m_item and then call
 * restyle(), which redraws the field from it. The typed text stays in the field until result()
 * reads it, and done() closes the route with that result.
 */
#include "media/viewer/TextInputOverlay.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "components/MaterialIcon.h"
#include "components/TapArea.h"
#include "media/editor/EditorRules.h"
#include "media/viewer/PaletteStrip.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"

void TextInputOverlay::open(QWidget *context, const std::optional<TextItem> &editing,
                            Completion<std::optional<TextItem>> done) {
    Navigator *navigator = Navigator::of(context);
    // Without a navigator the caller is still answered, at once and before open() returns.
    if (navigator == nullptr) {
        done(std::nullopt);
        return;
    }
    // See-through: the viewer stays visible behind the overlay's own shade.
    navigator->pushModal(
        QStringLiteral("text_input"),
        {.placement = ModalOptions::Placement::Fill, .barrierColor = Qt::transparent},
        [editing](QWidget *parent) { return new TextInputOverlay(editing, parent); },
        Completion<QVariant>([done](const QVariant &result) {
            // A route closed without a TextItem ends up in the else branch. The caller therefore
            // gets the same empty answer for a blank text as for an overlay closed with no result.
            if (result.canConvert<TextItem>()) {
                done(result.value<TextItem>());
            } else {
                done(std::nullopt);
            }
        }));
}

// Works on its own copy of the edited text, or on a default one, so the caller's item stays as it
// was until a result is handed back.
TextInputOverlay::TextInputOverlay(const std::optional<TextItem> &editing, QWidget *parent)
    : QWidget(parent), m_item(editing.value_or(TextItem{})) {
    setObjectName(QStringLiteral("TextInputOverlay"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(0);

    auto *top = new QHBoxLayout();
    top->setContentsMargins(8, 8, 8, 0);
    m_styleButton = new QPushButton(this);
    m_styleButton->setObjectName(QStringLiteral("TextStyleButton"));
    m_styleButton->setFlat(true);
    m_styleButton->setCursor(Qt::PointingHandCursor);
    m_styleButton->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; font-size: 18px; font-weight: 700; border: none;"
        " padding: 8px; background: transparent; }"));
    connect(m_styleButton, &QPushButton::clicked, this, [this] {
        m_item.fontStyle = nextStyle(m_item.fontStyle);
        restyle();
    });
    top->addWidget(m_styleButton);
    m_background = new TapArea([this] {
        m_item.hasBackground = !m_item.hasBackground;
        restyle();
    });
    m_background->setObjectName(QStringLiteral("TextBackgroundToggle"));
    m_background->setFixedSize(40, 40);
    // Made empty here because restyle() reaches the icon's place through this layout and would
    // find a null one otherwise.
    new QHBoxLayout(m_background);
    top->addWidget(m_background);
    top->addStretch(1);
    auto *doneButton = new QPushButton(QStringLiteral("Done"), this);
    doneButton->setObjectName(QStringLiteral("TextDone"));
    doneButton->setFlat(true);
    doneButton->setCursor(Qt::PointingHandCursor);
    doneButton->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; font-size: 16px; font-weight: 600; border: none;"
                       " padding: 8px; background: transparent; }")
            .arg(EditorPalette::highlight().name()));
    connect(doneButton, &QPushButton::clicked, this, [this] { done(); });
    top->addWidget(doneButton);
    column->addLayout(top);

    auto *middle = new QHBoxLayout();
    middle->setContentsMargins(8, 0, 40, 0);
    m_size = new QSlider(Qt::Vertical, this);
    m_size->setObjectName(QStringLiteral("TextSizeSlider"));
    m_size->setRange(14, 64);
    // Set before valueChanged is connected, as restyle() would use the field and the palette,
    // which do not exist yet. The slider holds its value within 14 to 64, but m_item keeps its own
    // size until the slider moves: a size of 80 shows the handle at 64 and is still 80.
    m_size->setValue(int(m_item.fontSize));
    m_size->setFixedHeight(220);
    m_size->setStyleSheet(
        QStringLiteral("QSlider::groove:vertical { background: rgba(255,255,255,61); width: 4px; }"
                       "QSlider::sub-page:vertical { background: rgba(255,255,255,61); }"
                       "QSlider::add-page:vertical { background: white; }"
                       "QSlider::handle:vertical { background: white; height: 16px; margin: 0 -6px;"
                       " border-radius: 8px; }"));
    connect(m_size, &QSlider::valueChanged, this, [this](int size) {
        m_item.fontSize = size;
        restyle();
    });
    middle->addWidget(m_size, 0, Qt::AlignVCenter);
    m_field = new QTextEdit(this);
    m_field->setObjectName(QStringLiteral("TextInputField"));
    m_field->setPlaceholderText(QStringLiteral("Type here…"));
    m_field->setAcceptRichText(false);
    m_field->setFrameShape(QFrame::NoFrame);
    m_field->setCursorWidth(2);
    m_field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_field->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Filled before textChanged is connected, for the same reason: the palette that restyle()
    // updates is created further down.
    m_field->setPlainText(m_item.text);
    connect(m_field, &QTextEdit::textChanged, this, [this] { restyle(); });
    middle->addWidget(m_field, 1, Qt::AlignCenter);
    column->addLayout(middle, 1);

    m_palette = new PaletteStrip(
        m_item.color, QSize(7, 7),
        [this](const QColor &color) {
            m_item.color = color;
            restyle();
        },
        this);
    column->addWidget(m_palette);
    // The first styling comes last, once all the controls it touches exist.
    restyle();
}

void TextInputOverlay::restyle() {
    m_styleButton->setText(labelOf(m_item.fontStyle));
    // takeAt() gives up only the layout's item, not the icon widget, so the old icon is deleted
    // separately below; otherwise icons would pile up with each restyle. On the first call the
    // layout is empty and deleting the null result does nothing.
    delete m_background->layout()->takeAt(0);
    qDeleteAll(m_background->findChildren<MaterialIcon *>());
    m_background->layout()->addWidget(new MaterialIcon(m_item.hasBackground
                                                           ? QStringLiteral("format_color_fill")
                                                           : QStringLiteral("format_color_text"),
                                                       24, Qt::white, m_background));
    TextItem preview = m_item;
    // result() also returns the item at scale 1, so the field previews the size that will be
    // handed back.
    preview.scale = 1;
    const QColor ink = EditorRules::textColor(preview);
    m_field->setFont(EditorRules::textFont(preview));
    m_field->setStyleSheet(
        QStringLiteral("QTextEdit { color: %1; background: %2; border-radius: 8px; padding: %3; }")
            .arg(ink.name(),
                 m_item.hasBackground ? m_item.color.name() : QStringLiteral("transparent"),
                 m_item.hasBackground ? QStringLiteral("6px 12px") : QStringLiteral("0")));
    // The hint shows in white at 38 %.
    QPalette palette = m_field->palette();
    palette.setColor(QPalette::PlaceholderText, QColor(255, 255, 255, 97));
    palette.setColor(QPalette::Text, ink);
    m_field->setPalette(palette);
    m_field->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
    // As wide as its text, within the room there is.
    const QFontMetrics metrics(m_field->font());
    // The hint is measured only while the field is empty, so a short text gets a narrower box than
    // the hint needs.
    int widest = m_field->toPlainText().isEmpty()
                     ? metrics.horizontalAdvance(m_field->placeholderText())
                     : 0;
    for (const QString &line : m_field->toPlainText().split(QLatin1Char('\n'))) {
        widest = qMax(widest, metrics.horizontalAdvance(line));
    }
    // The 12px on the left and on the right in the style sheet above; both must change together.
    const int padding = m_item.hasBackground ? 24 : 0;
    // A widest line of 100 gives 140 with a background and 116 without; one of 20 without a
    // background gives the minimum of 60.
    m_field->setFixedWidth(qMax(60, widest + padding + 16));
    // Taken from the document's laid-out height, so lines that wrap count as well as typed line
    // breaks.
    const int lines = qMax(1, int(m_field->document()->size().height() / metrics.lineSpacing()));
    // Half the padding is the 6px above and below. With a line spacing of 20 and a background, 3
    // lines give 60 + 12 + 12 = 84. From 8 lines on the height stays at 184.
    m_field->setFixedHeight(qMin(lines, 8) * metrics.lineSpacing() + (padding / 2) + 12);
    m_palette->setChosen(m_item.color);
}

std::optional<TextItem> TextInputOverlay::result() const {
    // A text of nothing but spaces or line breaks counts as empty; line breaks inside a text are
    // kept.
    const QString text = m_field->toPlainText().trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    TextItem item = m_item;
    // m_item still carries the text the overlay was opened with, since typing only restyles the
    // field.
    item.text = text;
    item.scale = 1;
    return item;
}

void TextInputOverlay::done() {
    const std::optional<TextItem> item = result();
    // With no route around the overlay there is nothing to close, and the call has no effect.
    if (NavRoute *route = NavRoute::of(this)) {
        if (item) {
            // Wrapped as a TextItem, the type open() looks for in the route's result.
            route->close(QVariant::fromValue(*item));
        } else {
            route->close();
        }
    }
}

void TextInputOverlay::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // After the navigator has given its new route the focus.
    QTimer::singleShot(0, m_field, [field = m_field] { field->setFocus(); });
}

void TextInputOverlay::mousePressEvent(QMouseEvent *event) {
    // Taken here: a press passed on to the route's layer would read as a tap beside it.
    event->accept();
}

void TextInputOverlay::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // Black at about 75 % (191 of 255). This is the only shade, as open() asks for a transparent
    // barrier.
    p.fillRect(rect(), QColor(0, 0, 0, 191));
}
