/*
 * Maps icon names to characters of the Material Icons face and makes the font that draws them. A
 * caller needs both halves: the character from codepoint, and a font from font() to draw it in,
 * since the codepoints lie in Unicode's private use area and have no agreed shape in other faces.
 * The name table is built once and only read afterwards. The first font() call on the
 * application's thread also registers the TrueType file, a step that later calls skip.
 */
#include "core/theme/MaterialIcons.h"

#include <QCoreApplication>
#include <QHash>
#include <QStandardPaths>
#include <QThread>

#include <atomic>

#include "faces/ShippedFaces.h"

namespace {

// Codepoints of the icon font's own table. The rounded variants of the other icon
// sets draw with the same glyphs here.
const QHash<QString, char16_t> &table() {
    // Built on the first lookup and kept for the life of the program; C++ makes this
    // initialisation happen once even when threads race for it. One char16_t is enough for each
    // icon because the codepoints all lie below 0x10000, so a glyph is a single QChar and never a
    // surrogate pair. Several names may share a codepoint, as the plain and rounded back arrows
    // share 0xe2ea, but a name must appear once, because a repeated key would replace the earlier
    // entry.
    static const QHash<QString, char16_t> icons{
        {QStringLiteral("add"), 0xe145},
        {QStringLiteral("add_circle_outline"), 0xe148},
        {QStringLiteral("arrow_back"), 0xe5c4},
        {QStringLiteral("arrow_back_ios"), 0xe5e0},
        {QStringLiteral("arrow_back_ios_new"), 0xe2ea},
        {QStringLiteral("arrow_back_ios_new_rounded"), 0xe2ea},
        {QStringLiteral("arrow_forward_ios"), 0xe5e1},
        {QStringLiteral("arrow_forward_ios_rounded"), 0xe5e1},
        {QStringLiteral("attach_file"), 0xe226},
        {QStringLiteral("audiotrack"), 0xe3a1},
        {QStringLiteral("autorenew"), 0xe863},
        {QStringLiteral("block"), 0xe14b},
        {QStringLiteral("bluetooth"), 0xe1a7},
        {QStringLiteral("brush"), 0xe3ae},
        {QStringLiteral("broken_image"), 0xe3ad},
        {QStringLiteral("account_balance_wallet"), 0xe850},
        {QStringLiteral("bar_chart"), 0xe26b},
        {QStringLiteral("calendar_today"), 0xe935},
        {QStringLiteral("camera_alt"), 0xe3b0},
        {QStringLiteral("cameraswitch"), 0xefeb},
        {QStringLiteral("celebration"), 0xea65},
        {QStringLiteral("check"), 0xe5ca},
        {QStringLiteral("check_circle"), 0xe86c},
        {QStringLiteral("check_box"), 0xe834},
        {QStringLiteral("check_circle_outline"), 0xe92d},
        {QStringLiteral("chevron_right"), 0xe5cc},
        {QStringLiteral("clear"), 0xe14c},
        {QStringLiteral("cloud_done"), 0xe2bf},
        {QStringLiteral("close"), 0xe5cd},
        {QStringLiteral("cloud_upload"), 0xe2c3},
        {QStringLiteral("crop"), 0xe3be},
        {QStringLiteral("contacts"), 0xe0ba},
        {QStringLiteral("content_copy"), 0xe14d},
        {QStringLiteral("content_cut"), 0xe14e},
        {QStringLiteral("delete"), 0xe872},
        {QStringLiteral("description"), 0xe873},
        {QStringLiteral("devices"), 0xe1b1},
        {QStringLiteral("edit"), 0xe3c9},
        {QStringLiteral("error"), 0xe000},
        {QStringLiteral("exit_to_app"), 0xe879},
        {QStringLiteral("fiber_manual_record"), 0xe061},
        {QStringLiteral("file_copy"), 0xe173},
        {QStringLiteral("file_download"), 0xe2c4},
        {QStringLiteral("filter_list"), 0xe152},
        {QStringLiteral("folder"), 0xe2c7},
        {QStringLiteral("format_color_fill"), 0xe23a},
        {QStringLiteral("format_color_text"), 0xe23c},
        {QStringLiteral("flash_off"), 0xe3e6},
        {QStringLiteral("flash_on"), 0xe3e7},
        {QStringLiteral("heart_broken"), 0xeac2},
        {QStringLiteral("history"), 0xe889},
        {QStringLiteral("hourglass_empty"), 0xe88b},
        {QStringLiteral("image"), 0xe3f4},
        {QStringLiteral("insert_drive_file"), 0xe24d},
        {QStringLiteral("info_outline"), 0xe88f},
        {QStringLiteral("keyboard_arrow_down"), 0xe313},
        {QStringLiteral("keyboard_arrow_right"), 0xe315},
        {QStringLiteral("keyboard_arrow_up"), 0xe316},
        {QStringLiteral("label"), 0xe892},
        {QStringLiteral("laptop"), 0xe31e},
        {QStringLiteral("link"), 0xe157},
        {QStringLiteral("pause"), 0xe034},
        {QStringLiteral("payment"), 0xe8a1},
        {QStringLiteral("person"), 0xe7fd},
        {QStringLiteral("person_add"), 0xe7fe},
        {QStringLiteral("phone_android"), 0xe324},
        {QStringLiteral("phone_iphone"), 0xe325},
        {QStringLiteral("photo_library"), 0xe413},
        {QStringLiteral("play_arrow"), 0xe037},
        {QStringLiteral("play_circle_filled"), 0xe038},
        {QStringLiteral("print"), 0xe8ad},
        {QStringLiteral("print_disabled"), 0xe9cf},
        {QStringLiteral("qr_code"), 0xef6b},
        {QStringLiteral("radio_button_checked"), 0xe837},
        {QStringLiteral("radio_button_unchecked"), 0xe836},
        {QStringLiteral("receipt"), 0xe8b0},
        {QStringLiteral("refresh"), 0xe5d5},
        {QStringLiteral("remove"), 0xe15b},
        {QStringLiteral("restaurant"), 0xe56c},
        {QStringLiteral("soup_kitchen"), 0xe7d3},
        {QStringLiteral("done_all"), 0xe877},
        {QStringLiteral("router"), 0xe328},
        {QStringLiteral("schedule"), 0xe8b5},
        {QStringLiteral("search"), 0xe8b6},
        {QStringLiteral("send"), 0xe163},
        {QStringLiteral("search_off"), 0xea76},
        {QStringLiteral("settings"), 0xe8b8},
        {QStringLiteral("share"), 0xe80d},
        {QStringLiteral("star"), 0xe838},
        {QStringLiteral("star_border"), 0xe83a},
        {QStringLiteral("star_half"), 0xe839},
        {QStringLiteral("storage"), 0xe1db},
        {QStringLiteral("swap_horiz"), 0xe8d4},
        {QStringLiteral("text_fields"), 0xe262},
        {QStringLiteral("undo"), 0xe166},
        {QStringLiteral("usb"), 0xe1e0},
        {QStringLiteral("videocam"), 0xe04b},
        {QStringLiteral("videocam_off"), 0xe04c},
        {QStringLiteral("visibility"), 0xe8f4},
        {QStringLiteral("volume_up"), 0xe050},
        {QStringLiteral("wifi"), 0xe63e},
        {QStringLiteral("wifi_off"), 0xe648},
        {QStringLiteral("zoom_in"), 0xe8ff},
        {QStringLiteral("zoom_out"), 0xe900},
    };
    return icons;
}

// The system's icon package holds the face as TrueType and as WOFF2, and the font database
// may take the WOFF2 file, which the font engine inflates again each time it opens the face
// (several milliseconds on a screen's first icon). Registered once, the TrueType file is
// the one opened; without it the face resolves as before.
void preferTrueTypeFace() {
    // Shared by all threads, since font() may be called from any of them; atomic so that the check
    // below is not a data race.
    static std::atomic<bool> done{false};
    const QCoreApplication *app = QCoreApplication::instance();
    // Leaving here does not set the flag, so a call made before the application object exists, or
    // from another thread, does not use up the one attempt: the next call on the application's
    // thread still makes it. As only that thread gets past this point, two registrations cannot
    // run side by side.
    if (done.load(std::memory_order_relaxed) || app == nullptr ||
        QThread::currentThread() != app->thread()) {
        return;
    }
    // Set before the search, so a file that is not installed is looked for once and not again for
    // every icon font.
    done = true;
    // Searches the user's and the system's shared data folders, and gives an empty path when none
    // of them holds the file.
    const QString path = QStandardPaths::locate(
        QStandardPaths::GenericDataLocation,
        QStringLiteral("fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"));
    if (!path.isEmpty()) {
        ShippedFaces::add(path);
    }
}

}  // namespace

QChar MaterialIcons::codepoint(const QString &name) {
    // The match is exact and case-sensitive: "add" gives 0xe145, while "Add" gives the null
    // character, which a caller can test with isNull().
    return QChar(table().value(name, 0));
}

QFont MaterialIcons::font(qreal pixelSize) {
    // Comes before the font is made, so the TrueType file is already registered when this font is
    // first matched to a face.
    preferTrueTypeFace();
    QFont f(family());
    // Qt refuses a pixel size of zero or less, so the rounded size is held at 1 or more: 23.5
    // becomes 24, and 0.3 rounds to 0 and becomes 1.
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    // Without merging, Qt does not look in other faces for a character this one lacks, where a
    // private codepoint could show an unrelated symbol.
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}
