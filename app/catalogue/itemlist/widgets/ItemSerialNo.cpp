/*
 * Lets the user search, tick and type the serial units of one stock row and returns the chosen
 * numbers through the route that shows the sheet. Edits go to m_picker, and the widget redraws
 * from the picker's row. A new search text or the change signal of the shared AddBusinesProvider
 * runs rebuild, which makes the lines anew or, when the entries and the search are as before,
 * leaves the work to syncTicks. Lines refer to units by their index in row.imei, so they hold only
 * while that list keeps its order.
 */
#include "catalogue/itemlist/widgets/ItemSerialNo.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "components/Loading.h"
#include "components/ThemePalette.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "state/AddBusinesProvider.h"
#include "ui/NavRoute.h"
#include "ui/Util.h"

using namespace itemlist;

namespace {

// A primary colour that QColor cannot parse would leave the button without a valid background, so
// a fixed blue stands in.
QColor serialSheetTheme() {
    const QColor colour(appPrimaryColor);
    return colour.isValid() ? colour : QColor(0x1f, 0x6f, 0xeb);
}

}  // namespace

// m_state is declared before m_picker in the class and has to stay so, because the picker is built
// from that reference. The widgets come before the first rebuild, which reads m_search and fills
// m_rows and m_count. The units are asked for last, from a zero timer tied to this widget.
ItemSerialNo::ItemSerialNo(StockRow row, QWidget *parent)
    : QWidget(parent),
      m_state(*appContainer().read(addBusinesProvider)),
      m_picker(m_state, std::move(row)) {
    setObjectName(QStringLiteral("ItemSerialNo"));
    setStyleSheet(QStringLiteral("#ItemSerialNo{background:white;}"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 8, 14, 12);
    auto *handle = new QFrame(this);
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(QStringLiteral("background:#ccc;border-radius:2px;"));
    column->addWidget(handle, 0, Qt::AlignHCenter);

    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    auto *title = new QLabel(QStringLiteral("Select Item"), this);
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() + 1);
    title->setFont(bold);
    titles->addWidget(title);
    auto *subtitle =
        new QLabel(QStringLiteral("Select IMEI/Serial No from your item inventory"), this);
    subtitle->setStyleSheet(QStringLiteral("color:#666;"));
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    auto *addCustom = new QPushButton(QStringLiteral("+"), this);
    addCustom->setObjectName(QStringLiteral("addCustom"));
    addCustom->setFlat(true);
    connect(addCustom, &QPushButton::clicked, this, [this] { m_picker.addCustomEntry(); });
    auto *close = new QPushButton(QStringLiteral("✕"), this);
    close->setObjectName(QStringLiteral("close"));
    close->setFlat(true);
    connect(close, &QPushButton::clicked, this, &ItemSerialNo::applyAndClose);
    header->addWidget(addCustom);
    header->addWidget(close);
    column->addLayout(header);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("search"));
    m_search->setPlaceholderText(QStringLiteral("🔍 Search IMEI/Serial No"));
    m_search->setStyleSheet(
        QStringLiteral("QLineEdit{background:#f2f4f7;border:none;border-radius:10px;"
                       "padding:8px 10px;}"));
    connect(m_search, &QLineEdit::textChanged, this, &ItemSerialNo::rebuild);
    column->addWidget(m_search);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *rowsBox = new QWidget(scroll);
    m_rows = new QVBoxLayout(rowsBox);
    m_rows->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(rowsBox);
    column->addWidget(scroll, 1);

    auto *footer = new QHBoxLayout;
    auto *countBox = new QVBoxLayout;
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("selectedCount"));
    m_count->setFont(bold);
    countBox->addWidget(m_count);
    countBox->addWidget(new QLabel(QStringLiteral("Selected"), this));
    footer->addLayout(countBox, 1);
    auto *add = new QPushButton(QStringLiteral("Add"), this);
    add->setObjectName(QStringLiteral("add"));
    // The style is passed as a function, so the colour is looked up whenever that function runs
    // and is not fixed here.
    ThemePalette::followStyle(add, [] {
        return QStringLiteral(
                   "QPushButton{background:%1;color:white;border:none;border-radius:10px;"
                   "padding:10px 36px;font-weight:bold;}")
            .arg(serialSheetTheme().name());
    });
    connect(add, &QPushButton::clicked, this, &ItemSerialNo::applyAndClose);
    footer->addWidget(add);
    column->addLayout(footer);

    connect(&m_state, &AddBusinesProvider::changed, this, &ItemSerialNo::rebuild);
    rebuild();
    // After the first frame: the row's units, from the row when it holds some.
    QTimer::singleShot(
        0, this, [this] { m_state.Getstock_imei_list(QString::number(m_picker.stockId()), this); });
}

// m_listed is worked out anew on each call, even when the lines themselves are kept.
void ItemSerialNo::rebuild() {
    const StockListDatum &row = *m_picker.row();
    m_listed = listedSerials(row, m_search->text(), m_state.editingBillId().value_or(QString()));
    const bool loading = m_state.serialListLoading();
    // Typing keeps its field: rows are made again only when the entries or the search change.
    const qsizetype built = loading ? -2 : row.imei.size();
    // m_builtFor is -1 before the first build, -2 while loading and otherwise the unit count, so
    // the first call gets past this test. With 5 units and an unchanged search, a tick leaves the
    // count at 5 and only syncs; a sixth unit makes it 6 and the lines are rebuilt.
    if (built == m_builtFor && m_search->text() == m_builtSearch) {
        syncTicks();
        return;
    }
    m_builtFor = built;
    m_builtSearch = m_search->text();
    // takeAt hands over the layout item but does not delete its widget, so both are disposed of
    // here. The widget is hidden at once but deleted later, so that a line whose own button signal
    // is still being handled is not destroyed under it.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *gone = item->widget()) {
            gone->hide();
            gone->deleteLater();
        }
        delete item;
    }
    QWidget *parent = m_rows->parentWidget();
    if (loading) {
        m_rows->addWidget(new Loading(40, parent), 0, Qt::AlignCenter);
    } else if (m_listed.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("No Serial Found"), parent);
        none->setObjectName(QStringLiteral("noSerial"));
        none->setAlignment(Qt::AlignCenter);
        m_rows->addWidget(none);
    } else {
        // index is a place in row.imei, not in m_listed: when the search leaves units 0 and 3, the
        // lines are serial_0 and serial_3. The handlers capture it by value and pass it to the
        // picker.
        for (const qsizetype index : std::as_const(m_listed)) {
            const ImeiDatum &serial = row.imei.at(index);
            auto *line = new QWidget(parent);
            line->setObjectName(QStringLiteral("serial_%1").arg(index));
            auto *layout = new QHBoxLayout(line);
            layout->setContentsMargins(0, 2, 0, 2);
            auto *field = new QLineEdit(serial.cutomimeino, line);
            field->setObjectName(QStringLiteral("number"));
            field->setPlaceholderText(QStringLiteral("IMEI No/Serial No"));
            // textEdited fires for the user's typing only, so filling the field from code does not
            // write back to the picker.
            connect(field, &QLineEdit::textEdited, this,
                    [this, index](const QString &text) { m_picker.setShownText(index, text); });
            layout->addWidget(field, 1);
            // A missing id counts as 0, and only such entries get a delete button.
            if (serial.id.value_or(0) == 0) {
                auto *remove = new QPushButton(QStringLiteral("🗑"), line);
                remove->setObjectName(QStringLiteral("deleteCustom"));
                remove->setStyleSheet(QStringLiteral("color:#d32f2f;"));
                remove->setFlat(true);
                connect(remove, &QPushButton::clicked, this,
                        [this, index] { m_picker.deleteCustomEntry(index); });
                layout->addWidget(remove);
            }
            auto *tick = new QCheckBox(line);
            tick->setObjectName(QStringLiteral("tick"));
            tick->setChecked(serial.isSelected);
            // Unlike toggled, clicked is not emitted by setChecked, so syncTicks can set the box
            // without changing the selection in the picker.
            connect(tick, &QCheckBox::clicked, this,
                    [this, index] { m_picker.toggleSelection(index); });
            layout->addWidget(tick);
            m_rows->addWidget(line);
        }
    }
    m_rows->addStretch(1);
    syncTicks();
}

// Sets the boxes from the row, which holds the selection, and counts the ticked units among the
// lines built now.
void ItemSerialNo::syncTicks() {
    const StockListDatum &row = *m_picker.row();
    qsizetype selected = 0;
    for (int i = 0; i < m_rows->count(); ++i) {
        QWidget *line = m_rows->itemAt(i)->widget();
        // The stretch at the end has no widget, and the empty notice is not a serial line.
        if (line == nullptr || !line->objectName().startsWith(QLatin1String("serial_"))) {
            continue;
        }
        // The prefix is 7 characters long, so serial_12 yields unit 12. The name given in rebuild
        // and this offset have to change together.
        const qsizetype index = line->objectName().mid(7).toLongLong();
        if (index < row.imei.size()) {
            if (auto *tick = line->findChild<QCheckBox *>(QStringLiteral("tick"))) {
                tick->setChecked(row.imei.at(index).isSelected);
            }
            selected += row.imei.at(index).isSelected ? 1 : 0;
        }
    }
    m_count->setText(QString::number(selected) + QLatin1Char(' ') +
                     row.unit_type.value_or(QString()));
}

// A refusal shows the picker's message and leaves the sheet open. The numbers travel as the
// route's result, so without a route around the widget the choice is applied but nothing is closed
// or returned.
void ItemSerialNo::applyAndClose() {
    const SerialPicker::Applied applied = m_picker.apply();
    if (!applied.ok) {
        Util::showSnackBar(this, applied.message);
        return;
    }
    if (NavRoute *route = NavRoute::of(this)) {
        route->close(QVariant(applied.numbers));
    }
}
