/*
 * Maps named settings onto SimpleContainer's constructor arguments and supplies the defaults that
 * depend on size or theme. Theme changes reach only a box whose colours were all left out, or one
 * that has called followAccent.
 */
#include "components/RoundedConatiner.h"

#include "core/container/AppGlobals.h"
#include "core/theme/HexColor.h"
#include "core/theme/ThemeNotifier.h"

namespace {

BoxBorder defaultBorder(const RoundedConatiner::Params &p) {
    // The first colour given wins: bordercolor, then color, then white in the dark palette or the
    // accent in the light one. With color "#FF0000" alone, the outline is red.
    QString colour = p.bordercolor;
    if (colour.isEmpty()) {
        colour = p.color;
    }
    if (colour.isEmpty()) {
        colour = appIsDark ? QStringLiteral("#FFFFFF") : appPrimaryColor;
    }
    return {HexColor(colour), 1};
}

SimpleContainer::Options optionsOf(const RoundedConatiner::Params &p) {
    return {p.border ? p.border : std::optional<BoxBorder>(defaultBorder(p)), p.borderRadius,
            p.opacity};
}

}  // namespace

RoundedConatiner::RoundedConatiner(qreal size, Params p, QWidget *parent)
    : SimpleContainer(p.child, p.color.isEmpty() ? QStringLiteral("#FFFFFF") : p.color, p.onclick,
                      p.padding, size, p.radius.value_or(size), p.width.value_or(size),
                      optionsOf(p), parent) {
    // A border from the theme's accent is taken again on a theme change.
    if (!p.border && p.bordercolor.isEmpty() && p.color.isEmpty()) {
        // Filling with white again is right here, because this branch runs only when no fill
        // colour was given.
        ThemeNotifier::follow(
            this, [this, p] { setColours(QStringLiteral("#FFFFFF"), defaultBorder(p)); });
    }
}

RoundedConatiner *RoundedConatiner::followAccent() {
    const auto apply = [this] {
        setColours(appPrimaryColor, BoxBorder{HexColor(appPrimaryColor), 1});
    };
    // Applied at once as well, so the accent shows before any theme change; this replaces the fill
    // and border given to the constructor.
    apply();
    ThemeNotifier::follow(this, apply);
    return this;
}
