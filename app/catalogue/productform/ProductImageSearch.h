#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

#include "core/async/Completion.h"
#include "models/SearchImageModel.h"

// One web picture search (POST kel/search) with its own answer: the automatic picture
// and the web image sheet each hold their own hits and their own busy state, so one
// search never hands its hits, or its success, to the other.
namespace ProductImageSearch {

// done gets the hits, or none when the search failed (the reason is shown as a toast).
void search(const QString &query, QObject *context,
            Completion<std::optional<QList<SearchImageDatum>>> done);

}  // namespace ProductImageSearch
