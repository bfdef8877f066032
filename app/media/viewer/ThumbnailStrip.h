#pragma once

#include <QList>
#include <QWidget>

#include <functional>

class MediaEntry;

// The row of small pictures of a compose viewer's entries, shown under a local video: the
// current one is framed and covered with a delete mark, a tap on another goes to it.
// Pictures come from their files or addresses, videos from their first frame; each made off
// the UI thread once and kept in its entry.
class ThumbnailStrip final : public QWidget {
    Q_OBJECT
public:
    static constexpr int edge = 48;

    ThumbnailStrip(const QList<MediaEntry *> &entries, int current,
                   std::function<void(int index)> onTap, QWidget *parent = nullptr);

    // The thumbnail of the entry at index (null outside the entries).
    QWidget *thumbnail(int index) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QWidget *> m_thumbs;
};
