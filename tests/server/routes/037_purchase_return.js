'use strict';
// Debit notes (purchase returns) of business 3701, for authorizations whose token starts
// with "purchase-return":
//
//   GET bills?business_id=3701&bill_type=T   the bill list, filtered by the types asked
//        ("3", "4" or "3,4"; none asked: all): purchase bills PB-5101 and PB-5102 and the
//        debit note DN-5201 of supplier 801, PB-5103 of supplier 802. Each ask is recorded.
//   GET bills/getbill/:id                     DN-5201 (made against 5101: discount 50,
//        round-off 0.40 subtracted, a freight charge, tea and one rice batch), PB-5101 (tea,
//        two rice batches whose quantities arrive as the texts "3.0" and "2.5" and one of 0,
//        a phone with two serial units and one without a number, and gift wrap, a product
//        the stock list does not have, with a batch), PB-5102 (no items). Rows come one per
//        batch and serial unit, as the server sends them. Others go on to later routes.
// The save itself goes on to bill_save.js, which records it.
//
// Test-only: GET /api/test/preturn/seen?token=T   {lists: [bill_type asked, ...]}

const BUSINESS = '3701';

function listRows() {
  const bill = (id, orderId, type, partyId, partyName, total) => ({
    id, order_id: orderId, bussiness_id: 3701, bill_type: type, status: '1', invoice_prefix: null,
    invoice_id: null, invoice_date: '2025-03-01', total_amount: total, party_id: partyId,
    party_name: partyName, contact_number: null, extra_data: null,
  });
  return [
    bill(5201, 'DN-5201', 4, 801, 'Mehta Traders', '230.00'),
    bill(5101, 'PB-5101', 3, 801, 'Mehta Traders', '1250.00'),
    bill(5102, 'PB-5102', 3, 801, 'Mehta Traders', '300.00'),
    bill(5103, 'PB-5103', 3, 802, 'Ravi Stores', '99.00'),
  ];
}

function billOf(id) {
  const base = (extra) => Object.assign({
    bussiness_id: 3701, party_id: 801, party_name: 'Mehta Traders', contact_number: '9800000001',
    gst_type: 'cgst_sgst', status: '1', invoice_date: '2025-03-01', invoice_time: '10:00',
    extra_charges: [], payments: [], bill_items: [],
  }, extra);
  const row = (extra) => Object.assign({ unit_id: 1, gst_pct: 0 }, extra);
  if (id === 'DN-5201') {
    return base({
      id: 5201, order_id: 'DN-5201', bill_type: 4, ref_bill_id: 5101, invoice_date: '2025-03-05',
      discount_value: '50.00', discount_type: 'flat', roundoff_amount: '0.40', roundoff_type: '-',
      note: 'Damaged in transit', total_amount: 230,
      extra_charges: [{ charge_name: 'Freight', amount: '20', gst_pct: '0', gst_amount: 0 }],
      bill_items: [
        row({ id: 1, stock_id: 101, product_name: 'Tea', qty: 2, rate: 40 }),
        row({ id: 2, stock_id: 103, product_name: 'Rice', qty: 3, rate: 90, batch_id: 1031,
              batch_number: 'B1031', unit_short_name: 'pc' }),
      ],
    });
  }
  if (id === 'PB-5101') {
    return base({
      id: 5101, order_id: 'PB-5101', bill_type: 3, total_amount: 1250,
      bill_items: [
        row({ id: 1, stock_id: 101, product_name: 'Tea', qty: 5, rate: 40 }),
        row({ id: 2, stock_id: 103, product_name: 'Rice', qty: '3.0', rate: 90, batch_id: 1031,
              batch_number: 'B1031', unit_short_name: 'pc' }),
        row({ id: 3, stock_id: 103, product_name: 'Rice', qty: '2.5', rate: 120, batch_id: 1032,
              batch_number: 'B1032', unit_short_name: 'pc' }),
        row({ id: 4, stock_id: 103, product_name: 'Rice', qty: '0', rate: 100, batch_id: 1033,
              batch_number: 'B1033', unit_short_name: 'pc' }),
        row({ id: 5, stock_id: 106, unit_id: null, product_name: 'Phone', qty: 1, rate: 7627.12,
              gst_pct: 18, imei_id: 61, imei_number: '3566-1' }),
        row({ id: 6, stock_id: 106, unit_id: null, product_name: 'Phone', qty: 1, rate: 7627.12,
              gst_pct: 18, imei_id: 62, imei_number: '3566-2' }),
        row({ id: 7, stock_id: 106, unit_id: null, product_name: 'Phone', qty: 1, rate: 7627.12,
              gst_pct: 18, imei_id: 63, imei_number: '' }),
        row({ id: 8, stock_id: 999, product_name: 'Gift Wrap', qty: 2, rate: 10, gst_pct: 5,
              batch_id: 9991, batch_number: 'G1' }),
      ],
    });
  }
  if (id === 'PB-5102') {
    return base({ id: 5102, order_id: 'PB-5102', bill_type: 3, total_amount: 300 });
  }
  return null;
}

module.exports = function purchaseReturn(ctx) {
  const seen = new Map(); // authorization -> [bill_type asked]
  const ours = (req) => (req.get('authorization') || '').startsWith('Bearer purchase-return');

  ctx.app.get('/api/bills', (req, res, next) => {
    if (!ours(req) || String(req.query.business_id) !== BUSINESS) {
      next();
      return;
    }
    const asked = req.query.bill_type === undefined ? '' : String(req.query.bill_type);
    const key = req.get('authorization');
    if (!seen.has(key)) seen.set(key, []);
    seen.get(key).push(asked);
    const types = asked ? asked.split(',').map((t) => Number(t.trim())) : null;
    const bills = listRows().filter((b) => !types || types.includes(b.bill_type));
    res.json({ status: true, message: 'Bills fetched',
               data: { bills, page: 1, limit: 10, total: bills.length, totalPages: 1 } });
  });

  ctx.app.get('/api/bills/getbill/:id', (req, res, next) => {
    const bill = ours(req) ? billOf(String(req.params.id)) : null;
    if (!bill) {
      next();
      return;
    }
    res.json({ status: true, message: 'Bill', data: { bill } });
  });

  ctx.app.get('/api/test/preturn/seen', (req, res) => {
    res.json({ status: true, lists: seen.get(`Bearer ${req.query.token}`) || [] });
  });
};
