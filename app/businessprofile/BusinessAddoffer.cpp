/*
 * Builds an offer form and keeps the chosen discount type, dates, times and banner path in
 * members, from which the controls are redrawn. The dropdown and the date and time pickers write
 * their member and then call refresh, which rewrites the picker buttons and shows or hides the
 * discount field. A picked image goes through takeBanner, and rebuildBanner then swaps the upload
 * tile for a preview, or back again once clearBanner empties the path. Both redraw methods use
 * widgets made by the constructor, so it calls them last.
 */
#include "businessprofile/BusinessAddoffer.h"

#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "businessprofile/ProfileFields.h"
#include "businessprofile/ProfilePageBody.h"
#include "businessprofile/ProfilePictures.h"
#include "components/DotedContainer.h"
#include "components/HeadingTextFormField.h"
#include "components/ThemePalette.h"
#include "core/container/AppGlobals.h"
#include "core/theme/MaterialIcons.h"
#include "ui/AppDatePickerDialog.h"
#include "ui/FilePickerBottomSheet.h"
#include "ui/Util.h"

namespace {

// The chosen banner, scaled to cover its box; a broken-picture mark when it cannot be
// read.
class BannerPicture final : public QWidget {
public:
    // Decodes the file once, here, so painting never touches the disk. A file that cannot be
    // decoded leaves m_image null, which broken() reports and paintEvent tests.
    BannerPicture(const QString &path, QWidget *parent) : QWidget(parent) {
        setObjectName(QStringLiteral("bannerPicture"));
        setFixedHeight(180);
        QImageReader reader(path);
        // Applies the orientation stored in the file, so a photo taken with a turned camera is
        // shown upright.
        reader.setAutoTransform(true);
        m_image = reader.read();
    }
    bool broken() const { return m_image.isNull(); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 12, 12);
        // Everything drawn after this is cut to the rounded box, both the picture and the grey
        // background of the broken mark.
        painter.setClipPath(clip);
        if (m_image.isNull()) {
            painter.fillRect(rect(), QColor(0xF5, 0xF5, 0xF5));
            painter.setFont(MaterialIcons::font(60));
            painter.setPen(QColor(0xE5, 0x39, 0x35));
            painter.drawText(rect(), Qt::AlignCenter,
                             QString(MaterialIcons::codepoint(QStringLiteral("broken_image"))));
            return;
        }
        // The scaled picture is cached in device pixels and made again only when the widget size
        // or the screen's pixel ratio changes. An empty m_cover has a different size from the box,
        // so the first paint fills it.
        if (m_cover.size() != size() * devicePixelRatioF()) {
            const QSize target = size() * devicePixelRatioF();
            // Expanding keeps the proportions and lets one side overshoot the box. A 1200 x 600
            // picture in a 600 x 180 box at ratio 1 is scaled by 0.5 to 600 x 300, not by 0.3,
            // which would leave the width uncovered.
            const QImage scaled =
                m_image.scaled(target, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            // Cuts the overshoot equally from both sides. In the 600 x 300 example the copy starts
            // at x = 0 and y = (300 - 180) / 2 = 60.
            m_cover = scaled.copy((scaled.width() - target.width()) / 2,
                                  (scaled.height() - target.height()) / 2, target.width(),
                                  target.height());
        }
        painter.drawImage(rect(), m_cover);
    }

private:
    QImage m_image;
    QImage m_cover;
};

QLabel *offerHeading(const QString &text, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    profileInkStyle(label, QStringLiteral("font-size: 14px; font-weight: 600;"));
    return label;
}

QPushButton *pickerBox(const QString &name, QWidget *parent) {
    auto *box = new QPushButton(parent);
    box->setObjectName(name);
    box->setFixedHeight(44);
    // The style is passed as a function, because its colours depend on appIsDark and the ink
    // colour at the moment it runs. The three arguments are the border, the background and the
    // text colour.
    ThemePalette::followStyle(box, [] {
        return QStringLiteral(
                   "QPushButton { text-align: left; padding: 0 12px; border: "
                   "1px solid %1; border-radius: 8px; background: %2; color: %3; }")
            .arg(appIsDark ? QStringLiteral("#3A4750") : QStringLiteral("#BDBDBD"),
                 appIsDark ? QStringLiteral("#26323A") : QStringLiteral("white"),
                 ThemePalette::ink().name());
    });
    return box;
}

}  // namespace

// The first entry is a prompt that also serves as the initial value, so discountType() returns
// that text until something is chosen. refresh compares against "Upload Banner" literally, so
// renaming that entry means changing both places.
const QStringList &BusinessAddoffer::discountTypes() {
    static const QStringList types{"Select discountype", "percentage", "Fixed Amount",
                                   "Upload Banner",      "Free Item",  "Buy 1 Get 1"};
    return types;
}

// Day and month are padded to two digits: 5 March 2025 gives "05-03-2025". With no date the button
// shows the word "Date" instead.
QString BusinessAddoffer::_formatDate(const std::optional<QDate> &date) {
    return date ? date->toString(QStringLiteral("dd-MM-yyyy")) : QStringLiteral("Date");
}

// The English locale keeps AM and PM the same whatever language the system uses. The hour is not
// padded: 14:05 gives "2:05 PM" and 00:30 gives "12:30 AM".
QString BusinessAddoffer::_formatTime(const std::optional<QTime> &time) {
    return time ? QLocale(QLocale::English).toString(*time, QStringLiteral("h:mm AP"))
                : QStringLiteral("Time");
}

BusinessAddoffer::BusinessAddoffer(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("BusinessAddoffer"));
    QVBoxLayout *column = profilePageBody(this, QStringLiteral("Add offer"), 10);
    // The widget that the column lays out. The controls below are created as its children, not as
    // children of the page itself.
    QWidget *content = column->parentWidget();

    column->addWidget(profileTextField(
        {.name = QStringLiteral("offerTitle"), .hint = QStringLiteral("Add Custom Title")},
        content));
    column->addWidget(profileTextField({.name = QStringLiteral("offerDescription"),
                                        .hint = QStringLiteral("Add Custom Description")},
                                       content));

    // Set before the dropdown is built, since the dropdown takes it as its current entry and the
    // refresh at the end of the constructor reads it.
    m_discountType = discountTypes().first();
    m_type = profileChoice(
        QStringLiteral("discountType"), discountTypes(), m_discountType,
        [this](const QString &type) {
            m_discountType = type;
            refresh();
        },
        content);
    column->addWidget(m_type);
    m_discountHeading = offerHeading(QStringLiteral("Discount"), content);
    column->addWidget(m_discountHeading);
    m_discount = profileTextField({.name = QStringLiteral("discount"),
                                   .hint = QStringLiteral("Discount"),
                                   .type = KeyboardType::Decimal},
                                  content);
    column->addWidget(m_discount);

    auto *grid = new QGridLayout();
    grid->setHorizontalSpacing(12);
    // Each logical row takes two grid rows, the heading above and its button below. The end date,
    // at row 1 and column 0, puts its heading in grid row 2 and its button in grid row 3.
    const auto addBox = [&grid, content](int row, int col, const QString &title,
                                         const QString &name) {
        grid->addWidget(offerHeading(title, content), row * 2, col);
        QPushButton *box = pickerBox(name, content);
        grid->addWidget(box, row * 2 + 1, col);
        return box;
    };
    m_startDateBox = addBox(0, 0, QStringLiteral("Offer Start Date"), QStringLiteral("startDate"));
    m_startTimeBox = addBox(0, 1, QStringLiteral("Offer Start Time"), QStringLiteral("startTime"));
    m_endDateBox = addBox(1, 0, QStringLiteral("Offer End Date"), QStringLiteral("endDate"));
    m_endTimeBox = addBox(1, 1, QStringLiteral("Offer End Time"), QStringLiteral("endTime"));
    connect(m_startDateBox, &QPushButton::clicked, this, &BusinessAddoffer::pickStartDate);
    connect(m_startTimeBox, &QPushButton::clicked, this, &BusinessAddoffer::pickStartTime);
    connect(m_endDateBox, &QPushButton::clicked, this, &BusinessAddoffer::pickEndDate);
    connect(m_endTimeBox, &QPushButton::clicked, this, &BusinessAddoffer::pickEndTime);
    column->addLayout(grid);

    // The banner area has a holder of its own, so rebuildBanner can empty that layout completely
    // without disturbing the rest of the form.
    auto *bannerHolder = new QWidget(content);
    m_bannerBox = new QVBoxLayout(bannerHolder);
    m_bannerBox->setContentsMargins(0, 0, 0, 0);
    column->addWidget(bannerHolder);

    auto *add = new QPushButton(QStringLiteral("Add offer"), content);
    add->setObjectName(QStringLiteral("addOfferButton"));
    add->setFixedHeight(50);
    add->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; "
                                      "border-radius: 10px; font-size: 16px; }")
                           .arg(palette().color(QPalette::Highlight).name()));
    column->addWidget(add);
    column->addStretch(1);
    // The picker buttons have no text and the banner holder is empty until these two calls fill
    // them.
    refresh();
    rebuildBanner();
}

QString BusinessAddoffer::discountType() const {
    return m_discountType;
}

// Brings the controls in line with the members. It must run after each change to the discount
// type, a date or a time, because the buttons hold plain text and do not follow the members by
// themselves.
void BusinessAddoffer::refresh() {
    const bool banner = m_discountType == QLatin1String("Upload Banner");
    // A banner offer has no discount value to enter, so the heading and the field go together.
    // Hiding the field does not clear what was typed.
    m_discountHeading->setVisible(!banner);
    m_discount->setVisible(!banner);
    const auto boxText = [](QPushButton *box, const QString &text, const char *icon) {
        // The icon is a character placed in front of the words, so both have to be set together as
        // one string.
        box->setText(QString(MaterialIcons::codepoint(QString::fromLatin1(icon))) +
                     QStringLiteral("  ") + text);
    };
    boxText(m_startDateBox, _formatDate(m_startDate), "calendar_today");
    boxText(m_endDateBox, _formatDate(m_endDate), "calendar_today");
    boxText(m_startTimeBox, _formatTime(m_startTime), "schedule");
    boxText(m_endTimeBox, _formatTime(m_endTime), "schedule");
}

void BusinessAddoffer::pickStartDate() {
    const QDate today = QDate::currentDate();
    // The answer comes later through a callback, and the page may be gone by then. The guarded
    // pointer turns null in that case and the answer is dropped.
    QPointer<BusinessAddoffer> self(this);
    showAppDatePicker(this, m_startDate.value_or(today), today, lastPickableDay(),
                      Completion<std::optional<QDate>>(this, [self](std::optional<QDate> day) {
                          // An empty day means nothing was picked, and the earlier date stays.
                          if (self && day) {
                              self->m_startDate = day;
                              self->refresh();
                          }
                      }));
}

void BusinessAddoffer::pickEndDate() {
    const QDate today = QDate::currentDate();
    // No end before the start; the picker keeps the initial day inside that range.
    const QDate first = m_startDate.value_or(today);
    // Without an earlier choice the picker opens a week ahead: 604800 seconds are 7 x 24 x 3600.
    // On 10 June it proposes 17 June.
    const QDate initial = m_endDate.value_or(QDateTime::currentDateTime().addSecs(604800).date());
    QPointer<BusinessAddoffer> self(this);
    showAppDatePicker(this, initial, first, lastPickableDay(),
                      Completion<std::optional<QDate>>(this, [self](std::optional<QDate> day) {
                          if (self && day) {
                              self->m_endDate = day;
                              self->refresh();
                          }
                      }));
}

void BusinessAddoffer::pickStartTime() {
    pickTime(true);
}

void BusinessAddoffer::pickEndTime() {
    pickTime(false);
}

// Shared by both time buttons, with start selecting which member is read and written. The dialog
// opens on the time chosen before, or on the current time if there is none.
void BusinessAddoffer::pickTime(bool start) {
    const std::optional<QTime> chosen = start ? m_startTime : m_endTime;
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("offerTimePicker"));
    // The dialog frees itself when closed. As a child of the page it is also destroyed with the
    // page if that goes first.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *column = new QVBoxLayout(dialog);
    auto *edit = new QTimeEdit(chosen.value_or(QTime::currentTime()), dialog);
    edit->setDisplayFormat(QStringLiteral("hh:mm AP"));
    column->addWidget(edit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);
    // Cancel emits no accepted signal, so it leaves the member untouched. The edit is a child of
    // the dialog and still exists while this signal is handled.
    connect(dialog, &QDialog::accepted, this, [this, edit, start] {
        (start ? m_startTime : m_endTime) = edit->time();
        refresh();
    });
    // Returns at once instead of waiting for an answer, which is why the result is taken in the
    // handler above.
    dialog->open();
    edit->setFocus();
}

void BusinessAddoffer::pickBannerImage() {
    QPointer<BusinessAddoffer> self(this);
    FilePickerServices::current().pickImage(ImageSource::gallery, 100,
                                            [self](const std::optional<QString> &path) {
                                                if (self && path) {
                                                    self->takeBanner(*path);
                                                }
                                            });
}

void BusinessAddoffer::takeBanner(const QString &path) {
    // A file of exactly the limit is accepted. A larger one leaves the current banner, if there is
    // one, in place.
    if (QFileInfo(path).size() > ProfilePictures::kMaxBytes) {
        Util::showSnackBar(this, QStringLiteral("Image size exceeds 2MB limit"));
        return;
    }
    m_banner = path;
    rebuildBanner();
}

void BusinessAddoffer::clearBanner() {
    m_banner.clear();
    rebuildBanner();
}

// Empties the banner area and fills it again from m_banner: an empty path gives the upload tile,
// and a path gives the preview with a clear button.
void BusinessAddoffer::rebuildBanner() {
    while (QLayoutItem *item = m_bannerBox->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Taking an item out of the layout does not remove its widget from the screen, and
            // deleteLater acts only once control is back in the event loop. Hiding it prevents old
            // and new content from showing together.
            widget->hide();
            // Deletion has to wait, because the clear button may be the sender of the click being
            // handled right now.
            widget->deleteLater();
        }
        // takeAt hands the layout item to the caller. Deleting it does not delete the widget it
        // held.
        delete item;
    }
    QWidget *holder = m_bannerBox->parentWidget();
    if (m_banner.isEmpty()) {
        DotedContainerParams params;
        params.onTap = [this] { pickBannerImage(); };
        params.icon = QStringLiteral("cloud_upload");
        params.iconColor = palette().color(QPalette::Highlight).name();
        params.title = QStringLiteral("Tap to Upload Banner");
        params.subtitle = QStringLiteral("PNG or JPG (max 2MB)\nBanner Size: 1200 x 600");
        params.height = 180;
        auto *box = new DotedContainer(std::move(params), holder);
        box->setObjectName(QStringLiteral("bannerUpload"));
        m_bannerBox->addWidget(box);
        return;
    }
    auto *picture = new BannerPicture(m_banner, holder);
    m_bannerBox->addWidget(picture);
    auto *close = new QPushButton(QStringLiteral("✕"), holder);
    close->setObjectName(QStringLiteral("clearBanner"));
    close->setFixedSize(28, 28);
    close->setStyleSheet(QStringLiteral(
        "QPushButton { border-radius: 14px; background: #E53935; color: white; border: none; }"));
    connect(close, &QPushButton::clicked, this, &BusinessAddoffer::clearBanner);
    m_bannerBox->addWidget(close, 0, Qt::AlignRight);
}
