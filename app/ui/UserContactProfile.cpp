/*
 * Chooses between a photo and a letter disc for a contact. The disc is built by one helper, used
 * at once when there is no photo path and handed to the photo as its fallback otherwise, so both
 * cases look and react alike.
 */
#include "ui/UserContactProfile.h"

#include <QWidget>

#include "components/Profiletext.h"
#include "components/RoundedConatiner.h"
#include "components/Roundedimage.h"
#include "core/container/AppGlobals.h"
#include "core/gateway/Urls.h"

namespace {

constexpr qreal kSize = 40;

// The first character, a whole one even when it lies outside the basic plane.
QString firstLetter(const QString &name) {
    if (name.isEmpty()) {
        return {};
    }
    // A surrogate pair takes two UTF-16 units: "ravi" gives length 1 and "R", while a name
    // starting with an emoji outside the basic plane gives 2, so the pair is not cut in half.
    const int length =
        name.size() > 1 && name.at(0).isHighSurrogate() && name.at(1).isLowSurrogate() ? 2 : 1;
    return name.left(length).toUpper();
}

QWidget *letterAvatar(const QString &color, const QString &name, const std::function<void()> &onTap,
                      QWidget *parent) {
    const QString disc = !color.isEmpty()
                             ? color
                             : (appIsDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#000000"));
    auto *letter = new Profiletext(firstLetter(name), 26, QStringLiteral("#FFFFFF"));
    letter->setObjectName(QStringLiteral("avatarLetter"));
    auto *avatar =
        new RoundedConatiner(kSize, {.child = letter, .color = disc, .onclick = onTap}, parent);
    avatar->setObjectName(QStringLiteral("letterAvatar"));
    return avatar;
}

}  // namespace

QWidget *userContactProfile(const QString &color, const QString &image, const QString &name,
                            std::function<void()> onTap, QWidget *parent) {
    const QString path = image.trimmed();
    // The literal text "null" counts as no photo, just like an empty or blank path.
    if (path.isEmpty() || path == QLatin1String("null")) {
        return letterAvatar(color, name, onTap, parent);
    }
    // The fallback captures its values by copy, because it may run after this function has
    // returned.
    auto *photo = new Roundedimage(
        kSize, Urls::baseurl() + image, false,
        {.errorWidget = [color, name,
                         onTap](QWidget *into) { return letterAvatar(color, name, onTap, into); }},
        parent);
    photo->setObjectName(QStringLiteral("photoAvatar"));
    return photo;
}
