/*
 * Shows a list of awards, each with a name, month, year and photos, and redraws the whole list
 * whenever an award or photo is added or removed. The data lives in m_rows; the blocks on screen
 * are throwaway views whose callbacks remember their row by index. Adding or removing therefore
 * changes m_rows first and then calls rebuild, which gives the new blocks correct indexes. Typing
 * a name or choosing a month or year only writes to m_rows, so those controls stay in place while
 * in use.
 */
#include "businessprofile/BusinessAwardRecognition.h"

#include <QDate>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "businessprofile/ProfileFields.h"
#include "businessprofile/ProfilePageBody.h"
#include "businessprofile/ProfilePictures.h"
#include "components/DotedContainer.h"
#include "components/HeadingTextFormField.h"
#include "ui/FilePickerBottomSheet.h"
#include "ui/Util.h"

namespace {

// Used for both the row and the column of a photo, and as the index of the empty column that
// follows them.
constexpr int kPhotosPerLine = 3;

}  // namespace

const QStringList &BusinessAwardRecognition::months() {
    static const QStringList names{"January",   "February", "March",    "April",
                                   "May",       "June",     "July",     "August",
                                   "September", "October",  "November", "December"};
    return names;
}

// Newest first, with 1900 included: in 2025 the list runs from "2025" to "1900" and has 126
// entries.
QStringList BusinessAwardRecognition::years() {
    QStringList list;
    for (int year = QDate::currentDate().year(); year >= 1900; --year) {
        list << QString::number(year);
    }
    return list;
}

BusinessAwardRecognition::BusinessAwardRecognition(QWidget *parent)
    : QWidget(parent), m_years(years()) {
    setObjectName(QStringLiteral("BusinessAwardRecognition"));
    QVBoxLayout *column = profilePageBody(this, QStringLiteral("Tandiro"), 12);
    QWidget *content = column->parentWidget();
    auto *heading = new QLabel(QStringLiteral("Award & Recognition"), content);
    profileInkStyle(heading, QStringLiteral("font-size: 20px; font-weight: bold;"));
    column->addWidget(heading);
    auto *filler = new QLabel(QStringLiteral("Lorem ipsum dolor sit amet, consectetur adipiscing "
                                             "elit, sed do eiusmod tempor incididunt ut labore."),
                              content);
    filler->setWordWrap(true);
    filler->setStyleSheet(QStringLiteral("color: grey; font-size: 13px;"));
    column->addWidget(filler);

    // A separate holder for the award blocks, so rebuild can clear its layout while the heading
    // above and the buttons below stay.
    auto *blocks = new QWidget(content);
    m_blocks = new QVBoxLayout(blocks);
    m_blocks->setContentsMargins(0, 0, 0, 0);
    m_blocks->setSpacing(16);
    column->addWidget(blocks);

    const QString primary = palette().color(QPalette::Highlight).name();
    auto *another = new QPushButton(QStringLiteral("+  Add another Award"), content);
    another->setObjectName(QStringLiteral("addAward"));
    another->setFlat(true);
    another->setStyleSheet(
        QStringLiteral("color: %1; font-size: 14px; text-align: left;").arg(primary));
    connect(another, &QPushButton::clicked, this, &BusinessAwardRecognition::_addNewAward);
    column->addWidget(another, 0, Qt::AlignLeft);

    // Nothing stores awards yet: the button must not claim a save.
    auto *save = new QPushButton(QStringLiteral("Save"), content);
    save->setObjectName(QStringLiteral("saveAwards"));
    save->setFixedHeight(52);
    save->setEnabled(false);
    save->setToolTip(QStringLiteral("Not saved yet"));
    save->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: "
                       "10px; font-size: 16px; } QPushButton:disabled { background: #B0BEC5; "
                       "color: #37474F; }")
            .arg(primary));
    column->addWidget(save);
    auto *note = new QLabel(QStringLiteral("Not saved yet"), content);
    note->setObjectName(QStringLiteral("saveNote"));
    note->setAlignment(Qt::AlignCenter);
    note->setStyleSheet(QStringLiteral("color: #797C7B; font-size: 12px;"));
    column->addWidget(note);
    column->addStretch(1);
    // The page starts with one empty award. Since _removeAward refuses index 0, the list never
    // becomes empty afterwards. This call needs m_blocks, so it comes after the layout is made.
    _addNewAward();
}

void BusinessAwardRecognition::_addNewAward() {
    m_rows.push_back(AwardRow{});
    rebuild();
}

// The row index is kept while the picker is open. The guarded pointer covers a page closed in the
// meantime, and takeAwardPhoto checks the index again when the answer arrives.
void BusinessAwardRecognition::_pickAwardImage(int row) {
    QPointer<BusinessAwardRecognition> self(this);
    FilePickerServices::current().pickImage(ImageSource::gallery, 85,
                                            [self, row](const std::optional<QString> &path) {
                                                if (self && path) {
                                                    self->takeAwardPhoto(row, *path);
                                                }
                                            });
}

void BusinessAwardRecognition::takeAwardPhoto(int row, const QString &path) {
    // A row outside the list is ignored silently, before the file is looked at.
    if (row < 0 || row >= m_rows.size()) {
        return;
    }
    if (QFileInfo(path).size() > ProfilePictures::kMaxBytes) {
        Util::showSnackBar(this, QStringLiteral("Photo size must be ≤ 2 MB"));
        return;
    }
    // Paths are not compared, so the same picture can appear twice in one award. Removal goes by
    // position and takes out just one of them.
    m_rows[row].photos.push_back(path);
    rebuild();
}

void BusinessAwardRecognition::_removeImage(int row, int index) {
    // The order of the tests matters: the photo count of a row may be read only after the row
    // itself is known to exist.
    if (row >= 0 && row < m_rows.size() && index >= 0 && index < m_rows[row].photos.size()) {
        m_rows[row].photos.removeAt(index);
        rebuild();
    }
}

// Later awards move up by one. With three awards, removing index 1 turns the third into index 1,
// and the rebuild titles it "Award & Recognition 2".
void BusinessAwardRecognition::_removeAward(int index) {
    if (index > 0 && index < m_rows.size()) {
        m_rows.removeAt(index);
        rebuild();
    }
}

// Throws away the blocks and makes one for each entry of m_rows. Names, months and years survive
// because their controls have already written them there.
void BusinessAwardRecognition::rebuild() {
    while (QLayoutItem *item = m_blocks->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // The old block remains a child of the holder until its delayed deletion, so without
            // this it could be seen behind the new ones.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    for (int row = 0; row < m_rows.size(); ++row) {
        m_blocks->addWidget(makeBlock(row, m_blocks->parentWidget()));
    }
}

QWidget *BusinessAwardRecognition::makeBlock(int row, QWidget *parent) {
    // This reference holds only as long as m_rows is not changed, which is so while the block is
    // built. The callbacks below run later, so they keep the row number and look the entry up
    // again.
    const AwardRow &award = m_rows[row];
    auto *block = new QWidget(parent);
    block->setObjectName(QStringLiteral("award%1").arg(row));
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto *titleLine = new QHBoxLayout();
    auto *title =
        new QLabel(QStringLiteral("Award & Recognition ") + QString::number(row + 1), block);
    title->setObjectName(QStringLiteral("awardTitle"));
    profileInkStyle(title, QStringLiteral("font-size: 15px; font-weight: 600;"));
    titleLine->addWidget(title, 1);
    // The first award gets no remove button, matching the index that _removeAward refuses.
    if (row > 0) {
        auto *remove = new QPushButton(QStringLiteral("🗑"), block);
        remove->setObjectName(QStringLiteral("removeAward"));
        remove->setFixedSize(28, 28);
        remove->setStyleSheet(QStringLiteral("color: #E53935; border: none;"));
        // Deferred: the button goes with its block.
        connect(remove, &QPushButton::clicked, this,
                [this, row] { QTimer::singleShot(0, this, [this, row] { _removeAward(row); }); });
        titleLine->addWidget(remove);
    }
    column->addLayout(titleLine);

    // Enter goes on to the next field.
    column->addWidget(profileTextField(
        {.name = QStringLiteral("awardName"),
         .text = award.name,
         .hint = QStringLiteral("Award Name"),
         .action = TextInputAction::Next,
         .onChanged = [this, row](const QString &text) { m_rows[row].name = text; }},
        block));

    auto *dates = new QHBoxLayout();
    // The outer function is used only inside makeBlock, so it can refer to the local dates layout.
    // The inner callback outlives this call and therefore captures plain values.
    const auto addChoice = [this, block, &dates, row](const QString &objectName,
                                                      const QStringList &items,
                                                      const QString &current, bool month) {
        dates->addWidget(profileChoice(
                             objectName, items, current,
                             [this, row, month](const QString &text) {
                                 // A choice reported for a row past the end of the list is dropped
                                 // instead of being written outside it.
                                 if (row < m_rows.size()) {
                                     (month ? m_rows[row].month : m_rows[row].year) = text;
                                 }
                             },
                             block),
                         1);
    };
    addChoice(QStringLiteral("awardMonth"), months(), award.month, true);
    addChoice(QStringLiteral("awardYear"), m_years, award.year, false);
    column->addLayout(dates);

    auto *photos = new QGridLayout();
    photos->setSpacing(12);
    int at = 0;
    for (int i = 0; i < award.photos.size(); ++i, ++at) {
        auto *thumb = new ProfileThumbnail(award.photos[i], 100, 12, block);
        thumb->setObjectName(QStringLiteral("awardPhoto%1").arg(i));
        auto *cancel = new QPushButton(QStringLiteral("✕"), thumb);
        cancel->setObjectName(QStringLiteral("removePhoto"));
        cancel->setFixedSize(20, 20);
        // Placed by hand in the corner of the thumbnail, not by a layout. The 20 pixel button
        // starts at x = 78 and ends at 98, which leaves 2 pixels to the right edge, the same as at
        // the top.
        cancel->move(100 - 22, 2);
        cancel->setStyleSheet(QStringLiteral(
            "QPushButton { border-radius: 10px; background: #E53935; color: white; border: none; "
            "font-size: 10px; }"));
        connect(cancel, &QPushButton::clicked, this, [this, row, i] {
            // Waits until the click has been fully handled, because removing the photo rebuilds
            // the block that contains this button. The rebuild also renews the photo indexes held
            // by the other buttons.
            QTimer::singleShot(0, this, [this, row, i] { _removeImage(row, i); });
        });
        photos->addWidget(thumb, at / kPhotosPerLine, at % kPhotosPerLine);
    }
    DotedContainerParams upload;
    upload.onTap = [this, row] { _pickAwardImage(row); };
    upload.icon = QStringLiteral("cloud_upload");
    upload.iconSize = 28;
    upload.title = QStringLiteral("Tap to Upload");
    upload.subtitle = QStringLiteral("Award Photo");
    upload.width = 100;
    upload.height = 100;
    auto *box = new DotedContainer(std::move(upload), block);
    box->setObjectName(QStringLiteral("uploadAwardPhoto"));
    photos->addWidget(box, at / kPhotosPerLine, at % kPhotosPerLine);
    // The column after the last photo column is empty and takes all spare width, which keeps the
    // tiles together on the left.
    photos->setColumnStretch(kPhotosPerLine, 1);
    column->addLayout(photos);
    return block;
}
