#pragma once

#include <QPixmap>

#include "components/CardFace.h"

// A card that keeps a picture of itself with all its parts, and while nothing on it has
// changed is drawn from that picture, its parts not painted again: a notice that changes a
// few of the floor's cards moves most others to other columns, and each moved card used
// to be painted part by part. Whatever may change how a part looks (the pointer, a key,
// focus, a change of style, size or place) drops the picture, and the parts paint
// themselves again; it is made again a little later, a few cards a turn. The parts are
// made once and never changed in place (a card that must show otherwise is made anew).
class KeptCard final : public CardFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KeptCard)
public:
    explicit KeptCard(const CardLook &look, QWidget *parent = nullptr);
    ~KeptCard() override;

    // Watches the parts made so far; called once the card is built.
    void watchParts();
    // Whether the card is drawn from its picture now.
    bool hasPicture() const { return m_kept; }
    // Makes the picture now rather than on a later turn (a card made out of sight, before
    // it is shown).
    void keepNow();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void drop();
    void keepLater();

    QPixmap m_picture;
    bool m_kept = false;     // the picture shows the card as it is
    bool m_keeping = false;  // the picture is being made
    bool m_queued = false;   // waiting for its turn to be made
    bool m_shown = false;    // shown, and told so
};
