#include "core/theme/AppFonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QLoggingCategory>
#include <QTimer>

#include "core/container/ProviderContainer.h"
#include "engine/LogCategory.h"
#include "faces/ShippedFaces.h"

TANDIRO_LOGGING_CATEGORY(lcFonts, "tandiro.fonts")

namespace {

const QString kDevanagari = QStringLiteral("Noto Sans Devanagari");
// Emoji in messages and chips come from the colour face, whatever face the text asks for.
const QString kEmoji = QStringLiteral("Noto Color Emoji");

QString systemSans() {
    static const QString family = [] {
        const QString general = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
        return general.isEmpty() ? QStringLiteral("Sans Serif") : general;
    }();
    return family;
}

// Faces already resolved, by the name asked for.
const Provider<QHash<QString, QString>> resolvedFaces{"resolvedFaces"};
// While set, the fallback faces wait for registerFallbacks().
const Provider<bool> fallbacksDeferred{"fallbacksDeferred", [] { return new bool(false); }};

// The shipped face files not registered yet, by their name in lower case without
// separators ("poppinslatin400normal.woff"). Parsing all of them up front costs the first
// frame tens of milliseconds, so each face's files are registered when it is first asked for.
const Provider<QHash<QString, QString>> pendingFaceFiles{"pendingFaceFiles"};

QString faceKey(const QString &name) {
    QString key;
    key.reserve(name.size());
    for (const QChar c : name) {
        if (c.isLetterOrNumber()) {
            key.append(c.toLower());
        }
    }
    return key;
}

void registerPendingFaces(const QString &requested) {
    QHash<QString, QString> &pending = *appContainer().read(pendingFaceFiles);
    const QString key = faceKey(requested);
    if (pending.isEmpty() || key.isEmpty()) {
        return;
    }
    for (auto it = pending.begin(); it != pending.end();) {
        if (!it.key().startsWith(key)) {
            ++it;
            continue;
        }
        // The splash's faces may be in already, registered by the first library.
        if (!ShippedFaces::add(it.value())) {
            qCWarning(lcFonts).noquote() << "face file not readable:" << it.value();
        }
        it = pending.erase(it);
    }
}

// A registration reads the file and drops the font engines made so far: a few a turn,
// with room between the turns for the screens' own work.
constexpr qint64 kRestTurnBudgetNs = 1'500'000;
constexpr int kRestTurnSpacingMs = 40;

// Registers pending files until the turn's budget is spent (one at least); answers whether
// any are left.
bool registerSomePending() {
    QHash<QString, QString> &pending = *appContainer().read(pendingFaceFiles);
    QElapsedTimer budget;
    budget.start();
    for (auto it = pending.begin(); it != pending.end();) {
        if (!ShippedFaces::add(it.value())) {
            qCWarning(lcFonts).noquote() << "face file not readable:" << it.value();
        }
        it = pending.erase(it);
        if (budget.nsecsElapsed() >= kRestTurnBudgetNs) {
            break;
        }
    }
    return !pending.isEmpty();
}

// Hindi and emoji in text of the family come from the fallback faces.
void addFallbacks(const QString &family) {
    for (const QString &fallback : {kDevanagari, kEmoji}) {
        if (family != fallback && QFontDatabase::hasFamily(fallback) &&
            !QFont::substitutes(family).contains(fallback)) {
            QFont::insertSubstitution(family, fallback);
        }
    }
}

}  // namespace

QString AppFonts::family(const QString &requested) {
    QHash<QString, QString> &resolved = *appContainer().read(resolvedFaces);
    const auto found = resolved.constFind(requested);
    if (found != resolved.constEnd()) {
        return *found;
    }
    const bool withFallbacks = !*appContainer().read(fallbacksDeferred);
    if (withFallbacks) {
        registerPendingFaces(kDevanagari);
        registerPendingFaces(kEmoji);
    }
    registerPendingFaces(requested);
    QString family = requested;
    if (requested.isEmpty() || !QFontDatabase::hasFamily(requested)) {
        family = systemSans();
        qCDebug(lcFonts).noquote() << "face" << requested << "not installed, using" << family;
    }
    if (withFallbacks) {
        addFallbacks(family);
    }
    resolved.insert(requested, family);
    return family;
}

void AppFonts::deferFallbacks() {
    *appContainer().read(fallbacksDeferred) = true;
}

void AppFonts::registerFallbacks() {
    bool &deferred = *appContainer().read(fallbacksDeferred);
    if (!deferred) {
        return;
    }
    deferred = false;
    registerPendingFaces(kDevanagari);
    registerPendingFaces(kEmoji);
    for (const QString &family : std::as_const(*appContainer().read(resolvedFaces))) {
        addFallbacks(family);
    }
}

void AppFonts::registerRestInTurns() {
    if (registerSomePending()) {
        QTimer::singleShot(kRestTurnSpacingMs, QCoreApplication::instance(),
                           [] { registerRestInTurns(); });
    }
}

QFont AppFonts::font(const QString &requested, qreal pixelSize, int weight) {
    QFont font(family(requested));
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setWeight(QFont::Weight(qBound(100, weight, 900)));
    return font;
}

QFont AppFonts::font(const QString &requested, qreal pixelSize, int weight, qreal letterSpacing) {
    QFont f = font(requested, pixelSize, weight);
    if (letterSpacing != 0) {
        f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    }
    return f;
}

int AppFonts::loadFaces(const QString &folder) {
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists()) {
        qCWarning(lcFonts).noquote() << "no face folder at" << folder;
        return 0;
    }
    QHash<QString, QString> &pending = *appContainer().read(pendingFaceFiles);
    const QStringList files = dir.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf"),
                                             QStringLiteral("*.woff"), QStringLiteral("*.woff2")},
                                            QDir::Files, QDir::Name);
    for (const QString &file : files) {
        pending.insert(faceKey(file), dir.filePath(file));
    }
    // Faces resolved before these files were known are looked up again.
    appContainer().read(resolvedFaces)->clear();
    qCDebug(lcFonts) << "found" << files.size() << "face files in" << folder;
    return int(files.size());
}

void AppFonts::setDefaultFace(const QString &requested) {
    QFont base = QGuiApplication::font();
    base.setFamilies({family(requested)});
    QGuiApplication::setFont(base);
}

QFont AppFonts::systemFont(int pixelSize, QFont::Weight weight, qreal letterSpacing) {
    QFont f;
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    if (letterSpacing != 0) {
        f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    }
    return f;
}
