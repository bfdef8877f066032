#pragma once

#include <QStringList>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QScrollArea;

// The wizard's photos page: up to 10 pictures or videos of at most 2 MiB each, shown in
// a strip and removed one by one. Nothing is uploaded.
class BusinessPhotoVideo final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BusinessPhotoVideo)
public:
    static constexpr int kMaxItems = 10;

    explicit BusinessPhotoVideo(QWidget *parent = nullptr);
    ~BusinessPhotoVideo() override;

    // Paths below the server's web origin; nothing fills them yet.
    const QStringList &storedItems() const { return m_stored; }
    const QStringList &pickedFiles() const { return m_picked; }
    qsizetype itemCount() const { return m_stored.size() + m_picked.size(); }

    void pickImages();
    void removeStored(int index);
    void removePicked(int index);

private:
    void rebuildStrip();

    QStringList m_stored;
    QStringList m_picked;
    QLabel *m_caption = nullptr;
    QScrollArea *m_strip = nullptr;
    QHBoxLayout *m_tiles = nullptr;
};
