/*
 * Shows one saved label printer setting as read-only cards, with buttons to open it in the
 * designer or make it the default. The screen keeps the setting it was handed and asks the shared
 * provider for a fresh one; shown() picks between the two. The provider's change signal and theme
 * changes both lead to rebuild(), which throws away the cards and builds them again from shown().
 * Nothing is edited in place, so a new value reaches the screen only through another rebuild().
 */
#include "labels/screens/LabelPrinterDetailScreen.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "components/CustomAppBar.h"
#include "components/CustomBackButton.h"
#include "components/WheelPull.h"
#include "core/container/AppGlobals.h"
#include "core/text/ShopClock.h"
#include "core/theme/ThemeNotifier.h"
#include "labels/screens/LabelDesignerScreen.h"
#include "labels/screens/LabelScreenParts.h"
#include "state/LabelPrinterProvider.h"
#include "ui/Dialogs.h"
#include "ui/Navigator.h"

namespace {

LabelPrinterProvider *detailProvider() {
    return appContainer().read(labelPrinterProvider);
}

// 2 gives "2.0", 2.25 "2.25".
QString detailGap(const Decimal &gap) {
    // Trailing zeros go, but one digit stays after the point: "2.50" becomes "2.5", while "2.00"
    // stops at "2.0".
    QString text = gap.toString();
    if (!text.contains(QLatin1Char('.'))) {
        return text + QStringLiteral(".0");
    }
    while (text.endsWith(QLatin1Char('0')) && !text.endsWith(QStringLiteral(".0"))) {
        text.chop(1);
    }
    return text;
}

// Builds a titled frame and hands its column back through body, so the caller can append rows with
// detailRow() and detailNote(). The name serves both as object name and as style selector, which
// keeps the border and background on this frame and off the widgets inside it.
QWidget *detailCard(const QString &title, QWidget *parent, QVBoxLayout **body, const QString &name,
                    bool isDefault = false) {
    auto *card = new QFrame(parent);
    card->setObjectName(name);
    card->setStyleSheet(QStringLiteral("#%1 { background: white; border: 1px solid #E0E0E0; "
                                       "border-radius: 12px; } QLabel { border: none; }")
                            .arg(name));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);
    auto *top = new QHBoxLayout;
    auto *heading = new QLabel(title, card);
    heading->setObjectName(QStringLiteral("cardTitle"));
    QFont semibold = heading->font();
    semibold.setPixelSize(16);
    semibold.setWeight(QFont::DemiBold);
    heading->setFont(semibold);
    top->addWidget(heading, 1);
    if (isDefault) {
        top->addWidget(labelscreens::badge(card));
    }
    column->addLayout(top);
    *body = column;
    return card;
}

void detailRow(QVBoxLayout *body, const QString &label, const QString &value) {
    auto *row = new QHBoxLayout;
    // The layout's parent widget is the card, so the labels belong to it and are deleted along
    // with it.
    auto *name = new QLabel(label, body->parentWidget());
    name->setStyleSheet(QStringLiteral("color: %1;").arg(labelscreens::kGrey));
    auto *shown = new QLabel(value, body->parentWidget());
    // The label text is part of the object name, for example "value:Gap", so changing a caption
    // also changes the name its value is found by.
    shown->setObjectName(QStringLiteral("value:") + label);
    shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(name);
    row->addWidget(shown, 1);
    body->addLayout(row);
}

void detailNote(QVBoxLayout *body, const QString &text, const QString &name) {
    auto *note = new QLabel(text, body->parentWidget());
    note->setObjectName(name);
    note->setStyleSheet(QStringLiteral("color: %1;").arg(labelscreens::kGrey));
    body->addWidget(note);
}

}  // namespace

LabelPrinterDetailScreen::LabelPrinterDetailScreen(qint64 settingId, qint64 business,
                                                   Setting setting, MoreLabelTargetResolver resolve,
                                                   QWidget *parent)
    : QWidget(parent),
      id(settingId),
      businessId(business),
      handed(std::move(setting)),
      resolver(std::move(resolve)) {
    setObjectName(QStringLiteral("LabelPrinterDetailScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    CustomBackButtonParams back;
    // The navigator is looked up at the tap, not here, because the screen may not have been placed
    // in one while it is being constructed.
    back.onTap = [this] {
        if (Navigator *navigator = Navigator::of(this)) {
            navigator->maybePop();
        }
    };
    CustomAppBarParams bar;
    bar.title = QStringLiteral("Printer Setting");
    column->addWidget(new CustomAppBar(new CustomBackButton(back), bar, this));
    auto *progress = new QProgressBar(this);
    progress->setObjectName(QStringLiteral("loadingBar"));
    // An equal minimum and maximum makes Qt show a busy bar without a percentage.
    progress->setRange(0, 0);
    progress->setFixedHeight(3);
    progress->setTextVisible(false);
    m_progress = progress;
    column->addWidget(progress);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget(scroll);
    m_content = new QVBoxLayout(inner);
    m_content->setContentsMargins(16, 12, 16, 16);
    m_content->setSpacing(12);
    scroll->setWidget(inner);
    column->addWidget(scroll, 1);
    // The pull callback holds a guarded pointer, so a pull that arrives after the screen is gone
    // does nothing.
    QPointer<LabelPrinterDetailScreen> self(this);
    WheelPull::attach(scroll, [self] {
        if (self) {
            self->load();
        }
    });
    connect(detailProvider(), &LabelPrinterProvider::changed, this,
            &LabelPrinterDetailScreen::rebuild);
    ThemeNotifier::followLater(this, [this] { rebuild(); });
    // The first build shows the handed setting at once; the request for the fresh one waits for
    // the event loop, after construction has finished.
    rebuild();
    QTimer::singleShot(0, this, &LabelPrinterDetailScreen::load);
}

void LabelPrinterDetailScreen::load() {
    // The result is not taken here: it is read from the provider's openSetting() by shown() when
    // the change signal triggers rebuild().
    detailProvider()->getSingle(businessId, id, this);
}

Setting LabelPrinterDetailScreen::shown() const {
    const std::optional<Setting> &opened = detailProvider()->openSetting();
    // The provider holds a single open setting, which may belong to another printer, so it counts
    // only when its id matches. Until then the handed copy is used.
    return opened && opened->id == id ? *opened : handed;
}

// Counts the entries of the design's "elements" array without parsing the design, so a missing
// config, a design that is no object or a wrong type simply gives 0.
int LabelPrinterDetailScreen::elementCount(const rules::Json &design) {
    if (!design.is_object()) {
        return 0;
    }
    const auto it = design.find("elements");
    return it != design.end() && it->is_array() ? int(it->size()) : 0;
}

void LabelPrinterDetailScreen::rebuild() {
    QWidget *inner = m_content->parentWidget();
    while (QLayoutItem *item = m_content->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Deletion is deferred because a rebuild can start from a click on one of these very
            // buttons, and a widget must not be destroyed while its signal is still running.
            // Hiding it first keeps the old cards from showing over the new ones in the meantime.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt() passes ownership of the layout item to the caller, and deleting the item does
        // not delete its widget. The closing stretch has no widget, so only its item goes.
        delete item;
    }
    const LabelPrinterProvider *provider = detailProvider();
    const std::optional<Setting> &opened = provider->openSetting();
    // The bar appears only while loading with no matching setting from the provider yet; a later
    // refresh of the same setting runs without it.
    m_progress->setVisible(provider->singleLoading() && !(opened && opened->id == id));
    const Setting setting = shown();
    const bool isDefault = setting.is_default.value_or(false);

    // One pointer serves all the cards: each detailCard() call redirects it, so rows must be added
    // before the next card is made.
    QVBoxLayout *body = nullptr;
    m_content->addWidget(
        detailCard(setting.name.value_or(QString()).isEmpty() ? QStringLiteral("-") : *setting.name,
                   inner, &body, QStringLiteral("settingCard"), isDefault));
    detailRow(body, QStringLiteral("Label size"), labelscreens::sizeText(setting));
    detailRow(
        body, QStringLiteral("Design elements"),
        QString::number(elementCount(setting.config ? setting.config->design : rules::Json())));
    detailRow(body, QStringLiteral("Default"),
              isDefault ? QStringLiteral("Yes") : QStringLiteral("No"));
    if (setting.updatedAt) {
        detailRow(body, QStringLiteral("Updated"), ShopClock::dateTimeText(*setting.updatedAt));
    }

    m_content->addWidget(
        detailCard(QStringLiteral("Printer"), inner, &body, QStringLiteral("printerCard")));
    if (!setting.config || !setting.config->printer) {
        detailNote(body, QStringLiteral("No printer config saved."), QStringLiteral("noPrinter"));
    } else {
        const Printer &printer = *setting.config->printer;
        // A missing language counts as "tspl"; any other stored text is shown as ESC/POS.
        detailRow(body, QStringLiteral("Language"),
                  printer.lang.value_or(QStringLiteral("tspl")) == QLatin1String("tspl")
                      ? QStringLiteral("TSPL (label)")
                      : QStringLiteral("ESC/POS (bill)"));
        // Resolution is stored in dots per millimetre: 12 times 25.4 is about 300 dots per inch.
        // Any other value, or none, is shown as 203.
        detailRow(body, QStringLiteral("DPI"),
                  printer.dpm == 12 ? QStringLiteral("300") : QStringLiteral("203"));
        detailRow(
            body, QStringLiteral("Gap"),
            (printer.gap ? detailGap(*printer.gap) : QStringLiteral("-")) + QStringLiteral(" mm"));
        detailRow(body, QStringLiteral("Darkness"),
                  printer.darkness ? QString::number(*printer.darkness) : QStringLiteral("-"));
        // Offsets default to 0 and copies to 1 when not stored, whereas a missing gap or darkness
        // shows a dash.
        detailRow(body, QStringLiteral("Offset (dots)"),
                  QStringLiteral("X ") + QString::number(printer.rx.value_or(0)) +
                      QStringLiteral(", Y ") + QString::number(printer.ry.value_or(0)));
        detailRow(body, QStringLiteral("Inverted"),
                  printer.invert.value_or(false) ? QStringLiteral("Yes") : QStringLiteral("No"));
        detailRow(body, QStringLiteral("Copies"), QString::number(printer.copies.value_or(1)));
    }

    m_content->addWidget(
        detailCard(QStringLiteral("Sample data"), inner, &body, QStringLiteral("sampleCard")));
    if (!setting.config || !setting.config->sample) {
        detailNote(body, QStringLiteral("No sample data saved."), QStringLiteral("noSample"));
    } else {
        const Sample &sample = *setting.config->sample;
        detailRow(body, QStringLiteral("Code"), sample.code.value_or(QString()));
        detailRow(body, QStringLiteral("Name"), sample.name.value_or(QString()));
        detailRow(body, QStringLiteral("Price"), sample.price.value_or(QString()));
        detailRow(body, QStringLiteral("Extra"), sample.extra.value_or(QString()));
        // Trimming keeps a final line break from counting as a row: "a\nb\n" gives 2. Blank lines
        // between rows are still counted.
        const QString bulk = sample.bulk.value_or(QString()).trimmed();
        if (!bulk.isEmpty()) {
            detailRow(body, QStringLiteral("Bulk lines"),
                      QString::number(bulk.split(QLatin1Char('\n')).size()));
        }
    }

    auto *open = new QPushButton(QStringLiteral("Open in designer"), inner);
    open->setObjectName(QStringLiteral("openInDesigner"));
    open->setMinimumHeight(48);
    open->setCursor(Qt::PointingHandCursor);
    open->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; "
                                       "border-radius: 12px; font-weight: 600; }")
                            .arg(appPrimaryColor));
    m_content->addWidget(open);
    connect(open, &QPushButton::clicked, this, [this] {
        const qint64 business = businessId;
        // The setting is read at the click, so the designer gets the newest copy. The page builder
        // captures its own values and does not depend on this screen's members.
        const Setting opening = shown();
        const MoreLabelTargetResolver resolve = resolver;
        Navigator::of(this)->pushPage(
            QStringLiteral("LabelDesignerScreen"),
            [business, opening, resolve](QWidget *parent) -> QWidget * {
                return new LabelDesignerScreen(business, opening, resolve, parent);
            },
            Completion<QVariant>(this, [this](const QVariant &) { load(); }));
    });
    if (!isDefault) {
        auto *make = new QPushButton(QStringLiteral("Make default"), inner);
        make->setObjectName(QStringLiteral("makeDefault"));
        make->setMinimumHeight(48);
        make->setCursor(Qt::PointingHandCursor);
        make->setStyleSheet(QStringLiteral("QPushButton { background: #F3F4F6; color: %1; border: "
                                           "1px solid %1; border-radius: 12px; font-weight: 600; }")
                                .arg(appPrimaryColor));
        m_content->addWidget(make);
        connect(make, &QPushButton::clicked, this, [this] {
            const LoadingHandle loading = showLoading(this);
            // The loading overlay is closed whatever the result, since the callback ignores the
            // flag. The handle is captured by value because the click handler has returned by
            // then.
            detailProvider()->makeDefault(businessId, id, this,
                                          [loading](bool) { hideLoading(loading); });
        });
    }
    // The stretch takes the spare height, so the cards stay at the top. The signal comes last,
    // when the new widgets are all in place.
    m_content->addStretch(1);
    Q_EMIT rebuilt();
}
