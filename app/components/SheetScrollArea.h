#pragma once

#include <QScrollArea>

// The scrolling body of a sheet or dialog: it asks for its fields' whole height, so the
// sheet grows up to the room the window gives it, and scrolls them once they need more.
// The sheet's buttons stand below it and so stay in view.
class SheetScrollArea final : public QScrollArea {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SheetScrollArea)
public:
    explicit SheetScrollArea(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
