/*
 * Runs a bottom sheet that edits a list of terms, one text controller a term.
 * showTermsConditionBottomSheet opens it in a route and turns the route's result into a list for
 * the caller, or none when the result is invalid. The controllers hold the texts and belong to the
 * sheet, while the rows on screen are thrown away and built anew by rebuildFields when a term is
 * added or removed. The list of controllers is never empty once the sheet is built, and
 * rebuildFields relies on that.
 */
#include "invoicesetup/TermsBottomSheet.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include "components/HeadingTextFormField.h"
#include "components/MaterialIcon.h"
#include "components/MyButton.h"
#include "components/TextEditingController.h"
#include "components/ThemePalette.h"
#include "core/i18n/TranslateX.h"
#include "invoicesetup/SetupInks.h"
#include "ui/AdaptiveSheet.h"
#include "ui/NavRoute.h"

namespace {

QPushButton *termsDeleteBox(QWidget *parent) {
    auto *button = new QPushButton(parent);
    button->setObjectName(QStringLiteral("removeTerm"));
    button->setFixedSize(36, 36);
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: #FDECEA; border: none; border-radius: 8px; }"));
    auto *icon = new MaterialIcon(QStringLiteral("delete"), 20, QColor(0xE5, 0x39, 0x35), button);
    // The icon ignores the mouse so that a click on it reaches the button; the offset of 8 centres
    // it, (36 - 20) / 2.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    icon->move(8, 8);
    return button;
}

}  // namespace

TermsBottomSheet::TermsBottomSheet(const QList<QString> &terms, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("termsSheet"));
    SetupInks::sheetLook(this);
    for (const QString &term : terms) {
        _controllers.append(new TextEditingController(term, this));
    }
    // An empty list still opens with one blank field, as rebuildFields takes the last controller
    // without checking that there is one.
    if (_controllers.isEmpty()) {
        _controllers.append(new TextEditingController(QString(), this));
    }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 16, 16);
    column->setSpacing(12);
    auto *handle = new QWidget(this);
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(QStringLiteral("background: #BDBDBD; border-radius: 2px;"));
    column->addWidget(handle, 0, Qt::AlignHCenter);

    auto *titleRow = new QHBoxLayout;
    auto *title = new QLabel(TranslateX::tr(QStringLiteral("editterms")), this);
    QFont titleFont = title->font();
    titleFont.setPixelSize(16);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    titleRow->addWidget(title, 1);
    auto *close = new QPushButton(this);
    close->setObjectName(QStringLiteral("closeTerms"));
    close->setFlat(true);
    close->setFixedSize(28, 28);
    auto *closeIcon = new MaterialIcon(QStringLiteral("close"), 22, Qt::black, close);
    closeIcon->followThemeColor(ThemePalette::ink);
    closeIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    closeIcon->move(3, 3);
    connect(close, &QPushButton::clicked, this, [this] {
        if (NavRoute *route = NavRoute::of(this)) {
            route->close(QVariant());
        }
    });
    titleRow->addWidget(close);
    column->addLayout(titleRow);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    const QScreen *screen = QGuiApplication::primaryScreen();
    // At most 45 percent of the usable screen height, say 360 of 800, after which the fields
    // scroll; 400 is used when there is no screen to ask.
    scroll->setMaximumHeight(screen ? int(screen->availableGeometry().height() * 0.45) : 400);
    auto *fieldsHost = new QWidget(scroll);
    m_fields = new QVBoxLayout(fieldsHost);
    m_fields->setContentsMargins(0, 0, 0, 0);
    m_fields->setSpacing(10);
    scroll->setWidget(fieldsHost);
    column->addWidget(scroll, 1);

    m_add = new QPushButton(QStringLiteral("  ") + TranslateX::tr(QStringLiteral("addterm")), this);
    m_add->setObjectName(QStringLiteral("addTerm"));
    m_add->setFlat(true);
    m_add->setIcon(QIcon());
    connect(m_add, &QPushButton::clicked, this, [this] { _addField(); });
    column->addWidget(m_add, 0, Qt::AlignLeft);

    auto *save = new MyButton(QStringLiteral("#1E88E5"), TranslateX::tr(QStringLiteral("savep")),
                              QStringLiteral("#FFFFFF"),
                              MyButton::Params{.onclick = [this] { _save(); }}, this);
    save->setObjectName(QStringLiteral("saveTerms"));
    column->addWidget(save);

    // Comes last, since it fills m_fields and styles m_add, and both must exist by then.
    rebuildFields();
}

TermsBottomSheet::~TermsBottomSheet() = default;

void TermsBottomSheet::showTermsConditionBottomSheet(
    QWidget *context, const QList<QString> &terms, Completion<std::optional<QList<QString>>> done) {
    Util::AdaptiveSheetOptions options;
    options.showCloseButton = false;
    NavRoute *route = Util::showAdaptiveSheet(
        context, [terms](QWidget *parent) { return new TermsBottomSheet(terms, parent); },
        [done](const QVariant &value) {
            // An invalid QVariant means the sheet was closed without saving. A saved list with no
            // terms is still a valid value and arrives as an empty list, so the two cases stay
            // apart.
            if (!value.isValid()) {
                done(std::nullopt);
                return;
            }
            done(QList<QString>(value.toStringList()));
        },
        options);
    // Without a route no close will follow, so the caller gets its answer here.
    if (route == nullptr) {
        done(std::nullopt);
    }
}

// A new term is allowed only once the last one has text: after "Net 30" and "  " the answer is
// false. Blank fields further up do not count.
bool TermsBottomSheet::_canAddMore() const {
    return !_controllers.isEmpty() && !_controllers.back()->text().trimmed().isEmpty();
}

void TermsBottomSheet::_addField() {
    if (!_canAddMore()) {
        return;
    }
    _controllers.append(new TextEditingController(QString(), this));
    rebuildFields();
}

void TermsBottomSheet::_removeField(int index) {
    if (index < 0 || index >= _controllers.size()) {
        return;
    }
    // The only field is blanked rather than removed, which keeps one controller in the list.
    if (_controllers.size() == 1) {
        _controllers.front()->clear();
    } else {
        // Deferred, because the row about to be replaced still holds a field built on this
        // controller.
        _controllers.takeAt(index)->deleteLater();
    }
    rebuildFields();
}

QList<QString> TermsBottomSheet::savedTerms() const {
    QList<QString> terms;
    for (const TextEditingController *controller : _controllers) {
        const QString text = controller->text().trimmed();
        if (!text.isEmpty()) {
            terms.append(text);
        }
    }
    return terms;
}

void TermsBottomSheet::_save() {
    if (NavRoute *route = NavRoute::of(this)) {
        route->close(QStringList(savedTerms()));
    }
}

// Rebuilds every row from _controllers. The hint number and the index caught by the delete button
// both come from the position, so after a removal the rows below would otherwise be one off. Typed
// text survives because it lives in the controllers.
void TermsBottomSheet::rebuildFields() {
    while (QLayoutItem *item = m_fields->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // This can run from a click on a button inside one of these rows, so the row must
            // outlive the call; hiding takes it off the screen until deleteLater acts.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    for (int i = 0; i < _controllers.size(); ++i) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("termRow"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        const QString hint = QStringLiteral("Enter term ") + QString::number(i + 1);
        HeadingTextFormField::Params params;
        params.headingtext = hint;
        auto *field = new HeadingTextFormField(_controllers[i], hint, params, row);
        field->setObjectName(QStringLiteral("termField"));
        line->addWidget(field, 1);
        auto *remove = termsDeleteBox(row);
        connect(remove, &QPushButton::clicked, this, [this, i] { _removeField(i); });
        line->addWidget(remove, 0, Qt::AlignBottom);
        m_fields->addWidget(row);
    }
    m_fields->addStretch(1);
    for (TextEditingController *controller : _controllers) {
        // Drops the sheet's earlier connections, or each rebuild would add one more and a former
        // last field would keep its own.
        disconnect(controller, &TextEditingController::changed, this, nullptr);
    }
    // Only the last field decides whether another term may be added.
    connect(_controllers.back(), &TextEditingController::changed, this,
            [this] { updateAddAction(); });
    updateAddAction();
}

void TermsBottomSheet::updateAddAction() {
    const bool active = _canAddMore();
    m_add->setEnabled(active);
    m_add->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; border: none; }").arg(SetupInks::action(active)));
    m_add->setIcon(QIcon());
}
