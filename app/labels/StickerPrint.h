#pragma once

#include <QList>
#include <QString>

#include <functional>

#include "core/async/Completion.h"
#include "labels/LabelDesign.h"
#include "labels/LabelTarget.h"
#include "labels/StickerValues.h"

class TimerSource;

// Sends a run of barcode stickers to a label printer, one label a send, strictly one after
// another, pausing 300 ms after each delivered label. The first label the printer does not
// take ends the run; the labels after it are not sent.
class StickerPrint {
public:
    static constexpr int kPauseMs = 300;

    struct Result {
        bool ok = false;
        int sent = 0;
        QString error;  // set when a label's bytes could not be made
    };

    // The bytes of one label: native TSPL, or the rendered label as ESC/POS raster.
    // Empty with error set when the design cannot be drawn.
    static QByteArray labelBytes(const LabelDesign &design, const LabelData &data,
                                 const LabelSettings &settings, stickers::Stream stream,
                                 QString *error);

    // labels: how many stickers the run sends; dataFor(i) makes the values of the i-th,
    // anew for each label. timers: the pauses (the event loop's when null).
    static void run(const LabelTarget &target, const LabelDesign &design,
                    const LabelSettings &settings, stickers::Stream stream, int labels,
                    std::function<LabelData(int)> dataFor, TimerSource *timers,
                    Completion<Result> done);
};
