/*
 * Prints one built-in template with sample data to a network printer, driven by command line
 * options. wanted tells whether the switch is there; run then checks the address, the template and
 * the stream in that order, renders the label, builds the bytes and sends them. The outcome goes
 * to finished, with 0 for sent and 1 for a failure, and the first failing step ends the run.
 */
#include "labels/LabelDebugSend.h"

#include <optional>

#include "labels/LabelCommands.h"
#include "labels/LabelDesign.h"
#include "labels/LabelRenderer.h"
#include "labels/LabelTarget.h"

namespace {

// The first match counts. "--label-stream=bitmap" gives "bitmap", "--label-stream=" gives an empty
// text, and the bare name without "=" counts as absent.
std::optional<QString> labelRouteOption(const QStringList &arguments, const QString &name) {
    const QString prefix = name + QLatin1Char('=');
    for (const QString &argument : arguments) {
        if (argument.startsWith(prefix)) {
            return argument.mid(prefix.size());
        }
    }
    return std::nullopt;
}

// In a native text element the price goes out as "Rs 199.00", since tsplCleaned replaces the rupee
// sign.
LabelData labelRouteSample() {
    return {{QStringLiteral("code"), QStringLiteral("TND0001234")},
            {QStringLiteral("name"), QStringLiteral("Sample product")},
            {QStringLiteral("price"), QStringLiteral("₹ 199.00")},
            {QStringLiteral("extra"), QStringLiteral("Tandiro store")},
            {QStringLiteral("date"), labelToday()}};
}

}  // namespace

bool LabelDebugSend::wanted(const QStringList &arguments) {
    return labelRouteOption(arguments, commandLineSwitch()).has_value();
}

void LabelDebugSend::run(const QStringList &arguments,
                         std::function<void(int, const QString &)> finished) {
    const auto fail = [finished](const QString &why) { finished(1, why); };
    const QString address = labelRouteOption(arguments, commandLineSwitch()).value_or(QString());
    // Splits at the last colon, and one at position 0 is refused because the host would be empty.
    // "printer:70000" parses as a number but fails the range check.
    const qsizetype colon = address.lastIndexOf(QLatin1Char(':'));
    bool portOk = false;
    const uint port = colon > 0 ? address.mid(colon + 1).toUInt(&portOk) : 0;
    if (!portOk || port == 0 || port > 65535) {
        fail(QStringLiteral("--send-label takes HOST:PORT, not \"%1\"").arg(address));
        return;
    }
    const QString host = address.left(colon);

    const QString number =
        labelRouteOption(arguments, QStringLiteral("--label-template")).value_or(QString());
    bool numberOk = false;
    const int index = number.toInt(&numberOk);
    // A missing option arrives as an empty text, which toInt refuses, so a template must be named.
    if (!numberOk || index < 0 || index >= kTemplates().size()) {
        fail(QStringLiteral("--label-template takes 0 to %1, not \"%2\"")
                 .arg(kTemplates().size() - 1)
                 .arg(number));
        return;
    }
    const QString stream = labelRouteOption(arguments, QStringLiteral("--label-stream"))
                               .value_or(QStringLiteral("native"));
    if (stream != QLatin1String("native") && stream != QLatin1String("bitmap") &&
        stream != QLatin1String("escpos")) {
        fail(QStringLiteral("--label-stream takes native, bitmap or escpos, not \"%1\"")
                 .arg(stream));
        return;
    }

    const LabelDesign design = kTemplates().at(index).design();
    const LabelData data = labelRouteSample();
    LabelSettings settings;
    if (stream == QLatin1String("escpos")) {
        settings.lang = QStringLiteral("escpos");
    }
    QStringList warnings;
    // Rendered for the native stream as well, because the picture also serves --label-png.
    const QImage image = LabelRenderer::render(design, data, settings.dpm, warnings);
    if (const auto png = labelRouteOption(arguments, QStringLiteral("--label-png"))) {
        // Checked before any sending, so a picture that cannot be written means nothing is
        // printed.
        if (image.isNull() || !image.save(*png, "PNG")) {
            fail(QStringLiteral("could not write the label picture to \"%1\"").arg(*png));
            return;
        }
    }
    QByteArray bytes;
    if (stream == QLatin1String("native")) {
        bytes = LabelCommands::tsplNative(design, data, settings);
    } else if (stream == QLatin1String("bitmap")) {
        bytes = LabelCommands::tspl(image, design, settings, settings.copies);
    } else {
        bytes = LabelCommands::escpos(image, settings, settings.copies);
    }
    // Only the picture streams can be empty, when the render gave a null image; a native stream
    // has at least its header.
    if (bytes.isEmpty()) {
        fail(QStringLiteral("no label: ") + warnings.join(QLatin1Char(' ')));
        return;
    }
    const LabelTarget target = LabelTarget::network(address, host, quint16(port));
    // Taken here so that the callback can report the size without holding the bytes. It captures
    // copies, so it does not depend on the locals of run.
    const qsizetype size = bytes.size();
    target.send(bytes, [address, size, stream, finished](bool sent) {
        finished(
            sent ? 0 : 1,
            sent ? QStringLiteral("sent %1 bytes of %2 label to %3").arg(size).arg(stream, address)
                 : QStringLiteral("could not send to %1").arg(address));
    });
}
