/*
 * Ties the sign-in slides reply to its records through two key tables, the outer one reading the
 * elements of data as slides.
 */
#include "LoginImageModel.h"

#include "rules/RecordIo.h"

namespace {

using namespace rules;
using L = LoginimgDatum;

constexpr auto kLoginSlideSchema = schema(
    field<Whole>("id", &L::id), field<Text>("image", &L::image), field<Text>("title", &L::title),
    field<Text>("sub_title", &L::sub_title), field<Text>("status", &L::status),
    field<IsoDate>("createdAt", &L::createdAt), field<IsoDate>("updatedAt", &L::updatedAt));

// The reply's flag has the key success; a slide's own status is a separate text.
constexpr auto kLoginSlidesSchema = schema(field<Flag>("success", &LoginImageModel::success),
                                           field<Text>("message", &LoginImageModel::message),
                                           field<ListOf<L>>("data", &LoginImageModel::data));

}  // namespace

TANDIRO_RECORD_IO(LoginimgDatum, kLoginSlideSchema)
TANDIRO_RECORD_IO(LoginImageModel, kLoginSlidesSchema)
