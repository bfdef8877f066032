/*
 * Maps the image search reply to records and back; the images sit directly in the "data" list,
 * with no object between, so an empty result is an empty list and not an absent block.
 */
#include "SearchImageModel.h"

#include "rules/RecordIo.h"

namespace {

using namespace rules;
using S = SearchImageDatum;

// Every member is optional, so check image_url, width and height before use.
constexpr auto kDatumSchema =
    schema(field<Text>("title", &S::title), field<Text>("description", &S::description),
           field<Text>("image_url", &S::image_url), field<Text>("thumbnail", &S::thumbnail),
           field<Text>("source", &S::source), field<Text>("link", &S::link),
           field<Whole>("width", &S::width), field<Whole>("height", &S::height));

constexpr auto kModelSchema = schema(field<Flag>("success", &SearchImageModel::success),
                                     field<Whole>("total", &SearchImageModel::total),
                                     field<ListOf<S>>("data", &SearchImageModel::data));

}  // namespace

TANDIRO_RECORD_IO(SearchImageDatum, kDatumSchema)
TANDIRO_RECORD_IO(SearchImageModel, kModelSchema)
