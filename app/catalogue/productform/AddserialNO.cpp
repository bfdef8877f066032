/*
 * Lists the serial or batch numbers held by the provider, one editable line each, with typed and
 * scanned entry. Edits go to the provider and its changed signal comes back: when the sequence of
 * row keys differs the lines are rebuilt, otherwise the error labels and the count are refreshed.
 * There are two ways out. Add demands that all rows are valid, while back first drops the blank
 * rows and then runs the same check through a guard on the route. m_leaving tells that guard that
 * Add has already checked.
 */
#include "catalogue/productform/AddserialNO.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "catalogue/productform/ProductFormColours.h"
#include "catalogue/productform/ProductPagesKit.h"
#include "components/FormTextField.h"
#include "components/HeadingTextFormField.h"
#include "components/MaterialIcon.h"
#include "components/Tappable.h"
#include "components/TextEditingController.h"
#include "components/ThemePalette.h"
#include "core/container/ProviderContainer.h"
#include "state/AddBusinesProvider.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"
#include "ui/Util.h"

namespace {

QString serialShape(const QList<ImeiEntry> &rows) {
    // Keys alone, in order: rows a and b give "a;b;". A typed number leaves this the same, so the
    // line being typed in is kept, while an added or removed row changes it.
    QString shape;
    for (const ImeiEntry &row : rows) {
        shape += row.key + u';';
    }
    return shape;
}

}  // namespace

AddserialNO::Scanner &AddserialNO::scanner() {
    // One scanner serves all pages, returned by reference so that it can be assigned from outside.
    // It starts empty, which _scanToAdd tests before calling it.
    static Scanner current;
    return current;
}

AddserialNO::AddserialNO(int mode, QWidget *parent) : QWidget(parent), m_mode(mode) {
    setObjectName(QStringLiteral("AddserialNO"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#AddserialNO { background: #F4F6FA; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Passing false sends the header button through the route's guard, so blank and repeated
    // numbers are dealt with before the page goes.
    column->addWidget(productpages::pageHeader(
        QStringLiteral("Add ") + title(), [this] { close(false); }, this));
    m_body = new QStackedWidget(this);
    auto *empty = new QWidget;
    empty->setObjectName(QStringLiteral("serialEmpty"));
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(
        new MaterialIcon(QStringLiteral("qr_code"), 96, QColor(0x9E, 0x9E, 0xA8)), 0,
        Qt::AlignHCenter);
    auto *emptyHeading = productpages::pageHeading(emptyTitle(), empty);
    emptyHeading->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyHeading);
    auto *hint = productpages::pageHint(
        (m_mode == 2 ? QStringLiteral("You can add IMEI/Serial No by scanning")
                     : QStringLiteral("You can add Batch Number by scanning")) +
            QStringLiteral("\na barcode or manually typing"),
        empty);
    hint->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(hint);
    emptyColumn->addStretch(1);
    auto *rule = new QWidget(empty);
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background: #E3E3E8;"));
    emptyColumn->addWidget(rule);
    m_body->addWidget(empty);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *lines = new QWidget;
    lines->setObjectName(QStringLiteral("serialLines"));
    m_lines = new QVBoxLayout(lines);
    m_lines->setContentsMargins(16, 12, 16, 12);
    m_lines->setSpacing(6);
    // This stretch has to stay the last item: rebuild removes lines until one item is left and
    // inserts the new ones before it, which keeps them at the top.
    m_lines->addStretch(1);
    scroll->setWidget(lines);
    m_body->addWidget(scroll);
    column->addWidget(m_body, 1);

    auto *actions = new QHBoxLayout;
    actions->setContentsMargins(16, 8, 16, 8);
    const auto action = [this](const QString &icon, const QString &text,
                               std::function<void()> onTap, const QString &name) {
        auto *content = new QWidget;
        auto *row = new QHBoxLayout(content);
        row->addWidget(new MaterialIcon(icon, 18, QColor(0x33, 0x6F, 0xBF)));
        auto *label = new QLabel(text);
        label->setStyleSheet(QStringLiteral("color: #336FBF; font-weight: 600;"));
        row->addWidget(label);
        auto *tap = new Tappable(content, std::move(onTap), this);
        tap->setObjectName(name);
        return tap;
    };
    actions->addWidget(action(
        QStringLiteral("add"), QStringLiteral("Add Manually"), [this] { _addManually(); },
        QStringLiteral("serialAddManually")));
    actions->addStretch(1);
    actions->addWidget(action(
        QStringLiteral("qr_code"), QStringLiteral("Scan to Add"), [this] { _scanToAdd(); },
        QStringLiteral("serialScan")));
    column->addLayout(actions);

    auto *footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("serialFooter"));
    footer->setAttribute(Qt::WA_StyledBackground);
    ThemePalette::followStyle(footer, [] {
        return productcolours::bar(QStringLiteral("serialFooter"), QStringLiteral("top"));
    });
    auto *footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(16, 10, 16, 10);
    m_count = new QLabel(footer);
    m_count->setObjectName(QStringLiteral("serialCount"));
    ThemePalette::followStyle(m_count, [] {
        return QStringLiteral("font-size: 14px; font-weight: 600; color: %1;")
            .arg(productcolours::ink());
    });
    footerRow->addWidget(m_count, 1);
    m_add = new QPushButton(QStringLiteral("Add"), footer);
    m_add->setObjectName(QStringLiteral("serialDone"));
    m_add->setMinimumWidth(120);
    connect(m_add, &QPushButton::clicked, this, [this] { _onAdd(); });
    footerRow->addWidget(m_add);
    column->addWidget(footer);

    connect(state(), &AddBusinesProvider::changed, this, [this] {
        if (serialShape(state()->imeiSerials()) != m_shape) {
            rebuild();
        } else {
            // The rows are the same, so the texts go into the existing labels, found by key. A row
            // without an error passes an empty text.
            for (const ImeiEntry &row : state()->imeiSerials()) {
                productpages::showError(m_errors.value(row.key), row.error.value_or(QString()));
            }
        }
        refreshFooter();
    });
    // The back guard lives on the route, which exists once the page is pushed.
    QTimer::singleShot(0, this, [this] {
        if (NavRoute *route = NavRoute::of(this)) {
            // With m_leaving set the guard agrees at once, and leaveByBack does not go over rows
            // that Add has just checked.
            route->setBackGuard([this] { return m_leaving || leaveByBack(); });
        }
    });
    rebuild();
}

AddBusinesProvider *AddserialNO::state() const {
    return appContainer().read(addBusinesProvider);
}

QString AddserialNO::title() const {
    return m_mode == 2 ? QStringLiteral("IMEI/Serial No") : QStringLiteral("Batch Number");
}

QString AddserialNO::emptyTitle() const {
    return m_mode == 2 ? QStringLiteral("Your IMEI/Serial Nos will appear here")
                       : QStringLiteral("Your Batch Numbers will appear here");
}

void AddserialNO::_addManually() {
    const QList<ImeiEntry> &rows = state()->imeiSerials();
    // While the last number is blank or just spaces, that row gets an error instead of a new row
    // below it. Blank rows further up are not looked at here.
    if (rows.isEmpty() || !rows.last().number.trimmed().isEmpty()) {
        state()->addRow();
        return;
    }
    state()->setImeiSerialError(rows.size() - 1, title() + QStringLiteral(" cannot be empty"));
}

void AddserialNO::_scanToAdd() {
    if (!scanner()) {
        Util::showSnackBar(this, QStringLiteral("Scan a code with the scanner page"));
        return;
    }
    const QPointer<AddserialNO> self(this);
    // The scan may end after the page is destroyed, hence the QPointer. A blank code adds nothing;
    // others are passed on with their surrounding spaces, as the checks trim for themselves.
    scanner()(this, [self](const QString &code) {
        if (self && !code.trimmed().isEmpty()) {
            self->state()->addRow(code);
        }
    });
}

bool AddserialNO::_validateAll() {
    QSet<QString> seen;
    bool ok = true;
    // A copy, because setImeiSerialError below changes the provider's rows while the loop runs.
    const QList<ImeiEntry> rows = state()->imeiSerials();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Numbers are compared trimmed and with their case. For "A1", " A1 " and "a1" only the
        // second is reported as already added: the first of equal numbers passes and later ones
        // carry the message.
        const QString number = rows.at(i).number.trimmed();
        std::optional<QString> error;
        if (number.isEmpty()) {
            error = title() + QStringLiteral(" cannot be empty");
        } else if (seen.contains(number)) {
            error = title() + QStringLiteral(" already added to the list");
        } else {
            seen.insert(number);
        }
        ok = ok && !error;
        // Written only when it differs, which still clears an outdated error but spares the
        // provider a call for each row that is already right.
        if (rows.at(i).error != error) {
            state()->setImeiSerialError(i, error);
        }
    }
    return ok;
}

// Blank rows are dropped instead of reported, so after that a repeated number is what can still
// hold the user here. An empty list counts as valid. Returning false keeps the page open.
bool AddserialNO::leaveByBack() {
    QList<ImeiEntry> kept;
    const QList<ImeiEntry> rows = state()->imeiSerials();
    for (const ImeiEntry &row : rows) {
        if (!row.number.trimmed().isEmpty()) {
            kept.append(row);
        }
    }
    if (kept.size() != rows.size()) {
        state()->setImeiSerials(kept);
    }
    return _validateAll();
}

void AddserialNO::close(bool checked) {
    NavRoute *route = NavRoute::of(this);
    if (route == nullptr) {
        return;
    }
    if (checked) {
        // Must be set before close, so that a guard asked during it does not run the back checks.
        // The unchecked way uses maybeClose, which leaves the decision to the guard.
        m_leaving = true;
        route->close();
    } else {
        route->maybeClose();
    }
}

void AddserialNO::_onAdd() {
    // Unlike on the way back, a blank row is an error here and keeps the page open.
    if (_validateAll()) {
        close(true);
    }
}

void AddserialNO::refreshFooter() {
    // Blank rows count too, so a freshly added line already gives "1 PCS" and enables the button.
    const qsizetype count = state()->imeiSerials().size();
    m_count->setText(QString::number(count) + QStringLiteral(" PCS"));
    m_add->setEnabled(count > 0);
}

void AddserialNO::rebuild() {
    const QList<ImeiEntry> rows = state()->imeiSerials();
    m_shape = serialShape(rows);
    m_errors.clear();
    while (m_lines->count() > 1) {
        QLayoutItem *item = m_lines->takeAt(0);
        if (QWidget *old = item->widget()) {
            old->hide();
            // Deleted later, since the remove button of this very line may have led here and its
            // callback has yet to return.
            old->deleteLater();
        }
        delete item;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const ImeiEntry &row = rows.at(i);
        const QString key = row.key;
        auto *line = new QWidget;
        line->setObjectName(QStringLiteral("serialLine"));
        auto *column = new QVBoxLayout(line);
        column->setContentsMargins(0, 0, 0, 0);
        auto *top = new QHBoxLayout;
        auto *number = new TextEditingController(row.number, line);
        HeadingTextFormField::Params params;
        params.headingtext = title();
        params.onChanged = [this, key](const QString &text) {
            // The row's place may have moved since the line was built, so it is looked up by key
            // at each change. An edit clears this row's own error without checking the new text; a
            // message on another row with the same number stays until the next check.
            const QList<ImeiEntry> &all = state()->imeiSerials();
            for (qsizetype at = 0; at < all.size(); ++at) {
                if (all.at(at).key == key) {
                    state()->setImeiSerialNumber(at, text);
                    if (all.at(at).error) {
                        state()->setImeiSerialError(at, std::nullopt);
                    }
                    break;
                }
            }
        };
        auto *field = new HeadingTextFormField(number, title(), params, line);
        field->field()->setObjectName(QStringLiteral("serialNumber"));
        top->addWidget(field, 1);
        auto *remove = new Tappable(
            new MaterialIcon(QStringLiteral("delete"), 20, QColor(0xE5, 0x39, 0x35)),
            [this, key] {
                const QList<ImeiEntry> &all = state()->imeiSerials();
                for (qsizetype at = 0; at < all.size(); ++at) {
                    if (all.at(at).key == key) {
                        // The loop must end here: removing the row shifts the ones after it, so
                        // the index no longer names the same row.
                        state()->removeRow(at);
                        return;
                    }
                }
            },
            line, QMargins(8, 8, 8, 8));
        remove->setObjectName(QStringLiteral("removeSerial"));
        remove->setAttribute(Qt::WA_StyledBackground);
        remove->setStyleSheet(
            QStringLiteral("#removeSerial { border: 1px solid #F8B4B4; border-radius: 6px; }"));
        top->addWidget(remove, 0, Qt::AlignBottom);
        column->addLayout(top);
        QLabel *error = productpages::errorLine(line);
        productpages::showError(error, row.error.value_or(QString()));
        m_errors.insert(key, error);
        column->addWidget(error);
        m_lines->insertWidget(m_lines->count() - 1, line);
    }
    m_body->setCurrentIndex(rows.isEmpty() ? 0 : 1);
    refreshFooter();
}
