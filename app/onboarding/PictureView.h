#pragma once

#include <QImage>
#include <QStringList>
#include <QWidget>

// The picture viewer in its least form, until the media pages exist: one picture file or
// one picture address shown whole on a dark page, view only, with a back button.
class PictureView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PictureView)
public:
    PictureView(bool isViewOnly, const QStringList &imageFiles, const QStringList &imageUrls,
                QWidget *parent = nullptr);

    // The panel page name the registration form opens it under.
    static QString pageName() { return QStringLiteral("profile_view"); }

    bool isViewOnly() const { return m_isViewOnly; }
    // What is shown: the first file, else the first address.
    QString source() const { return m_source; }
    bool hasPicture() const { return !m_image.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_isViewOnly;
    QString m_source;
    QImage m_image;
    QWidget *m_area;
};
