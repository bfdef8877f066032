#pragma once

#include "components/TextElement.h"

// The optional settings of a MonoRopeText.
struct MonoRopeTextParams {
    QString color{};  // else white in the dark palette, black in the light one
    int fontWeight = 400;
    std::optional<int> lines{};
    std::optional<bool> start{};  // start-aligned whenever given
};

// A Manrope text with an optional weight.
class MonoRopeText final : public TextElement {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MonoRopeText)
public:
    using Params = MonoRopeTextParams;

    MonoRopeText(const QString &text, qreal size, const Params &params = {},
                 QWidget *parent = nullptr);
};
