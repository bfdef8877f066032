#pragma once

#include "components/TextElement.h"

// The optional settings of a Regular.
struct RegularParams {
    QString color{};    // else white in the dark palette, black in the light one
    qreal opacity = 1;  // replaces the colour's own alpha
    int fontWeight = 400;
    QString fontFamily{};  // Manrope when empty
    std::optional<qreal> letterSpacing{};
    std::optional<int> lines{};
    std::optional<bool> start{};  // start-aligned only when true
};

// The general text of the screens, in Manrope unless told otherwise.
class Regular final : public TextElement {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Regular)
public:
    using Params = RegularParams;

    Regular(const QString &text, qreal size, const Params &params = {}, QWidget *parent = nullptr);

    static TextStyle styleOf(qreal size, const Params &params);
};
