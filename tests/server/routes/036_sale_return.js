'use strict';
// The sale return editor's server, for authorizations whose token starts with
// "sale-return"; every other caller goes on to later routes.
//
// GET bills: sale bills of a walk-in customer and of two parties (one already returned, one
// whose load fails), and a credit note. GET bills/getbill/:key by order id: sale ORD-502 of
// party 77 (a plain, a batch and a serial line, a flat discount, a round-off and a charge),
// walk-in sale ORD-501, ORD-FAIL refused, and the credit note RET-9001 (id 9001) made
// against 502.
//
// POST bills/save checks what a credit note must carry: bill_type 2, products as JSON, and
// order_id only for the credit note being changed (an id this route knows as a credit
// note); a new one must name its sale in ref_bill_id and must not send order_id, or the
// server would take it for a change of that sale. A refused save answers status false with
// the reason; an accepted one keeps the bill and answers its id. New returns of ORD-502
// saved under one token add up, and one that would take back more than the sale sold is
// refused with what is left.
//
// Test-only: GET /api/test/salereturn/seen?token=T {requests: [{fields, refused}]}, POST
// /api/test/salereturn/reset {token}.

const { readRaw, parseMultipart } = require('../multipart');

const listBills = () => [
  { id: 501, order_id: 'ORD-501', bill_type: 1, party_id: 0, party_name: null, total_amount: '250.00' },
  { id: 502, order_id: 'ORD-502', bill_type: 1, party_id: 77, party_name: 'Asha Traders', total_amount: '1357.00' },
  { id: 503, order_id: 'ORD-503', bill_type: 1, party_id: 77, party_name: 'Asha Traders', total_amount: '90.00',
    return_status: 1 },
  { id: 9001, order_id: 'RET-9001', bill_type: 2, party_id: 77, party_name: 'Asha Traders', total_amount: '236.00' },
  { id: 505, order_id: 'ord-505x', bill_type: 1, party_id: 78, party_name: 'bharat stores', total_amount: '75.50' },
  { id: 506, order_id: 'ORD-506', bill_type: 1, party_id: null, party_name: null, total_amount: '40.00' },
  { id: 507, order_id: 'ORD-FAIL', bill_type: 1, party_id: 77, party_name: 'Asha Traders', total_amount: '10.00' },
];

const saleBill = () => ({
  id: 502, order_id: 'ORD-502', bill_type: 1, is_gst: 1, gst_type: 'cgst_sgst', bussiness_id: 7336,
  party_id: 77, party_name: 'Asha Traders', contact_number: '9800000077', gst_number: null, address: 'Pune',
  discount_value: '20', discount_type: 'flat', roundoff_amount: '0.40', roundoff_type: '-',
  extra_charges: [{ charge_name: 'Delivery', amount: '30.00', gst_pct: '0', gst_amount: 0 }],
  invoice_date: '2025-01-20', note: 'sale note', payment_status: 'paid', total_amount: 1357,
  bill_items: [
    { id: 1, stock_id: 102, product_name: 'Soap', qty: '3', rate: '100.00', gst_pct: '18', batch_id: null },
    { id: 2, stock_id: 103, product_name: 'Rice', qty: '2', rate: '110.00', gst_pct: '0', batch_id: 1031,
      batch_number: 'B1031', unit_short_name: 'pc' },
    { id: 3, stock_id: 103, product_name: 'Rice', qty: '1', rate: '125.00', gst_pct: '0', batch_id: 1032,
      batch_number: 'B1032', unit_short_name: 'pc' },
    { id: 4, stock_id: 106, product_name: 'Phone', qty: '1', rate: '400.00', gst_pct: '18', batch_id: null,
      imei_id: 61, imei_number: '3566-1' },
    { id: 5, stock_id: 106, product_name: 'Phone', qty: '1', rate: '400.00', gst_pct: '18', batch_id: null,
      imei_id: 62, imei_number: '3566-2' },
  ],
  payments: [],
});

// What ORD-502 sold, by product: the most its new returns may take back together.
const SOLD_502 = { Soap: 3, Rice: 3, Phone: 2 };

const walkInBill = () => ({
  id: 501, order_id: 'ORD-501', bill_type: 1, party_id: 0, party_name: null, contact_number: null,
  discount_value: '0', extra_charges: [], invoice_date: '2025-01-18', total_amount: 250,
  bill_items: [{ id: 1, stock_id: 101, product_name: 'Tea', qty: '5', rate: '50.00', gst_pct: '0', batch_id: null }],
  payments: [],
});

const creditNote = () => ({
  id: 9001, order_id: 'RET-9001', bill_type: 2, party_id: 77, party_name: 'Asha Traders',
  contact_number: '9800000077', ref_bill_id: 502, invoice_date: '2025-02-10', note: 'Damaged on arrival',
  payment_status: 'upi', discount_value: '0', roundoff_amount: '0', extra_charges: [], total_amount: 236,
  bill_items: [{ id: 1, stock_id: 102, product_name: 'Soap', qty: '2', rate: '100.00', gst_pct: '18', batch_id: null }],
  payments: [],
});

module.exports = function saleReturn(ctx) {
  const scopes = new Map();
  const scopeOf = (authorization) => {
    if (!scopes.has(authorization)) {
      scopes.set(authorization, { seen: [], notes: new Set(['9001']), nextId: 9101, returned502: {} });
    }
    return scopes.get(authorization);
  };
  const ours = (req) => (req.get('authorization') || '').startsWith('Bearer sale-return');

  ctx.app.get('/api/bills', (req, res, next) => {
    if (!ours(req)) {
      next();
      return;
    }
    const bills = listBills();
    res.json({ status: true, message: 'Bills fetched',
               data: { bills, page: 1, limit: 10, total: bills.length, totalPages: 1 } });
  });

  ctx.app.get('/api/bills/getbill/:key', (req, res, next) => {
    if (!ours(req)) {
      next();
      return;
    }
    const bills = { 'ORD-502': saleBill, 'ORD-501': walkInBill, 'RET-9001': creditNote };
    const make = bills[req.params.key];
    if (!make) {
      res.json({ status: false, message: 'Bill not found' });
      return;
    }
    res.json({ status: true, message: 'Bill', data: { bill: make() } });
  });

  ctx.app.post('/api/bills/save', async (req, res, next) => {
    if (!ours(req)) {
      next();
      return;
    }
    const scope = scopeOf(req.get('authorization'));
    const raw = await readRaw(req);
    const multipart = parseMultipart(req.headers['content-type'], raw);
    const fields = {};
    for (const p of multipart ? multipart.parts : []) {
      if (!p.filename) fields[p.name] = p.value;
    }
    let refused = null;
    let products = null;
    try {
      products = JSON.parse(fields.products || '');
    } catch (_e) {
      refused = 'products is not JSON';
    }
    if (!refused && fields.bill_type !== '2') refused = 'not a credit note';
    if (!refused && fields.order_id !== undefined && !scope.notes.has(String(fields.order_id))) {
      refused = `order_id ${fields.order_id} names no credit note`;
    }
    if (!refused && fields.order_id === undefined && !fields.ref_bill_id) {
      refused = 'a new credit note needs ref_bill_id';
    }
    if (!refused && !Array.isArray(products)) refused = 'products is not a list';
    // New returns of ORD-502 saved in this scope add up: no more comes back than was sold.
    let taken = null;
    if (!refused && fields.order_id === undefined && String(fields.ref_bill_id) === '502') {
      taken = { ...scope.returned502 };
      for (const line of products) {
        const name = line.product_name || String(line.stock_id);
        taken[name] = (taken[name] || 0) + Number(line.quantity || 0);
        if (!refused && taken[name] > (SOLD_502[name] || 0)) {
          refused = `Only ${(SOLD_502[name] || 0) - (scope.returned502[name] || 0)} ${name} left to return on ORD-502`;
        }
      }
    }
    if (!refused && taken) scope.returned502 = taken;
    scope.seen.push({ fields, refused });
    if (refused) {
      res.json({ status: false, message: refused });
      return;
    }
    const id = fields.order_id !== undefined ? Number(fields.order_id) : scope.nextId++;
    scope.notes.add(String(id));
    res.json({ status: true, message: 'Credit note saved', data: id });
  });

  ctx.app.get('/api/test/salereturn/seen', (req, res) => {
    res.json({ status: true, requests: scopeOf(`Bearer ${req.query.token}`).seen });
  });

  ctx.app.post('/api/test/salereturn/reset', (req, res) => {
    scopes.delete(`Bearer ${(req.body || {}).token}`);
    res.json({ status: true });
  });
};
