#pragma once

#include "components/TextElement.h"

// The optional settings of a PoppinsText.
struct PoppinsTextParams {
    qreal opacity = 1;
    int fontWeight = 400;
    std::optional<int> lines{};
    std::optional<bool> start{};  // start-aligned whenever given
};

// A Poppins text whose colour counts in the light palette only: white in the dark one.
class PoppinsText final : public TextElement {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PoppinsText)
public:
    using Params = PoppinsTextParams;

    PoppinsText(const QString &text, qreal size, const QString &color, const Params &params = {},
                QWidget *parent = nullptr);
};
