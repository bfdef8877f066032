'use strict';
// The demo mode (server.js --demo, what scripts/run starts): a business that remembers what
// the app saves, in memory for the run. Off by default, so the tests' fixtures and scripts
// answer as they always have; on, the routes here answer first and every other route still
// answers from its fixtures.
//
// Kept and answered in the shapes the app reads:
//   bills          POST bills/save (a new bill, or the one named by id / order_id replaced),
//                  GET bills/getbill/:id (the full bill: status, invoice number, date, party,
//                  lines with batches and serials, totals, payments), GET bills (pages,
//                  filtered by party and bill type), POST bills/payment/add
//   stock          GET product/stock/list (pages, search), GET product/stock/imei-list,
//                  POST product/add-stock, PATCH product/stock/meta; a bill moves stock,
//                  batch quantities and serials
//   parties        POST bussiness/party/list, POST bussiness/party/save
//   switches       GET pos_settings, PUT pos_settings/bulk
//   invoice setup  GET invoice-settings, POST invoice-settings/upsert (the invoice counters
//                  count on with every bill)
//   accounts       the payment account store of common.js, seeded from its fixture
//   label printers GET/POST label_printers, GET/PUT label_printers/:id, PATCH
//                  label_printers/:id/default, seeded from the fixtures' profiles (a
//                  readable design first, as the default)
// The demo business starts from demoSeed.js.
//
// Test-only endpoint: GET /api/test/demo/state  {status, counts: {stock, parties, bills}}

const fs = require('fs');
const path = require('path');
const { readRaw, parseMultipart } = require('../multipart');
const { seedDemo } = require('../demoSeed');
const common = require('./common');

const BUSINESS_ID = 42;
const BILL_PREFIX = { 1: 'sale', 2: 'sale_return', 3: 'purchase', 4: 'purchase_return' };
// Sales and purchase returns take stock out; purchases and sale returns bring it in.
const TAKES_OUT = (billType) => billType === 1 || billType === 4;

const paiseOf = (value) => {
  const n = Number(value);
  return Number.isFinite(n) ? Math.round(n * 100) : 0;
};
const money = (paise) => (paise / 100).toFixed(2);
const qtyText = (n) => String(Math.round(Number(n) * 1000) / 1000);
const parseJson = (text, fallback) => {
  try {
    const value = JSON.parse(text);
    return value === null || value === undefined ? fallback : value;
  } catch (_e) {
    return fallback;
  }
};

function readJsonFixture(fixturesDir, file) {
  return JSON.parse(fs.readFileSync(path.join(fixturesDir, file), 'utf8'));
}

function pageOf(list, query, defaultLimit) {
  const page = Math.max(1, parseInt(query.page, 10) || 1);
  const limit = Math.max(1, parseInt(query.limit, 10) || defaultLimit);
  return { page, limit, rows: list.slice((page - 1) * limit, page * limit), totalPages: Math.max(1, Math.ceil(list.length / limit)) };
}

function newDemoStore(fixturesDir, now) {
  const seed = seedDemo(BUSINESS_ID, now);
  const businesses = readJsonFixture(fixturesDir, 'business_state/businesses.json').data || [];
  const business = businesses.find((b) => Number(b.business_id) === BUSINESS_ID) || businesses[0] || {};
  const settings = readJsonFixture(fixturesDir, 'common/pos_settings.json');
  const invoice = readJsonFixture(fixturesDir, 'invoice_settings/invoice_settings.json').data;
  invoice.bussiness_id = BUSINESS_ID;
  const store = {
    business,
    stock: seed.stock,
    stockById: new Map(seed.stock.map((row) => [String(row.stock_id), row])),
    parties: seed.parties,
    bills: new Map(),
    moves: new Map(), // bill id -> [{stock_id, qty, batch_id?, imei_ids}] as applied
    switches: settings.data,
    invoice,
    counters: { 1: 1, 2: 1, 3: 1, 4: 1 },
    // The default first: a design the app reads, so stickers show and print as designed.
    labelPrinters: [readJsonFixture(fixturesDir, 'label_printers/label_printers_designs.json').data.settings[0],
      ...(readJsonFixture(fixturesDir, 'label_printers/label_printers.json').data.settings || [])
        .map((profile) => ({ ...profile, is_default: false }))]
      .map((profile) => ({ ...profile, bussiness_id: BUSINESS_ID })),
    units: readJsonFixture(fixturesDir, 'product_form/units.json').data || [],
    nextLabelPrinterId: 901,
    nextBillId: 60001,
    nextStockId: 8001,
    nextPartyId: 3201,
    nextPaymentId: 1,
  };
  for (const bill of seed.bills) {
    const fields = { ...bill.fields };
    const total = totalsOf(store, fields, bill.products).total;
    if (fields.received_amount === 'all') fields.received_amount = money(total);
    else if (fields.received_amount === 'half') fields.received_amount = money(Math.round(total / 2));
    fields.total_amount = money(total);
    keepBill(store, fields, bill.products, new Date(`${fields.invoice_date}T${fields.invoice_time}+05:30`));
  }
  return store;
}

// Taxable value, tax and total of a bill's lines and charges, in paise.
function totalsOf(_store, fields, products) {
  let taxable = 0;
  let tax = 0;
  for (const line of products) {
    const value = Math.round(Number(line.quantity) * paiseOf(line.rate));
    taxable += value;
    tax += Math.round(value * Number(line.gst_pct || 0) / 100);
  }
  let charges = 0;
  for (let i = 0; fields[`extra_charges[${i}][charge_name]`] !== undefined; i += 1) {
    const amount = paiseOf(fields[`extra_charges[${i}][amount]`]);
    charges += amount + Math.round(amount * Number(fields[`extra_charges[${i}][gst_pct]`] || 0) / 100);
  }
  const discount = paiseOf(fields.discount_value);
  const roundOff = paiseOf(fields.roundoff_amount) * (fields.roundoff_type === '-' ? -1 : 1);
  return { taxable, tax, total: taxable + tax + charges - discount + roundOff };
}

function undoMoves(store, billId) {
  for (const move of store.moves.get(String(billId)) || []) applyMove(store, move, -1);
  store.moves.delete(String(billId));
}

function applyMove(store, move, sign) {
  const row = store.stockById.get(String(move.stock_id));
  if (!row) return;
  const change = move.qty * sign * (move.out ? -1 : 1);
  row.qty_on_hand = (Number(row.qty_on_hand) + change).toFixed(3);
  row.is_low_stock = Number(row.qty_on_hand) <= Number(row.low_stock_alert || 0) ? 1 : 0;
  for (const share of move.batches) {
    const batch = row.batches.find((b) => String(b.batch_id) === String(share.batch_id));
    if (batch) {
      batch.qty_remaining = Math.round((batch.qty_remaining + share.qty * sign * (move.out ? -1 : 1)) * 1000) / 1000;
      batch.qty_sold = Math.max(0, batch.qty_sold + (move.out ? share.qty * sign : 0));
    }
  }
  for (const imeiId of move.imeiIds) {
    const serial = row.imei.find((s) => String(s.id) === String(imeiId));
    if (serial) {
      const sold = move.out === (sign > 0);
      serial.status = sold ? 'sold' : 'available';
      serial.sold_in_bill_id = sold ? move.billId : null;
    }
  }
}

function partyOf(store, fields) {
  const id = fields.party_id;
  if (id === undefined || id === '' || id === '0') return null;
  return store.parties.find((p) => String(p.id) === String(id)) || null;
}

// Keeps a bill as the server does, and answers its id.
function keepBill(store, fields, products, at) {
  const billType = Number(fields.bill_type) || 1;
  const named = fields.order_id !== undefined && [...store.bills.values()].find((b) => b.order_id === String(fields.order_id));
  const replaced = fields.id ? store.bills.get(String(fields.id)) : named || null;
  const id = replaced ? replaced.id : store.nextBillId++;
  if (replaced) undoMoves(store, id);

  const items = [];
  const moves = [];
  for (const line of products) {
    const row = store.stockById.get(String(line.stock_id));
    const unit = row && (row.units.find((u) => Number(u.unit_id) === Number(line.unit_id)) || row.units[0]);
    const qty = Number(line.quantity) || 0;
    const ratePaise = paiseOf(line.rate);
    const value = Math.round(qty * ratePaise);
    const gstPaise = Math.round(value * Number(line.gst_pct || 0) / 100);
    const batches = Array.isArray(line.batch) ? line.batch.filter((b) => Number(b.qty) > 0) : [];
    const serials = Array.isArray(line.imei_items) ? line.imei_items : [];
    const batchRow = (b) => {
      const kept = row ? row.batches.find((k) => String(k.batch_id) === String(b.batch_id)) : null;
      return {
        batch_id: b.batch_id, batch_number: b.batch_number || (kept ? kept.batch_number : null),
        unit_short_name: b.unit || (unit ? unit.unit_short_name : null), batch_qty: qtyText(b.qty),
        batch_rate: money(paiseOf(b.price)), mfg_date: kept ? kept.mfg_date : null, expiry_date: kept ? kept.expiry_date : null,
      };
    };
    items.push({
      id: items.length + 1, bill_id: id, stock_id: line.stock_id, unit_id: unit ? unit.unit_id : null,
      product_name: line.product_name || (row ? row.product_name : ''), variant_name: row ? row.variant_name : null,
      sku: row ? row.sku : null, hsn_code: line.hsn || (row ? row.hsn : '') || '', qty: qtyText(qty),
      rate: money(ratePaise), gst_pct: String(Number(line.gst_pct || 0)), gst_amount: money(gstPaise),
      is_inventory_manage: 1, total_amount: money(value + gstPaise),
      imei_id: serials.length ? serials[0].imei_id : null,
      unit_name: unit ? unit.unit_name : 'Piece', unit_short_name: unit ? unit.unit_short_name : 'pcs',
      batch_id: batches.length ? batches[0].batch_id : null,
      item: serials.map((s) => {
        const kept = row ? row.imei.find((k) => String(k.id) === String(s.imei_id)) : null;
        return { imei_id: s.imei_id, imei_number: s.imei_number, serial_number: kept ? kept.serial_number : null,
          imei_status: TAKES_OUT(billType) ? 'sold' : 'available', warranty_expiry: kept ? kept.warranty_expiry : null };
      }),
      inovicebatch: batches.map(batchRow),
      createdAt: at.toISOString(), updatedAt: at.toISOString(),
    });
    const moved = line.stock_reduce_qty !== undefined ? Number(line.stock_reduce_qty) : qty;
    if (row && Number.isFinite(moved)) {
      moves.push({ stock_id: line.stock_id, qty: moved, out: TAKES_OUT(billType), billId: id,
        batches: batches.map((b) => ({ batch_id: b.batch_id, qty: Number(b.base_qty || b.qty) })),
        imeiIds: serials.map((s) => s.imei_id) });
    }
  }
  for (const move of moves) applyMove(store, move, 1);
  store.moves.set(String(id), moves);

  const charges = [];
  for (let i = 0; fields[`extra_charges[${i}][charge_name]`] !== undefined; i += 1) {
    const amount = paiseOf(fields[`extra_charges[${i}][amount]`]);
    const pct = Number(fields[`extra_charges[${i}][gst_pct]`] || 0);
    charges.push({ amount: money(amount), gst_pct: String(pct), gst_amount: money(Math.round(amount * pct / 100)),
      charge_name: fields[`extra_charges[${i}][charge_name]`] });
  }
  const figures = totalsOf(store, fields, products);
  const total = fields.total_amount !== undefined ? paiseOf(fields.total_amount) : figures.total;
  const received = Math.min(paiseOf(fields.received_amount), total);
  const party = partyOf(store, fields);
  const igst = fields.gst_type === 'igst';
  const prefixKey = BILL_PREFIX[billType] || 'sale';
  const invoiceNumber = replaced ? replaced.invoice_id : store.counters[billType]++;
  const payments = replaced ? replaced.payments : [];
  if (!replaced && received > 0) {
    payments.push({
      id: store.nextPaymentId++, reference_type: '1', income_expense_category_id: null, attachment: null,
      party_id: party ? party.id : 0, bussiness_id: BUSINESS_ID, total_amount: money(received),
      payment_mode_id: Number(fields.payment_mode) || 1, payment_mode: fields.payment_status === 'upi' ? 'UPI' : 'Cash',
      payment_date: fields.invoice_date, utr: fields.utr || null, remark: null,
      transaction_type: TAKES_OUT(billType) ? '1' : '2', status: '1', createdAt: at.toISOString(),
      updatedAt: at.toISOString(), expense_group_id: null, paid_by_member_id: null, split_type: null,
      amount: money(received), bill_id: id,
    });
  }
  const paid = payments.reduce((sum, p) => sum + paiseOf(p.amount), 0);
  const b = store.business;
  const bill = {
    id, invoice_prefix: store.invoice[`${prefixKey}_prefix`] || '', invoice_id: invoiceNumber,
    order_id: replaced ? replaced.order_id : String(fields.order_id || `ORD-${id}`), bussiness_id: BUSINESS_ID,
    party_id: party ? party.id : 0, bill_type: billType, Bussiness_logo: b.bussiness_logo || '',
    ref_bill_id: fields.ref_bill_id ? Number(fields.ref_bill_id) : null, is_gst: Number(fields.is_gst || 1),
    gst_type: igst ? 'igst' : 'cgst_sgst', subtotal: money(figures.taxable), gst_amount: money(figures.tax),
    cgst: igst ? '0.00' : money(Math.floor(figures.tax / 2)), sgst: igst ? '0.00' : money(figures.tax - Math.floor(figures.tax / 2)),
    igst: igst ? money(figures.tax) : '0.00', discount_value: fields.discount_value || '0',
    discount_type: fields.discount_type || null, extra_charges: JSON.stringify(charges), total_amount: money(total),
    paid_amount: money(paid), due_amount: money(total - paid),
    payment_status: paid >= total ? 'paid' : paid > 0 ? 'partial' : 'due',
    invoice_date: fields.invoice_date || at.toISOString().slice(0, 10),
    invoice_time: fields.invoice_time || at.toISOString().slice(11, 19),
    roundoff_type: fields.roundoff_type || null, roundoff_amount: fields.roundoff_amount || '0.00',
    received_amount: money(paid), balance_due_amount: money(total - paid), note: fields.note || '',
    status: fields.status || '1', createdAt: replaced ? replaced.createdAt : at.toISOString(), updatedAt: at.toISOString(),
    due_date: null,
    party_name: party ? party.party_name : (fields.party_name || null),
    contact_number: party ? party.contact_number : (fields.party_mobileno || null),
    gst_number: party ? party.gst_number : null, pan_number: party ? party.pan_number : null,
    address: party ? party.address : null, party_state: party ? party.state : null,
    party_city: party ? party.city : null, party_type: party ? party.party_type : null,
    party_user_id: null, profile_photo: null,
    bussiness_name: b.bussiness_name || '', bussiness_gst_number: b.gst_no || '', bussiness_state: b.state || null,
    bussiness_city: b.city || '', address_1: b.address_1 || '', address_2: b.address_2 || '',
    address_3: b.address_3 || '', contact_details: b.contact_details || '[]',
    bill_items: items, payments,
  };
  store.bills.set(String(id), bill);
  return id;
}

// A bill as the bill lists carry it.
function listRowOf(bill) {
  const last = bill.payments[bill.payments.length - 1];
  return {
    id: bill.id, invoice_id: bill.invoice_id, invoice_prefix: bill.invoice_prefix, order_id: bill.order_id,
    bussiness_id: bill.bussiness_id, bussiness_name: bill.bussiness_name,
    last_payment_mode: last ? last.payment_mode_id : null, bill_type: bill.bill_type, return_status: null,
    payment_status: bill.payment_status, invoice_date: bill.invoice_date, invoice_time: bill.invoice_time,
    total_amount: bill.total_amount, last_paid_amount: last ? last.amount : '0.00', paid_amount: bill.paid_amount,
    due_amount: bill.due_amount, balance_due_amount: bill.balance_due_amount, received_amount: bill.received_amount,
    status: bill.status, party_id: bill.party_id, party_name: bill.party_name, contact_number: bill.contact_number,
    gst_number: bill.gst_number, last_receipt_id: last ? last.id : null,
    last_payment_date: last ? last.createdAt : null, last_payment_mode_id: last ? last.payment_mode_id : null,
  };
}

// The product form's fields as a stock row.
// The objects of a list sent as bracketed form fields, name[i][key], in index order; none
// when no such field came.
function bracketList(fields, name) {
  const byIndex = new Map();
  const pattern = new RegExp(`^${name}\\[(\\d+)\\]\\[([^\\]]+)\\]$`);
  for (const [key, value] of Object.entries(fields)) {
    const match = pattern.exec(key);
    if (!match) continue;
    const index = Number(match[1]);
    if (!byIndex.has(index)) byIndex.set(index, {});
    byIndex.get(index)[match[2]] = value;
  }
  if (!byIndex.size) return null;
  return [...byIndex.keys()].sort((a, b) => a - b).map((index) => byIndex.get(index));
}

// A product's units as the stock list answers them: the sent levels with their prices (by
// unit id), named as the business's unit list names them.
function unitsOf(store, levels, pricing) {
  const number = (value) => (value === undefined || value === '' ? null : Number(value));
  let base = 1;
  return levels.map((level, order) => {
    const price = pricing.find((p) => String(p.unit_id) === String(level.unit_id)) || {};
    const id = number(level.unit_id);
    const unit = store.units.find((u) => Number(u.id) === id) || {};
    const name = unit.unit_name || `Unit ${id}`;
    const short = String(unit.unit_code || name).toLowerCase();
    const conversion = number(level.conversion_qty) || 1;
    base = order === 0 ? 1 : base * conversion;
    return { unit_id: id, unit_name: name, unit_short_name: short, is_base: number(level.is_base) || 0,
      conversion_qty: conversion, base_qty: base, parent_unit_id: number(level.parent_unit_id),
      allow_sale: number(level.allow_sale), allow_purchase: number(level.allow_purchase),
      is_default_sale: number(level.is_default_sale), is_default_purchase: number(level.is_default_purchase),
      sale_price: number(price.sale_price) || 0, purchase_price: number(price.purchase_price) || 0,
      mrp: number(price.mrp) || 0, unit_order: order + 1 };
  });
}

function stockRowOf(store, fields, existing) {
  const row = existing || {
    stock_id: store.nextStockId, shop_id: BUSINESS_ID, variant_id: store.nextStockId, menu_label_id: null,
    pos_type: 'retail', brand_id: 0, category_id: '0', sub_category_id: null, stock_product_id: store.nextStockId,
    description: null, tracking_type: 'none', food_type: null, product_type: 1, imei: [], qty_on_hand: '0.000',
    barcode: null, unit_type: 'Piece', images: [], purchase_price_type: 2, sale_price_type: 1, sale_discount: '0',
    wholesale_price: null, units: [], min_wholesale_qty: null, cess_percent: 0, low_stock_alert: 0, is_low_stock: 0,
    variant_name: null, sku: null, hsn: null, product_id: store.nextStockId, label: [], batches: [], thumbnail: null,
    is_inventory_manage: 1, iskot_allow: null,
  };
  if (!existing) store.nextStockId += 1;
  const text = (name) => (fields[name] === undefined || fields[name] === '' ? undefined : String(fields[name]));
  const set = (key, value) => { if (value !== undefined) row[key] = value; };
  set('product_name', text('product_name'));
  set('description', text('description'));
  set('barcode', text('barcode'));
  set('hsn', text('hsn'));
  set('sku', text('sku'));
  set('unit_type', text('unit_type'));
  set('tracking_type', text('tracking_type'));
  set('variant_name', text('variant_name'));
  if (text('sale_price') !== undefined) { row.sale_price = money(paiseOf(text('sale_price'))); row.CustomsalePrice = row.sale_price; }
  if (text('purchase_price') !== undefined) { row.purchase_price = money(paiseOf(text('purchase_price'))); row.CustomsalepurchasePrice = row.purchase_price; }
  if (text('mrp') !== undefined) row.mrp = money(paiseOf(text('mrp')));
  const gst = text('gst_percent') !== undefined ? text('gst_percent') : text('gst');
  if (gst !== undefined) row.gst_percent = Number(gst).toFixed(2);
  const qty = text('qty_on_hand') !== undefined ? text('qty_on_hand') : text('qty');
  if (qty !== undefined && !existing) row.qty_on_hand = Number(qty).toFixed(3);
  // The product form sends its lists as bracketed fields (units[1][conversion_qty]); a
  // list as JSON text is read too.
  const units = bracketList(fields, 'units') || parseJson(fields.units || 'null', null);
  if (Array.isArray(units) && units.length) row.units = unitsOf(store, units, bracketList(fields, 'unit_pricing') || []);
  if (!row.units.length) {
    row.units = [{ mrp: Number(row.mrp || 0), is_base: 1, unit_id: 1, base_qty: 1, unit_name: row.unit_type, allow_sale: 1,
      allow_purchase: 1, conversion_qty: 1, parent_unit_id: null, sale_price: Number(row.sale_price || 0),
      purchase_price: Number(row.purchase_price || 0), is_default_sale: 1, unit_short_name: 'pcs',
      is_default_purchase: 1, unit_order: 1 }];
  }
  row.gstAmount = money(Math.round(paiseOf(row.sale_price) * Number(row.gst_percent || 0) / 100));
  row.last_updated = new Date().toISOString();
  return row;
}

module.exports = function demo(ctx) {
  if (!ctx.options.demo) return;
  const { app } = ctx;
  const store = newDemoStore(ctx.fixturesDir, new Date());
  ctx.state.demo = store;

  const formFields = async (req) => {
    const form = parseMultipart(req.get('content-type'), await readRaw(req));
    if (!form) return { ...(req.body || {}) };
    const fields = {};
    for (const part of form.parts) {
      if (part.name !== null && !part.filename) fields[part.name] = part.value;
    }
    return fields;
  };

  app.post('/api/bills/save', async (req, res) => {
    const fields = await formFields(req);
    const products = parseJson(fields.products || '[]', []);
    if (!Array.isArray(products) || !products.length) {
      res.json({ status: false, message: 'Add at least one item' });
      return;
    }
    const id = keepBill(store, fields, products, new Date());
    res.json({ status: true, message: 'Bill saved', data: id });
  });

  app.get('/api/bills/getbill/:id', (req, res) => {
    const bill = store.bills.get(String(req.params.id))
      || [...store.bills.values()].find((b) => b.order_id === String(req.params.id));
    if (!bill) {
      res.status(404).json({ status: false, message: 'Bill not found' });
      return;
    }
    res.json({ status: true, message: 'Bill fetched successfully', data: { bill } });
  });

  app.get('/api/bills', (req, res) => {
    const q = req.query;
    const types = q.bill_type ? String(q.bill_type).split(',').map((t) => Number(t.trim())) : null;
    const all = [...store.bills.values()]
      .filter((b) => (!types || types.includes(b.bill_type))
        && (q.party_id === undefined || String(b.party_id) === String(q.party_id)))
      .sort((a, b) => (b.invoice_date + b.invoice_time).localeCompare(a.invoice_date + a.invoice_time) || b.id - a.id);
    const page = pageOf(all, q, 10);
    res.json({ status: true, message: 'Bills fetched',
      data: { bills: page.rows.map(listRowOf), page: page.page, limit: page.limit, total: all.length, totalPages: page.totalPages } });
  });

  app.post('/api/bills/payment/add', (req, res) => {
    const body = req.body || {};
    const shares = Array.isArray(body.payments) ? body.payments : [];
    for (const share of shares) {
      const bill = store.bills.get(String(share.bill_id));
      if (!bill) continue;
      const amount = Math.min(paiseOf(share.amount || share.total_amount), paiseOf(bill.due_amount));
      if (amount <= 0) continue;
      const now = new Date().toISOString();
      bill.payments.push({ id: store.nextPaymentId++, reference_type: '1', party_id: bill.party_id, bussiness_id: BUSINESS_ID,
        total_amount: money(amount), payment_mode_id: Number(body.payment_mode || share.payment_mode_id) || 1,
        payment_mode: String(share.payment_mode_name || 'Cash'), payment_date: body.payment_date || now.slice(0, 10),
        utr: body.utr || null,
        remark: null, transaction_type: '1', status: '1', createdAt: now, updatedAt: now, amount: money(amount), bill_id: bill.id });
      const paid = bill.payments.reduce((sum, p) => sum + paiseOf(p.amount), 0);
      const total = paiseOf(bill.total_amount);
      bill.paid_amount = money(paid);
      bill.received_amount = money(paid);
      bill.due_amount = money(total - paid);
      bill.balance_due_amount = money(total - paid);
      bill.payment_status = paid >= total ? 'paid' : paid > 0 ? 'partial' : 'due';
    }
    res.json({ status: true, message: 'Payment added' });
  });

  app.get('/api/product/stock/list', (req, res) => {
    const q = req.query;
    const search = String(q.search || '').trim().toLowerCase();
    const rows = store.stock.filter((row) => (!search
      || row.product_name.toLowerCase().includes(search) || String(row.barcode || '').includes(search)
      || String(row.sku || '').toLowerCase().includes(search))
      && (!q.tracking_type || row.tracking_type === q.tracking_type)
      && (!q.product_id || String(row.product_id) === String(q.product_id))
      && (!q.variant_id || String(row.variant_id) === String(q.variant_id))
      && (q.low_stock === undefined || q.low_stock === '' || row.is_low_stock === 1));
    const page = pageOf(rows, q, 50);
    res.json({ status: true, message: 'Stock list',
      data: { data: page.rows, pagination: { total: rows.length, page: page.page, limit: page.limit, total_pages: page.totalPages } } });
  });

  app.get('/api/product/stock/imei-list', (req, res) => {
    const row = store.stockById.get(String(req.query.stock_id));
    res.json({ status: true, data: { data: row ? row.imei.filter((s) => s.status === 'available') : [] } });
  });

  const saveStock = async (req, res) => {
    const fields = await formFields(req);
    const id = fields.stock_id || fields.id;
    const existing = id !== undefined ? store.stockById.get(String(id)) : undefined;
    if (!existing && !String(fields.product_name || '').trim()) {
      res.json({ status: false, message: 'Product name is required' });
      return;
    }
    const row = stockRowOf(store, fields, existing);
    if (!existing) {
      store.stock.unshift(row);
      store.stockById.set(String(row.stock_id), row);
    }
    res.json({ status: true, message: 'Product saved', data: { product_name: row.product_name, stock: row } });
  };
  app.post('/api/product/add-stock', saveStock);
  app.patch('/api/product/stock/meta', saveStock);

  app.post('/api/bussiness/party/list', (req, res) => {
    const search = String((req.body || {}).search || '').trim().toLowerCase();
    const rows = store.parties.filter((p) => !search || p.party_name.toLowerCase().includes(search)
      || String(p.contact_number || '').includes(search));
    res.json({ success: true, message: 'Party list', total: rows.length, data: rows });
  });

  app.post('/api/bussiness/party/save', async (req, res) => {
    const fields = await formFields(req);
    const name = String(fields.party_name || '').trim();
    if (!name) {
      res.json({ success: false, message: 'Party name is required' });
      return;
    }
    const now = new Date().toISOString();
    let party = fields.id ? store.parties.find((p) => String(p.id) === String(fields.id)) : null;
    if (!party) {
      party = { id: store.nextPartyId++, user_id: 1, bussiness_id: BUSINESS_ID, status: 1, createdAt: now };
      store.parties.push(party);
    }
    for (const key of ['party_name', 'contact_number', 'gst_number', 'pan_number', 'address', 'state', 'city',
      'credit_limit', 'opening_balance', 'pincode', 'contact_person_name', 'birthday']) {
      if (fields[key] !== undefined) party[key] = fields[key] === '' ? null : fields[key];
    }
    party.party_name = name;
    party.party_type = Number(fields.party_type) || party.party_type || 1;
    party.updatedAt = now;
    res.json({ success: true, message: 'Party saved', data: party });
  });

  app.get('/api/pos_settings', (_req, res) => {
    res.json({ success: true, data: store.switches });
  });

  app.put('/api/pos_settings/bulk', (req, res) => {
    const permissions = (req.body && req.body.permissions) || [];
    if (!Array.isArray(permissions)) {
      res.status(400).json({ success: false, message: 'permissions must be a list' });
      return;
    }
    for (const change of permissions) {
      const kept = store.switches.find((s) => Number(s.permission_id) === Number(change.permission_id));
      if (kept && (Number(change.status) === 1 || Number(change.status) === 2)) kept.status = Number(change.status);
    }
    res.json({ success: true, message: 'Settings saved' });
  });

  app.get('/api/invoice-settings', (_req, res) => {
    const counters = {
      sale_invoice_counter: store.counters[1], sale_return_invoice_counter: String(store.counters[2]),
      purchase_invoice_counter: String(store.counters[3]), purchase_return_invoice_counter: String(store.counters[4]),
    };
    res.json({ success: true, data: { ...store.invoice, ...counters } });
  });

  app.post('/api/invoice-settings/upsert', (req, res) => {
    const body = req.body || {};
    for (const [key, value] of Object.entries(body)) {
      if (key !== 'bussiness_id' && key !== 'business_id') store.invoice[key] = value;
    }
    res.json({ success: true, message: 'Invoice settings saved' });
  });

  // Payment accounts: common.js's account store for the business, seeded from its fixture.
  app.use(['/api/payment/methods/list', '/api/payment/bank'], (req, _res, next) => {
    const scopes = ctx.state.common;
    if (scopes) {
      const key = String(req.query.bussiness_id || (req.body && req.body.bussiness_id) || BUSINESS_ID);
      if (!scopes.has(key)) scopes.set(key, { scripts: new Map(), seen: new Map() });
      const scope = scopes.get(key);
      if (!scope.accounts) {
        scope.accounts = common.newAccountStore(readJsonFixture(ctx.fixturesDir, 'common/payment_methods.json').data || []);
      }
    }
    next();
  });

  // Label printer profiles: one default at a time.
  const labelPrinter = (id) => store.labelPrinters.find((p) => String(p.id) === String(id));
  const makeDefault = (chosen) => {
    for (const profile of store.labelPrinters) profile.is_default = profile === chosen;
  };
  app.get('/api/label_printers', (req, res) => {
    const page = pageOf(store.labelPrinters, req.query, 20);
    res.json({ status: true, message: 'Label printer settings fetched',
      data: { settings: page.rows, pagination: { page: page.page, limit: page.limit, total: store.labelPrinters.length, total_pages: page.totalPages } } });
  });
  app.post('/api/label_printers', (req, res) => {
    const body = req.body || {};
    if (!String(body.name || '').trim()) {
      res.json({ status: false, message: 'Name is required' });
      return;
    }
    const now = new Date().toISOString();
    const profile = { id: store.nextLabelPrinterId++, bussiness_id: BUSINESS_ID, name: String(body.name).trim(),
      size: body.size || null, is_default: false, config: body.config || {}, createdAt: now, updatedAt: now };
    store.labelPrinters.push(profile);
    if (body.is_default || store.labelPrinters.length === 1) makeDefault(profile);
    res.json({ status: true, message: 'Saved', data: profile });
  });
  app.get('/api/label_printers/:id', (req, res) => {
    const profile = labelPrinter(req.params.id);
    if (!profile) res.status(404).json({ status: false, message: 'Label printer setting not found' });
    else res.json({ status: true, message: 'Label printer setting fetched', data: profile });
  });
  app.put('/api/label_printers/:id', (req, res) => {
    const profile = labelPrinter(req.params.id);
    if (!profile) {
      res.status(404).json({ status: false, message: 'Label printer setting not found' });
      return;
    }
    const body = req.body || {};
    for (const key of ['name', 'size', 'config']) if (body[key] !== undefined) profile[key] = body[key];
    if (body.is_default) makeDefault(profile);
    profile.updatedAt = new Date().toISOString();
    res.json({ status: true, message: 'Updated' });
  });
  app.patch('/api/label_printers/:id/default', (req, res) => {
    const profile = labelPrinter(req.params.id);
    if (!profile) {
      res.status(404).json({ status: false, message: 'Label printer setting not found' });
      return;
    }
    makeDefault(profile);
    res.json({ status: true });
  });

  app.get('/api/test/demo/state', (_req, res) => {
    res.json({ status: true, counts: { stock: store.stock.length, parties: store.parties.length, bills: store.bills.size } });
  });

  console.log(`demo mode: ${store.stock.length} items, ${store.parties.length} parties, ${store.bills.size} bills`);
};

module.exports.keepBill = keepBill;
