/*
 * Shows a PDF held in memory, with buttons to go back, share it and print it. One state picks the
 * page of a stack (loading, document or error): _resolvePdf feeds the bytes to the document,
 * documentStatusChanged turns the document's status into the state, and _buildBody puts it on
 * screen. The same bytes serve the first load, a retry and sharing, while printing renders pages
 * from the loaded document. Printing and sharing each start with a sheet, and its answer comes
 * back later through a callback that first checks that the screen still exists.
 */
#include "reports/screens/PdfViewerScreen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

#include "components/Loading.h"
#include "components/MaterialIcon.h"
#include "components/MonoRopeText.h"
#include "components/Tappable.h"
#include "components/ThemePalette.h"
#include "components/TintedSvg.h"
#include "core/base/AppPaths.h"
#include "core/container/AppGlobals.h"
#include "core/container/ProviderContainer.h"
#include "core/shell/PackageInfo.h"
#include "core/theme/HexColor.h"
#include "core/theme/MaterialIcons.h"
#include "reports/rules/ExportFiles.h"
#include "reports/screens/ReportPieces.h"
#include "ui/ChildbottomsheetConfirmation.h"
#include "ui/Dialogs.h"
#include "ui/NavRoute.h"
#include "ui/Navigator.h"
#include "ui/PanelNavigationProvider.h"
#include "ui/Responsive.h"
#include "ui/ShareSheetDialog.h"
#include "ui/Util.h"

using reportpieces::reportText;

namespace {

// Pages go to the printer at this resolution at most: enough for a statement, and a page
// of a high-resolution printer stays a few megabytes.
constexpr int kPrintDpi = 300;

// Reads the theme on every call. Widgets that must follow a theme change therefore get a lambda
// that calls it again, not a colour taken once.
QString viewerInk() {
    return appIsDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#000000");
}

// The switch names the errors one by one and has no default, so a compiler can warn when Qt adds
// one. Unknown, and a value outside the list, fall through to the last return.
QString pdfErrorText(QPdfDocument::Error error) {
    switch (error) {
        case QPdfDocument::Error::None:
            return {};
        case QPdfDocument::Error::DataNotYetAvailable:
            return QStringLiteral("The document is not complete");
        case QPdfDocument::Error::FileNotFound:
            return QStringLiteral("The document was not found");
        case QPdfDocument::Error::InvalidFileFormat:
            return QStringLiteral("The file is not a readable PDF");
        case QPdfDocument::Error::IncorrectPassword:
            return QStringLiteral("The document is protected by a password");
        case QPdfDocument::Error::UnsupportedSecurityScheme:
            return QStringLiteral("The document's protection is not supported");
        case QPdfDocument::Error::Unknown:
            break;
    }
    return QStringLiteral("Unknown error");
}

// Makes a flat icon button for the top bar. The glyph is a child widget lying on the button, not
// the button's own icon, so that it can follow the theme colour.
QPushButton *headerIcon(const QString &icon, const QString &name, QWidget *parent) {
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(36, 36);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    auto *glyph = new MaterialIcon(icon, 22, HexColor(viewerInk()), button);
    glyph->followThemeColor([] { return HexColor(viewerInk()); });
    // Without this the glyph would take the clicks on the middle of the button and clicked would
    // not fire.
    glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Centres the glyph: (36 - 22) / 2 = 7 on both sides.
    glyph->move(7, 7);
    return button;
}

// A button of the print confirmation: 40 high, radius 10, bold 14.
QPushButton *confirmButton(const QString &text, bool filled, QWidget *parent) {
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QStringLiteral("confirm:") + text);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedHeight(40);
    // A filled button is white text on the primary colour, the other the reverse. The border is in
    // the primary colour for both, so they keep the same size and the unfilled one still has an
    // outline.
    ThemePalette::followStyle(button, [filled] {
        return QStringLiteral(
                   "QPushButton { background: %1; color: %2; border: 1px solid %3; "
                   "border-radius: 10px; font-size: 14px; font-weight: 700; }")
            .arg(filled ? appPrimaryColor : QStringLiteral("#FFFFFF"),
                 filled ? QStringLiteral("#FFFFFF") : appPrimaryColor, appPrimaryColor);
    });
    return button;
}

// One print run: the pages go out one per turn of the event loop, so the window keeps
// drawing while a long statement prints.
struct PrintRun {
    // Stands before the painter because members are destroyed in reverse order: the painter has to
    // go before the device it paints on.
    std::shared_ptr<QPrinter> printer;
    std::unique_ptr<QPainter> painter;
    LoadingHandle loading;
};

}  // namespace

// Builds the bar and the three stacked pages, then starts loading. The bytes stay in m_bytes for
// the screen's life, since a retry and sharing both read them again.
PdfViewerScreen::PdfViewerScreen(QByteArray bytes, QString title, QWidget *parent)
    : QWidget(parent),
      m_bytes(std::move(bytes)),
      m_title(std::move(title)),
      m_document(new QPdfDocument(this)) {
    setObjectName(QStringLiteral("PdfViewerScreen"));
    // A plain QWidget subclass paints no style sheet background without this attribute. The
    // selector by object name keeps the colour from spreading to the child widgets.
    setAttribute(Qt::WA_StyledBackground);
    ThemePalette::followStyle(this, [] {
        return QStringLiteral("#PdfViewerScreen { background: %1; }")
            .arg(appIsDark ? QStringLiteral("#1D262C") : QStringLiteral("#FFFFFF"));
    });
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pdfViewerBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 8, 12, 8);
    row->setSpacing(8);
    QPushButton *backButton =
        headerIcon(QStringLiteral("arrow_back"), QStringLiteral("pdfBack"), bar);
    connect(backButton, &QPushButton::clicked, this, &PdfViewerScreen::back);
    row->addWidget(backButton);
    MonoRopeTextParams titleStyle;
    titleStyle.color = viewerInk();
    titleStyle.fontWeight = 500;
    titleStyle.lines = 1;
    titleStyle.start = true;
    auto *titleText = new MonoRopeText(m_title, 16, titleStyle, bar);
    titleText->setObjectName(QStringLiteral("pdfTitle"));
    titleText->followThemeColor([] { return HexColor(viewerInk()); });
    // The title's own width is ignored and the stretch of 1 gives it what the buttons leave. A
    // long title therefore can't widen the bar or push the share and print buttons out.
    titleText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(titleText, 1);
    m_share = headerIcon(QStringLiteral("share"), QStringLiteral("pdfShare"), bar);
    connect(m_share, &QPushButton::clicked, this, &PdfViewerScreen::_openShareSheet);
    row->addWidget(m_share);
    m_printButton = headerIcon(QStringLiteral("print"), QStringLiteral("pdfPrint"), bar);
    connect(m_printButton, &QPushButton::clicked, this, &PdfViewerScreen::_confirmPrint);
    row->addWidget(m_printButton);
    column->addWidget(bar);

    m_body = new QStackedWidget(this);
    // Loading.
    auto *loading = new QWidget(m_body);
    loading->setObjectName(QStringLiteral("pdfLoading"));
    auto *loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addStretch(1);
    loadingColumn->addWidget(new Loading(), 0, Qt::AlignHCenter);
    loadingColumn->addSpacing(16);
    loadingColumn->addWidget(reportText(QStringLiteral("Generating Statement..."), 14, 400, {},
                                        QStringLiteral("pdfLoadingText")),
                             0, Qt::AlignHCenter);
    loadingColumn->addStretch(1);
    // The order in which the pages join the stack is part of the logic: _buildBody uses the
    // state's number as the index, so 0 is loading, 1 the document and 2 the error.
    m_body->addWidget(loading);
    // The document.
    m_view = new QPdfView(m_body);
    m_view->setObjectName(QStringLiteral("pdfView"));
    m_view->setPageMode(QPdfView::PageMode::MultiPage);
    m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    m_view->setDocument(m_document);
    m_body->addWidget(m_view);
    // The error.
    auto *failure = new QWidget(m_body);
    failure->setObjectName(QStringLiteral("pdfError"));
    auto *failureColumn = new QVBoxLayout(failure);
    failureColumn->setContentsMargins(24, 24, 24, 24);
    failureColumn->addStretch(1);
    failureColumn->addWidget(new MaterialIcon(QStringLiteral("error"), 48, Qt::red, failure), 0,
                             Qt::AlignHCenter);
    m_errorLabel = qobject_cast<QLabel *>(
        reportText({}, 14, 400, QStringLiteral("#FF0000"), QStringLiteral("pdfErrorText"), true));
    m_errorLabel->setAlignment(Qt::AlignHCenter);
    failureColumn->addWidget(m_errorLabel);
    auto *retryButton = new QPushButton(QStringLiteral("Retry"), failure);
    retryButton->setObjectName(QStringLiteral("pdfRetry"));
    retryButton->setCursor(Qt::PointingHandCursor);
    // The refresh icon is a character of the icon font, so it is drawn as text on a transparent
    // pixmap to get the QIcon that a push button takes.
    retryButton->setIcon([] {
        QPixmap glyph(20, 20);
        glyph.fill(Qt::transparent);
        QPainter painter(&glyph);
        painter.setFont(MaterialIcons::font(20));
        painter.setPen(HexColor(appPrimaryColor));
        painter.drawText(glyph.rect(), Qt::AlignCenter,
                         QString(MaterialIcons::codepoint(QStringLiteral("refresh"))));
        return QIcon(glyph);
    }());
    connect(retryButton, &QPushButton::clicked, this, &PdfViewerScreen::retry);
    failureColumn->addWidget(retryButton, 0, Qt::AlignHCenter);
    failureColumn->addStretch(1);
    m_body->addWidget(failure);
    column->addWidget(m_body, 1);

    // Connected only after all widgets exist, because the slot ends in _buildBody, which uses the
    // stack, the error label and both bar buttons. Loading can report its result before
    // _resolvePdf returns.
    connect(m_document, &QPdfDocument::statusChanged, this,
            &PdfViewerScreen::documentStatusChanged);
    _buildBody();
    _resolvePdf();
}

PdfViewerScreen::~PdfViewerScreen() {
    // The document closes after this part of the screen is gone: its last notices must not
    // reach it.
    disconnect(m_document, nullptr, this, nullptr);
    // The view lets go of the document here, so it doesn't depend on which of the two child
    // objects is deleted first.
    m_view->setDocument(nullptr);
}

QString PdfViewerScreen::_shareText() const {
    return m_title + QStringLiteral("\nShared from ") + PackageInfo::fromPlatform().appName +
           QLatin1Char('.');
}

// Loads the document from m_bytes, for the first time or again. The order matters: the document
// closes first because it reads from m_buffer, and the buffer closes next because QBuffer takes no
// new data while open.
void PdfViewerScreen::_resolvePdf() {
    m_document->close();
    m_buffer.close();
    m_buffer.setData(m_bytes);
    if (!m_buffer.open(QIODevice::ReadOnly)) {
        // The document never sees a buffer that failed to open and so reports no status. The error
        // state has to be set here by hand.
        m_error = m_buffer.errorString();
        m_state = State::error;
        _buildBody();
        return;
    }
    m_document->load(&m_buffer);
    // Takes over the status as it stands after load, whether or not a signal has already brought
    // it. A second pass with the same status only sets the same values again.
    documentStatusChanged();
}

// Turns the document's status into the screen's state. Only Ready and Error change it; any other
// status leaves the state as it was, so the loading page set by retry stays while the old document
// closes.
void PdfViewerScreen::documentStatusChanged() {
    switch (m_document->status()) {
        case QPdfDocument::Status::Ready:
            m_state = State::ready;
            m_error.reset();
            break;
        case QPdfDocument::Status::Error:
            m_state = State::error;
            m_error = pdfErrorText(m_document->error());
            break;
        default:
            // Still loading, or closed on the way to a retry.
            return;
    }
    _buildBody();
}

// Brings the widgets in line with m_state and m_error, so it must run after each change to them.
// The error text is set in every state, but it is seen only on the error page.
void PdfViewerScreen::_buildBody() {
    m_body->setCurrentIndex(int(m_state));
    m_errorLabel->setText(QStringLiteral("Failed to load PDF\n") + m_error.value_or(QString()));
    // Both buttons hide only while loading. On the error page they show as well: sharing needs
    // just m_bytes, and _print returns early unless the document is Ready.
    const bool loaded = m_state != State::loading;
    m_share->setVisible(loaded);
    m_printButton->setVisible(loaded);
}

void PdfViewerScreen::retry() {
    m_state = State::loading;
    m_error.reset();
    _buildBody();
    // A turn later, so the spinner shows before the document is read again.
    QTimer::singleShot(0, this, &PdfViewerScreen::_resolvePdf);
}

// On mobile the screen is a route of the Navigator, and without one nothing happens. Otherwise it
// is popped from the panel navigation.
void PdfViewerScreen::back() {
    if (Responsive::isMobile(this)) {
        if (Navigator *navigator = Navigator::of(this)) {
            navigator->maybePop();
        }
        return;
    }
    appContainer().read(panelNavProvider)->pop();
}

// Asks before printing. Yes closes the sheet's route with true and No closes it without a value;
// only an answer that reads as true leads on to _handlePrint.
void PdfViewerScreen::_confirmPrint() {
    auto *actions = new QWidget();
    auto *row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    QPushButton *yes = confirmButton(QStringLiteral("Yes"), true, actions);
    QPushButton *no = confirmButton(QStringLiteral("No"), false, actions);
    connect(yes, &QPushButton::clicked, yes, [yes] {
        if (NavRoute *route = NavRoute::of(yes)) {
            route->close(true);
        }
    });
    connect(no, &QPushButton::clicked, no, [no] {
        if (NavRoute *route = NavRoute::of(no)) {
            route->close();
        }
    });
    row->addWidget(yes, 1);
    row->addWidget(no, 1);
    auto *sheet = new ChildbottomsheetConfirmation(
        QStringLiteral("Print"), QStringLiteral("Are You Sure Want to Print ?"), 200, 200, actions);
    sheet->setObjectName(QStringLiteral("printConfirmation"));
    // The answer may come after the screen is gone. The QPointer is then null and the answer is
    // dropped.
    QPointer<PdfViewerScreen> self(this);
    childbottomsheet(this, sheet, Completion<QVariant>(this, [self](const QVariant &answer) {
                         if (self && answer.toBool()) {
                             self->_handlePrint();
                         }
                     }));
}

void PdfViewerScreen::_handlePrint() {
    _print();
}

// Opens the print dialog and returns at once; the printing itself happens in the handler of
// finished. It does nothing while the document isn't Ready or m_printDialog is still set.
// Cancelling emits nothing, while a painter that can't begin emits printed(false).
void PdfViewerScreen::_print() {
    if (m_document->status() != QPdfDocument::Status::Ready || m_printDialog) {
        return;
    }
    // Shared because the dialog keeps only a raw pointer. The handler's copy keeps the printer
    // alive while the dialog is open, and the print run's copy after the dialog has deleted
    // itself.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(m_title);
    printer->setFromTo(1, m_document->pageCount());
    auto *dialog = new QPrintDialog(printer.get(), this);
    dialog->setObjectName(QStringLiteral("pdfPrintDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setMinMax(1, m_document->pageCount());
    m_printDialog = dialog;
    QPointer<PdfViewerScreen> self(this);
    connect(dialog, &QDialog::finished, this, [self, printer](int result) {
        // Cancelling is no failure: nothing is said.
        if (!self || result != QDialog::Accepted) {
            return;
        }
        auto run = std::make_shared<PrintRun>();
        run->printer = printer;
        run->painter = std::make_unique<QPainter>();
        if (!run->painter->begin(printer.get())) {
            Q_EMIT self->printed(false);
            return;
        }
        // Shown only once the painter has begun, so the failing path above has no loading
        // indicator to take down.
        run->loading = showLoading(self);
        // The dialog counts pages from 1, the document from 0. For pages 2 to 4 of a 10 page
        // document, first is 1 and last is 3. Without a page range the run goes from 0 to the last
        // page, and an end beyond the document is cut to its page count.
        const int first =
            printer->printRange() == QPrinter::PageRange ? qMax(1, printer->fromPage()) - 1 : 0;
        const int last = printer->printRange() == QPrinter::PageRange && printer->toPage() > 0
                             ? qMin(printer->toPage(), self->m_document->pageCount()) - 1
                             : self->m_document->pageCount() - 1;
        // The pages, one per turn. The step holds itself only weakly: the next turn's timer
        // keeps it alive, and it goes with the last page or with the screen.
        auto step = std::make_shared<std::function<void(int)>>();
        *step = [self, run, weakStep = std::weak_ptr<std::function<void(int)>>(step), first,
                 last](int page) {
            if (!self) {
                run->painter->end();
                hideLoading(run->loading);
                return;
            }
            if (page > first) {
                // The painter's begin has already opened the first sheet. A newPage before the
                // first page too would put out a blank one.
                run->printer->newPage();
            }
            const QSizeF points = self->m_document->pagePointSize(page);
            const QRect area = run->painter->viewport();
            // A page's size is in points, 72 to the inch. An A4 page of 595 x 842 points on a 1200
            // dpi printer is rendered at 300 dpi, as 595 * 300 / 72 = 2479 by 3508 pixels.
            const int dpi = qMin(run->printer->resolution(), kPrintDpi);
            const QSize pixels = (points * dpi / 72.0).toSize();
            const QImage image = self->m_document->render(page, pixels);
            if (!image.isNull()) {
                // The viewport is in the printer's own pixels, so the image is scaled up or down
                // to the largest size that fits with its proportions kept. It sits at the top
                // left, and any space left over stays blank.
                const QSize fitted = pixels.scaled(area.size(), Qt::KeepAspectRatio);
                run->painter->drawImage(QRect(area.topLeft(), fitted), image);
            }
            if (page >= last) {
                // end finishes the print job, and its result is what printed reports. It has to
                // run before the signal, so listeners hear of a finished job.
                const bool ok = run->painter->end();
                hideLoading(run->loading);
                Q_EMIT self->printed(ok);
                return;
            }
            if (const auto next = weakStep.lock()) {
                QTimer::singleShot(0, self, [next, page] { (*next)(page + 1); });
            }
        };
        (*step)(first);
    });
    dialog->open();
}

// Offers "Other" as the single way to share. Tapping it closes the route with true, and only that
// answer leads on to _shareViaOther.
void PdfViewerScreen::_openShareSheet() {
    auto *content = new QWidget();
    content->setObjectName(QStringLiteral("shareSheet"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    column->addWidget(reportText(QStringLiteral("Share"), 16, 600, {}), 0, Qt::AlignHCenter);
    auto *choice = new QWidget();
    auto *choiceColumn = new QVBoxLayout(choice);
    choiceColumn->setContentsMargins(0, 0, 0, 0);
    choiceColumn->setSpacing(6);
    auto *picture = new QLabel();
    const qreal dpr = devicePixelRatioF();
    QImage image = tintedSvg(AppPaths::asset(QStringLiteral("assets/images/moreicon.svg")),
                             QSizeF(50, 50), HexColor(viewerInk()), dpr);
    // Marks the image with the screen's pixel ratio so the label sizes it in logical pixels: at a
    // ratio of 2, an image of 100 pixels takes up 50.
    image.setDevicePixelRatio(dpr);
    picture->setPixmap(QPixmap::fromImage(image));
    choiceColumn->addWidget(picture, 0, Qt::AlignHCenter);
    choiceColumn->addWidget(reportText(QStringLiteral("Other"), 14, 400, {}), 0, Qt::AlignHCenter);
    QPointer<PdfViewerScreen> self(this);
    auto *other = new Tappable(choice, [self, content] {
        if (NavRoute *route = NavRoute::of(content)) {
            route->close(true);
        }
    });
    other->setObjectName(QStringLiteral("shareOther"));
    other->setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout();
    row->addStretch(1);
    row->addWidget(other);
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);
    auto *sheet = new ChildbottomsheetConfirmation({}, {}, 200, 200, nullptr, content);
    childbottomsheet(this, sheet, Completion<QVariant>(this, [self](const QVariant &answer) {
                         if (self && answer.toBool()) {
                             self->_shareViaOther();
                         }
                     }));
}

// Saves the PDF first and opens the share dialog only if that worked. After a failed save the user
// sees the error and no dialog.
void PdfViewerScreen::_shareViaOther() {
    const exportfiles::Written saved = exportfiles::saveSharedPdf(m_bytes, m_title);
    if (!saved.ok) {
        Util::showSnackBar(this, QStringLiteral("Error sharing: ") + saved.error);
        return;
    }
    Util::showSnackBar(this, QStringLiteral("Saved to ") + saved.path);
    QWidget *host = window();
    auto *sheet = new ShareSheetDialog(_shareText(), m_title, host);
    sheet->setObjectName(QStringLiteral("pdfShareDialog"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog covers the upper half of the window: full width, and 400 high for a window of
    // 800. Its position must be in screen coordinates because a dialog is a window of its own.
    sheet->setGeometry(
        QRect(host->mapToGlobal(QPoint(0, 0)), QSize(host->width(), host->height() / 2)));
    sheet->open();
}
