#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class QVBoxLayout;

// The awards page: one block per award with its name, month, year and photos. Awards are
// stored nowhere yet, so "Save" stays off with a note saying so.
class BusinessAwardRecognition final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BusinessAwardRecognition)
public:
    struct AwardRow {
        QString name;
        QString month = QStringLiteral("June");
        QString year = QStringLiteral("2004");
        QStringList photos;
    };

    static const QStringList &months();
    // The current year down to 1900.
    static QStringList years();

    explicit BusinessAwardRecognition(QWidget *parent = nullptr);

    const QList<AwardRow> &rows() const { return m_rows; }

    void _addNewAward();
    void _pickAwardImage(int row);
    // Adds the photo to the row when it is within the size limit; else says why.
    void takeAwardPhoto(int row, const QString &path);
    void _removeImage(int row, int index);
    // The first award stays.
    void _removeAward(int index);

private:
    void rebuild();
    QWidget *makeBlock(int row, QWidget *parent);

    QStringList m_years;
    QList<AwardRow> m_rows;
    QVBoxLayout *m_blocks = nullptr;
};
