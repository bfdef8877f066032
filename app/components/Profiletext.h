#pragma once

#include <QLabel>

#include <optional>

// A short text in capitals, centred: initials and monograms. In the dark palette it is
// always white.
class Profiletext final : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Profiletext)
public:
    Profiletext(const QString &text, qreal size, const QString &color,
                std::optional<int> weight = std::nullopt, QWidget *parent = nullptr);

    QColor textColor() const;
};
