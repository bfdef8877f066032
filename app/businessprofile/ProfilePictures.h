#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

// The pictures of the business profile pages: their size limit, the picker of several
// photos, the notices and the thumbnails.
namespace ProfilePictures {

// Every picture the profile pages take is at most this long, that size included.
constexpr qint64 kMaxBytes = 2097152;

bool isVideoFile(const QString &path);

// A snack bar that waits its turn and stays durationMs; nothing when the context has
// left its window.
void showSnackBar(QWidget *context, const QString &text, int durationMs);

struct PickedFile {
    QString path;
    std::optional<qint64> length;  // as the picker wrote it; else read from disk
};

// Several photos and videos from the desktop's file dialog. Pictures come back
// re-encoded (no wider than maxWidth, at the quality) in a temporary folder, videos as
// they are; the encoding runs off the UI thread. Cancelled: an empty list.
using PickFiles = std::function<void(QWidget *context, int maxWidth, int quality,
                                     std::function<void(QList<PickedFile>)> done)>;
PickFiles &pickFiles();  // tests put their own in

// Re-encodes one picture as pickFiles does; the source itself when it is no picture.
PickedFile reencode(const QString &path, int maxWidth, int quality);
// Deletes a re-encoded copy once its page lets it go; the user's own files stay.
void release(const QString &path);

}  // namespace ProfilePictures

// One square thumbnail: the picture scaled to cover it and clipped to round corners, a
// grey video tile, or a broken-picture mark when the file cannot be read.
class ProfileThumbnail final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProfileThumbnail)
public:
    ProfileThumbnail(const QString &path, int size, qreal radius, QWidget *parent = nullptr);

    bool isVideo() const { return m_video; }
    bool isBroken() const { return !m_video && m_picture.isNull(); }
    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_size;
    qreal m_radius;
    bool m_video;
    QPixmap m_picture;
};
