/*
 * Shows one business's saved label settings as a scrolling column of tiles, drawn from the shared
 * LabelPrinterProvider and not from a list of its own. Control runs in a circle: opening, pulling,
 * scrolling and "Set default" ask the provider for work, and its changed signal leads back to
 * rebuild, which drops the old tiles and makes new ones from the provider's state. Tapping a tile
 * pushes the detail page and the bottom button pushes the designer; when either page completes,
 * the list is fetched again. The setting picker and the sticker preview read the same provider, so
 * a change signalled on their behalf redraws this screen too.
 */
#include "labels/screens/LabelPrinterListScreen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "components/CustomAppBar.h"
#include "components/CustomBackButton.h"
#include "components/MaterialIcon.h"
#include "components/ThemePalette.h"
#include "components/WheelPull.h"
#include "core/container/AppGlobals.h"
#include "core/theme/HexColor.h"
#include "core/theme/ThemeNotifier.h"
#include "labels/screens/LabelDesignerScreen.h"
#include "labels/screens/LabelPrinterDetailScreen.h"
#include "labels/screens/LabelScreenParts.h"
#include "state/LabelPrinterProvider.h"
#include "ui/Dialogs.h"
#include "ui/Navigator.h"

namespace {

LabelPrinterProvider *listProvider() {
    return appContainer().read(labelPrinterProvider);
}

// Secondary ink that reads on the tiles of either theme.
QString listGrey() {
    return appIsDark ? QStringLiteral("#A0A7AD") : labelscreens::kGrey;
}

}  // namespace

LabelPrinterListScreen::LabelPrinterListScreen(qint64 business, MoreLabelTargetResolver resolve,
                                               QWidget *parent)
    : QWidget(parent), businessId(business), resolver(std::move(resolve)) {
    setObjectName(QStringLiteral("LabelPrinterListScreen"));
    setAutoFillBackground(true);
    ThemePalette::follow(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    CustomAppBarParams bar;
    bar.title = QStringLiteral("Label Printer Settings");
    column->addWidget(new CustomAppBar(new CustomBackButton(), bar, this));
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("settingsScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_body = new QWidget(m_scroll);
    m_rows = new QVBoxLayout(m_body);
    m_rows->setContentsMargins(16, 12, 16, 12);
    m_rows->setSpacing(10);
    m_scroll->setWidget(m_body);
    column->addWidget(m_scroll, 1);
    auto *add = new QPushButton(QStringLiteral("+ New setting"), this);
    add->setObjectName(QStringLiteral("newSetting"));
    add->setMinimumHeight(48);
    add->setCursor(Qt::PointingHandCursor);
    add->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: "
                                      "12px; font-size: 15px; font-weight: 600; margin: 12px; }")
                           .arg(appPrimaryColor));
    column->addWidget(add);
    connect(add, &QPushButton::clicked, this, &LabelPrinterListScreen::openDesigner);
    // valueChanged fires for wheel, drag and programmatic moves alike, so they share one paging
    // check.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &LabelPrinterListScreen::maybeLoadMore);
    // The pull callback is handed to WheelPull without a receiver object, so it checks for itself
    // that the screen still exists.
    QPointer<LabelPrinterListScreen> self(this);
    WheelPull::attach(m_scroll, [self] {
        if (self) {
            self->reload();
        }
    });
    connect(listProvider(), &LabelPrinterProvider::changed, this, &LabelPrinterListScreen::rebuild);
    // The tiles bake the theme in.
    ThemeNotifier::follow(this, [this] { rebuild(); });
    // Draws at once from whatever the provider already holds, so settings loaded by another screen
    // appear before the fetch below answers.
    rebuild();
    // The first fetch waits for the event loop, after the constructor has returned and the caller
    // has finished with the new screen. With this as context the timer is dropped if the screen is
    // destroyed first.
    QTimer::singleShot(0, this, &LabelPrinterListScreen::reload);
}

// The false flag asks for the list from its start, where maybeLoadMore passes true to go on to a
// further page. The result is not handled here; it arrives through changed.
void LabelPrinterListScreen::reload() {
    listProvider()->getList(businessId, false, this);
}

void LabelPrinterListScreen::maybeLoadMore() {
    const QScrollBar *bar = m_scroll->verticalScrollBar();
    // Asks for more within 200 pixels of the end, so rows can arrive before the user reaches it.
    // With a maximum of 1000, value 800 leaves 200 and triggers it, while 799 leaves 201 and does
    // not.
    if (bar->maximum() - bar->value() <= 200) {
        listProvider()->getList(businessId, true, this);
    }
}

void LabelPrinterListScreen::rebuild() {
    using namespace labelscreens;
    // takeAt hands over the layout item but not its widget, so both need releasing. The widget is
    // hidden first because deleteLater leaves it alive until the event loop runs, and it would
    // otherwise stay painted under the new tiles. Deferring also matters when a rebuild starts
    // from a tile's own button. The trailing stretch has no widget and just has its item deleted.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const LabelPrinterProvider *provider = listProvider();
    const QList<Setting> &settings = provider->settings();
    // The placeholder is for a first load alone. When settings are already held, a refresh keeps
    // the tiles on show instead of blanking the list.
    if (settings.isEmpty() && provider->listLoading()) {
        auto *spinner = new QLabel(QStringLiteral("Loading…"), m_body);
        spinner->setObjectName(QStringLiteral("listSpinner"));
        spinner->setAlignment(Qt::AlignCenter);
        m_rows->addWidget(spinner, 1);
    } else if (settings.isEmpty()) {
        auto *empty = new QWidget(m_body);
        auto *inner = new QVBoxLayout(empty);
        inner->setSpacing(8);
        inner->addStretch(1);
        inner->addWidget(new MaterialIcon(QStringLiteral("print"), 48, QColor(listGrey()), empty),
                         0, Qt::AlignHCenter);
        auto *text = new QLabel(QStringLiteral("No label printer settings yet."), empty);
        text->setObjectName(QStringLiteral("emptyText"));
        text->setStyleSheet(QStringLiteral("color: %1;").arg(listGrey()));
        inner->addWidget(text, 0, Qt::AlignHCenter);
        inner->addStretch(1);
        m_rows->addWidget(empty, 1);
    } else {
        for (const Setting &setting : settings) {
            const bool isDefault = setting.is_default.value_or(false);
            const QString ink = appIsDark ? QStringLiteral("white") : QStringLiteral("black");
            auto *tile = new TapFrame(m_body);
            tile->setObjectName(QStringLiteral("labelSettingTile"));
            // A setting without an id gets an invalid QVariant, which readers of the property can
            // tell apart from a real number.
            tile->setProperty("settingId", setting.id ? QVariant(*setting.id) : QVariant());
            tile->setProperty("isDefault", isDefault);
            tile->setStyleSheet(
                isDefault
                    ? QStringLiteral("#labelSettingTile { background: %1; border: 1px solid %2;"
                                     " border-radius: 12px; } QLabel { border: none; color: %3; }")
                          .arg(appIsDark ? QStringLiteral("#1B3320") : kGreenTint, kGreen, ink)
                    : QStringLiteral("#labelSettingTile { background: %1; border: 1px solid "
                                     "#E0E0E0; border-radius: 12px; } QLabel { border: none;"
                                     " color: %2; }")
                          .arg(appIsDark ? QStringLiteral("#1D262C") : QStringLiteral("white"),
                               ink));
            auto *row = new QHBoxLayout(tile);
            row->setContentsMargins(12, 10, 12, 10);
            row->setSpacing(12);
            row->addWidget(new MaterialIcon(
                QStringLiteral("label"), 26,
                isDefault ? QColor(appIsDark ? QStringLiteral("#66BB6A") : kGreen)
                          : (appIsDark ? QColor(Qt::white) : HexColor::hexToColor(appPrimaryColor)),
                tile));
            auto *texts = new QVBoxLayout;
            texts->setSpacing(2);
            auto *top = new QHBoxLayout;
            // A missing name and an empty one both show "-"; the dereference is reached only when
            // the name holds text.
            auto *name = new QLabel(
                setting.name.value_or(QString()).isEmpty() ? QStringLiteral("-") : *setting.name,
                tile);
            name->setObjectName(QStringLiteral("tileName"));
            QFont semibold = name->font();
            semibold.setWeight(QFont::DemiBold);
            name->setFont(semibold);
            top->addWidget(name, 1);
            if (isDefault) {
                top->addWidget(badge(tile));
            }
            texts->addLayout(top);
            auto *size = new QLabel(sizeText(setting), tile);
            size->setObjectName(QStringLiteral("tileSize"));
            texts->addWidget(size);
            auto *summary = new QLabel(LabelPrinterProvider::labelSettingSummary(setting), tile);
            summary->setObjectName(QStringLiteral("tileSummary"));
            summary->setStyleSheet(QStringLiteral("color: %1;").arg(listGrey()));
            texts->addWidget(summary);
            row->addLayout(texts, 1);
            // The default setting has nothing to switch, and one without an id cannot be named to
            // makeDefault, so both get the chevron in place of the button.
            if (isDefault || !setting.id) {
                auto *chevron =
                    new MaterialIcon(QStringLiteral("chevron_right"), 22, QColor(listGrey()), tile);
                chevron->setObjectName(QStringLiteral("chevron"));
                row->addWidget(chevron);
            } else {
                auto *make = new QPushButton(QStringLiteral("Set default"), tile);
                make->setObjectName(QStringLiteral("setDefault"));
                make->setCursor(Qt::PointingHandCursor);
                // The id is copied out because setting refers into the provider's list, which may
                // have changed by the time the button is clicked.
                const qint64 id = *setting.id;
                connect(make, &QPushButton::clicked, this, [this, id] { setDefault(id); });
                row->addWidget(make);
            }
            // Without an id there is no detail to open, so the tile keeps the normal cursor and an
            // empty onTap, which TapFrame ignores. The handler holds its own copy of the setting
            // for the same reason as the id above. A click on "Set default" is consumed by the
            // button and does not open the detail as well.
            if (setting.id) {
                tile->setCursor(Qt::PointingHandCursor);
                const Setting copy = setting;
                tile->onTap = [this, copy] { openDetail(copy); };
            }
            m_rows->addWidget(tile);
        }
        if (provider->listLoadingMore()) {
            auto *more = new QLabel(QStringLiteral("Loading…"), m_body);
            more->setObjectName(QStringLiteral("moreSpinner"));
            more->setAlignment(Qt::AlignCenter);
            m_rows->addWidget(more);
        }
        // Takes up the spare height so that a short list stays at the top.
        m_rows->addStretch(1);
    }
    Q_EMIT rebuilt();
}

// The loading cover is taken down whether or not the change succeeded, as the result flag is
// ignored. The callback holds the handle and not the screen. Moving the badge is left to the
// provider's changed signal.
void LabelPrinterListScreen::setDefault(qint64 id) {
    const LoadingHandle loading = showLoading(this);
    listProvider()->makeDefault(businessId, id, this, [loading](bool) { hideLoading(loading); });
}

void LabelPrinterListScreen::openDetail(const Setting &setting) {
    if (!setting.id) {
        return;
    }
    // The page builder captures these values and a copy of the setting, not this, so it does not
    // depend on the list or the tapped tile when it runs.
    const qint64 id = *setting.id;
    const qint64 business = businessId;
    const MoreLabelTargetResolver resolve = resolver;
    Navigator::of(this)->pushPage(
        QStringLiteral("LabelPrinterDetailScreen"),
        [id, business, setting, resolve](QWidget *parent) -> QWidget * {
            return new LabelPrinterDetailScreen(id, business, setting, resolve, parent);
        },
        Completion<QVariant>(this, [this](const QVariant &) { reload(); }));
}

void LabelPrinterListScreen::openDesigner() {
    const qint64 business = businessId;
    const MoreLabelTargetResolver resolve = resolver;
    Navigator::of(this)->pushPage(
        QStringLiteral("LabelDesignerScreen"),
        [business, resolve](QWidget *parent) -> QWidget * {
            // The empty second argument hands the designer no existing setting, so this path
            // starts a new one.
            return new LabelDesignerScreen(business, std::nullopt, resolve, parent);
        },
        Completion<QVariant>(this, [this](const QVariant &) { reload(); }));
}
