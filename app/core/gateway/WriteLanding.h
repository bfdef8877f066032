#pragma once

// Whether a write whose reply said nothing (ApiReply::answered false) reached the server,
// as a read of the server tells. A write is sent again only once this is notLanded.
enum class WriteLanding {
    landed,     // the server holds it: go on as after a success
    notLanded,  // the server does not hold it: sending it again sends it once
    unknown,    // the read told nothing either: nothing is sent until a later read tells
};
