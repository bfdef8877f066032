/*
 * Lets the user pick a label setting in a bottom sheet and makes the pick the business's default
 * before closing. The rows come from the shared LabelPrinterProvider, and its changed signal
 * redraws them; the sheet itself fetches further pages but not the first. A tap locks the sheet
 * through m_selecting, asks the provider for the change, and on success closes the route with the
 * setting, which show turns into the caller's result. On failure the lock is lifted and the sheet
 * stays open for another try.
 */
#include "labels/screens/LabelSettingPickerSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "components/MaterialIcon.h"
#include "core/container/AppGlobals.h"
#include "core/theme/HexColor.h"
#include "core/theme/ThemeNotifier.h"
#include "labels/screens/LabelScreenParts.h"
#include "state/LabelPrinterProvider.h"
#include "ui/ModalOptions.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"

namespace {

LabelPrinterProvider *pickerProvider() {
    return appContainer().read(labelPrinterProvider);
}

}  // namespace

LabelSettingPickerSheet::LabelSettingPickerSheet(qint64 business, QWidget *parent)
    : QWidget(parent), businessId(business) {
    setObjectName(QStringLiteral("LabelSettingPickerSheet"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute. The
    // rule below selects by object name, so the white and the rounded corners do not spread to
    // child widgets.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(
        QStringLiteral("#LabelSettingPickerSheet { background: white; "
                       "border-top-left-radius: 20px; border-top-right-radius: 20px; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 16, 16);
    column->setSpacing(10);
    auto *handle = new QFrame(this);
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(QStringLiteral("background: #BDBDBD; border-radius: 2px;"));
    column->addWidget(handle, 0, Qt::AlignHCenter);
    auto *title = new QLabel(QStringLiteral("Select Label Printer"), this);
    title->setObjectName(QStringLiteral("title"));
    QFont bold = title->font();
    bold.setPixelSize(18);
    bold.setBold(true);
    title->setFont(bold);
    column->addWidget(title);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget(m_scroll);
    m_rows = new QVBoxLayout(inner);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(6);
    m_scroll->setWidget(inner);
    column->addWidget(m_scroll, 1);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &LabelSettingPickerSheet::maybeLoadMore);
    connect(pickerProvider(), &LabelPrinterProvider::changed, this,
            &LabelSettingPickerSheet::rebuild);
    ThemeNotifier::followLater(this, [this] { rebuild(); });
    rebuild();
}

void LabelSettingPickerSheet::show(QWidget *context, qint64 businessId,
                                   Completion<std::optional<Setting>> done) {
    ModalOptions options;
    options.placement = ModalOptions::Placement::Bottom;
    options.maxHeightFactor = 0.7;
    options.draggable = true;
    Navigator::of(context)->pushModal(
        QStringLiteral("LabelSettingPickerSheet"), options,
        [businessId](QWidget *parent) -> QWidget * {
            return new LabelSettingPickerSheet(businessId, parent);
        },
        Completion<QVariant>([done](const QVariant &result) {
            // Closing without a choice leaves a QVariant that holds no Setting, which becomes
            // nullopt. The value must therefore be stored as a Setting, as pick does with
            // fromValue.
            done(result.canConvert<Setting>() ? std::optional<Setting>(result.value<Setting>())
                                              : std::nullopt);
        }));
}

void LabelSettingPickerSheet::maybeLoadMore() {
    const LabelPrinterProvider *provider = pickerProvider();
    const QScrollBar *bar = m_scroll->verticalScrollBar();
    const std::optional<LabelPrinterListPagination> &paging = provider->pagination();
    // Missing paging details count as a single page, so nothing more is requested until a total is
    // known.
    const qint64 pages = paging && paging->total_pages ? *paging->total_pages : 1;
    // Needs the end within 120 pixels, a page still to come and no fetch in progress; otherwise
    // the many signals of one scroll could each start a request. On page 2 of 3 it loads, on page
    // 3 of 3 it does not.
    if (bar->maximum() - bar->value() <= 120 && provider->page() < pages &&
        !provider->listLoading() && !provider->listLoadingMore()) {
        pickerProvider()->getList(businessId, true, this);
    }
}

void LabelSettingPickerSheet::rebuild() {
    using namespace labelscreens;
    QWidget *inner = m_scroll->widget();
    // pick calls this from inside a row's own mouse handler, so rows must outlive the call:
    // deleteLater keeps the tapped frame, its onTap and the setting captured there alive until
    // control returns to the event loop. Hiding stops the old rows from showing meanwhile.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const LabelPrinterProvider *provider = pickerProvider();
    const QList<Setting> &settings = provider->settings();
    if (settings.isEmpty()) {
        auto *text =
            new QLabel(provider->listLoading() ? QStringLiteral("Loading…")
                                               : QStringLiteral("No label printer settings found"),
                       inner);
        text->setObjectName(provider->listLoading() ? QStringLiteral("spinner")
                                                    : QStringLiteral("emptyText"));
        text->setAlignment(Qt::AlignCenter);
        m_rows->addWidget(text, 1);
        return;
    }
    for (const Setting &setting : settings) {
        auto *row = new TapFrame(inner);
        row->setObjectName(QStringLiteral("pickerRow"));
        row->setProperty("settingId", setting.id ? QVariant(*setting.id) : QVariant());
        row->setCursor(Qt::PointingHandCursor);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(8, 8, 8, 8);
        line->addWidget(new MaterialIcon(QStringLiteral("label"), 24,
                                         HexColor::hexToColor(appPrimaryColor), row));
        auto *texts = new QVBoxLayout;
        // The name the user gave it; the number only stands in for a nameless one.
        const QString name = setting.name.value_or(QString()).trimmed();
        auto *title =
            new QLabel(name.isEmpty() ? QStringLiteral("Label setting #") +
                                            (setting.id ? QString::number(*setting.id) : QString())
                                      : name,
                       row);
        // Names are user text; plain format stops QLabel from detecting markup in one and
        // rendering it.
        title->setTextFormat(Qt::PlainText);
        title->setObjectName(QStringLiteral("rowTitle"));
        texts->addWidget(title);
        auto *subtitle = new QLabel(LabelPrinterProvider::labelSettingSummary(setting), row);
        subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(kGrey));
        texts->addWidget(subtitle);
        line->addLayout(texts, 1);
        // The first test is needed because two empty optionals compare equal: with nothing
        // selected, a row without an id would otherwise look busy. The busy mark also takes
        // precedence over the default's check mark.
        if (m_selecting && setting.id == m_selecting) {
            auto *busy = new QLabel(QStringLiteral("…"), row);
            busy->setObjectName(QStringLiteral("rowSpinner"));
            line->addWidget(busy);
        } else if (setting.is_default.value_or(false)) {
            auto *check = new MaterialIcon(QStringLiteral("check"), 22, QColor(kGreen), row);
            check->setObjectName(QStringLiteral("rowCheck"));
            line->addWidget(check);
        }
        // The row keeps its own copy, as the provider's list may be replaced before the tap.
        const Setting copy = setting;
        row->onTap = [this, copy] { pick(copy); };
        m_rows->addWidget(row);
    }
    if (provider->listLoadingMore()) {
        auto *more = new QLabel(QStringLiteral("Loading…"), inner);
        more->setAlignment(Qt::AlignCenter);
        m_rows->addWidget(more);
    }
    m_rows->addStretch(1);
}

void LabelSettingPickerSheet::pick(const Setting &setting) {
    // A second tap is ignored while a change is running, and so is a row without an id, which
    // makeDefault could not address.
    if (m_selecting || !setting.id) {
        return;
    }
    // Set before the rebuild, so that the tapped row is redrawn with its busy mark.
    m_selecting = setting.id;
    rebuild();
    QPointer<LabelSettingPickerSheet> self(this);
    // The callback tests the weak pointer because the sheet may be dismissed while the request
    // runs; the default can then still change, but nothing is reported from here.
    pickerProvider()->makeDefault(businessId, *setting.id, this, [self, setting](bool ok) {
        if (!self) {
            return;
        }
        self->m_selecting.reset();
        if (!ok) {
            // With the lock cleared, redrawing removes the busy mark and the rows accept taps
            // again.
            self->rebuild();
            return;
        }
        // The captured copy dates from before the change, so its flag is set by hand for the
        // caller to receive the setting as it now stands.
        Setting chosen = setting;
        chosen.is_default = true;
        if (NavRoute *route = NavRoute::of(self)) {
            route->close(QVariant::fromValue(chosen));
        }
    });
}
