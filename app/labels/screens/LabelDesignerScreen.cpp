/*
 * Lets the user lay out a barcode label, fill it with data, store it as a named setting and print
 * it. An edit changes _design, _settings or the sample texts and calls _refresh(), which renders
 * the first row, has rebuild() write the state into the widgets and restarts a delayed save.
 * buildFrame() must come before the first rebuild(), because it creates the widgets. m_syncing
 * mutes widget signals during rebuild(), and a raised _rev makes the number fields show values set
 * by code. Printing sends one row at a time from a shared run that can outlive the screen.
 */
#include "labels/screens/LabelDesignerScreen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

#include "components/CustomAppBar.h"
#include "components/CustomBackButton.h"
#include "components/MaterialIcon.h"
#include "components/ThemePalette.h"
#include "core/container/AppGlobals.h"
#include "core/preferences/PrefStore.h"
#include "core/theme/AppFonts.h"
#include "core/theme/HexColor.h"
#include "labels/LabelCommands.h"
#include "labels/LabelRenderer.h"
#include "labels/screens/LabelDesignerParts.h"
#include "labels/screens/LabelPrinterMissing.h"
#include "state/LabelPrinterProvider.h"
#include "ui/Dialogs.h"
#include "ui/ModalOptions.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"
#include "ui/Util.h"

namespace {

using Json = rules::Json;

// Not owned here. A screen keeps a raw pointer to the source it scheduled on and cancels there
// when destroyed, so a test source must outlive the screens that used it.
TimerSource *designerTestTimers = nullptr;

constexpr double kMaxLabelSideMm = 300;
// rebuild() looks up the current size in this list by its text from _sizeString(). A size that is
// not listed gives index -1, and the box then shows its "Custom" placeholder.
const QStringList kDesignerPresets{"38x25", "40x30", "50x25",  "50x30",   "60x40",
                                   "70x50", "75x50", "100x50", "100x100", "100x150"};
// These names are stored as they stand in an element's fmt, and the position in the list is the
// dropdown index. The first one doubles as the default for an index out of range.
const QStringList kDesignerBarcodeTypes{"CODE128", "CODE39", "EAN13", "EAN8", "UPC", "ITF14"};
const QStringList kDesignerAligns{"left", "center", "right"};
const QString kDesignerGreen = QStringLiteral("#2E7D32");

LabelPrinterProvider *designerProvider() {
    return appContainer().read(labelPrinterProvider);
}

// 2 gives "2.0", 2.5 "2.5": the way the identities and the test label write a real.
QString designerReal(double value) {
    // The shortcut needs a finite whole value below 1e15; fractions, larger values and non-finite
    // ones take the form that LabelCommands::_n gives them. Equal values give equal text, which is
    // what the field identities rely on.
    if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 1e15) {
        return QString::number(value, 'f', 1);
    }
    return LabelCommands::_n(value);
}

// A typed label side: a finite value above 0 and up to 300 mm, else the fallback.
double designerSide(const QString &text, double fallback) {
    // Unreadable text arrives as 0 from labelFieldNumber(), so it takes the fallback just like a
    // typed 0 or 301. Exactly 300 is accepted.
    const double value = labelFieldNumber(text);
    return std::isfinite(value) && value > 0 && value <= kMaxLabelSideMm ? value : fallback;
}

// The colour argument matters for an outlined pill only; a filled one uses the primary colour
// whatever is passed. The object name comes from the text, and callers that need a steadier name
// set their own afterwards.
QPushButton *designerPill(const QString &text, QWidget *parent, const QString &color = {},
                          bool filled = false) {
    auto *pill = new QPushButton(text, parent);
    pill->setObjectName(QStringLiteral("pill:") + text);
    pill->setCursor(Qt::PointingHandCursor);
    // The lambda reads appPrimaryColor when it runs, not when the pill is made, so a later run
    // picks up a changed colour. It captures by value because the arguments are gone by then.
    ThemePalette::followStyle(pill, [color, filled] {
        const QString tint = color.isEmpty() ? appPrimaryColor : color;
        return filled ? QStringLiteral(
                            "QPushButton { background: %1; color: white; border-radius: 14px;"
                            " padding: 5px 12px; font-weight: 600; font-size: 13px; }")
                            .arg(appPrimaryColor)
                      : QStringLiteral(
                            "QPushButton { background: transparent; color: %1; border: 1.2px "
                            "solid %1; border-radius: 14px; padding: 5px 12px; font-weight: "
                            "600; font-size: 13px; } QPushButton:disabled { color: %2; "
                            "border-color: %2; }")
                            .arg(tint, QColor(tint).lighter(170).name());
    });
    return pill;
}

QPushButton *designerMainButton(const QString &text, QWidget *parent, bool primary) {
    auto *button = new QPushButton(text, parent);
    button->setMinimumHeight(48);
    button->setCursor(Qt::PointingHandCursor);
    ThemePalette::followStyle(button, [primary] {
        return primary ? QStringLiteral(
                             "QPushButton { background: %1; color: white; border-radius: 12px;"
                             " font-size: 15px; font-weight: 600; }")
                             .arg(appPrimaryColor)
                       : QStringLiteral(
                             "QPushButton { background: #F3F4F6; color: %1; border: 1px solid "
                             "%1; border-radius: 12px; font-size: 15px; font-weight: 600; }")
                             .arg(appPrimaryColor);
    });
    return button;
}

QLabel *designerCaption(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    QFont small = label->font();
    small.setPixelSize(12);
    label->setFont(small);
    ThemePalette::followStyle(label,
                              [] { return QStringLiteral("color: %1;").arg(appPrimaryColor); });
    return label;
}

// The order of the entries is part of the contract: the click handlers and rebuild() translate
// between index and value, so reordering a list means changing both sides.
QComboBox *designerDropdown(const QStringList &entries, QWidget *parent, const QString &name) {
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItems(entries);
    return box;
}

// Adding the field to the layout makes the holder its parent, whatever parent it was created with.
// Hiding or deleting the holder therefore takes the field along with its caption.
QWidget *designerLabelled(const QString &caption, QWidget *field, QWidget *parent) {
    auto *holder = new QWidget(parent);
    auto *column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(designerCaption(caption, holder));
    column->addWidget(field);
    return holder;
}

// Signals are blocked so that showing the state is not taken for a choice by the user. Index -1
// clears the selection, which brings up the placeholder where the box has one.
void designerSetCombo(QComboBox *box, int index) {
    const QSignalBlocker block(box);
    box->setCurrentIndex(index);
}

// One print run, kept apart from the screen: closing the screen does not stop it.
struct DesignerPrintRun {
    // The design, settings, target and rows are copies taken when the run starts. Edits made while
    // rows are still going out do not change the labels of this run.
    LabelDesign design;
    LabelSettings settings;
    MoreLabelTarget target;
    QList<LabelData> items;
    // Becomes null when the screen is destroyed; the run then goes on without a log or messages.
    QPointer<LabelDesignerScreen> screen;
};

void designerLog(const std::shared_ptr<DesignerPrintRun> &run, const QString &line) {
    if (run->screen) {
        run->screen->_addLog(line);
    }
}

// The end of a run, successful or not, has to pass through here. If a path skipped it, _busy would
// stay set and Print, Test border and Calibrate would refuse from then on.
void designerFinish(const std::shared_ptr<DesignerPrintRun> &run) {
    if (run->screen) {
        run->screen->_busy = false;
        run->screen->rebuild();
    }
}

// Prints the row at the index and moves on from the send's completion, so a row goes out only
// after the one before it was delivered. The first failure ends the run. With rows A, B and C
// where B fails, the log reads "Sent: A" and "FAILED: B", and C is not rendered at all. An index
// past the last row is the normal end.
void designerPrintStep(std::shared_ptr<DesignerPrintRun> run, int index) {
    if (index >= run->items.size()) {
        designerFinish(run);
        return;
    }
    const LabelData &row = run->items.at(index);
    QStringList dropped;
    const QImage image = LabelRenderer::render(run->design, row, run->settings.dpm, dropped);
    // A null image means that the label could not be drawn. The renderer's first message is logged
    // as the reason, with a general text when it gave none.
    if (image.isNull()) {
        designerLog(run, QStringLiteral("Print error: ") +
                             (dropped.isEmpty() ? QStringLiteral("the label cannot be drawn")
                                                : dropped.first()));
        designerFinish(run);
        return;
    }
    // The copy count goes into the command bytes, so a row with three copies is still one send.
    // Any language other than "tspl" is printed as ESC/POS.
    const QByteArray bytes =
        run->settings.lang == QLatin1String("tspl")
            ? LabelCommands::tspl(image, run->design, run->settings, run->settings.copies)
            : LabelCommands::escpos(image, run->settings, run->settings.copies);
    if (!run->target.send) {
        designerLog(run, QStringLiteral("Print error: the printer cannot take labels"));
        designerFinish(run);
        return;
    }
    // Copied out because the completion runs later and must not hold a reference to the row.
    const QString code = row.value(QStringLiteral("code"));
    // The lambda's shared pointer keeps the run alive between rows. No screen is passed as context
    // to this completion, so the chain does not depend on the screen being open.
    run->target.send(bytes, Completion<bool>([run, index, code](bool delivered) {
                         if (delivered) {
                             designerLog(run, QStringLiteral("Sent: ") + code);
                             designerPrintStep(run, index + 1);
                             return;
                         }
                         designerLog(run, QStringLiteral("FAILED: ") + code);
                         // The snack bar needs a live widget to attach to, and the screen may have
                         // been closed while the bytes were on their way.
                         if (run->screen) {
                             Util::showSnackBar(
                                 run->screen,
                                 QStringLiteral("Print failed. Check the printer connection."));
                         }
                         designerFinish(run);
                     }));
}

}  // namespace

// Applies to all screens in the process. Passing null brings back the system timers for the next
// timers() call.
void LabelDesignerScreen::setTimersForTests(TimerSource *timers) {
    designerTestTimers = timers;
}

// Sets a usable 75 x 50 start design and builds the widgets at once, but leaves loading to the
// event loop. Until the queued step runs, the number fields have no editor yet and the preview is
// null, which the canvas shows as "…".
LabelDesignerScreen::LabelDesignerScreen(qint64 business, std::optional<Setting> opened,
                                         MoreLabelTargetResolver resolver, QWidget *parent)
    : QWidget(parent),
      businessId(business),
      setting(std::move(opened)),
      resolveTarget(std::move(resolver)) {
    setObjectName(QStringLiteral("LabelDesignerScreen"));
    // These values stand when there is no working copy or when it cannot be read.
    _design.width = 75;
    _design.height = 50;
    _design.elements = kTemplates().at(0).elements();
    buildFrame();
    // Opening: the working copy first, then the setting laid over it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The order matters: _applyConfig() overwrites just the parts the setting contains, so
            // whatever it lacks comes from the working copy. Run the other way round, the working
            // copy would cover the setting.
            _load();
            if (setting) {
                // This branch ends in _refresh() as well, so both ways render the preview and
                // schedule a save. Opening a setting thus replaces the stored working copy after
                // the delay.
                _applyConfig(*setting);
            } else {
                _refresh();
            }
            // Set after the first render, so that a null preview from here on reads "No preview".
            // The rebuild() that follows repaints the canvas with it.
            _loaded = true;
            rebuild();
        },
        Qt::QueuedConnection);
}

LabelDesignerScreen::~LabelDesignerScreen() {
    // A working copy not written yet is dropped.
    if (m_saveTimer != 0 && m_timersUsed != nullptr) {
        // Cancelled on the source that scheduled it, because timers() may return another one by
        // now if a test switched the source in between.
        m_timersUsed->cancel(m_saveTimer);
    }
}

// The test source wins while it is set. Otherwise the screen makes its own system source on first
// use and keeps it, so the returned reference is good for as long as the screen lives.
TimerSource &LabelDesignerScreen::timers() {
    if (designerTestTimers != nullptr) {
        return *designerTestTimers;
    }
    if (!m_ownTimers) {
        m_ownTimers = TimerSource::makeSystem();
    }
    return *m_ownTimers;
}

// ---- working copy ----

void LabelDesignerScreen::_load() {
    // Values are taken over while reading, without a way back. If "price" holds a number, the
    // design, template, code and name are already loaded and stay, while price, extra, bulk and
    // the print settings keep what they had before.
    const std::optional<QString> stored =
        PrefStore::getString(QString::fromLatin1(kWorkingCopyKey));
    if (!stored) {
        return;
    }
    const std::optional<Json> decoded = rules::decode(stored->toStdString());
    if (!decoded || !decoded->is_object()) {
        return;
    }
    const Json &copy = *decoded;
    // The pointer leads into the decoded document and is null for a missing key. A key that is
    // present with a JSON null is not missing: it counts as the wrong kind and ends the load.
    const auto member = [&copy](const char *key) -> const Json * {
        const auto it = copy.find(key);
        return it == copy.end() ? nullptr : &*it;
    };
    const Json *design = member("design");
    if (!design) {
        return;
    }
    // The design comes first and is required. Without a readable one nothing of the working copy
    // is applied.
    auto read = LabelDesign::fromJson(*design);
    if (!read) {
        return;
    }
    _design = std::move(read).value();
    // Each member in order; the first of the wrong kind ends the load.
    const auto integer = [&](const char *key, auto &&apply, qint64 fallback) {
        // A missing key applies the fallback and counts as success. A value such as 8.5 is a
        // number but no integer, so it ends the load.
        const Json *value = member(key);
        if (!value) {
            apply(fallback);
            return true;
        }
        if (!value->is_number_integer()) {
            return false;
        }
        apply(value->get<qint64>());
        return true;
    };
    // Unlike the integers, a missing text has no fallback: the target keeps its present value.
    const auto text = [&](const char *key, QString &target) {
        const Json *value = member(key);
        if (!value) {
            return true;
        }
        if (!value->is_string()) {
            return false;
        }
        target = QString::fromStdString(value->get<std::string>());
        return true;
    };
    // The || chain stops at the first failure, and this gives the reading its order. Moving a call
    // changes which values survive a damaged copy.
    if (!integer(
            "tpl", [this](qint64 v) { _tpl = int(v); }, 0) ||
        !text("code", _sampleCode) || !text("name", _sampleName) || !text("price", _samplePrice) ||
        !text("extra", _sampleExtra) || !text("bulk", _bulk) ||
        !integer(
            "dpm", [this](qint64 v) { _settings.dpm = int(v); }, 8)) {
        return;
    }
    if (const Json *gap = member("gap")) {
        // The gap may have a fraction, so any JSON number will do here, whereas the integer reader
        // would refuse 2.5.
        if (!gap->is_number()) {
            return;
        }
        _settings.gap = gap->get<double>();
    } else {
        _settings.gap = 2;
    }
    if (!integer(
            "dark", [this](qint64 v) { _settings.darkness = int(v); }, 8) ||
        !integer(
            "rx", [this](qint64 v) { _settings.rx = int(v); }, 0) ||
        !integer(
            "ry", [this](qint64 v) { _settings.ry = int(v); }, 0)) {
        return;
    }
    if (const Json *invert = member("invert")) {
        if (!invert->is_boolean()) {
            return;
        }
        _settings.invert = invert->get<bool>();
    } else {
        _settings.invert = false;
    }
    if (const Json *lang = member("lang")) {
        if (!lang->is_string()) {
            return;
        }
        _settings.lang = QString::fromStdString(lang->get<std::string>());
    } else {
        _settings.lang = QStringLiteral("tspl");
    }
    if (!integer(
            "copies", [this](qint64 v) { _settings.copies = int(v); }, 1)) {
        return;
    }
    // Reached when all members were read: the first element is selected, or -1 stands for none.
    _sel = _design.elements.isEmpty() ? -1 : 0;
}

// The keys and kinds have to match what _load() reads, since a wrong kind there cuts the load
// short. The id, name and default flag of an opened setting are not written, so the working copy
// does not remember which setting it came from.
void LabelDesignerScreen::_save() const {
    Json copy = Json::object();
    copy["design"] = _design.toJson();
    copy["tpl"] = _tpl;
    copy["code"] = _sampleCode.toStdString();
    copy["name"] = _sampleName.toStdString();
    copy["price"] = _samplePrice.toStdString();
    copy["extra"] = _sampleExtra.toStdString();
    copy["bulk"] = _bulk.toStdString();
    copy["dpm"] = _settings.dpm;
    copy["gap"] = _settings.gap;
    copy["dark"] = _settings.darkness;
    copy["rx"] = _settings.rx;
    copy["ry"] = _settings.ry;
    copy["invert"] = _settings.invert;
    copy["lang"] = _settings.lang.toStdString();
    copy["copies"] = _settings.copies;
    PrefStore::setString(QString::fromLatin1(kWorkingCopyKey),
                         QString::fromStdString(rules::dump(copy)));
}

// The common end of an edit. It renders the first data row as the preview, collects the renderer's
// warnings, updates the widgets and restarts the save delay. A change that does not touch the
// design or its data, such as picking another element, calls rebuild() alone and so neither
// renders nor saves.
void LabelDesignerScreen::_refresh() {
    QStringList warnings;
    const QList<LabelData> rows = _items();
    // _items() returns at least one row, so the preview has data even when nothing has been typed
    // into the bulk field.
    _preview = LabelRenderer::render(_design, rows.value(0), _settings.dpm, warnings);
    // Several elements can raise the same warning; each text is kept once, in the order of its
    // first appearance.
    QStringList unique;
    for (const QString &warning : warnings) {
        if (!unique.contains(warning)) {
            unique << warning;
        }
    }
    _warnings = unique;
    rebuild();
    TimerSource &clock = timers();
    // A new edit cancels the pending save, so the write comes 400 ms after the last one. Five
    // keystrokes 100 ms apart give one write, not five.
    if (m_saveTimer != 0 && m_timersUsed != nullptr) {
        m_timersUsed->cancel(m_saveTimer);
    }
    // Remembered next to the timer id, because an id means something only to the source that
    // issued it.
    m_timersUsed = &clock;
    QPointer<LabelDesignerScreen> self(this);
    m_saveTimer = clock.schedule(std::chrono::milliseconds(400), [self] {
        if (self) {
            // Zero means that no save is pending. It is cleared before saving so that the next
            // edit does not cancel a timer that has already fired.
            self->m_saveTimer = 0;
            self->_save();
        }
    });
}

// ---- settings and sizes ----

void LabelDesignerScreen::_applyConfig(const Setting &opened) {
    // Lays a stored setting over the present state. Its parts are optional, and a missing one
    // leaves the current value alone. Whatever buildSettingPayload() writes should be read back
    // here under the same meaning.
    const std::optional<Config> &config = opened.config;
    const Json design = config ? config->design : Json();
    // The order of the tests is needed: the subscript on a constant JSON object requires the key
    // to exist, so contains() has to come first. If the elements are there but the design cannot
    // be read, the current design stays and the size text is not consulted.
    if (design.is_object() && design.contains("elements") && design["elements"].is_array()) {
        if (auto read = LabelDesign::fromJson(design)) {
            _design = std::move(read).value();
        }
    } else {
        // Without stored elements the size text still gives the label's sides: "50x25" sets 50 and
        // 25. The elements keep their positions here, whereas _applySize() would scale them.
        const QString size = opened.size.value_or(QString());
        if (size.contains(QLatin1Char('x'))) {
            const QStringList pieces = size.split(QLatin1Char('x'));
            bool ok = false;
            // Each side is taken over on its own. From "50xabc" the width becomes 50 and the
            // height stays as it was.
            const double width = pieces.value(0).trimmed().toDouble(&ok);
            if (ok) {
                _design.width = width;
            }
            const double height = pieces.value(1).trimmed().toDouble(&ok);
            if (ok) {
                _design.height = height;
            }
        }
    }
    if (config && config->template_) {
        // Clamped as a 64-bit value before it is narrowed, so a huge stored number ends at the
        // last template instead of wrapping round in the int.
        _tpl = int(std::clamp<qint64>(*config->template_, 0, kTemplates().size() - 1));
    } else {
        // The index left by the working copy was loaded without a range check, so it is brought
        // into range here.
        _tpl = std::clamp(_tpl, 0, int(kTemplates().size()) - 1);
    }
    if (config && config->printer) {
        const Printer &printer = *config->printer;
        // A member the setting does not carry keeps the value from the working copy or the start
        // values.
        if (printer.lang) {
            _settings.lang = *printer.lang;
        }
        if (printer.dpm) {
            _settings.dpm = int(*printer.dpm);
        }
        if (printer.gap) {
            _settings.gap = printer.gap->toDouble();
        }
        if (printer.darkness) {
            _settings.darkness = int(*printer.darkness);
        }
        if (printer.rx) {
            _settings.rx = int(*printer.rx);
        }
        if (printer.ry) {
            _settings.ry = int(*printer.ry);
        }
        if (printer.invert) {
            _settings.invert = *printer.invert;
        }
        if (printer.copies) {
            _settings.copies = int(*printer.copies);
        }
    }
    if (config && config->sample) {
        const Sample &sample = *config->sample;
        // Each text falls back to what is already there, so a setting that stores just a code
        // leaves name, price, extra and bulk untouched.
        _sampleCode = sample.code.value_or(_sampleCode);
        _sampleName = sample.name.value_or(_sampleName);
        _samplePrice = sample.price.value_or(_samplePrice);
        _sampleExtra = sample.extra.value_or(_sampleExtra);
        _bulk = sample.bulk.value_or(_bulk);
    }
    // From here on the screen is tied to this setting: the save button reads "Update", and
    // _saveSetting(false) writes to this id instead of asking for a name.
    _settingId = opened.id;
    _settingName = opened.name.value_or(QString());
    _settingIsDefault = opened.is_default.value_or(false);
    _sel = _design.elements.isEmpty() ? -1 : 0;
    // The copies, gap and darkness fields have no value in their identity, so a new revision is
    // what makes them show the loaded numbers. Without it they would go on showing the old text.
    ++_rev;
    _refresh();
}

// Scales the elements along with the label. From 50 x 25 to 100 x 50 both factors are 2, so an x
// of 5 becomes 10 and a text size of 8 becomes 16. From 50 x 25 to 100 x 25 the factors are 2 and
// 1: widths double, while the text size stays.
void LabelDesignerScreen::_applySize(double width, double height) {
    const double oldW = _design.width;
    const double oldH = _design.height;
    // The old sides are divisors, so a zero or negative one skips the scaling. The new size is
    // still set below.
    if (oldW > 0 && oldH > 0 && (width != oldW || height != oldH)) {
        const double sx = width / oldW;
        const double sy = height / oldH;
        // The smaller factor is used for text, so that letters do not outgrow the side that grew
        // less.
        const double s = std::min(sx, sy);
        for (LabelEl &el : _design.elements) {
            el.x *= sx;
            el.y *= sy;
            el.w *= sx;
            // A line's h is left out of the scaling, so it keeps its thickness on a label of
            // another size.
            if (el.type != QLatin1String("line")) {
                el.h *= sy;
            }
            if (el.type == QLatin1String("text")) {
                el.size *= s;
            }
        }
    }
    _design.width = width;
    _design.height = height;
    // A size with a profile overrides gap, darkness and both offsets, including values typed by
    // hand. A size without one leaves them alone.
    if (const std::optional<SizeProfile> profile =
            SizeProfile::forKey(SizeProfile::keyFor(width, height))) {
        _settings.gap = profile->gap;
        _settings.darkness = profile->darkness;
        _settings.rx = profile->rx;
        _settings.ry = profile->ry;
        // The gap and darkness fields have to be made anew to show the profile's numbers.
        ++_rev;
    }
    _refresh();
}

// Replaces the whole design, so elements added or moved by hand are gone. Sample texts, bulk data,
// language, resolution and copies stay. An index outside the list changes nothing.
void LabelDesignerScreen::_applyTemplate(int index) {
    if (index < 0 || index >= kTemplates().size()) {
        return;
    }
    _tpl = index;
    _design = kTemplates().at(index).design();
    // The old selection refers to elements that no longer exist, so it starts over at the first
    // one, or at -1 for an empty template.
    _sel = _design.elements.isEmpty() ? -1 : 0;
    if (const std::optional<SizeProfile> profile =
            SizeProfile::forKey(SizeProfile::keyFor(_design.width, _design.height))) {
        _settings.gap = profile->gap;
        _settings.darkness = profile->darkness;
        _settings.rx = profile->rx;
        _settings.ry = profile->ry;
        ++_rev;
    }
    _refresh();
}

// Has three uses: the size text of a stored setting, the suggested setting name and the lookup in
// the preset list. _applyConfig() splits it at the "x", so the separator must not change.
QString LabelDesignerScreen::_sizeString() const {
    return LabelCommands::_n(_design.width) + QLatin1Char('x') + LabelCommands::_n(_design.height);
}

// Takes a snapshot of the present state and changes nothing. The default flag and the name are
// arguments because they are decided by the caller: an update repeats the known ones, a new
// setting gets fresh ones.
rules::Json LabelDesignerScreen::buildSettingPayload(qint64 business, bool isDefault,
                                                     const QString &name) const {
    Json printer = Json::object();
    printer["lang"] = _settings.lang.toStdString();
    printer["dpm"] = _settings.dpm;
    printer["gap"] = double(_settings.gap);
    printer["darkness"] = _settings.darkness;
    printer["rx"] = _settings.rx;
    printer["ry"] = _settings.ry;
    printer["invert"] = _settings.invert;
    printer["copies"] = _settings.copies;
    Json sample = Json::object();
    sample["code"] = _sampleCode.toStdString();
    sample["name"] = _sampleName.toStdString();
    sample["price"] = _samplePrice.toStdString();
    sample["extra"] = _sampleExtra.toStdString();
    sample["bulk"] = _bulk.toStdString();
    Json config = Json::object();
    config["template"] = _tpl;
    config["printer"] = std::move(printer);
    config["sample"] = std::move(sample);
    config["design"] = _design.toJson();
    Json payload = Json::object();
    payload["business_id"] = business;
    payload["name"] = name.toStdString();
    // The size is also part of the design below; this text is what _applyConfig() falls back to
    // when a setting has no stored elements.
    payload["size"] = _sizeString().toStdString();
    payload["is_default"] = isDefault;
    payload["config"] = std::move(config);
    return payload;
}

// Updates the opened setting or creates a new one. With no setting opened, both buttons lead to a
// new one, because asNew matters only while _settingId is set.
void LabelDesignerScreen::_saveSetting(bool asNew) {
    LabelPrinterProvider *provider = designerProvider();
    if (!asNew && _settingId) {
        // An update does not ask for a name; it sends the current name and default flag back
        // unchanged.
        const QString name = _settingName;
        const qint64 id = *_settingId;
        const Json payload = buildSettingPayload(businessId, _settingIsDefault, name);
        const LoadingHandle loading = showLoading(this);
        provider->update(id, payload, this, [this, loading, name](bool ok) {
            hideLoading(loading);
            // On failure the loading cover goes away and the state stays as it was, so the user
            // can try again.
            if (ok) {
                _settingName = name;
                rebuild();
            }
        });
        return;
    }
    const QString suggestion =
        _settingName.isEmpty() ? QStringLiteral("Counter ") + _sizeString() : _settingName;
    _askName(suggestion,
             Completion<std::optional<QString>>(
                 this, [this, provider](const std::optional<QString> &name) {
                     // No value means the dialog was cancelled or the name was blank, and then
                     // nothing is sent.
                     if (!name) {
                         return;
                     }
                     // Only a business known to have no setting gets a new
                     // default: the first page is read when none is loaded.
                     if (!provider->settings().isEmpty()) {
                         finishCreate(*name, buildSettingPayload(businessId, false, *name));
                         return;
                     }
                     const QString chosen = *name;
                     provider->getList(businessId, false, this, [this, provider, chosen](bool ok) {
                         // Both conditions are needed. A failed read also leaves the list empty,
                         // and then the business may well have settings, so the new one is not
                         // made the default.
                         const bool none = ok && provider->settings().isEmpty();
                         finishCreate(chosen, buildSettingPayload(businessId, none, chosen));
                     });
                 }));
}

// Both ways of creating a setting meet here. The payload is already complete, so edits made while
// the request is running are not part of what is stored.
void LabelDesignerScreen::finishCreate(const QString &name, const rules::Json &payload) {
    LabelPrinterProvider *provider = designerProvider();
    const LoadingHandle loading = showLoading(this);
    provider->create(payload, this,
                     [this, loading, name, provider](const std::optional<Setting> &created) {
                         hideLoading(loading);
                         if (!created) {
                             return;
                         }
                         // The screen now belongs to the created setting, so the next press on the
                         // first button updates it instead of creating another.
                         _settingId = created->id;
                         _settingIsDefault = created->is_default.value_or(false);
                         _settingName = name;
                         rebuild();
                         // The list now holds the new setting, so a further one is no
                         // default.
                         provider->getList(businessId, false, this);
                     });
}

// Opens the name dialog as a modal and turns its result into an optional name. Closing with "  "
// counts as no name, the same as Cancel; " Shop " comes back as "Shop".
void LabelDesignerScreen::_askName(const QString &suggestion,
                                   Completion<std::optional<QString>> done) {
    Navigator *navigator = Navigator::of(this);
    ModalOptions options;
    options.placement = ModalOptions::Placement::Centre;
    options.maxWidth = 420;
    options.margin = 24;
    navigator->pushModal(
        QStringLiteral("_NameDialog"), options,
        [suggestion](QWidget *parent) { return new _NameDialog(suggestion, parent); },
        Completion<QVariant>(this, [done](const QVariant &result) {
            // Cancel closes the route without a value, and that arrives as an invalid variant.
            const QString name = result.isValid() ? result.toString().trimmed() : QString();
            done(name.isEmpty() ? std::nullopt : std::optional<QString>(name));
        }));
}

// Asks for one line of text and passes it on as the result of the route it is shown in. Enter and
// Save both close the route with the text as typed, and Cancel closes it without a value. Trimming
// and the test for a blank name are left to _askName(), so the dialog itself accepts anything.
_NameDialog::_NameDialog(const QString &suggestion, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("_NameDialog"));
    // A plain QWidget subclass does not paint a style sheet background without this attribute, and
    // the dialog would be transparent.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("#_NameDialog { background: white; border-radius: 16px; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(14);
    auto *title = new QLabel(QStringLiteral("Setting name"), this);
    title->setObjectName(QStringLiteral("title"));
    QFont big = title->font();
    big.setPixelSize(20);
    big.setWeight(QFont::DemiBold);
    title->setFont(big);
    column->addWidget(title);
    m_field = new QLineEdit(suggestion, this);
    m_field->setObjectName(QStringLiteral("nameField"));
    m_field->setPlaceholderText(QStringLiteral("e.g. Counter 50x25"));
    ThemePalette::followStyle(m_field, [] {
        return QStringLiteral(
                   "QLineEdit { border: 1px solid %1; border-radius: 8px;"
                   " padding: 8px; }")
            .arg(appPrimaryColor);
    });
    column->addWidget(m_field);
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        if (NavRoute *route = NavRoute::of(this)) {
            route->close(m_field->text());
        }
    });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    auto *save = new QPushButton(QStringLiteral("Save"), this);
    save->setObjectName(QStringLiteral("save"));
    for (QPushButton *button : {cancel, save}) {
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        ThemePalette::followStyle(button, [] {
            return QStringLiteral(
                       "QPushButton { color: %1; font-weight: 600; "
                       "padding: 8px 14px; border: none; }")
                .arg(appPrimaryColor);
        });
        buttons->addWidget(button);
    }
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (NavRoute *route = NavRoute::of(this)) {
            route->close();
        }
    });
    connect(save, &QPushButton::clicked, this, [this] {
        if (NavRoute *route = NavRoute::of(this)) {
            route->close(m_field->text());
        }
    });
    // Queued, so it runs after the constructor has returned and the dialog has been handed to the
    // navigator. Selecting the suggestion lets the first key replace it.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_field->setFocus();
            m_field->selectAll();
        },
        Qt::QueuedConnection);
}

// ---- label data and elements ----

QList<LabelData> LabelDesignerScreen::_items() const {
    // Turns the data section into the rows to print. If bulk has at least one line that is not
    // blank, those lines are the rows and the single sample is ignored; otherwise the sample is
    // the one row. The list is therefore never empty.
    QStringList lines;
    for (const QString &line : _bulk.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty()) {
            lines << trimmed;
        }
    }
    // Read once, so the rows of one call carry the same date.
    const QString date = labelToday();
    QList<LabelData> rows;
    if (!lines.isEmpty()) {
        rows.reserve(lines.size());
        for (const QString &line : lines) {
            // value() gives an empty text past the end, so short lines are fine: "A1|Tea|5" has an
            // empty extra. Pieces after the fourth are ignored.
            const QStringList pieces = line.split(QLatin1Char('|'));
            LabelData row;
            row.insert(QStringLiteral("code"), pieces.value(0).trimmed());
            row.insert(QStringLiteral("name"), pieces.value(1).trimmed());
            row.insert(QStringLiteral("price"), pieces.value(2).trimmed());
            row.insert(QStringLiteral("extra"), pieces.value(3).trimmed());
            row.insert(QStringLiteral("date"), date);
            rows << row;
        }
        return rows;
    }
    LabelData row;
    // Of the sample texts just the code is trimmed; the others print with the spaces as typed.
    row.insert(QStringLiteral("code"), _sampleCode.trimmed());
    row.insert(QStringLiteral("name"), _sampleName);
    row.insert(QStringLiteral("price"), _samplePrice);
    row.insert(QStringLiteral("extra"), _sampleExtra);
    row.insert(QStringLiteral("date"), date);
    rows << row;
    return rows;
}

// Builds a pill's text from a valid index: the element at index 2 reads like "3. text: " followed
// by up to ten characters of its content. Types other than text and barcode show just their number
// and type.
QString LabelDesignerScreen::_elLabel(int index) const {
    const LabelEl &el = _design.elements.at(index);
    QString text = QString::number(index + 1) + QStringLiteral(". ") + el.type;
    if (el.type == QLatin1String("text") || el.type == QLatin1String("barcode")) {
        text += QStringLiteral(": ") + el.text.left(10);
    }
    return text;
}

void LabelDesignerScreen::_addEl(const QString &type) {
    // The second argument grows with the list: 2 for the first element, 3 for the second. The size
    // is read before the append.
    _design.elements.append(LabelEl(type, double(_design.elements.size() + 2)));
    // The new element is selected, so its fields open for editing at once.
    _sel = int(_design.elements.size()) - 1;
    _refresh();
}

// ---- printing ----

void LabelDesignerScreen::_ensureTarget(bool forceAsk, Completion<bool> done) {
    // Makes sure a printer is chosen before the caller goes on, and reports through done whether
    // there is one. A known target answers at once unless forceAsk is set; the Select button sets
    // it to change an existing choice.
    if (_target && !forceAsk) {
        done(true);
        return;
    }
    // The resolver may answer long after the call, so the lambdas hold a guarded pointer and test
    // it before they touch the screen.
    QPointer<LabelDesignerScreen> self(this);
    // With no printer saved at all the buttons would do nothing and say nothing.
    const auto none = [self, done] {
        if (self) {
            labelprintermissing::offerPrinterSettings(self);
        }
        done(false);
    };
    // A screen created without a resolver has no way to find a printer and is treated like one
    // where none was found.
    if (!resolveTarget) {
        none();
        return;
    }
    resolveTarget(forceAsk, Completion<std::optional<MoreLabelTarget>>(
                                [self, done, none](const std::optional<MoreLabelTarget> &target) {
                                    // An answer without a target leaves an earlier _target in
                                    // place, because nothing is written on this path.
                                    if (!target) {
                                        none();
                                        return;
                                    }
                                    if (self) {
                                        // Stored before done is called, since the callers read
                                        // _target in their completion. rebuild() puts the
                                        // printer's name on the card.
                                        self->_target = target;
                                        self->rebuild();
                                    }
                                    done(true);
                                }));
}

// Starts a run over the rows of _items(). The run clears _busy itself through designerFinish(), so
// nothing here waits for it.
void LabelDesignerScreen::_print() {
    if (_busy) {
        return;
    }
    _ensureTarget(false, Completion<bool>(this, [this](bool ok) {
                      // Checked again because time may have passed while a printer was being
                      // chosen, and another run may have started in that time.
                      if (!ok || _busy || !_target) {
                          return;
                      }
                      // Set before rebuild(), which turns the button's text into "Printing...".
                      _busy = true;
                      rebuild();
                      auto run = std::make_shared<DesignerPrintRun>();
                      run->design = _design;
                      run->settings = _settings;
                      run->target = *_target;
                      run->items = _items();
                      // Held as a guarded pointer, not as an owner: the run may go on after the
                      // screen is gone.
                      run->screen = this;
                      designerPrintStep(run, 0);
                  }));
}

// Draws a black frame along the label's edges with its size in the middle, to show whether the
// printed area fits the sticker. The result is a null image when the size or resolution is
// refused, and the caller must test for that.
QImage LabelDesignerScreen::testBorderImage(const LabelDesign &design, int dpm) {
    // Carries just the size across, so that the renderer judges the sides and the resolution and
    // not the user's elements. Asking first also means that no image is allocated for a refused
    // size.
    LabelDesign bare;
    bare.width = design.width;
    bare.height = design.height;
    if (LabelRenderer::refusal(bare, dpm)) {
        return {};
    }
    // Millimetres times dots per millimetre: 75 x 50 at 8 gives 600 x 400 dots.
    const int w = int(std::lround(design.width * dpm));
    const int h = int(std::lround(design.height * dpm));
    if (w <= 0 || h <= 0) {
        return {};
    }
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // About 0.4 mm, but at least 2 dots: 8 dots per mm gives 3.2, rounded to 3, and 12 gives 4.8,
    // rounded to 5.
    const int t = std::max(int(std::lround(0.4 * dpm)), 2);
    painter.fillRect(QRect(0, 0, w, t), Qt::black);
    // The lower and right strips start one thickness before the edge. With h = 400 and t = 3 the
    // strip covers rows 397 to 399, the last ones of the image.
    painter.fillRect(QRect(0, h - t, w, t), Qt::black);
    painter.fillRect(QRect(0, 0, t, h), Qt::black);
    painter.fillRect(QRect(w - t, 0, t, h), Qt::black);
    QFont font;
    font.setFamilies({AppFonts::family(QStringLiteral("Noto Sans"))});
    // Letters 3 mm high at either resolution: 24 dots at 8 per mm, 36 at 12.
    font.setPixelSize(3 * dpm);
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QString text = designerReal(design.width) + QStringLiteral(" x ") +
                         designerReal(design.height) + QStringLiteral(" mm");
    const QFontMetrics metrics(font);
    const int textW = metrics.horizontalAdvance(text);
    const int textH = metrics.height();
    painter.drawText(QRect((w - textW) / 2, (h - textH) / 2, textW, textH),
                     Qt::AlignLeft | Qt::AlignTop, text);
    // Ended before the image is handed out, so that no painter is still active on it.
    painter.end();
    return image;
}

void LabelDesignerScreen::_testBorder() {
    // A border label between two print rows would interleave with them on one link.
    if (_busy) {
        return;
    }
    // Follows the same steps as a print but sends a single label and does not set _busy. The
    // outcome is reported in the log alone.
    _ensureTarget(
        false, Completion<bool>(this, [this](bool ok) {
            // A run may have started while the printer was being chosen, and a target may come
            // without a send function; calling an empty one would throw.
            if (!ok || _busy || !_target || !_target->send) {
                return;
            }
            const QImage image = testBorderImage(_design, _settings.dpm);
            if (image.isNull()) {
                return;
            }
            // One copy is passed whatever the settings say.
            const QByteArray bytes = _settings.lang == QLatin1String("tspl")
                                         ? LabelCommands::tspl(image, _design, _settings, 1)
                                         : LabelCommands::escpos(image, _settings, 1);
            // The completion takes no context object, so it tests this pointer before writing to
            // the log.
            QPointer<LabelDesignerScreen> self(this);
            _target->send(
                bytes, Completion<bool>([self](bool delivered) {
                    if (self) {
                        self->_addLog(delivered ? QStringLiteral("Test border sent. All 4 corners "
                                                                 "should be inside the label.")
                                                : QStringLiteral("Test failed"));
                    }
                }));
        }));
}

// Sends the calibration command built from the design and the settings. Like the test border it
// stays out of the way of a running print, since both would use the same link.
void LabelDesignerScreen::_calibrate() {
    if (_busy) {
        return;
    }
    _ensureTarget(
        false, Completion<bool>(this, [this](bool ok) {
            // The second look at _busy covers a run that began while the printer was being chosen.
            if (!ok || _busy || !_target || !_target->send) {
                return;
            }
            QPointer<LabelDesignerScreen> self(this);
            _target->send(
                LabelCommands::calibrate(_design, _settings),
                Completion<bool>([self](bool delivered) {
                    if (self) {
                        self->_addLog(delivered ? QStringLiteral("Calibrate sent. Printer will "
                                                                 "feed 2-3 labels, please wait.")
                                                : QStringLiteral("Calibrate failed"));
                    }
                }));
        }));
}

// Goes through rebuild(), which joins the lines and shows the log box; the box is hidden as long
// as there is no line.
void LabelDesignerScreen::_addLog(const QString &line) {
    _log << line;
    rebuild();
}

// ---- frame and sections ----

QWidget *LabelDesignerScreen::_card(const QString &title, QWidget *content, const QString &name) {
    // The name serves as object name and as the style selector. Selecting by "#name" keeps the
    // border and background from spreading to the widgets inside the card, so names must be usable
    // as a selector and differ from each other.
    auto *card = new QFrame(this);
    card->setObjectName(name);
    card->setStyleSheet(QStringLiteral("#%1 { border: 1px solid #E0E0E0; border-radius: 12px; "
                                       "background: white; }")
                            .arg(name));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 14);
    column->setSpacing(12);
    auto *heading = new QLabel(title, card);
    heading->setObjectName(QStringLiteral("cardTitle"));
    QFont semibold = heading->font();
    semibold.setPixelSize(16);
    semibold.setWeight(QFont::DemiBold);
    heading->setFont(semibold);
    column->addWidget(heading);
    column->addWidget(content);
    return card;
}

// Runs once, from the constructor. rebuild() uses the member widgets created here and in the
// section builders without testing them for null, so a widget that rebuild() touches has to be
// created on this path.
void LabelDesignerScreen::buildFrame() {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    CustomBackButtonParams back;
    back.showOnWide = false;
    back.onTap = [this] {
        // There may be no navigator around the screen, and then the back button does nothing.
        if (Navigator *navigator = Navigator::of(this)) {
            navigator->maybePop();
        }
    };
    CustomAppBarParams bar;
    bar.title = QStringLiteral("Barcode Label Designer");
    outer->addWidget(new CustomAppBar(new CustomBackButton(back), bar, this));
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("designerScroll"));
    // Lets the content follow the width of the view. The preview works out its height from that
    // width, so it grows and shrinks with the window.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget(scroll);
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(16, 12, 16, 24);
    column->setSpacing(14);
    buildPrinterCard(column);
    buildSaveCard(column);
    column->addWidget(_card(QStringLiteral("1) Layout & label size"), _layoutSection(),
                            QStringLiteral("layoutCard")));
    column->addWidget(
        _card(QStringLiteral("2) Design"), _designSection(), QStringLiteral("designCard")));
    column->addWidget(_card(QStringLiteral("3) Data"), _dataSection(), QStringLiteral("dataCard")));
    column->addWidget(
        _card(QStringLiteral("4) Print settings"), _printSection(), QStringLiteral("printCard")));
    // Takes up spare height, so the cards stay at the top in a tall window.
    column->addStretch(1);
    scroll->setWidget(inner);
    outer->addWidget(scroll, 1);
}

void LabelDesignerScreen::buildPrinterCard(QVBoxLayout *column) {
    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("printerCard"));
    // Kept because rebuild() switches the card between the plain and the green look when a target
    // is chosen.
    m_printerCard = card;
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(12);
    m_printerIcon =
        new MaterialIcon(QStringLiteral("print"), 26, HexColor::hexToColor(appPrimaryColor), card);
    // The lambda looks at _target when it runs, so a colour change finds the icon green with a
    // printer and in the primary colour without one. rebuild() sets the same colours when the
    // target changes.
    m_printerIcon->followThemeColor([this] {
        return _target ? QColor(kDesignerGreen) : HexColor::hexToColor(appPrimaryColor);
    });
    row->addWidget(m_printerIcon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_targetName = new QLabel(card);
    m_targetName->setObjectName(QStringLiteral("printerName"));
    QFont semibold = m_targetName->font();
    semibold.setPixelSize(14);
    semibold.setWeight(QFont::DemiBold);
    m_targetName->setFont(semibold);
    texts->addWidget(m_targetName);
    auto *kind = new QLabel(QStringLiteral("Barcode / Label printer"), card);
    QFont small = kind->font();
    small.setPixelSize(11);
    kind->setFont(small);
    kind->setStyleSheet(QStringLiteral("color: #757575; border: none;"));
    texts->addWidget(kind);
    row->addLayout(texts, 1);
    m_selectPrinter = designerPill(QStringLiteral("Select"), card);
    m_selectPrinter->setObjectName(QStringLiteral("selectPrinter"));
    // Passing true asks again even though a printer is already chosen; otherwise "Change" would
    // have no effect. Nothing has to follow, so the completion is empty.
    connect(m_selectPrinter, &QPushButton::clicked, this, [this] { _ensureTarget(true, {}); });
    row->addWidget(m_selectPrinter);
    column->addWidget(card);
}

void LabelDesignerScreen::buildSaveCard(QVBoxLayout *column) {
    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("saveCard"));
    card->setStyleSheet(QStringLiteral(
        "#saveCard { border: 1px solid #E0E0E0; border-radius: 12px; background: white; }"));
    auto *inner = new QVBoxLayout(card);
    inner->setContentsMargins(14, 12, 14, 14);
    inner->setSpacing(12);
    // Created without text: the title, the caption of the first button and the visibility of the
    // second depend on _settingId and are filled in by rebuild().
    m_saveTitle = new QLabel(card);
    m_saveTitle->setObjectName(QStringLiteral("saveTitle"));
    QFont semibold = m_saveTitle->font();
    semibold.setPixelSize(16);
    semibold.setWeight(QFont::DemiBold);
    m_saveTitle->setFont(semibold);
    inner->addWidget(m_saveTitle);
    auto *row = new QHBoxLayout;
    m_saveButton = designerMainButton(QStringLiteral("Save"), card, true);
    m_saveButton->setObjectName(QStringLiteral("saveSetting"));
    m_saveAsNewButton = designerMainButton(QStringLiteral("Save as new"), card, false);
    m_saveAsNewButton->setObjectName(QStringLiteral("saveAsNew"));
    row->addWidget(m_saveButton, 1);
    row->addWidget(m_saveAsNewButton, 1);
    inner->addLayout(row);
    connect(m_saveButton, &QPushButton::clicked, this, [this] { _saveSetting(false); });
    connect(m_saveAsNewButton, &QPushButton::clicked, this, [this] { _saveSetting(true); });
    column->addWidget(card);
}

QWidget *LabelDesignerScreen::_layoutSection() {
    auto *section = new QWidget(this);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    QStringList names;
    // The names keep the order of kTemplates(), so the dropdown index can be passed straight to
    // _applyTemplate().
    for (const LabelTemplate &tpl : kTemplates()) {
        names << tpl.name;
    }
    m_template = designerDropdown(names, section, QStringLiteral("readyLayout"));
    column->addWidget(designerLabelled(QStringLiteral("Ready layout"), m_template, section));
    // activated comes from a choice by the user, even of the entry already shown. Picking the same
    // layout again therefore resets the design to the template.
    connect(m_template, &QComboBox::activated, this, [this](int index) { _applyTemplate(index); });

    auto *row = new QHBoxLayout;
    m_preset = designerDropdown(kDesignerPresets, section, QStringLiteral("sizePreset"));
    m_preset->setPlaceholderText(QStringLiteral("Custom"));
    connect(m_preset, &QComboBox::activated, this, [this](int index) {
        // An index outside the list gives an empty text, which splits into one piece and is
        // ignored. "50x25" leads to _applySize(50, 25), which scales the elements too.
        const QStringList pieces = kDesignerPresets.value(index).split(QLatin1Char('x'));
        if (pieces.size() == 2) {
            _applySize(pieces[0].toDouble(), pieces[1].toDouble());
        }
    });
    row->addWidget(designerLabelled(QStringLiteral("Size preset"), m_preset, section), 1);
    m_width = new LabelFieldSlot(QStringLiteral("Width mm"), true, section);
    m_height = new LabelFieldSlot(QStringLiteral("Height mm"), true, section);
    // Typing a side changes just the label; the elements stay where they are, in contrast to a
    // preset. An empty or unusable entry gives a width of 50, and a height of 25 in the handler
    // below.
    connect(m_width, &LabelFieldSlot::edited, this, [this](const QString &text) {
        _design.width = designerSide(text, 50);
        _refresh();
    });
    connect(m_height, &LabelFieldSlot::edited, this, [this](const QString &text) {
        _design.height = designerSide(text, 25);
        _refresh();
    });
    row->addWidget(m_width, 1);
    row->addWidget(m_height, 1);
    column->addLayout(row);

    // The canvas works directly on this screen's design, selection and preview, so it needs no
    // signals of its own.
    m_canvas = new LabelPreviewCanvas(this, section);
    column->addWidget(m_canvas);
    m_warningsLabel = new QLabel(section);
    m_warningsLabel->setObjectName(QStringLiteral("warnings"));
    m_warningsLabel->setWordWrap(true);
    m_warningsLabel->setStyleSheet(QStringLiteral("color: #D32F2F; font-size: 12px;"));
    column->addWidget(m_warningsLabel);
    auto *tip =
        new QLabel(QStringLiteral("Tip: drag an element on the preview to move it."), section);
    tip->setStyleSheet(QStringLiteral("color: #757575; font-size: 12px;"));
    column->addWidget(tip);
    return section;
}

QWidget *LabelDesignerScreen::_designSection() {
    auto *section = new QWidget(this);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_noElements = new QLabel(QStringLiteral("No elements. Add one below."), section);
    m_noElements->setObjectName(QStringLiteral("noElements"));
    m_noElements->setStyleSheet(QStringLiteral("color: #757575; font-size: 13px;"));
    column->addWidget(m_noElements);
    m_pills = new QWidget(section);
    m_pills->setObjectName(QStringLiteral("elementPills"));
    // Attaches itself to m_pills. rebuildPills() casts this layout back to QVBoxLayout, so its
    // type must stay the same.
    new QVBoxLayout(m_pills);
    m_pills->layout()->setContentsMargins(0, 0, 0, 0);
    m_pills->layout()->setSpacing(6);
    column->addWidget(m_pills);

    auto *adds = new QHBoxLayout;
    const QList<std::pair<QString, QString>> kinds{{QStringLiteral("+ Text"), "text"},
                                                   {QStringLiteral("+ Barcode"), "barcode"},
                                                   {QStringLiteral("+ Line"), "line"},
                                                   {QStringLiteral("+ Box"), "rect"}};
    for (const auto &[text, type] : kinds) {
        QPushButton *pill = designerPill(text, section, {}, true);
        // A plain copy for the lambda, since structured bindings cannot be captured before C++20.
        const QString kind = type;
        connect(pill, &QPushButton::clicked, this, [this, kind] { _addEl(kind); });
        adds->addWidget(pill);
    }
    adds->addStretch(1);
    column->addLayout(adds);

    auto *actions = new QHBoxLayout;
    m_copy = designerPill(QStringLiteral("Copy"), section);
    m_forward = designerPill(QStringLiteral("Forward"), section);
    m_back = designerPill(QStringLiteral("Back"), section);
    m_delete = designerPill(QStringLiteral("Delete"), section, QStringLiteral("#D32F2F"));
    for (QPushButton *pill : {m_copy, m_forward, m_back, m_delete}) {
        actions->addWidget(pill);
    }
    actions->addStretch(1);
    column->addLayout(actions);
    connect(m_copy, &QPushButton::clicked, this, [this] {
        if (_sel < 0 || _sel >= _design.elements.size()) {
            return;
        }
        LabelEl copy = _design.elements.at(_sel).copy();
        // Moved by 2 mm both ways, so the copy does not lie exactly on its original. It goes to
        // the end of the list and becomes the selection.
        copy.x += 2;
        copy.y += 2;
        _design.elements.append(copy);
        _sel = int(_design.elements.size()) - 1;
        _refresh();
    });
    connect(m_forward, &QPushButton::clicked, this, [this] {
        // The last element has nothing after it to change places with.
        if (_sel < 0 || _sel >= _design.elements.size() - 1) {
            return;
        }
        // Moves the element one place later in the list, and the selection follows it. A press on
        // the preview tries later elements first, so the element is then preferred over the one it
        // passed.
        _design.elements.swapItemsAt(_sel, _sel + 1);
        ++_sel;
        _refresh();
    });
    connect(m_back, &QPushButton::clicked, this, [this] {
        if (_sel <= 0 || _sel >= _design.elements.size()) {
            return;
        }
        // The mirror of Forward: one place earlier, and not possible for the first element.
        _design.elements.swapItemsAt(_sel, _sel - 1);
        --_sel;
        _refresh();
    });
    connect(m_delete, &QPushButton::clicked, this, [this] {
        if (_sel < 0 || _sel >= _design.elements.size()) {
            return;
        }
        _design.elements.removeAt(_sel);
        // The index stays, so the element that followed the deleted one is selected. After
        // deleting the last of three, 2 becomes 1; after deleting the only one, 0 becomes -1.
        _sel = std::min(_sel, int(_design.elements.size()) - 1);
        _refresh();
    });

    // The selected element's fields.
    m_props = new QWidget(section);
    m_props->setObjectName(QStringLiteral("elementProps"));
    auto *props = new QVBoxLayout(m_props);
    props->setContentsMargins(0, 0, 0, 0);
    props->setSpacing(8);
    m_elText = new LabelFieldSlot(QStringLiteral("Text"), false, m_props);
    m_elText->setObjectName(QStringLiteral("elementText"));
    props->addWidget(m_elText);
    // The identity of this field does not contain its text, so the editor survives the _refresh()
    // and the cursor stays where the user is typing.
    connect(m_elText, &LabelFieldSlot::edited, this, [this](const QString &text) {
        if (_sel >= 0 && _sel < _design.elements.size()) {
            _design.elements[_sel].text = text;
            _refresh();
        }
    });
    m_barcodeRow = new QWidget(m_props);
    auto *barcodeRow = new QHBoxLayout(m_barcodeRow);
    barcodeRow->setContentsMargins(0, 0, 0, 0);
    m_barcodeType =
        designerDropdown(kDesignerBarcodeTypes, m_barcodeRow, QStringLiteral("barcodeType"));
    barcodeRow->addWidget(
        designerLabelled(QStringLiteral("Barcode type"), m_barcodeType, m_barcodeRow), 1);
    m_bars = new LabelFieldSlot(QStringLiteral("Bar width (1-6)"), true, m_barcodeRow);
    barcodeRow->addWidget(m_bars, 1);
    m_showText = new QCheckBox(QStringLiteral("Show barcode number"), m_barcodeRow);
    m_showText->setObjectName(QStringLiteral("showText"));
    barcodeRow->addWidget(m_showText);
    props->addWidget(m_barcodeRow);
    connect(m_barcodeType, &QComboBox::activated, this, [this](int index) {
        if (_sel >= 0 && _sel < _design.elements.size()) {
            _design.elements[_sel].fmt = kDesignerBarcodeTypes.value(index, "CODE128");
            _refresh();
        }
    });
    connect(m_bars, &LabelFieldSlot::edited, this, [this](const QString &text) {
        if (_sel >= 0 && _sel < _design.elements.size()) {
            // Rounded and held between 1 and 6: "2.6" gives 3, "0" gives 1 and "9" gives 6.
            // Unreadable text counts as 0 and so gives 1.
            const double value = labelFieldNumber(text);
            _design.elements[_sel].bars =
                std::isfinite(value) ? int(std::clamp<long>(std::lround(value), 1, 6)) : 1;
            _refresh();
        }
    });
    connect(m_showText, &QCheckBox::toggled, this, [this](bool on) {
        // toggled also fires when rebuild() ticks the box for another element. Without the
        // m_syncing test that would count as an edit and start a _refresh() from inside rebuild().
        if (!m_syncing && _sel >= 0 && _sel < _design.elements.size()) {
            _design.elements[_sel].showText = on;
            _refresh();
        }
    });
    m_textRow = new QWidget(m_props);
    auto *textRow = new QHBoxLayout(m_textRow);
    textRow->setContentsMargins(0, 0, 0, 0);
    m_size = new LabelFieldSlot(QStringLiteral("Size (pt)"), true, m_textRow);
    textRow->addWidget(m_size, 1);
    m_align = designerDropdown(kDesignerAligns, m_textRow, QStringLiteral("align"));
    textRow->addWidget(designerLabelled(QStringLiteral("Align"), m_align, m_textRow), 1);
    m_bold = new QCheckBox(QStringLiteral("Bold"), m_textRow);
    m_bold->setObjectName(QStringLiteral("bold"));
    textRow->addWidget(m_bold);
    props->addWidget(m_textRow);
    connect(m_size, &LabelFieldSlot::edited, this, [this](const QString &text) {
        setElementValue(QStringLiteral("size"), labelFieldNumber(text));
    });
    connect(m_align, &QComboBox::activated, this, [this](int index) {
        if (_sel >= 0 && _sel < _design.elements.size()) {
            _design.elements[_sel].align = kDesignerAligns.value(index, "left");
            _refresh();
        }
    });
    connect(m_bold, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_syncing && _sel >= 0 && _sel < _design.elements.size()) {
            _design.elements[_sel].bold = on;
            _refresh();
        }
    });
    auto *xy = new QHBoxLayout;
    m_x = new LabelFieldSlot(QStringLiteral("X mm"), true, m_props);
    m_y = new LabelFieldSlot(QStringLiteral("Y mm"), true, m_props);
    xy->addWidget(m_x, 1);
    xy->addWidget(m_y, 1);
    props->addLayout(xy);
    auto *wh = new QHBoxLayout;
    m_w = new LabelFieldSlot(QStringLiteral("Width mm"), true, m_props);
    m_h = new LabelFieldSlot(QStringLiteral("Height mm"), true, m_props);
    wh->addWidget(m_w, 1);
    wh->addWidget(m_h, 1);
    props->addLayout(wh);
    // The four geometry fields differ only in the name they pass to setElementValue(), so they
    // share one loop.
    for (auto [slot, field] :
         {std::pair{m_x, "x"}, std::pair{m_y, "y"}, std::pair{m_w, "w"}, std::pair{m_h, "h"}}) {
        const QString key = QString::fromLatin1(field);
        connect(slot, &LabelFieldSlot::edited, this,
                [this, key](const QString &text) { setElementValue(key, labelFieldNumber(text)); });
    }
    column->addWidget(m_props);
    return section;
}

// Writes one number of the selected element. A text size is held between 0 and 300, since a
// negative one has no meaning, while positions and sides may go from -300 to 300. A value that is
// not finite becomes 0.
void LabelDesignerScreen::setElementValue(const QString &field, double value) {
    if (_sel < 0 || _sel >= _design.elements.size()) {
        return;
    }
    LabelEl &el = _design.elements[_sel];
    if (field == QLatin1String("size")) {
        el.size = std::isfinite(value) ? std::clamp(value, 0.0, 300.0) : 0;
    } else if (field == QLatin1String("x")) {
        el.x = labelElementValue(value);
    } else if (field == QLatin1String("y")) {
        el.y = labelElementValue(value);
    } else if (field == QLatin1String("w")) {
        el.w = labelElementValue(value);
    } else if (field == QLatin1String("h")) {
        el.h = labelElementValue(value);
    }
    _refresh();
}

QWidget *LabelDesignerScreen::_dataSection() {
    auto *section = new QWidget(this);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // Makes a line bound to one of the sample members. The target is a member of this screen, so
    // the pointer stays good for as long as the line exists.
    const auto field = [this, section](const QString &name, QString *target) {
        auto *edit = new QLineEdit(section);
        edit->setObjectName(name);
        // textEdited stays quiet for setText(), so rebuild() can fill these lines without starting
        // another refresh.
        connect(edit, &QLineEdit::textEdited, this, [this, target](const QString &text) {
            *target = text;
            _refresh();
        });
        return edit;
    };
    auto *first = new QHBoxLayout;
    m_code = field(QStringLiteral("sampleCode"), &_sampleCode);
    first->addWidget(designerLabelled(QStringLiteral("Code {code}"), m_code, section), 3);
    m_copies = new LabelFieldSlot(QStringLiteral("Copies"), true, section);
    connect(m_copies, &LabelFieldSlot::edited, this, [this](const QString &text) {
        const double value = labelFieldNumber(text);
        // Rounded and clamped as a double before the cast, because casting a value beyond the int
        // range is undefined. "2.5" gives 3, "5000" gives 999, and empty text gives 1.
        _settings.copies =
            std::isfinite(value) ? int(std::clamp<double>(std::round(value), 1, 999)) : 1;
        _refresh();
    });
    first->addWidget(m_copies, 1);
    column->addLayout(first);
    m_name = field(QStringLiteral("sampleName"), &_sampleName);
    column->addWidget(designerLabelled(QStringLiteral("Name {name}"), m_name, section));
    auto *third = new QHBoxLayout;
    m_price = field(QStringLiteral("samplePrice"), &_samplePrice);
    m_extra = field(QStringLiteral("sampleExtra"), &_sampleExtra);
    third->addWidget(designerLabelled(QStringLiteral("Price {price}"), m_price, section), 1);
    third->addWidget(designerLabelled(QStringLiteral("Extra {extra}"), m_extra, section), 1);
    column->addLayout(third);
    m_bulkEdit = new QPlainTextEdit(section);
    m_bulkEdit->setObjectName(QStringLiteral("bulk"));
    // Room for five lines of the current font plus 16 pixels for the frame and margins.
    m_bulkEdit->setFixedHeight(5 * m_bulkEdit->fontMetrics().lineSpacing() + 16);
    connect(m_bulkEdit, &QPlainTextEdit::textChanged, this, [this] {
        // QPlainTextEdit has no signal for typing alone: textChanged also fires for the
        // setPlainText() in rebuild(), so the flag has to tell the two apart.
        if (m_syncing) {
            return;
        }
        _bulk = m_bulkEdit->toPlainText();
        _refresh();
    });
    column->addWidget(designerLabelled(QStringLiteral("Bulk (optional): code|name|price|extra"),
                                       m_bulkEdit, section));
    auto *help = new QLabel(QStringLiteral("One item per line. If bulk has lines, those are "
                                           "printed instead of the single item above."),
                            section);
    help->setWordWrap(true);
    help->setStyleSheet(QStringLiteral("color: #757575; font-size: 11px;"));
    column->addWidget(help);
    return section;
}

QWidget *LabelDesignerScreen::_printSection() {
    auto *section = new QWidget(this);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *first = new QHBoxLayout;
    m_lang = designerDropdown({QStringLiteral("TSPL (label)"), QStringLiteral("ESC/POS (bill)")},
                              section, QStringLiteral("printerLanguage"));
    m_dpi = designerDropdown({QStringLiteral("203"), QStringLiteral("300")}, section,
                             QStringLiteral("dpi"));
    first->addWidget(designerLabelled(QStringLiteral("Printer language"), m_lang, section), 3);
    first->addWidget(designerLabelled(QStringLiteral("DPI"), m_dpi, section), 1);
    column->addLayout(first);
    connect(m_lang, &QComboBox::activated, this, [this](int index) {
        // Index 1 is the ESC/POS entry of the list above. rebuild() makes the reverse translation,
        // so the order has to agree in both places.
        _settings.lang = index == 1 ? QStringLiteral("escpos") : QStringLiteral("tspl");
        _refresh();
    });
    connect(m_dpi, &QComboBox::activated, this, [this](int index) {
        // The resolution is kept in dots per millimetre: 203 dots per inch divided by 25.4 is
        // about 8, and 300 is about 12.
        _settings.dpm = index == 1 ? 12 : 8;
        _refresh();
    });
    auto *gapRow = new QHBoxLayout;
    auto *minus = designerPill(QStringLiteral("-"), section);
    minus->setObjectName(QStringLiteral("gapMinus"));
    m_gap = new LabelFieldSlot(QStringLiteral("Sticker gap mm (0=continuous)"), true, section);
    auto *plus = designerPill(QStringLiteral("+"), section);
    plus->setObjectName(QStringLiteral("gapPlus"));
    gapRow->addWidget(minus, 0, Qt::AlignBottom);
    gapRow->addWidget(m_gap, 1);
    gapRow->addWidget(plus, 0, Qt::AlignBottom);
    column->addLayout(gapRow);
    connect(minus, &QPushButton::clicked, this, [this] {
        // Steps of half a millimetre, held between 0 and 10: 2 goes to 1.5, and 0 stays 0.
        _settings.gap = std::clamp(_settings.gap - 0.5, 0.0, 10.0);
        // The identity of the gap field holds no value, so without a new revision it would go on
        // showing the number from before the click.
        ++_rev;
        _refresh();
    });
    connect(plus, &QPushButton::clicked, this, [this] {
        _settings.gap = std::clamp(_settings.gap + 0.5, 0.0, 10.0);
        ++_rev;
        _refresh();
    });
    // Typing does not raise _rev; that would replace the field under the user's hands with each
    // key.
    connect(m_gap, &LabelFieldSlot::edited, this, [this](const QString &text) {
        const double value = labelFieldNumber(text);
        _settings.gap = std::isfinite(value) ? value : 0;
        _refresh();
    });
    m_dark = new LabelFieldSlot(QStringLiteral("Darkness (0-15)"), true, section);
    column->addWidget(m_dark);
    connect(m_dark, &LabelFieldSlot::edited, this, [this](const QString &text) {
        const double value = labelFieldNumber(text);
        // Rounded and held between 0 and 15: "20" gives 15, and empty text gives 0.
        _settings.darkness =
            std::isfinite(value) ? int(std::clamp<double>(std::round(value), 0, 15)) : 0;
        _refresh();
    });
    m_invert =
        new QCheckBox(QStringLiteral("Tick this if print comes out inverted / negative"), section);
    m_invert->setObjectName(QStringLiteral("invert"));
    column->addWidget(m_invert);
    connect(m_invert, &QCheckBox::toggled, this, [this](bool on) {
        // Skips the toggled signal that comes from rebuild() showing the stored value.
        if (!m_syncing) {
            _settings.invert = on;
            _refresh();
        }
    });
    auto *tools = new QHBoxLayout;
    auto *calibrate = designerMainButton(QStringLiteral("Calibrate (gap)"), section, false);
    calibrate->setObjectName(QStringLiteral("calibrate"));
    auto *border = designerMainButton(QStringLiteral("Test border"), section, false);
    border->setObjectName(QStringLiteral("testBorder"));
    tools->addWidget(calibrate, 1);
    tools->addWidget(border, 1);
    column->addLayout(tools);
    connect(calibrate, &QPushButton::clicked, this, [this] { _calibrate(); });
    connect(border, &QPushButton::clicked, this, [this] { _testBorder(); });
    m_printButton = designerMainButton(QStringLiteral("Print labels"), section, true);
    m_printButton->setObjectName(QStringLiteral("printLabels"));
    column->addWidget(m_printButton);
    connect(m_printButton, &QPushButton::clicked, this, [this] {
        // The button stays enabled during a run, with just its text changed, so a second press has
        // to be turned away here.
        if (!_busy) {
            _print();
        }
    });
    m_logBox = new QLabel(section);
    m_logBox->setObjectName(QStringLiteral("printLog"));
    m_logBox->setWordWrap(true);
    // With the height capped below, alignment to the bottom favours the latest lines of a long
    // log.
    m_logBox->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    m_logBox->setMaximumHeight(110);
    m_logBox->setStyleSheet(
        QStringLiteral("QLabel { background: black; color: #4CAF50; "
                       "font-family: monospace; font-size: 12px; "
                       "padding: 6px; border-radius: 6px; }"));
    column->addWidget(m_logBox);
    return section;
}

// Throws away the old pills and makes one for each element, which keeps numbers, texts and the
// stored indexes in step with the list. It runs on every rebuild(), so no pointer to a pill may be
// kept.
void LabelDesignerScreen::rebuildPills() {
    QLayout *layout = m_pills->layout();
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QLayout *row = item->layout()) {
            // Deleting a layout does not delete the widgets in it, so each row is emptied by hand
            // first. A stretch has no widget and only its item is deleted.
            while (QLayoutItem *inner = row->takeAt(0)) {
                if (QWidget *widget = inner->widget()) {
                    // Hidden at once because the deletion comes later, and until then the old pill
                    // would show beside the new ones. Deleting directly is not possible: rebuild()
                    // may be running inside this pill's own clicked signal.
                    widget->hide();
                    widget->deleteLater();
                }
                delete inner;
            }
        }
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        // takeAt() passes ownership to the caller. For a row the item is the row layout itself,
        // already emptied above.
        delete item;
    }
    // Pills wrap at a fixed count a row; the labels are short.
    QHBoxLayout *row = nullptr;
    for (int i = 0; i < _design.elements.size(); ++i) {
        // Six elements give a row of four and a row of two.
        if (i % 4 == 0) {
            row = new QHBoxLayout;
            row->setSpacing(6);
            static_cast<QVBoxLayout *>(layout)->addLayout(row);
        }
        // The selected element is the filled pill, the others are outlined.
        QPushButton *pill = designerPill(_elLabel(i), m_pills, {}, i == _sel);
        pill->setProperty("elementIndex", i);
        connect(pill, &QPushButton::clicked, this, [this, i] {
            _sel = i;
            // Choosing an element leaves the label as it is, so there is no render and no save.
            rebuild();
        });
        row->addWidget(pill);
        // A stretch after the fourth pill or after the last element keeps the row to the left.
        if (i % 4 == 3 || i == _design.elements.size() - 1) {
            row->addStretch(1);
        }
    }
}

// Shows the selected element in the property fields. It must run inside rebuild(), while m_syncing
// is set, because the setChecked() calls below fire the same signals as a click.
void LabelDesignerScreen::syncProps() {
    const bool selected = _sel >= 0 && _sel < _design.elements.size();
    m_props->setVisible(selected);
    if (!selected) {
        return;
    }
    const LabelEl &el = _design.elements.at(_sel);
    const QString index = QString::number(_sel);
    const QString rev = QStringLiteral("#") + QString::number(_rev);
    const bool isText = el.type == QLatin1String("text");
    const bool isBarcode = el.type == QLatin1String("barcode");
    m_elText->setVisible(isText || isBarcode);
    // The one field serves two element types, so its caption changes with the type. LabelFieldSlot
    // names that label "caption", and the lookup depends on it.
    if (auto *caption = m_elText->findChild<QLabel *>(QStringLiteral("caption"))) {
        caption->setText(isText ? QStringLiteral("Text ({code} {name} {price} {extra} {date})")
                                : QStringLiteral("Barcode value (e.g. {code})"));
    }
    // The index in the identity brings up the other element's text when the selection moves. While
    // one element is being typed into, the identity stays the same and the editor is kept.
    m_elText->sync(QStringLiteral("text_") + index + QLatin1Char('_') + QString::number(_rev),
                   el.text);
    m_barcodeRow->setVisible(isBarcode);
    // An fmt that is not in the list gives -1 and is shown as the first entry; the element itself
    // is not changed.
    designerSetCombo(m_barcodeType, std::max(0, int(kDesignerBarcodeTypes.indexOf(el.fmt))));
    m_bars->sync(QStringLiteral("bars") + index + rev, LabelCommands::_n(el.bars));
    m_showText->setChecked(el.showText);
    m_textRow->setVisible(isText);
    m_size->sync(QStringLiteral("size") + index + rev, LabelCommands::_n(el.size));
    designerSetCombo(m_align, std::max(0, int(kDesignerAligns.indexOf(el.align))));
    m_bold->setChecked(el.bold);
    // Positions and sides have their value in the identity, so dragging on the preview updates the
    // fields. From "12" to "12." the identity stays "x0_12.0#3" and the point survives; at "12.5"
    // a new field takes over with the focus.
    m_x->sync(QStringLiteral("x") + index + QLatin1Char('_') + designerReal(el.x) + rev,
              LabelCommands::_n(el.x));
    m_y->sync(QStringLiteral("y") + index + QLatin1Char('_') + designerReal(el.y) + rev,
              LabelCommands::_n(el.y));
    m_w->sync(QStringLiteral("w") + index + QLatin1Char('_') + designerReal(el.w) + rev,
              LabelCommands::_n(el.w));
    m_h->sync(QStringLiteral("h") + index + QLatin1Char('_') + designerReal(el.h) + rev,
              LabelCommands::_n(el.h));
}

// Writes the present state into the widgets; it renders nothing and saves nothing. It may run from
// inside a widget's own signal, so widgets are replaced through deferred deletion or changed with
// their signals muted. There must be no return between the two m_syncing lines, or later ticks and
// bulk edits would be ignored.
void LabelDesignerScreen::rebuild() {
    m_syncing = true;
    const QString rev = QStringLiteral("#") + QString::number(_rev);
    // Printer card.
    const bool hasTarget = _target.has_value();
    m_targetName->setText(hasTarget ? _target->displayName
                                    : QStringLiteral("No label printer selected"));
    m_selectPrinter->setText(hasTarget ? QStringLiteral("Change") : QStringLiteral("Select"));
    m_printerIcon->setColor(hasTarget ? QColor(kDesignerGreen)
                                      : HexColor::hexToColor(appPrimaryColor));
    m_printerCard->setStyleSheet(
        hasTarget ? QStringLiteral("#printerCard { border: 1px solid %1; border-radius: 12px; "
                                   "background: #E8F5E9; } QLabel { border: none; }")
                        .arg(kDesignerGreen)
                  : QStringLiteral("#printerCard { border: 1px solid #E0E0E0; border-radius: "
                                   "12px; background: white; } QLabel { border: none; }"));
    // Save card.
    m_saveTitle->setText(_settingId ? QStringLiteral("Setting: ") + _settingName
                                    : QStringLiteral("Save setting"));
    m_saveButton->setText(_settingId ? QStringLiteral("Update") : QStringLiteral("Save"));
    // A second button makes sense only once there is a setting to update; before that, the first
    // one already creates a new setting.
    m_saveAsNewButton->setVisible(_settingId.has_value());
    // Layout.
    designerSetCombo(m_template, std::clamp(_tpl, 0, int(kTemplates().size()) - 1));
    designerSetCombo(m_preset, int(kDesignerPresets.indexOf(_sizeString())));
    // The value is in the identity, so choosing a preset or a template changes the shown sides
    // even when no profile raised _rev.
    m_width->sync(QStringLiteral("W") + designerReal(_design.width) + rev,
                  LabelCommands::_n(_design.width));
    m_height->sync(QStringLiteral("H") + designerReal(_design.height) + rev,
                   LabelCommands::_n(_design.height));
    // The canvas height follows from the label's proportions, so the layout has to ask for it
    // again when the design may have changed.
    m_canvas->updateGeometry();
    m_canvas->update();
    m_warningsLabel->setVisible(!_warnings.isEmpty());
    m_warningsLabel->setText(_warnings.join(QStringLiteral(" | ")));
    // Design.
    m_noElements->setVisible(_design.elements.isEmpty());
    rebuildPills();
    const bool selected = _sel >= 0 && _sel < _design.elements.size();
    m_copy->setEnabled(selected);
    // The buttons follow the same limits as their handlers: no Forward for the last element and no
    // Back for the first.
    m_forward->setEnabled(selected && _sel < _design.elements.size() - 1);
    m_back->setEnabled(selected && _sel > 0);
    m_delete->setEnabled(selected);
    syncProps();
    // Data.
    if (m_code->text() != _sampleCode) {
        // Written only on a difference, because setText() puts the cursor at the end, which would
        // disturb typing in the middle of the text. The three lines below do the same for the same
        // reason.
        m_code->setText(_sampleCode);
    }
    if (m_name->text() != _sampleName) {
        m_name->setText(_sampleName);
    }
    if (m_price->text() != _samplePrice) {
        m_price->setText(_samplePrice);
    }
    if (m_extra->text() != _sampleExtra) {
        m_extra->setText(_sampleExtra);
    }
    if (m_bulkEdit->toPlainText() != _bulk) {
        // Setting the text again would also clear the undo history, so it happens only when the
        // state really differs from the editor.
        m_bulkEdit->setPlainText(_bulk);
    }
    // The identity holds the revision alone, so the field keeps what was typed until code sets new
    // values and raises _rev.
    m_copies->sync(QStringLiteral("copies") + rev, LabelCommands::_n(_settings.copies));
    // Print settings.
    designerSetCombo(m_lang, _settings.lang == QLatin1String("tspl") ? 0 : 1);
    // The list has two entries, so any resolution other than 12 dots per millimetre shows as the
    // first.
    designerSetCombo(m_dpi, _settings.dpm == 12 ? 1 : 0);
    m_gap->sync(QStringLiteral("gap") + rev, LabelCommands::_n(_settings.gap));
    m_dark->sync(QStringLiteral("dark") + rev, LabelCommands::_n(_settings.darkness));
    m_invert->setChecked(_settings.invert);
    m_printButton->setText(_busy ? QStringLiteral("Printing...") : QStringLiteral("Print labels"));
    m_logBox->setVisible(!_log.isEmpty());
    m_logBox->setText(_log.join(QLatin1Char('\n')));
    // Cleared before the signal goes out, so that a listener that ticks a box or changes the bulk
    // text is treated as a real edit.
    m_syncing = false;
    Q_EMIT rebuilt();
}
