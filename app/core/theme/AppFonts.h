#pragma once

#include <QFont>
#include <QString>

// The faces the screens ask for by name (Manrope, Poppins, Roboto, Inter, Courier
// Prime, Noto). The app ships them and registers each when first asked for; a face that is still
// missing falls back to the system sans. Hindi text in any of them takes its glyphs
// from Noto Sans Devanagari.
class AppFonts {
public:
    static QString family(const QString &requested);
    // Sizes are logical pixels; weight is 100 to 900.
    static QFont font(const QString &requested, qreal pixelSize, int weight = 400);
    // The same with extra space between letters, in logical pixels.
    static QFont font(const QString &requested, qreal pixelSize, int weight, qreal letterSpacing);
    // Takes the face files (.ttf, .otf, .woff, .woff2) of a folder, so the app draws with
    // the faces it ships rather than whatever the system has; answers how many were found.
    // A face's files are registered the first time family() is asked for it. A folder
    // that is missing only logs.
    static int loadFaces(const QString &folder);
    // The fallback faces (Devanagari, emoji) cost the first frame milliseconds that a
    // screen without such text does not need: after deferFallbacks() faces resolve without
    // them until registerFallbacks() adds them to every face resolved so far and to later
    // ones.
    static void deferFallbacks();
    static void registerFallbacks();
    // Registers the face files nobody has asked for yet, a few a turn within a small
    // budget and the turns apart, until none is left: a screen opened later then finds its
    // faces in, rather than registering them (each dropping every font engine made so far)
    // in the turn that opens it. A face asked for before its turn is registered at once.
    static void registerRestInTurns();
    // Makes the face the application's default, at the default size, so a widget that
    // names no face draws in it too.
    static void setDefaultFace(const QString &requested);
    // The system sans at a logical pixel size, weight and absolute letter spacing, as
    // the brand screens draw their words.
    static QFont systemFont(int pixelSize, QFont::Weight weight, qreal letterSpacing = 0);
};
