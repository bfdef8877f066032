#pragma once

#include "components/TextElement.h"

// The optional settings of a Semibold.
struct SemiboldParams {
    int fontWeight = 600;
    std::optional<int> lines{};
    std::optional<bool> start{};  // start-aligned whenever given, true or false
};

// Headings and labels in Poppins; the colour is used as given in both palettes.
class Semibold final : public TextElement {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Semibold)
public:
    using Params = SemiboldParams;

    Semibold(const QString &text, qreal size, const QString &color, const Params &params = {},
             QWidget *parent = nullptr);
};
