#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "rules/Rules.h"

// One web image found for a product.
struct SearchImageDatum {
    std::optional<QString> title{};
    std::optional<QString> description{};
    std::optional<QString> image_url{};  // full size; readers fall back to thumbnail
    std::optional<QString> thumbnail{};
    std::optional<QString> source{};
    std::optional<QString> link{};
    std::optional<qint64> width{};  // pixels
    std::optional<qint64> height{};

    static rules::ReadResult<SearchImageDatum> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};

// The image search reply, read strictly.
struct SearchImageModel {
    std::optional<bool> success{};
    std::optional<qint64> total{};
    QList<SearchImageDatum> data{};

    static rules::ReadResult<SearchImageModel> fromJson(const rules::Json &json);
    rules::Json toJson() const;
};
