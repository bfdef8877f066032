#pragma once

#include <QWidget>

// The optional settings of a Nodata.
struct NodataParams {
    QString message{};  // the translation of "nodataavl" when empty
    QString picture{};  // path or web address; none shows no picture
    qreal pictureHeight = 120;
    qreal pictureWidth = 120;
};

// The empty state of a list: an optional picture over a message.
class Nodata final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Nodata)
public:
    using Params = NodataParams;

    enum class PictureKind { None, Vector, Raster };
    enum class PictureSource { Asset, LocalFile, Web };

    explicit Nodata(Params params = {}, QWidget *parent = nullptr);

    static PictureKind kindOf(const QString &path);
    static PictureSource sourceOf(const QString &path);

    QWidget *picture() const { return m_picture; }
    QString message() const { return m_message; }

private:
    QWidget *m_picture = nullptr;
    QString m_message;
};
