/*
 * Prints a run of labels as a chain of callbacks: run() packs its arguments into a shared
 * StickerRun, and stickerStep makes one label's bytes, sends them, waits and starts the next step.
 * The sent count doubles as the index of the next label. Every way out of a step hands the result
 * to done.
 */
#include "labels/StickerPrint.h"

#include <QImage>

#include <chrono>
#include <memory>

#include "core/async/TimerSource.h"
#include "core/container/ProviderContainer.h"
#include "labels/LabelCommands.h"
#include "labels/LabelRenderer.h"

namespace {

// The run's pauses outlive any one run, so a run never deletes the clock it waits on.
const Provider<std::unique_ptr<TimerSource>> stickerTimers{
    "stickerPrintTimers",
    [] { return new std::unique_ptr<TimerSource>(TimerSource::makeSystem()); }};

// The send and timer callbacks hold this by shared pointer, which keeps the run alive after
// StickerPrint::run has returned.
struct StickerRun {
    LabelTarget target;
    LabelDesign design;
    LabelSettings settings;
    stickers::Stream stream = stickers::Stream::NativeTspl;
    int labels = 0;
    std::function<LabelData(int)> dataFor;
    TimerSource *timers = nullptr;
    Completion<StickerPrint::Result> done;
    StickerPrint::Result result;
};

void stickerStep(const std::shared_ptr<StickerRun> &run) {
    // With three labels the steps see 0, 1 and 2, and the fourth reports success, after the last
    // pause. A count of zero or less succeeds at once.
    if (run->result.sent >= run->labels) {
        run->result.ok = true;
        run->done(run->result);
        return;
    }
    QString error;
    const QByteArray bytes = StickerPrint::labelBytes(run->design, run->dataFor(run->result.sent),
                                                      run->settings, run->stream, &error);
    if (bytes.isEmpty()) {
        run->result.error = error.isEmpty() ? QStringLiteral("empty label") : error;
        run->done(run->result);
        return;
    }
    run->target.send(bytes, Completion<bool>([run](bool delivered) {
                         // The error text stays empty here, which tells a failed delivery from a
                         // label that could not be made.
                         if (!delivered) {
                             run->done(run->result);
                             return;
                         }
                         ++run->result.sent;
                         run->timers->schedule(std::chrono::milliseconds(StickerPrint::kPauseMs),
                                               [run] { stickerStep(run); });
                     }));
}

}  // namespace

QByteArray StickerPrint::labelBytes(const LabelDesign &design, const LabelData &data,
                                    const LabelSettings &settings, stickers::Stream stream,
                                    QString *error) {
    // This path never touches error, so empty bytes from it are reported by stickerStep as "empty
    // label".
    if (stream == stickers::Stream::NativeTspl) {
        return LabelCommands::tsplNative(design, data, settings);
    }
    QStringList warnings;
    const QImage image = LabelRenderer::render(design, data, settings.dpm, warnings);
    if (image.isNull()) {
        if (error != nullptr) {
            *error = warnings.isEmpty() ? QStringLiteral("the label could not be drawn")
                                        : warnings.join(QStringLiteral("; "));
        }
        return {};
    }
    return LabelCommands::escpos(image, settings, 1);
}

void StickerPrint::run(const LabelTarget &target, const LabelDesign &design,
                       const LabelSettings &settings, stickers::Stream stream, int labels,
                       std::function<LabelData(int)> dataFor, TimerSource *timers,
                       Completion<Result> done) {
    auto run = std::make_shared<StickerRun>(StickerRun{
        target, design, settings, stream, labels, std::move(dataFor), timers, std::move(done), {}});
    // Only a raw pointer is kept, so a caller's own timers must outlive the run.
    if (run->timers == nullptr) {
        run->timers = appContainer().read(stickerTimers)->get();
    }
    stickerStep(run);
}
