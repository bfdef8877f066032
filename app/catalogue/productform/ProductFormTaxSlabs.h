#pragma once

#include <QList>
#include <QObject>

#include "core/async/Completion.h"
#include "core/container/ProviderContainer.h"
#include "models/GstSlabListModel.h"

// The tax slabs the product form chooses from (GET common/gst_slabs), loaded once and
// kept for the run; a failed load leaves the list empty and is tried again next time.
class ProductFormTaxSlabs final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProductFormTaxSlabs)

public:
    ProductFormTaxSlabs() = default;
    static ProductFormTaxSlabs &instance();

    const QList<Result> &slabs() const { return m_slabs; }
    bool loading() const { return m_loading; }
    // done gets true when slabs are held afterwards; a load already running is joined.
    void ensureLoaded(QObject *context, Completion<bool> done);

Q_SIGNALS:
    void changed();

private:
    QList<Result> m_slabs;
    bool m_loading = false;
    QList<Completion<bool>> m_waiting;
};

inline const Provider<ProductFormTaxSlabs> productFormTaxSlabsProvider{"productFormTaxSlabs"};
