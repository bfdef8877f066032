'use strict';
// The tax slabs the sale bill tests offer on their charges: GET common/gst_slabs for an
// authorization whose token starts with "sale-bill" answers these (an 18 % slab with 1 %
// cess among them); every other caller goes on to the shared slab list of later routes.

const SLABS = {
  status: true,
  message: 'GST slabs',
  results: [
    { id: 1, label: 'GST 0%', tax_type: 'GST', gst_percent: '0.00', cess_percent: '0.00', total_percent: '0.00', sort_order: 1, is_active: 1 },
    { id: 2, label: 'GST 5%', tax_type: 'GST', gst_percent: '5.00', cess_percent: '0.00', total_percent: '5.00', sort_order: 2, is_active: 1 },
    { id: 3, label: 'GST 18%', tax_type: 'GST', gst_percent: '18.00', cess_percent: '0.00', total_percent: '18.00', sort_order: 3, is_active: 1 },
    { id: 4, label: 'GST 18% + Cess 1%', tax_type: 'GST', gst_percent: '18.00', cess_percent: '1.00', total_percent: '19.00', sort_order: 4, is_active: 1 },
  ],
};

module.exports = function saleBill(ctx) {
  ctx.app.get('/api/common/gst_slabs', (req, res, next) => {
    const authorization = req.get('authorization') || '';
    if (!authorization.startsWith('Bearer sale-bill')) {
      next();
      return;
    }
    res.json(SLABS);
  });
};
