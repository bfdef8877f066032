/*
 * Ties the theme message and its branding data to their JSON keys, and builds the theme that holds
 * before any message has come. Both types use one table for reading and writing, with a rule of
 * its own for the one key whose incoming value is ignored.
 */
#include "ThemeModel.h"

#include "rules/RecordIo.h"

namespace {

using namespace rules;
using TD = ThemeModelData;

// The key is written, never read.
struct ThemeListStatusRule {
    using Value = bool;
    // Returning true whatever was sent keeps a value of the wrong kind under this key from failing
    // the whole message. A true set in memory is written as true, yet reads back as false.
    static bool read(const Json &, Value &out, ReadError &) {
        out = false;
        return true;
    }
    static Json write(const Value &value) { return value; }
};

constexpr auto kThemeDataSchema = schema(
    field<Whole>("id", &TD::id), field<Text>("title", &TD::title),
    field<Any>("app_icon", &TD::app_icon), field<Text>("app_color", &TD::app_color),
    field<Text>("banner_image", &TD::banner_image),
    field<Flag>("banner_status", &TD::banner_status),
    field<Any>("banner_gradient_color", &TD::banner_gradient_color),
    field<Text>("recommended_image", &TD::recommended_image),
    field<Text>("recommended_icons", &TD::recommended_icons),
    field<Flag>("recommended_status", &TD::recommended_status),
    field<Flag>("recommended_icons_status", &TD::recommended_icons_status),
    field<Text>("bussiness_list_image", &TD::bussiness_list_image),
    field<ThemeListStatusRule>("bussiness_list_status", &TD::bussiness_list_status),
    field<Any>("sponsored_image", &TD::sponsored_image),
    field<Flag>("sponsored_status", &TD::sponsored_status),
    field<Text>("kel_pay_image", &TD::kel_pay_image),
    field<Flag>("kel_pay_status", &TD::kel_pay_status), field<Flag>("status", &TD::status),
    field<IsoDate>("createdAt", &TD::createdAt), field<IsoDate>("updatedAt", &TD::updatedAt));

constexpr auto kThemeModelSchema = schema(
    field<Flag>("success", &ThemeModel::success), field<Text>("message", &ThemeModel::message),
    field<ObjectOf<ThemeModelData>>("data", &ThemeModel::data));

}  // namespace

TANDIRO_RECORD_IO(ThemeModelData, kThemeDataSchema)
TANDIRO_RECORD_IO(ThemeModel, kThemeModelSchema)

ThemeModel ThemeModel::initial() {
    ThemeModel model;
    ThemeModelData data;
    // The other members keep their defaults, so texts, id and the remaining optional switches stay
    // none rather than false.
    data.recommended_status = true;
    data.sponsored_status = true;
    // data is an optional that starts as none; without this assignment the two switches would not
    // reach the model.
    model.data = data;
    return model;
}
