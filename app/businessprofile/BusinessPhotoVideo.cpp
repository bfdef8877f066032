/*
 * Holds two lists, stored paths and picked local files, and draws them as one strip of tiles that
 * is rebuilt after each change. Picked files are copies this page must release exactly once: when
 * they are refused, when they are removed, or when the page is destroyed. Picking ends in a
 * callback that may outlive the page, so it checks for that before touching any member. Tile
 * buttons carry list positions, which hold only until the next change, and this is why both remove
 * methods rebuild the strip.
 */
#include "businessprofile/BusinessPhotoVideo.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "businessprofile/ProfilePictures.h"
#include "components/DotedContainer.h"
#include "core/gateway/NetworkImageCache.h"
#include "core/gateway/Urls.h"
#include "core/theme/MaterialIcons.h"
#include "engine/LogCategory.h"

TANDIRO_LOGGING_CATEGORY(lcBusinessPhotos, "tandiro.businessprofile.photos")

namespace {

// Side of a square tile in pixels, used for stored and picked tiles alike.
constexpr int kTile = 110;
constexpr int kNoticeMs = 2000;

// The red round close mark at a tile's top-right corner.
QPushButton *tileRemoveButton(const QString &name, QWidget *tile) {
    auto *button = new QPushButton(QStringLiteral("✕"), tile);
    button->setObjectName(name);
    button->setFixedSize(16, 16);
    // A radius of 8 is half the 16-pixel side, which makes the button a circle.
    button->setStyleSheet(
        QStringLiteral("QPushButton { border-radius: 8px; background: #E53935; color: white; "
                       "font-size: 9px; padding: 0; }"));
    // The tile must have its final size by now. At 110 pixels wide the button lands at x = 92 and
    // ends at 108, 2 pixels short of the edge.
    button->move(tile->width() - 18, 2);
    button->raise();
    return button;
}

// A stored item: grey with a spinner mark while it loads, the picture when it came, a
// broken-picture mark when it did not.
class StoredTile final : public QWidget {
public:
    StoredTile(const QString &address, QWidget *parent) : QWidget(parent) {
        setFixedSize(kTile, kTile);
        // The strip may be rebuilt while the picture is still loading, so the callback goes
        // through a guarded pointer and not through this.
        QPointer<StoredTile> self(this);
        NetworkImageCache::instance().load(
            QUrl(address), this, [self, address](const QImage &image) {
                if (!self) {
                    return;
                }
                // A null image is how a failed load shows itself here.
                if (image.isNull()) {
                    qCDebug(lcBusinessPhotos).noquote()
                        << "Image Load Failed: " + address + " | Error: no picture";
                    self->m_failed = true;
                } else {
                    self->m_picture = image;
                }
                self->update();
            });
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(rect(), 10, 10);
        // The clip is set before anything is drawn, so the grey ground and the picture both get
        // the rounded corners.
        painter.setClipPath(clip);
        painter.fillRect(rect(), QColor(0xEE, 0xEE, 0xEE));
        if (!m_picture.isNull()) {
            // Fills the tile and crops the overhang evenly. A 400x200 picture scales to 220x110,
            // and the source rectangle starts at x = (220 - 110) / 2 = 55, y = 0.
            const QImage cover =
                m_picture.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            painter.drawImage(rect(), cover,
                              QRect((cover.width() - width()) / 2, (cover.height() - height()) / 2,
                                    width(), height()));
        } else if (m_failed) {
            painter.setFont(MaterialIcons::font(50));
            painter.setPen(QColor(0xE5, 0x39, 0x35));
            painter.drawText(rect(), Qt::AlignCenter,
                             QString(MaterialIcons::codepoint(QStringLiteral("broken_image"))));
        }
    }

private:
    QImage m_picture;
    bool m_failed = false;
};

}  // namespace

BusinessPhotoVideo::BusinessPhotoVideo(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("BusinessPhotoVideo"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 8);
    column->setSpacing(8);
    auto *heading = new QLabel(QStringLiteral("Instructions:-"), this);
    heading->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14px;"));
    column->addWidget(heading);
    for (int i = 0; i < 3; ++i) {
        auto *line = new QLabel(
            QStringLiteral(
                "Make sure the GPS/Location Services setting has been turned on for the device."),
            this);
        line->setWordWrap(true);
        line->setStyleSheet(QStringLiteral("color: #797C7B; font-size: 12px;"));
        column->addWidget(line);
    }
    DotedContainerParams box;
    box.onTap = [this] { pickImages(); };
    box.icon = QStringLiteral("cloud_upload");
    box.iconColor = palette().color(QPalette::Highlight).name();
    box.title = QStringLiteral("Tap to Upload Photo");
    box.subtitle = QStringLiteral("PNG or JPG (max size 2MB)");
    auto *upload = new DotedContainer(std::move(box), this);
    upload->setObjectName(QStringLiteral("uploadPhotos"));
    column->addWidget(upload);

    m_caption = new QLabel(QStringLiteral("Uploaded Images & Video"), this);
    m_caption->setObjectName(QStringLiteral("uploadedCaption"));
    m_caption->setStyleSheet(QStringLiteral("font-weight: 600; font-size: 14px;"));
    column->addWidget(m_caption);
    m_strip = new QScrollArea(this);
    m_strip->setObjectName(QStringLiteral("photoStrip"));
    m_strip->setFrameShape(QFrame::NoFrame);
    // 110 for the tile plus 14 gives 124 pixels, which leaves space for a horizontal scroll bar;
    // the vertical one is switched off.
    m_strip->setFixedHeight(kTile + 14);
    m_strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_strip->setWidgetResizable(true);
    auto *line = new QWidget(m_strip);
    m_tiles = new QHBoxLayout(line);
    m_tiles->setContentsMargins(0, 0, 0, 0);
    m_tiles->setSpacing(12);
    m_strip->setWidget(line);
    column->addWidget(m_strip);
    column->addStretch(1);
    // Both lists are empty at this point, so this hides the caption and the strip.
    rebuildStrip();
}

// Paths still in the list are copies nobody else here will delete; the ones refused or removed
// earlier are no longer in it.
BusinessPhotoVideo::~BusinessPhotoVideo() {
    for (const QString &path : std::as_const(m_picked)) {
        ProfilePictures::release(path);
    }
}

void BusinessPhotoVideo::pickImages() {
    // A full page is turned away before the picker opens; the limit is checked again for each file
    // when the choice comes back.
    if (itemCount() >= kMaxItems) {
        ProfilePictures::showSnackBar(this, QStringLiteral("Maximum 10 files are allowed"),
                                      kNoticeMs);
        return;
    }
    QPointer<BusinessPhotoVideo> self(this);
    ProfilePictures::pickFiles()(
        this, 1800, 85, [self](const QList<ProfilePictures::PickedFile> &files) {
            // Copies not taken are deleted, also when the page went meanwhile.
            qsizetype at = 0;
            // Both loops share the position. With 8 items held and 4 small files chosen, files 0
            // and 1 are taken, the limit stops the loop at 2, and the second loop releases 2 and
            // 3. When the page is gone the first loop does not run at all, so every file is
            // released.
            for (; self && at < files.size(); ++at) {
                const ProfilePictures::PickedFile &file = files[at];
                // The size on disk stands in when the picker reports no length.
                const qint64 length = file.length.value_or(QFileInfo(file.path).size());
                // A file of exactly the limit is accepted. A larger one is released on the spot,
                // because the loop moves past it and the second loop will not see it.
                if (length > ProfilePictures::kMaxBytes) {
                    ProfilePictures::release(file.path);
                    ProfilePictures::showSnackBar(
                        self, QStringLiteral("One of the images exceeds 2MB and was skipped"),
                        kNoticeMs);
                    continue;
                }
                if (self->itemCount() >= kMaxItems) {
                    ProfilePictures::showSnackBar(
                        self, QStringLiteral("Reached max 10 files limit"), kNoticeMs);
                    break;
                }
                self->m_picked.push_back(file.path);
            }
            for (; at < files.size(); ++at) {
                ProfilePictures::release(files[at].path);
            }
            if (!self || files.isEmpty()) {
                return;
            }
            self->rebuildStrip();
        });
}

void BusinessPhotoVideo::removeStored(int index) {
    if (index >= 0 && index < m_stored.size()) {
        m_stored.removeAt(index);
        rebuildStrip();
    }
}

void BusinessPhotoVideo::removePicked(int index) {
    if (index >= 0 && index < m_picked.size()) {
        // Taking the path out of the list as it is released keeps the destructor from releasing it
        // a second time.
        ProfilePictures::release(m_picked.takeAt(index));
        rebuildStrip();
    }
}

// Drops all tiles and creates them anew, stored items first and picked ones after, so that each
// button's captured position matches its list again.
void BusinessPhotoVideo::rebuildStrip() {
    while (QLayoutItem *item = m_tiles->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Deletion has to wait, since this can run from the click of a button inside the very
            // tile being dropped; hiding takes the tile off the screen at once.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt passes the layout item to the caller, and deleting it leaves the widget alone.
        // The trailing stretch has an item but no widget.
        delete item;
    }
    const bool any = itemCount() > 0;
    m_caption->setVisible(any);
    m_strip->setVisible(any);
    QWidget *line = m_tiles->parentWidget();
    for (int i = 0; i < m_stored.size(); ++i) {
        auto *tile = new StoredTile(Urls::baseurl() + m_stored[i], line);
        tile->setObjectName(QStringLiteral("storedTile%1").arg(i));
        // The position is captured by value and refers to the list as it stands during this
        // rebuild.
        connect(tileRemoveButton(QStringLiteral("remove"), tile), &QPushButton::clicked, this,
                [this, i] { removeStored(i); });
        m_tiles->addWidget(tile);
    }
    for (int i = 0; i < m_picked.size(); ++i) {
        auto *tile = new ProfileThumbnail(m_picked[i], kTile, 10, line);
        tile->setObjectName(QStringLiteral("pickedTile%1").arg(i));
        connect(tileRemoveButton(QStringLiteral("remove"), tile), &QPushButton::clicked, this,
                [this, i] { removePicked(i); });
        m_tiles->addWidget(tile);
    }
    // Keeps a few tiles packed at the left instead of spread over the strip.
    m_tiles->addStretch(1);
}
