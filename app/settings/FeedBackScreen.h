#pragma once

#include <QWidget>

class Loading;
class MyButton;
class QPlainTextEdit;
class StarRating;

// Rates the application with stars and sends a comment; the page closes once the
// request has been answered, whatever the answer.
class FeedBackScreen final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FeedBackScreen)
public:
    explicit FeedBackScreen(QWidget *parent = nullptr);

    qreal rating() const { return m_rating; }
    // The rating as sent: at least one decimal ("0.5", "3.0", "4.5").
    static QString ratingText(qreal rating);
    void submit();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();

    qreal m_rating = 0.5;
    StarRating *m_stars;
    QPlainTextEdit *m_comment;
    MyButton *m_submit;
    Loading *m_spinner;
};
