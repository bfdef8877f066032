/*
 * Shows the form that requests a new export and reports back whether one was requested. The chosen
 * period, custom dates, format and request states live in members; handlers change those and call
 * redraw(), which derives the visible form from them. A change of period or dates asks the
 * provider how many bills it covers, and that count decides whether the submit button can be
 * pressed. A successful submit closes the surrounding route with a true result, while the cross
 * closes it with none.
 */
#include "reports/screens/NewExportSheet.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "components/LoadFailed.h"
#include "components/MaterialIcon.h"
#include "components/Tappable.h"
#include "components/ThemePalette.h"
#include "core/async/AfterFirstFrame.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/theme/HexColor.h"
#include "core/theme/ThemeNotifier.h"
#include "reports/rules/ReportPeriod.h"
#include "reports/screens/ReportPieces.h"
#include "state/AddBusinesProvider.h"
#include "ui/AppDatePickerDialog.h"
#include "ui/NavRoute.h"

using namespace exporttexts;
using reportpieces::reportText;

namespace {

// The cast gives null if the widget is not a QLabel, and redraw() writes to several of these
// labels without checking.
QLabel *sheetText(const QString &text, int size, int weight, const QString &colour,
                  const QString &name = {}) {
    return qobject_cast<QLabel *>(reportText(text, size, weight, colour, name));
}

}  // namespace

NewExportSheet::NewExportSheet(QString billType, QWidget *parent)
    : QWidget(parent),
      m_billType(std::move(billType)),
      m_provider(appContainer().read(addBusinesProvider)) {
    setObjectName(QStringLiteral("NewExportSheet"));
    // A QWidget subclass does not paint its style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        QStringLiteral("#NewExportSheet { background: #FFFFFF; border-top-left-radius: "
                       "24px; border-top-right-radius: 24px; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 16, 16);
    column->setSpacing(12);

    auto *handle = new QWidget(this);
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(QStringLiteral("background: #D3D3D3; border-radius: 2px;"));
    column->addWidget(handle, 0, Qt::AlignHCenter);

    auto *titleRow = new QHBoxLayout();
    // Balances the 28 px close button at the other end, so the title is centred on the sheet and
    // not on the space left of the button.
    titleRow->addSpacing(28);
    titleRow->addWidget(sheetText(QStringLiteral("New Export"), 15, 600, QStringLiteral("#000000")),
                        1, Qt::AlignCenter);
    auto *closeButton = new QPushButton(this);
    closeButton->setObjectName(QStringLiteral("newExportClose"));
    closeButton->setFlat(true);
    closeButton->setFixedSize(28, 28);
    closeButton->setCursor(Qt::PointingHandCursor);
    closeButton->setStyleSheet(
        QStringLiteral("QPushButton { border: none; background: transparent; }"));
    auto *cross = new MaterialIcon(QStringLiteral("close"), 20, Qt::black, closeButton);
    cross->setAttribute(Qt::WA_TransparentForMouseEvents);
    cross->move(4, 4);
    connect(closeButton, &QPushButton::clicked, this, [this] { finish(false); });
    titleRow->addWidget(closeButton);
    column->addLayout(titleRow);

    auto *rangeRow = new QHBoxLayout();
    rangeRow->addWidget(
        sheetText(QStringLiteral("Date Range"), 13, 600, QStringLiteral("#000000")));
    rangeRow->addStretch(1);
    m_resolvedLabel = sheetText({}, 12, 400, appPrimaryColor, QStringLiteral("resolvedDates"));
    // Passed as a function so that the colour is read when the style is made, not kept from
    // construction.
    ThemePalette::followStyle(m_resolvedLabel, [] {
        return QStringLiteral("color: %1; background: transparent;").arg(appPrimaryColor);
    });
    rangeRow->addWidget(m_resolvedLabel);
    column->addLayout(rangeRow);

    auto *chips = new QGridLayout();
    chips->setHorizontalSpacing(10);
    chips->setVerticalSpacing(10);
    int index = 0;
    for (const ExportRange period : kExportRanges) {
        // Two chips to a row: index 2, the third chip, lands in row 1, column 0.
        chips->addWidget(_rangeChip(period), index / 2, index % 2);
        ++index;
    }
    column->addLayout(chips);

    m_customRow = new QWidget(this);
    auto *customLayout = new QHBoxLayout(m_customRow);
    customLayout->setContentsMargins(0, 0, 0, 0);
    customLayout->setSpacing(10);
    // These calls also set m_fromText and m_toText, which redraw() fills, and the name "fromDate"
    // is what tells the two apart.
    customLayout->addWidget(_dateField(QStringLiteral("From Date"), QStringLiteral("fromDate")), 1);
    customLayout->addWidget(_dateField(QStringLiteral("To Date"), QStringLiteral("toDate")), 1);
    column->addWidget(m_customRow);

    column->addWidget(sheetText(QStringLiteral("File Format"), 13, 600, QStringLiteral("#000000")));
    m_formatBox = new QComboBox(this);
    m_formatBox->setObjectName(QStringLiteral("exportFormat"));
    m_formatBox->setFixedHeight(46);
    m_formatBox->setPlaceholderText(QStringLiteral("Select Excel(.xlsx) or PDF"));
    m_formatBox->addItem(exportFormatInfo(ExportFormat::excel).menuText, int(ExportFormat::excel));
    m_formatBox->addItem(exportFormatInfo(ExportFormat::pdf).menuText, int(ExportFormat::pdf));
    // No format is preselected, so the placeholder shows and the user has to choose. This stays
    // ahead of the connect below, as a signal now would run redraw() before m_action and
    // m_previewFailed are made.
    m_formatBox->setCurrentIndex(-1);
    m_formatBox->setStyleSheet(
        QStringLiteral("QComboBox { background: #FFFFFF; border: 1px solid #E3E3E3; "
                       "border-radius: 10px; padding: 0 12px; color: #000000; font-size: 13px; }"
                       "QComboBox::drop-down { border: none; width: 32px; }"));
    // The item data carries the enum value as an int, and index -1 means no format. No new preview
    // is fetched, because the count is asked for by period and bill type only.
    connect(m_formatBox, &QComboBox::currentIndexChanged, this, [this](int at) {
        m_format =
            at < 0 ? std::nullopt : std::optional(ExportFormat(m_formatBox->itemData(at).toInt()));
        redraw();
    });
    // The arrow over the box's right end, in one grid cell with it.
    auto *formatCell = new QGridLayout();
    formatCell->setContentsMargins(0, 0, 0, 0);
    formatCell->addWidget(m_formatBox, 0, 0);
    auto *arrow = new QWidget();
    // The arrow lies over the box, so clicks must pass through it to open the list.
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *arrowRow = new QHBoxLayout(arrow);
    arrowRow->setContentsMargins(0, 0, 10, 0);
    arrowRow->addWidget(
        new MaterialIcon(QStringLiteral("keyboard_arrow_down"), 22, HexColor("#676767")));
    formatCell->addWidget(arrow, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    column->addLayout(formatCell);

    m_action = new QPushButton(this);
    m_action->setObjectName(QStringLiteral("exportSubmit"));
    m_action->setFixedHeight(48);
    m_action->setCursor(Qt::PointingHandCursor);
    ThemePalette::followStyle(m_action, [] {
        // The disabled look is the same colour at 40%, written as #AARRGGBB: 0.4 of 255 is 102, so
        // the text starts with "#66".
        QColor faded = HexColor(appPrimaryColor);
        faded.setAlphaF(0.4);
        return QStringLiteral(
                   "QPushButton { background: %1; color: #FFFFFF; border: none; "
                   "border-radius: 24px; font-size: 14px; font-weight: 600; }"
                   "QPushButton:disabled { background: %2; }")
            .arg(appPrimaryColor, faded.name(QColor::HexArgb));
    });
    connect(m_action, &QPushButton::clicked, this, &NewExportSheet::_submit);
    column->addWidget(m_action);
    // A preview that gave no count says why, rather than leave the button greyed.
    m_previewFailed = new LoadFailed(
        {}, [this] { _fetchPreview(); }, this);
    m_previewFailed->setObjectName(QStringLiteral("exportPreviewFailed"));
    column->addWidget(m_previewFailed);
    column->addStretch(1);

    // The chips have the primary colour written into their own sheets by redraw(), so a theme
    // change has to run it again.
    ThemeNotifier::follow(this, [this] { redraw(); });
    // Must come after the widgets above are built, since redraw() uses the labels, chips, custom
    // row, button and failure notice without null checks.
    redraw();
    runAfterFirstFrame(this, [this] { _fetchPreview(); });
}

// Reads the current day at each call, so labels that depend on it are renewed by the next
// redraw().
QString NewExportSheet::_labelFor(ExportRange period) {
    return labelFor(period, reportclock::today());
}

// Worked out afresh on each call, never stored. An empty result makes redraw() show "Select dates"
// and disable the button, and makes _fetchPreview() and _submit() return without a request.
std::optional<std::pair<QDate, QDate>> NewExportSheet::_resolvedDates() const {
    return resolvedDates(m_period, reportclock::today(), m_customStart, m_customEnd);
}

// The order of the checks is the priority: a missing format is named first, even while a preview
// runs, because the user has to act on it. After that come a running submit, a running preview and
// then the count.
QString NewExportSheet::buttonLabel() const {
    if (!m_format) {
        return QStringLiteral("Select File Format");
    }
    if (m_submitting) {
        return QStringLiteral("Requesting...");
    }
    if (m_previewRunning) {
        return QStringLiteral("Checking bills...");
    }
    const QString name = exportFormatInfo(*m_format).name;
    // No count is different from a count of 0: it means no successful preview is at hand, and the
    // label makes no claim about bills. With a count, 12 gives "Report (12 Bills)" and 0 gives "No
    // bills found".
    if (!m_previewCount) {
        return QStringLiteral("Generate ") + name + QStringLiteral(" Report");
    }
    if (*m_previewCount > 0) {
        return QStringLiteral("Generate ") + name + QStringLiteral(" Report (") +
               QString::number(*m_previewCount) + QStringLiteral(" Bills)");
    }
    return QStringLiteral("No bills found");
}

// The chip is left without text or style here; the entry in m_chips is how redraw() finds it and
// supplies both.
QPushButton *NewExportSheet::_rangeChip(ExportRange period) {
    auto *chip = new QPushButton(this);
    chip->setObjectName(QStringLiteral("range:") + exportRangeWireKey(period));
    chip->setFixedHeight(40);
    chip->setCursor(Qt::PointingHandCursor);
    connect(chip, &QPushButton::clicked, this, [this, period] { _onRangeTap(period); });
    m_chips.append({period, chip});
    return chip;
}

// `name` is used three ways: for the box and its style selector, with "Text" for the date label,
// and with "Field" for the returned tap area. Any name but "fromDate" stores its label in
// m_toText. Tapping either field starts the same two-step choice of start and end.
QWidget *NewExportSheet::_dateField(const QString &label, const QString &name) {
    auto *box = new QWidget();
    box->setObjectName(name);
    box->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the border on the box; a bare rule would also apply to the labels
    // inside it.
    box->setStyleSheet(QStringLiteral("#%1 { background: #FFFFFF; border: 1px solid #E3E3E3; "
                                      "border-radius: 10px; }")
                           .arg(name));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 6, 12, 6);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    texts->addWidget(sheetText(label, 10, 400, QStringLiteral("#676767")));
    QLabel *date = sheetText(QStringLiteral("DD/MM/YYYY"), 12, 400, QStringLiteral("#676767"),
                             name + QStringLiteral("Text"));
    texts->addWidget(date);
    row->addLayout(texts, 1);
    auto *calendar =
        new MaterialIcon(QStringLiteral("calendar_today"), 18, HexColor(appPrimaryColor));
    calendar->followThemeColor([] { return HexColor(appPrimaryColor); });
    row->addWidget(calendar);
    (name == QLatin1String("fromDate") ? m_fromText : m_toText) = date;
    auto *tap = new Tappable(box, [this] { _pickCustomDates(); });
    tap->setObjectName(name + QStringLiteral("Field"));
    // With no alignment flags the box fills its layout cell instead of shrinking to its size hint.
    tap->layout()->setAlignment(box, Qt::Alignment());
    tap->setCursor(Qt::PointingHandCursor);
    return tap;
}

// Brings the form in line with the members and sends no request, so it can be called after any
// change of state.
void NewExportSheet::redraw() {
    const auto dates = _resolvedDates();
    m_resolvedLabel->setText(dates ? _fmtDate(dates->first) + QStringLiteral(" - ") +
                                         _fmtDate(dates->second)
                                   : QStringLiteral("Select dates"));
    for (const auto &[period, chip] : std::as_const(m_chips)) {
        const bool current = period == m_period;
        chip->setText(_labelFor(period));
        chip->setStyleSheet(
            current ? QStringLiteral("QPushButton { background: #FFFFFF; border: 1px solid %1; "
                                     "border-radius: 20px; color: %1; font-size: 12px; }")
                          .arg(appPrimaryColor)
                    : QStringLiteral("QPushButton { background: #EBEBEB; border: 1px solid "
                                     "#EBEBEB; border-radius: 20px; color: #000000; "
                                     "font-size: 12px; }"));
    }
    m_customRow->setVisible(m_period == ExportRange::custom);
    const auto showDate = [](QLabel *label, const std::optional<QDate> &date) {
        label->setText(date ? _fmtNumericDate(*date) : QStringLiteral("DD/MM/YYYY"));
        label->setStyleSheet(
            QStringLiteral("color: %1; background: transparent;")
                .arg(date ? QStringLiteral("#000000") : QStringLiteral("#676767")));
    };
    showDate(m_fromText, m_customStart);
    showDate(m_toText, m_customEnd);
    m_action->setText(buttonLabel());
    // A missing count is treated as 0, so the button stays off before a preview answers, after one
    // fails and when no bills match. With 12 bills it turns on once a format and dates are there
    // and neither request is running.
    m_action->setEnabled(m_previewCount.value_or(0) > 0 && m_format && dates && !m_previewRunning &&
                         !m_submitting);
    // An old failure is hidden while a retry runs or while no dates are chosen, as there is then
    // no period it applies to.
    const bool failed = m_previewFailure && !m_previewRunning && dates;
    if (failed) {
        m_previewFailed->setMessage(*m_previewFailure);
    }
    m_previewFailed->setVisible(failed);
}

void NewExportSheet::_onRangeTap(ExportRange period) {
    m_period = period;
    // A custom period needs both dates before it can be counted, so the picker opens and the
    // preview waits for its answer. Dates picked earlier are kept when another period is tapped,
    // so coming back to custom goes straight to the preview.
    if (period == ExportRange::custom && (!m_customStart || !m_customEnd)) {
        m_previewCount.reset();
        redraw();
        _pickCustomDates();
        return;
    }
    redraw();
    _fetchPreview();
}

// Asks for the start and, from its answer, for the end. The members change only once both are
// picked, so cancelling at either step leaves the earlier range as it was.
void NewExportSheet::_pickCustomDates() {
    const QDate today = reportclock::today();
    const QDate first(2020, 1, 1);
    QPointer<NewExportSheet> self(this);
    showAppDatePicker(
        this, m_customStart.value_or(today), first, today,
        Completion<std::optional<QDate>>(this, [self, today](const std::optional<QDate> &start) {
            // The answer arrives later, when the sheet may already be destroyed; an empty `start`
            // is a cancelled picker.
            if (!self || !start) {
                return;
            }
            // The picked start is the earliest end offered, so the range cannot run backwards: a
            // start of 5 March allows 5 March up to today. `today` is captured, so both pickers
            // share one upper limit even if midnight passes between them.
            showAppDatePicker(self, reportperiod::endPickerStart(*start, self->m_customEnd), *start,
                              today,
                              Completion<std::optional<QDate>>(
                                  self, [self, start](const std::optional<QDate> &end) {
                                      // A cancelled end drops the picked start as well.
                                      if (!self || !end) {
                                          return;
                                      }
                                      self->m_customStart = start;
                                      self->m_customEnd = end;
                                      self->redraw();
                                      self->_fetchPreview();
                                  }));
        }));
}

void NewExportSheet::_fetchPreview() {
    const auto dates = _resolvedDates();
    if (!dates) {
        m_previewRunning = false;
        m_previewCount.reset();
        m_previewFailure.reset();
        redraw();
        return;
    }
    // Numbers the request so that an answer overtaken by a newer one can be told apart. If
    // requests 4 and 5 are both out, the answer to 4 finds m_previewRequest at 5 and is dropped,
    // whichever arrives first.
    const int request = ++m_previewRequest;
    m_previewRunning = true;
    // Count and failure belong to the previous request, so they are cleared before redraw() shows
    // the running state.
    m_previewCount.reset();
    m_previewFailure.reset();
    redraw();
    // Only a custom period sends its dates; the others are identified by their wire key.
    const bool custom = m_period == ExportRange::custom;
    QPointer<NewExportSheet> self(this);
    _provider()->getExportPreview(
        this, exportRangeWireKey(m_period), m_billType,
        custom ? _fmtApiDate(dates->first) : QString(),
        custom ? _fmtApiDate(dates->second) : QString(),
        Completion<bool>(this, [self, request](bool ok) {
            if (!self || request != self->m_previewRequest) {
                return;
            }
            self->m_previewRunning = false;
            const auto &preview = self->_provider()->exportPreview();
            // A successful answer without data or without a bill count is taken as 0 bills. A
            // failed one leaves the count empty, so the label does not say "No bills found" when
            // nothing was counted.
            self->m_previewCount =
                ok ? std::optional<qint64>(
                         preview && preview->data ? preview->data->bill_count.value_or(0) : 0)
                   : std::nullopt;
            // The provider's own reason is preferred, with a general text in its place if it has
            // none. A success clears the failure, which hides the notice.
            self->m_previewFailure =
                ok ? std::nullopt
                   : std::optional<QString>(self->_provider()->exportPreviewFailure().value_or(
                         QStringLiteral("Failed to load export preview")));
            self->redraw();
        }));
}

// Checks format and dates itself but not the bill count; for that it relies on redraw() keeping
// the button disabled until the count is above 0.
void NewExportSheet::_submit() {
    const auto dates = _resolvedDates();
    if (!m_format || !dates || m_submitting) {
        return;
    }
    // Set before the request goes out, so the button is disabled and a second click cannot order
    // the same export twice.
    m_submitting = true;
    redraw();
    const bool custom = m_period == ExportRange::custom;
    QPointer<NewExportSheet> self(this);
    _provider()->generateExport(
        this, exportRangeWireKey(m_period), m_billType, exportFormatInfo(*m_format).typeCode,
        custom ? _fmtApiDate(dates->first) : QString(),
        custom ? _fmtApiDate(dates->second) : QString(), Completion<bool>(this, [self](bool ok) {
            if (!self) {
                return;
            }
            // Cleared on failure as well, so the sheet stays open with its choices and the request
            // can be sent again.
            self->m_submitting = false;
            self->redraw();
            if (ok) {
                // Kept last, since closing the route may take the sheet with it and nothing should
                // touch `self` afterwards.
                self->finish(true);
            }
        }));
}

// The opener can tell a requested export (true) from a plain close (an invalid QVariant). Outside
// a NavRoute the call does nothing.
void NewExportSheet::finish(bool requested) {
    if (NavRoute *route = NavRoute::of(this)) {
        route->close(requested ? QVariant(true) : QVariant());
    }
}
