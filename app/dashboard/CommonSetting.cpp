/*
 * Shows one of three stacked pages, picked from what the settings provider holds at that moment.
 * The widget keeps no switch values of its own: a tap writes to the provider, the save button asks
 * the provider to send, and rebuild reads the result back. rebuild runs on the provider's changed
 * signal, on a theme change and once in the constructor. It makes rows only when the set of
 * switches differs from the one on screen; otherwise it corrects the switches in place.
 */
#include "dashboard/CommonSetting.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <functional>

#include "components/CustomAppBar.h"
#include "components/CustomBackButton.h"
#include "components/CustomToggleSwitch.h"
#include "components/MyButton.h"
#include "components/ThemePalette.h"
#include "core/async/AfterFirstFrame.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/theme/AppFonts.h"
#include "core/theme/ThemeNotifier.h"
#include "state/CommonProvider.h"
#include "ui/DotedDivider.h"
#include "ui/PellumoMark.h"
#include "ui/TranslateContextX.h"

namespace {

CommonProvider *switchesProvider() {
    return appContainer().read(commonProvider);
}

QString switchInk() {
    return appIsDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#1D262C");
}

// The rows outlive a theme change (a rebuild keeps rows whose switches are the same), so
// their ink follows the theme on its own.
QLabel *switchText(const QString &text, qreal size, int weight, std::function<QString()> color,
                   QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setFont(AppFonts::font(QStringLiteral("Manrope"), size, weight));
    // The colour comes as a function rather than a string, so the style can ask for it again after
    // a theme change instead of keeping the first answer.
    ThemePalette::followStyle(label, [color = std::move(color)] {
        return QStringLiteral("color:") + color() + QLatin1Char(';');
    });
    label->setWordWrap(true);
    return label;
}

}  // namespace

CommonSetting::CommonSetting(QWidget *parent) : QWidget(parent), m_pages(new QStackedWidget(this)) {
    setObjectName(QStringLiteral("CommonSetting"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(
        new CustomAppBar(new CustomBackButton(),
                         {.title = TranslateContextX::tr(this, QStringLiteral("common_setting")),
                          .title_center = false},
                         this));

    // The pages are added in the order of the Content enum: loading is 0, empty is 1, switches is
    // 2. rebuild uses the enum value as the page index, so a new page or enum value must keep both
    // in step.
    auto *loading = new QWidget(m_pages);
    auto *centre = new QVBoxLayout(loading);
    centre->addWidget(new PellumoMark(60, loading), 0, Qt::AlignCenter);
    m_pages->addWidget(loading);

    auto *none = switchText(QStringLiteral("No settings found"), 14, 500, switchInk, m_pages);
    none->setObjectName(QStringLiteral("CommonSettingNone"));
    none->setAlignment(Qt::AlignCenter);
    m_pages->addWidget(none);

    auto *withSwitches = new QWidget(m_pages);
    auto *stack = new QVBoxLayout(withSwitches);
    stack->setContentsMargins(0, 0, 0, 12);
    auto *scroll = new QScrollArea(withSwitches);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    m_rows = new QWidget();
    m_list = new QVBoxLayout(m_rows);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(0);
    // setWidget takes ownership of m_rows, which is why it was made without a parent. It also
    // turns the widget's background filling on, so turning that off has to come after it.
    scroll->setWidget(m_rows);
    // The page's own colour shows through; the scroll area would fill with the palette's.
    m_rows->setAutoFillBackground(false);
    stack->addWidget(scroll, 1);
    // The click passes no values, because the toggles have already given theirs to the provider.
    m_save = new MyButton(
        appPrimaryColor, QStringLiteral("Save Setting"), QStringLiteral("#FFFFFF"),
        {.onclick = [this] { switchesProvider()->pos_settingsupdate(this); }, .borderRadius = 10},
        withSwitches);
    m_save->setObjectName(QStringLiteral("SaveSetting"));
    auto *buttonRow = new QVBoxLayout();
    buttonRow->setContentsMargins(16, 8, 16, 0);
    buttonRow->addWidget(m_save);
    stack->addLayout(buttonRow);
    m_pages->addWidget(withSwitches);
    column->addWidget(m_pages, 1);

    // Connected before the reload is asked for below, so its answer cannot be missed. The rebuild
    // after it shows what the provider already holds until then.
    connect(switchesProvider(), &CommonProvider::changed, this, &CommonSetting::rebuild);
    ThemeNotifier::follow(this, [this] { rebuild(); });
    rebuild();
    // Every opening shows the server's values, unsaved changes of before or not.
    runAfterFirstFrame(this, [this] { switchesProvider()->getpossetting(this); });
}

CommonSetting::~CommonSetting() = default;

QList<QStringList> CommonSetting::rowTexts() const {
    QList<QStringList> texts;
    // Only direct children with the row name count, so the result follows the rows and not the
    // widgets inside them. A switch without a description gives a list with its name alone.
    for (const QWidget *row :
         m_rows->findChildren<QWidget *>(QStringLiteral("SwitchRow"), Qt::FindDirectChildrenOnly)) {
        QStringList lines;
        for (const QLabel *label : row->findChildren<QLabel *>()) {
            lines.append(label->text());
        }
        texts.append(lines);
    }
    return texts;
}

void CommonSetting::rebuild() {
    CommonProvider *provider = switchesProvider();
    const QList<PosSettingDatum> &switches = provider->permissions();
    // Loading is tested first, so switches still held from before are not shown during a reload.
    if (provider->isPosSettingLoading()) {
        m_content = Content::loading;
    } else {
        m_content = switches.isEmpty() ? Content::empty : Content::switches;
    }
    m_pages->setCurrentIndex(int(m_content));
    // The rows and the signature stay as they are behind the other pages, so the same switches
    // coming back after a reload reuse their widgets.
    if (m_content != Content::switches) {
        return;
    }
    // A toggle only changes a value: the rows stay and follow it.
    QString signature;
    // The signature covers id, name, description and order, but not the value. A switch with id 7,
    // name Discount and no description adds "7|Discount|" and a line end.
    for (const PosSettingDatum &setting : switches) {
        signature += QString::number(setting.permission_id.value_or(0)) + QLatin1Char('|') +
                     setting.name.value_or(QString()) + QLatin1Char('|') +
                     setting.description.value_or(QString()) + QLatin1Char('\n');
    }
    // The size check keeps the index into m_toggles in range for the loop below.
    if (signature == m_signature && m_toggles.size() == switches.size()) {
        for (qsizetype i = 0; i < switches.size(); ++i) {
            const bool on = provider->isPermissionOn(switches[i]);
            // A switch that already shows the provider's value is left alone, which includes the
            // one just tapped once the provider agrees with it.
            if (m_toggles[i]->currentValue() != on) {
                CustomToggleSwitch::Params params;
                params.value = on;
                params.activeColor = QColor(0x16, 0xA3, 0x4A);
                // The callback keeps the id and not a reference to the entry, since the list
                // belongs to the provider and may be replaced while the row lives on.
                const qint64 id = switches[i].permission_id.value_or(0);
                params.onChanged = [id](bool value) {
                    switchesProvider()->togglePermission(id, value);
                };
                m_toggles[i]->setParams(on, params);
            }
        }
        return;
    }
    m_signature = signature;
    // Old rows are hidden at once but deleted later, because a rebuild can be running from a
    // callback of one of their switches. The stretch at the end has no widget, so only its layout
    // item is deleted.
    while (QLayoutItem *item = m_list->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    m_toggles.clear();
    for (qsizetype i = 0; i < switches.size(); ++i) {
        const PosSettingDatum &setting = switches[i];
        // Dividers go between rows only: three switches give two.
        if (i > 0) {
            m_list->addWidget(dotedDivider(m_rows, {}, 10.0, 10.0));
        }
        auto *row = new QWidget(m_rows);
        row->setObjectName(QStringLiteral("SwitchRow"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(16, 10, 16, 10);
        auto *texts = new QVBoxLayout();
        texts->setSpacing(2);
        texts->addWidget(switchText(setting.name.value_or(QString()), 14, 600, switchInk, row));
        const QString description = setting.description.value_or(QString());
        if (!description.isEmpty()) {
            texts->addWidget(switchText(
                description, 12, 400, [] { return QStringLiteral("#797C7B"); }, row));
        }
        line->addLayout(texts, 1);
        const bool on = provider->isPermissionOn(setting);
        const qint64 id = setting.permission_id.value_or(0);
        CustomToggleSwitch::Params params;
        params.value = on;
        params.activeColor = QColor(0x16, 0xA3, 0x4A);
        params.onChanged = [id](bool value) { switchesProvider()->togglePermission(id, value); };
        auto *toggle = new CustomToggleSwitch(on, params, row);
        toggle->setObjectName(QStringLiteral("Switch:") + QString::number(id));
        line->addWidget(toggle, 0, Qt::AlignVCenter);
        m_toggles.append(toggle);
        m_list->addWidget(row);
    }
    // The stretch takes the spare height, so a few rows stay at the top instead of spreading out.
    m_list->addStretch(1);
}

void CommonSetting::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), appIsDark ? QColor(0x1D, 0x26, 0x2C) : QColor(Qt::white));
}
