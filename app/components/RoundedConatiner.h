#pragma once

#include "components/SimpleContainer.h"

// The optional settings of a RoundedConatiner, by name: {.color = "#FF0000", .onclick = f}.
struct RoundedConatinerParams {
    std::optional<BoxBorder> border{};          // else 1 px in the colour below
    std::optional<CornerRadii> borderRadius{};  // wins over `radius`
    QString bordercolor{};                      // else `color`, else the palette's accent
    QWidget *child = nullptr;
    QString color{};  // "#FFFFFF" when empty
    std::function<void()> onclick{};
    qreal opacity = 1;  // of the fill only
    QMargins padding{};
    std::optional<qreal> radius{};  // the size when absent
    std::optional<qreal> width{};   // the size when absent
};

// The rounded box most components are built from. Given only a size it is a white
// circle of that diameter; a box given only a fill colour is outlined in that colour.
class RoundedConatiner final : public SimpleContainer {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RoundedConatiner)
public:
    using Params = RoundedConatinerParams;

    explicit RoundedConatiner(qreal size, Params params = {}, QWidget *parent = nullptr);

    // For a box filled with the theme's accent: fill and border take it again on every
    // theme change.
    RoundedConatiner *followAccent();
};
