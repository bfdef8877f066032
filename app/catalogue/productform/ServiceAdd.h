#pragma once

#include <QDate>
#include <QHash>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

#include "models/MyBusinessModel.h"
#include "models/PrpductAutocompleteListModel.h"
#include "models/SearchImageModel.h"
#include "models/StockListModel.h"
#include "models/UnitListModel.h"

class AddBusinesProvider;
class AllDropdownTrigger;
class CustomToggleSwitch;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QTimer;
class QVBoxLayout;
class TextEditingController;
template <class T>
class AutoCompleteField;

// What the product save reads from the form: every field as the server wants it.
struct ProductFormDraft {
    bool isEdit = false;
    std::optional<qint64> stockId;
    int itemKind = 0;     // 0 product, 1 service, 3 a stored kind this form never creates
    int productType = 1;  // on the wire: 1 product, 2 service; a stored 3 stays 3
    QString trackingType = QStringLiteral("none");  // "none", "batch", "imei_serial"
    int foodType = 0;
    int isInventoryManage = 2;  // 1 yes, 2 no
    int iskotAllow = 2;
    // A stored kind 3: its stock, kitchen-ticket and food-type values, sent back unchanged.
    struct StoredFlags {
        std::optional<qint64> isInventoryManage, iskotAllow, foodType;
    };
    std::optional<StoredFlags> storedFlags;
    QString businessId;
    QString selectedProductId;  // the chosen name suggestion's product, "" for none
    QString productName, salePrice, purchasePrice, discount, mrp, wholesalePrice, wholesaleQty,
        openingStock, barcode, hsn, unitName, lowStock;
    bool lowStockAlert = false;
    QString asOfDate;  // "yyyy-MM-dd" whichever way the field was filled; "" for none
    QString gstSlabLabel, gstPercent, cessPercent, gstTaxType, purchasePriceTaxType;
    bool skuChecking = false;
    std::optional<bool> skuAvailable;
    QStringList keptImages;     // stored pictures still shown
    QStringList removedImages;  // stored pictures the user deleted: sent as "deleted_images"
};

// The product form: creates a catalogue item or edits a stock row. The lists other pages
// share (packaging levels, batch and serial rows, picked pictures, the thumbnail) live in
// the business state; the rest is the form's.
class ServiceAdd final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServiceAdd)

public:
    // What the next pages plug in: the save and the batch and serial entry pages. Empty
    // ones get a placeholder page or a notice.
    struct Hooks {
        std::function<void(ServiceAdd *form)> submit;
        std::function<void(ServiceAdd *form)> openBatchPage;
        std::function<void(ServiceAdd *form)> openSerialPage;
    };
    static Hooks &hooks();

    static constexpr int kMaxImages = 5;

    explicit ServiceAdd(std::optional<StockListDatum> row = std::nullopt,
                        std::optional<MybusinessDatum> business = std::nullopt,
                        QWidget *parent = nullptr);
    ~ServiceAdd() override;

    ProductFormDraft draft() const;
    QString businessId() const;

    // State, as the Parts name it.
    bool isLoaded() const { return m_isLoaded; }
    bool isEdit() const { return m_isEdit; }
    int itemKind() const { return m_itemKind; }
    int trackingType() const { return m_trackingType; }
    int foodType() const { return m_foodType; }
    bool isStockTracked() const { return m_isStockTracked; }
    bool isKotApplicable() const { return m_isKotApplicable; }
    bool hasLowStockAlert() const { return m_hasLowStockAlert; }
    bool skuChecking() const { return m_skuChecking; }
    std::optional<bool> skuAvailable() const { return m_skuAvailable; }
    QString skuMessage() const { return m_skuMessage; }
    QString gstSlabLabel() const { return m_gstSlabLabel; }
    QString gstPercent() const { return m_gstPercent; }
    QString cessPercent() const { return m_cessPercent; }
    const QStringList &existingImages() const { return m_existingImages; }
    const QStringList &removedExistingImages() const { return m_removedImages; }
    int thumbnailIndex() const { return m_thumbnailIndex; }
    std::optional<QString> autoWebImageFile() const { return m_autoWebImageFile; }
    std::optional<QString> autocompleteImageFile() const { return m_autocompleteImageFile; }
    const QHash<QString, QString> &webImageSources() const { return m_webImageSources; }
    bool autoWebImageBusy() const { return m_autoWebImageBusy; }
    QString selectedProductId() const { return m_selectedProductId; }
    std::optional<UniListDatum> selectedUnit() const { return m_selectedUnit; }
    TextEditingController *controller(const QString &name) const;
    QStringList pickedImages() const;

    // Controls and their handlers.
    void chooseItemKind(int kind);
    void setStockTracked(bool on);
    void setKotApplicable(bool on);
    void setFoodNonVeg(bool on);
    void chooseTrackingType(int type);
    void setLowStockAlert(bool on);
    void chooseGstSlab(const QString &label);
    void onNameChanged(const QString &text);
    void onNameEditingComplete();
    void chooseSuggestion(const ProductAutocompDatum &suggestion);
    void _onItemCodeChanged(const QString &text);
    void _checkSkuAvailability(const QString &code);
    void _regenerateSku();
    void _showSkuErrorDialog();
    void _pickDate();
    void _resetInventoryTracking();
    bool _isFoodTypeAllowed() const;
    void pickImages();
    void _openWebImageSearch();
    void _downloadAndAddSelectedImages(const QList<SearchImageDatum> &results);
    void _setAsThumbnail(int index);
    void _deleteImage(int index);
    void _deleteExistingImage(int index);
    void _addAutocompleteThumbnail(const QString &name);
    void _removeAutoWebImage();
    void _autoSetWebImage();
    void _searchWebImages(const QString &query, QObject *context,
                          std::function<void(const QList<SearchImageDatum> &)> done);
    void onSavePressed();

    // The save's share of the form: the field validators, the emptying after a save, the
    // stored row being edited and the guard against a second save while one runs.
    bool validateFields();
    void _clearAllControllers();
    void _resetFormState();
    const std::optional<StockListDatum> &storedRow() const { return m_row; }
    bool saveInProgress() const { return m_saveInProgress; }
    void setSaveInProgress(bool on) { m_saveInProgress = on; }
    void setSelectedProductId(const QString &id) { m_selectedProductId = id; }
    void _addPackagingVariant();
    void _removePackagingVariant(const QString &key);
    void openPackagingEditor();
    void _showUnitMapDialog();
    void _openUnitListAndRefresh();

private:
    AddBusinesProvider *provider() const;
    void start();
    void _loadInitialData();
    void fillFromRow(const StockListDatum &row);
    void afterUnits();
    void setupBasePackaging();
    void loadPackagingForEdit();
    void ensureBaseLevel();
    void emptyLevelStock();
    int usedImages() const;
    // Removes the picked picture at path: the thumbnail mark moves with it, or goes.
    void removePicked(const QString &path);
    void replaceImages(QStringList images, std::optional<QString> thumbnail, int index);
    void placeDownloaded(const QStringList &files);
    void tryAutoHit(QList<SearchImageDatum> hits, int index, QString query);
    QString newFileName(const QString &prefix, int position = -1) const;
    void openBatchPage();
    void openSerialPage();
    QString tr(const QString &key) const;

    void buildUi();
    void scheduleRefresh();
    void refresh();
    void refreshImages();
    void refreshPackaging();
    void buildPackagingInlineCard(QVBoxLayout *column, QWidget *card);
    void buildPackagingSummaryCard(QVBoxLayout *column, QWidget *card);
    QWidget *pictureTile(const QString &path, int index);
    QWidget *existingTile(const QString &name, int index);
    QWidget *switchRow(const QString &objectName, const QString &title, CustomToggleSwitch **toggle,
                       std::function<void(bool)> onChanged);

    std::optional<StockListDatum> m_row;
    std::optional<MybusinessDatum> m_business;
    QHash<QString, TextEditingController *> m_controllers;

    bool m_isEdit = false;
    int m_itemKind = 0;
    int m_trackingType = 0;
    int m_foodType = 0;
    bool m_isStockTracked = false;
    bool m_isKotApplicable = true;
    bool m_hasLowStockAlert = false;
    bool m_isLoaded = false;
    bool m_isLinkedDevice = false;
    bool m_skuChecking = false;
    std::optional<bool> m_skuAvailable;
    quint64 m_skuRequest = 0;  // the item-code question whose answer counts
    QString m_skuMessage;
    QTimer *m_skuDebounce;
    QTimer *m_generateFallback;
    QString m_gstSlabLabel = QStringLiteral("None");
    QString m_gstPercent = QStringLiteral("0");
    QString m_cessPercent;
    QString m_gstTaxType;
    QString m_purchasePriceTaxType = QStringLiteral("With Tax");
    QString m_minWholesaleQtyText = QStringLiteral("0");
    bool m_pricingExpanded = false;
    bool m_stockExpanded = true;
    QStringList m_existingImages;
    QStringList m_removedImages;
    QHash<QString, QString> m_webImageSources;
    int m_thumbnailIndex = -1;
    std::optional<QString> m_autocompleteImageFile;
    std::optional<QString> m_autoWebImageFile;
    QString m_lastAutoImageQuery;
    bool m_autoWebImageBusy = false;
    QString m_selectedProductId;
    QString m_selectedProductName;
    std::optional<UniListDatum> m_selectedUnit;
    bool m_refreshPending = false;
    bool m_saveInProgress = false;

    // Widgets.
    QStackedWidget *m_body = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_itemTypeBox = nullptr;
    AllDropdownTrigger *m_itemType = nullptr;
    AutoCompleteField<ProductAutocompDatum> *m_name = nullptr;
    QWidget *m_existingBox = nullptr;
    QWidget *m_existingStrip = nullptr;
    QWidget *m_imageStrip = nullptr;
    QWidget *m_stockRow = nullptr;
    CustomToggleSwitch *m_stockToggle = nullptr;
    QWidget *m_kotRow = nullptr;
    CustomToggleSwitch *m_kotToggle = nullptr;
    QWidget *m_foodRow = nullptr;
    CustomToggleSwitch *m_foodToggle = nullptr;
    QLabel *m_foodLabel = nullptr;
    QWidget *m_serialRow = nullptr;
    QLabel *m_serialCount = nullptr;
    QWidget *m_trackingBox = nullptr;
    AllDropdownTrigger *m_tracking = nullptr;
    QWidget *m_packagingBox = nullptr;
    QVBoxLayout *m_packagingLayout = nullptr;
    QWidget *m_pricingSection = nullptr;
    QWidget *m_pricingBody = nullptr;
    QLabel *m_pricingArrow = nullptr;
    AllDropdownTrigger *m_gstSlab = nullptr;
    QWidget *m_discountBox = nullptr;
    QWidget *m_wholesaleRow = nullptr;
    QLabel *m_wholesaleNote = nullptr;
    QWidget *m_stockSection = nullptr;
    QWidget *m_stockBody = nullptr;
    QLabel *m_stockArrow = nullptr;
    QStackedWidget *m_skuMark = nullptr;
    QWidget *m_lowStockBox = nullptr;
    CustomToggleSwitch *m_lowStockToggle = nullptr;
    QLabel *m_lowStockSuffix = nullptr;
    QString m_typeKey;
    QString m_packagingKey;
    QHash<QString, TextEditingController *> m_levelStockTexts;  // by level key
    QHash<QString, TextEditingController *> m_levelPriceTexts;
    QLabel *m_packagingTotalStock = nullptr;
    QLabel *m_packagingTotalValue = nullptr;
    QString m_trackingKey;
    QString m_slabKey;
    QString m_imagesKey;
    QHash<QString, QPixmap> m_pixmaps;
};
