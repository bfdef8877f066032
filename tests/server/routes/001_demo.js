'use strict';
// The demo mode (server.js --demo, what scripts/run starts): the demo user's businesses,
// each remembering what the app saves, for the run or, given --demo-store FILE, on disk from
// one run to the next (demoDisk.js). Off by default, so the tests'
// fixtures and scripts answer as they always have; on, the routes here answer first and
// every other route still answers from its fixtures.
//
// Each business (42, 57, 63) has a store of its own, seeded by demoSeed.js, and answers under
// its own name, GST number and state; a request names its business by business_id,
// bussiness_id or shop_id, by the business's business_id or its record's id (naming none,
// the first); a business the demo user does not have is refused (404). Bills, returns, stock, settlements and payments
// follow rulebook.js, as the test routes do. Kept and answered in the shapes the app reads:
//   businesses     POST bussiness/my_bussinesses, POST bussiness/business_add (an edit)
//   bills          POST bills/save, GET bills/getbill/:id (by id or order code), GET bills
//                  (newest first: the latest day, then the bill made last), POST
//                  bills/payment/add, GET bills/pending-settlement, PUT bills/settle/:orderId,
//                  POST bills/payment/settle
//   dues           POST bussiness/party/due-list, GET bills/getledger, GET bills/payment/list,
//                  POST bills/multipayment/add
//   stock          GET product/stock/list, GET product/stock/imei-list, POST product/add-stock,
//                  PATCH product/stock/meta, GET bussiness/product/unit_list, the stock audit
//                  (settle, logs, summary)
//   parties        POST bussiness/party/list, POST bussiness/party/save
//   switches       GET pos_settings, PUT pos_settings/bulk
//   invoice setup  GET invoice-settings, POST invoice-settings/upsert
//   accounts       the payment account store of common.js, seeded from its fixture
//   label printers GET/POST label_printers, GET/PUT label_printers/:id, PATCH
//                  label_printers/:id/default (a readable design first, as the default)
//   expense book   payment/list, upsert, delete, summary, stats, category list and upsert
//   restaurant     demoRestaurant.js: floor, guests, kitchen, merge, finalize, menu labels
//   reports        demoReports.js: summaries, entries, exports
//   dashboard      GET bussiness/billing_analytics/:businessId
//   reference      POST common/statelistlist, GET common/gst_slabs
//   coins, health  GET common/get_coin_history; GET server/health for an administrator
// Every socket joins its businesses' rooms as it connects, so it hears their notices.
// options.demoNow (--demo-now) sets the clock the seed and the saves date by.
//
// Test-only endpoint: GET /api/test/demo/state  {status, counts: {stock, parties, bills}}

const fs = require('fs');
const os = require('os');
const path = require('path');
const { readRaw, parseMultipart } = require('../multipart');
const { seedDemo, gstinOf, UNITS, day, demoAccounts } = require('../demoSeed');
const rulebook = require('../rulebook');
const demoRestaurant = require('../demoRestaurant');
const demoReports = require('../demoReports');
const demoDisk = require('../demoDisk');
const common = require('./common');

const BILL_PREFIX = { 1: 'sale', 2: 'sale_return', 3: 'purchase', 4: 'purchase_return' };
const { paiseOf } = rulebook;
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

// The demo user's businesses: each answers with its own name, GST number and state, and
// each is open for billing (status 1).
const BUSINESSES = [
  { business_id: 42, bussiness_name: 'Sharma General Store', state: 'Maharashtra', city: 'Pune', code: '27', pan: 'AAACS1234A',
    address_3: 'Pune 411001', pincode: 411001 },
  { business_id: 57, bussiness_name: 'Sharma Sweets', state: 'Karnataka', city: 'Bengaluru', code: '29', pan: 'AAACS5678B',
    address_3: 'Bengaluru 560002', pincode: 560002 },
  { business_id: 63, bussiness_name: 'Sharma Bakery', state: 'Gujarat', city: 'Ahmedabad', code: '24', pan: 'AAACS9012C',
    address_3: 'Ahmedabad 380001', pincode: 380001 },
];

// The business records the business list carries, from the fixture's records of the same
// business_id.
function businessRecords(fixturesDir) {
  const records = readJsonFixture(fixturesDir, 'business_state/businesses.json').data || [];
  return BUSINESSES.map((own) => {
    const base = records.find((b) => Number(b.business_id) === own.business_id) || records[0] || {};
    return {
      ...base, business_id: own.business_id, bussiness_name: own.bussiness_name, state: own.state, city: own.city,
      address_3: own.address_3, pincode: own.pincode, gst: '1', gst_no: gstinOf(own.code, own.pan), status: 1,
      is_verified: '1', close_status: '0',
    };
  });
}

// A clock the caller may set (options.demoNow, an ISO time): it starts there and runs on.
function clockOf(options) {
  if (!options.demoNow) return () => new Date();
  const start = Date.parse(options.demoNow);
  const startedAt = Date.now();
  return () => new Date(start + (Date.now() - startedAt));
}

function newDemoStore(fixturesDir, business, offset, shared) {
  const now = shared.clock();
  const businessId = Number(business.business_id);
  const seed = seedDemo(businessId, now, offset);
  const settings = readJsonFixture(fixturesDir, 'common/pos_settings.json');
  const invoice = readJsonFixture(fixturesDir, 'invoice_settings/invoice_settings.json').data;
  invoice.bussiness_id = businessId;
  const store = {
    business,
    businessId,
    shared,
    stock: seed.stock,
    stockById: new Map(seed.stock.map((row) => [String(row.stock_id), row])),
    parties: seed.parties,
    bills: new Map(),
    held: new Map(), // bill id -> what its return lines held (rulebook.stockMoves)
    holdings: new Map(), // bill id -> its batches and serials (rulebook.holdingsOf)
    refunds: new Map(), // return id -> the payment that refunded it (refundOf)
    // The restaurant's switch 7 too: a table's bill goes to the counter.
    switches: [...settings.data, { permission_id: 7, key: 'counter_bill', name: 'Send table bills to the counter',
      description: 'A table bill asked for goes to the counter to be settled there', status: 1, default_status: 1 }],
    invoice,
    counters: { 1: 1, 2: 1, 3: 1, 4: 1 },
    // The default first: a design the app reads, so stickers show and print as designed.
    labelPrinters: [readJsonFixture(fixturesDir, 'label_printers/label_printers_designs.json').data.settings[0],
      ...(readJsonFixture(fixturesDir, 'label_printers/label_printers.json').data.settings || [])
        .map((profile) => ({ ...profile, is_default: false }))]
      .map((profile) => ({ ...profile, bussiness_id: businessId })),
    nextLabelPrinterId: 901,
    nextStockId: 8001 + offset,
    nextBatchId: 8501 + offset,
    nextPartyId: 3201 + offset,
  };
  for (const bill of seed.bills) {
    const fields = { ...bill.fields };
    const total = totalsOf(store, fields, bill.products).total;
    if (fields.received_amount === 'all') fields.received_amount = money(total);
    else if (fields.received_amount === 'half') fields.received_amount = money(Math.round(total / 2));
    fields.total_amount = money(total);
    keepBill(store, fields, bill.products, new Date(`${fields.invoice_date}T${fields.invoice_time}+05:30`));
  }
  seedOpenReturn(store);
  return store;
}

// A credit note left due: a customer owing on two bills or more brought one item of the
// latest back in the evening, so its due nets the return.
function seedOpenReturn(store) {
  const owing = new Map();
  for (const bill of store.bills.values()) {
    if (bill.bill_type !== 1 || !bill.party_id || paiseOf(bill.balance_due_amount) <= 0) continue;
    if (!owing.has(bill.party_id)) owing.set(bill.party_id, []);
    owing.get(bill.party_id).push(bill);
  }
  const plain = (item) => !item.imei_id && !item.batch_id;
  const [, bills] = [...owing].find(([, list]) => list.length >= 2 && list.some((b) => b.bill_items.some(plain))) || [];
  if (!bills) return;
  const sale = bills.filter((b) => b.bill_items.some(plain)).sort(newestFirst)[0];
  const item = sale.bill_items.find(plain);
  const products = [{ stock_id: item.stock_id, quantity: '1', product_name: item.product_name, rate: Number(item.rate),
    hsn: item.hsn_code, gst_pct: Number(item.gst_pct), unit_id: item.unit_id, imei_items: [], batch: [] }];
  const fields = { bussiness_id: String(store.businessId), bill_type: '2', is_gst: '1', status: '1',
    products: JSON.stringify(products), party_id: String(sale.party_id), ref_bill_id: String(sale.id),
    payment_mode: '1', payment_status: 'due', gst_type: 'cgst_sgst', received_amount: '0',
    invoice_date: sale.invoice_date, invoice_time: '20:30:00' };
  fields.total_amount = money(totalsOf(store, fields, products).total);
  keepBill(store, fields, products, new Date(`${fields.invoice_date}T${fields.invoice_time}+05:30`));
}

// Taxable value, tax and total of a bill's lines and charges, in paise.
function totalsOf(_store, fields, products) {
  let taxable = 0;
  let tax = 0;
  for (const line of products) {
    const figures = rulebook.lineFigures(line);
    taxable += figures.value;
    tax += figures.tax;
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

function partyOf(store, fields) {
  const id = fields.party_id;
  if (id === undefined || id === '' || id === '0') return null;
  return store.parties.find((p) => String(p.id) === String(id)) || null;
}

// A kept bill by its id or its order code.
function findBill(store, key) {
  const text = String(key);
  return store.bills.get(text) || [...store.bills.values()].find((b) => b.order_id === text) || null;
}

function moveStock(store, stockId, change) {
  const row = store.stockById.get(String(stockId));
  if (!row) return;
  row.qty_on_hand = (Math.round((Number(row.qty_on_hand) + change) * 1000) / 1000).toFixed(3);
  row.is_low_stock = Number(row.qty_on_hand) <= Number(row.low_stock_alert || 0) ? 1 : 0;
}

// A purchase names a batch the item does not have yet (no id, or a number of its own): the
// item gets the batch, and the line names it by its new id.
function takeNewBatches(store, billType, products, at) {
  if (billType !== 3) return;
  for (const line of products) {
    const row = store.stockById.get(String(line.stock_id));
    if (!row || !Array.isArray(line.batch)) continue;
    for (const share of line.batch) {
      const known = row.batches.find((b) => (share.batch_id !== '' && share.batch_id !== null && share.batch_id !== undefined
        && String(b.batch_id) === String(share.batch_id)) || (share.batch_number && b.batch_number === share.batch_number));
      if (known) {
        share.batch_id = known.batch_id;
        continue;
      }
      if (!share.batch_number) continue;
      const unit = row.units[0] || {};
      const expiry = share.expiry_date || new Date(at.getTime() + 365 * 86400000).toISOString();
      const batch = {
        mrp: Number(row.mrp || 0), batch_id: store.nextBatchId++, mfg_date: share.mfg_date || at.toISOString(), qty_sold: 0,
        is_expired: 0, sale_price: Number(row.sale_price || 0), expiry_date: expiry, batch_number: share.batch_number,
        qty_received: 0, unit_pricing: [unit], qty_remaining: 0,
        days_to_expiry: Math.round((Date.parse(expiry) - at.getTime()) / 86400000),
        purchase_price: Number(share.price || row.purchase_price || 0), is_expiring_soon: 0, received_unit_id: unit.unit_id,
      };
      row.batches.push(batch);
      share.batch_id = batch.batch_id;
    }
  }
}

// Moves batches and serials by what the bill holds now against what it held before.
function moveHoldings(store, billType, billId, products) {
  const holdings = rulebook.holdingsOf(products);
  const changes = rulebook.holdingChanges(billType, store.holdings.get(String(billId)), holdings);
  store.holdings.set(String(billId), holdings);
  for (const { stock_id: stockId, batch_id: batchId, change } of changes.batches) {
    const row = store.stockById.get(String(stockId));
    const batch = row && row.batches.find((b) => String(b.batch_id) === String(batchId));
    if (!batch) continue;
    batch.qty_remaining = Math.round((batch.qty_remaining + change) * 1000) / 1000;
    if (billType === 1 || billType === 2) batch.qty_sold = Math.max(0, Math.round((batch.qty_sold - change) * 1000) / 1000);
    if (billType === 3) batch.qty_received = Math.max(0, Math.round((batch.qty_received + change) * 1000) / 1000);
  }
  const serialOf = ({ stock_id: stockId, imei_id: imeiId }) => {
    const row = store.stockById.get(String(stockId));
    return row ? row.imei.find((s) => String(s.id) === String(imeiId)) : null;
  };
  for (const taken of changes.taken) {
    const serial = serialOf(taken);
    if (serial) Object.assign(serial, { status: 'sold', sold_in_bill_id: billId });
  }
  for (const given of changes.given) {
    const serial = serialOf(given);
    if (serial) Object.assign(serial, { status: 'available', sold_in_bill_id: null });
  }
}

// The label of a payment mode: the business's payment account of that id, by its kind.
const KIND_LABEL = { CASH: 'Cash', UPI: 'UPI', CARD: 'Card', BANK: 'Bank' };
function modeLabel(store, modeId, fallback) {
  const accounts = store.accounts ? store.accounts() : [];
  const account = accounts.find((a) => String(a.id) === String(modeId));
  const kind = account ? String(account.type || '').toUpperCase() : '';
  if (KIND_LABEL[kind]) return KIND_LABEL[kind];
  const named = String(fallback || '').toUpperCase();
  return KIND_LABEL[named] || 'Cash';
}

function paymentOf(store, bill, amountPaise, modeId, label, date, at, utr) {
  return {
    id: store.shared.nextPaymentId++, reference_type: '1', income_expense_category_id: null, attachment: null,
    party_id: bill.party_id, bussiness_id: store.businessId, total_amount: money(amountPaise),
    payment_mode_id: Number(modeId) || 1, payment_mode: modeLabel(store, modeId, label), payment_date: date,
    utr: utr || null, remark: null, transaction_type: rulebook.TAKES_OUT(bill.bill_type) ? '1' : '2', status: '1',
    createdAt: at.toISOString(), updatedAt: at.toISOString(), expense_group_id: null, paid_by_member_id: null,
    split_type: null, amount: money(amountPaise), bill_id: bill.id,
  };
}

// A bill's paid, due and status from its total and payments.
function refigure(bill) {
  const figures = rulebook.paidFigures(paiseOf(bill.total_amount), bill.payments);
  bill.paid_amount = money(figures.paid);
  bill.received_amount = money(figures.paid);
  bill.due_amount = money(figures.due);
  bill.balance_due_amount = money(figures.due);
  bill.payment_status = figures.payment_status;
  bill.need_settlement = rulebook.needSettlement(bill.party_id);
}

// Takes a payment of `askedPaise` against a bill, at most what is due; answers what it took.
function takePayment(store, bill, askedPaise, modeId, label, date, utr) {
  const amount = rulebook.paymentShare(askedPaise, paiseOf(bill.balance_due_amount));
  if (amount <= 0) return 0;
  const at = store.shared.clock();
  bill.payments.push(paymentOf(store, bill, amount, modeId, label, date || day(at), at, utr));
  refigure(bill);
  return amount;
}

// A return's refund (rulebook.js): paid out in full as it is saved, again for its new total
// when it is changed, or left due to be netted against the party's dues.
function refundOf(store, bill, fields, at) {
  const earlier = store.refunds.get(String(bill.id));
  if (earlier !== undefined) bill.payments = bill.payments.filter((p) => p.id !== earlier);
  store.refunds.delete(String(bill.id));
  refigure(bill);
  const method = rulebook.refundPaidOut(bill.bill_type, fields.payment_status);
  if (!method) return;
  const accounts = store.accounts ? store.accounts() : [];
  const account = accounts.find((a) => String(a.type || '').toLowerCase() === method);
  if (takePayment(store, bill, paiseOf(bill.total_amount), account ? account.id : null, method,
    fields.invoice_date || day(at)) > 0) {
    store.refunds.set(String(bill.id), bill.payments[bill.payments.length - 1].id);
  }
}

// Keeps a bill as the server does (rulebook.js), and answers its id.
// A kept bill's lines as the single-bill reply lists them: one row per serial unit or batch
// a line took, that unit's or batch's fields on the row itself, the app merging the rows of
// a stock and unit back into one line. Every row keeps its line's amounts: the app reads
// them from the first row of the line.
function replyRowsOf(lines) {
  const rows = [];
  for (const line of lines) {
    const { item: serials = [], inovicebatch: batches = [], ...base } = line;
    if (serials.length) {
      const each = qtyText((Number(line.qty) || 0) / serials.length);
      for (const s of serials) {
        rows.push({ ...base, qty: each, imei_id: s.imei_id, imei_number: s.imei_number, serial_number: s.serial_number,
          imei_status: s.imei_status, warranty_expiry: s.warranty_expiry });
      }
    } else if (batches.length) {
      for (const b of batches) {
        rows.push({ ...base, qty: b.batch_qty, rate: b.batch_rate, batch_id: b.batch_id, batch_number: b.batch_number,
          unit_short_name: b.unit_short_name || base.unit_short_name, mfg_date: b.mfg_date, expiry_date: b.expiry_date });
      }
    } else {
      rows.push({ ...base });
    }
  }
  return rows.map((row, i) => ({ ...row, id: i + 1 }));
}

function keepBill(store, fields, products, at, removed = []) {
  const billType = Number(fields.bill_type) || 1;
  const replaced = rulebook.replacedBill(fields, (key) => findBill(store, key));
  const id = replaced ? replaced.id : store.shared.nextBillId++;

  const { moves, held } = rulebook.stockMoves({ billType, products, removed, heldBefore: store.held.get(String(id)) });
  for (const [stockId, change] of Object.entries(moves)) moveStock(store, stockId, change);
  store.held.set(String(id), held);
  takeNewBatches(store, billType, products, at);
  moveHoldings(store, billType, id, products);

  const items = [];
  for (const line of products) {
    const row = store.stockById.get(String(line.stock_id));
    const unit = row && (row.units.find((u) => Number(u.unit_id) === Number(line.unit_id)) || row.units[0]);
    const qty = Number(line.quantity) || 0;
    const figures = rulebook.lineFigures(line);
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
      rate: money(figures.rate), gst_pct: String(Number(line.gst_pct || 0)), gst_amount: money(figures.tax),
      is_inventory_manage: 1, total_amount: money(figures.total),
      imei_id: serials.length ? serials[0].imei_id : null,
      unit_name: unit ? unit.unit_name : 'Piece', unit_short_name: unit ? unit.unit_short_name : 'pcs',
      batch_id: batches.length ? batches[0].batch_id : null,
      item: serials.map((s) => {
        const kept = row ? row.imei.find((k) => String(k.id) === String(s.imei_id)) : null;
        return { imei_id: s.imei_id, imei_number: s.imei_number, serial_number: kept ? kept.serial_number : null,
          imei_status: rulebook.TAKES_OUT(billType) ? 'sold' : 'available', warranty_expiry: kept ? kept.warranty_expiry : null };
      }),
      inovicebatch: batches.map(batchRow),
      createdAt: at.toISOString(), updatedAt: at.toISOString(),
    });
  }

  const charges = [];
  for (let i = 0; fields[`extra_charges[${i}][charge_name]`] !== undefined; i += 1) {
    const amount = paiseOf(fields[`extra_charges[${i}][amount]`]);
    const pct = Number(fields[`extra_charges[${i}][gst_pct]`] || 0);
    charges.push({ amount: money(amount), gst_pct: String(pct), gst_amount: money(Math.round(amount * pct / 100)),
      charge_name: fields[`extra_charges[${i}][charge_name]`] });
  }
  const figures = totalsOf(store, fields, products);
  // The app's total wins where it sent one: it is what the user saw.
  const total = fields.total_amount !== undefined && fields.total_amount !== '' ? paiseOf(fields.total_amount) : figures.total;
  const party = partyOf(store, fields);
  const igst = fields.gst_type === 'igst';
  const prefixKey = BILL_PREFIX[billType] || 'sale';
  const invoiceNumber = replaced ? replaced.invoice_id : store.counters[billType]++;
  const payments = replaced ? replaced.payments : [];
  const b = store.business;
  const bill = {
    id, invoice_prefix: store.invoice[`${prefixKey}_prefix`] || '', invoice_id: invoiceNumber,
    order_id: replaced ? replaced.order_id : `ORD-${id}`, bussiness_id: store.businessId,
    party_id: party ? party.id : 0, bill_type: billType, Bussiness_logo: b.bussiness_logo || '',
    ref_bill_id: fields.ref_bill_id ? Number(fields.ref_bill_id) : null, is_gst: Number(fields.is_gst || 1),
    gst_type: igst ? 'igst' : 'cgst_sgst', subtotal: money(figures.taxable), gst_amount: money(figures.tax),
    cgst: igst ? '0.00' : money(Math.floor(figures.tax / 2)), sgst: igst ? '0.00' : money(figures.tax - Math.floor(figures.tax / 2)),
    igst: igst ? money(figures.tax) : '0.00', discount_value: fields.discount_value || '0',
    discount_type: fields.discount_type || null, extra_charges: JSON.stringify(charges), total_amount: money(total),
    return_status: replaced ? replaced.return_status : null,
    invoice_date: fields.invoice_date || day(at),
    invoice_time: fields.invoice_time || new Date(at.getTime() + 330 * 60000).toISOString().slice(11, 19),
    roundoff_type: fields.roundoff_type || null, roundoff_amount: fields.roundoff_amount || '0.00',
    note: fields.note || '',
    status: fields.status || '1', createdAt: replaced ? replaced.createdAt : at.toISOString(), updatedAt: at.toISOString(),
    due_date: null, extra_data: null,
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
  refigure(bill);
  store.bills.set(String(id), bill);
  // What is received with a new bill is its first payment.
  const received = paiseOf(fields.received_amount);
  if (!replaced && received > 0) {
    takePayment(store, bill, received, fields.payment_mode, fields.payment_status, fields.invoice_date || day(at), fields.utr);
  }
  if (rulebook.IS_RETURN(billType)) refundOf(store, bill, fields, at);
  // A sale with a credit note against it is no longer offered for a return.
  if (billType === 2 && bill.ref_bill_id) {
    const sale = findBill(store, bill.ref_bill_id);
    if (sale) sale.return_status = 1;
  }
  return id;
}

// Newest first, as a user means it: the latest day first, and within a day the bill made last.
function newestFirst(a, b) {
  return b.invoice_date.localeCompare(a.invoice_date) || b.createdAt.localeCompare(a.createdAt) || b.id - a.id;
}

// A bill as the bill lists carry it.
function listRowOf(bill) {
  const last = bill.payments[bill.payments.length - 1];
  return {
    id: bill.id, invoice_id: bill.invoice_id, invoice_prefix: bill.invoice_prefix, order_id: bill.order_id,
    bussiness_id: bill.bussiness_id, bussiness_name: bill.bussiness_name,
    last_payment_mode: last ? last.payment_mode_id : null, bill_type: bill.bill_type, return_status: bill.return_status,
    ref_bill_id: bill.ref_bill_id,
    payment_status: bill.payment_status, invoice_date: bill.invoice_date, invoice_time: bill.invoice_time,
    total_amount: bill.total_amount, last_paid_amount: last ? last.amount : '0.00', paid_amount: bill.paid_amount,
    due_amount: bill.due_amount, balance_due_amount: bill.balance_due_amount, received_amount: bill.received_amount,
    status: bill.status, party_id: bill.party_id, party_name: bill.party_name, contact_number: bill.contact_number,
    gst_number: bill.gst_number, last_receipt_id: last ? last.id : null, need_settlement: bill.need_settlement,
    extra_data: bill.extra_data,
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
    const unit = Object.values(UNITS).find((u) => Number(u.unit_id) === id) || {};
    const name = unit.unit_name || `Unit ${id}`;
    const short = String(unit.unit_short_name || name).toLowerCase();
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
    stock_id: store.nextStockId, shop_id: store.businessId, variant_id: store.nextStockId, menu_label_id: null,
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
  row.last_updated = store.shared.clock().toISOString();
  return row;
}

// Every state and union territory, with its GST code.
const STATES = [
  ['Jammu and Kashmir', '01'], ['Himachal Pradesh', '02'], ['Punjab', '03'], ['Chandigarh', '04'], ['Uttarakhand', '05'],
  ['Haryana', '06'], ['Delhi', '07'], ['Rajasthan', '08'], ['Uttar Pradesh', '09'], ['Bihar', '10'], ['Sikkim', '11'],
  ['Arunachal Pradesh', '12'], ['Nagaland', '13'], ['Manipur', '14'], ['Mizoram', '15'], ['Tripura', '16'],
  ['Meghalaya', '17'], ['Assam', '18'], ['West Bengal', '19'], ['Jharkhand', '20'], ['Odisha', '21'],
  ['Chhattisgarh', '22'], ['Madhya Pradesh', '23'], ['Gujarat', '24'], ['Dadra and Nagar Haveli and Daman and Diu', '26'],
  ['Maharashtra', '27'], ['Karnataka', '29'], ['Goa', '30'], ['Lakshadweep', '31'], ['Kerala', '32'],
  ['Tamil Nadu', '33'], ['Puducherry', '34'], ['Andaman and Nicobar Islands', '35'], ['Telangana', '36'],
  ['Andhra Pradesh', '37'], ['Ladakh', '38'],
];

// Every GST slab, and the 28 % slab with the cess of aerated drinks.
const SLABS = [[0, 0], [0.25, 0], [3, 0], [5, 0], [12, 0], [18, 0], [28, 0], [28, 12]];

// A request naming a business the demo user does not have.
class UnknownBusiness extends Error {
  constructor(id) {
    super(`Business ${id} not found`);
    this.businessId = id;
  }
}

// The handler answers an UnknownBusiness, thrown or rejected, with a refusal of its own.
function guarded(handler) {
  return (req, res, next) => {
    const refuse = (err) => {
      if (!(err instanceof UnknownBusiness)) {
        next(err);
        return;
      }
      console.log(`demo: ${req.method} ${req.path} refused: ${err.message}`);
      if (!res.headersSent) res.status(404).json({ status: false, success: false, message: err.message });
    };
    try {
      const out = handler(req, res, next);
      if (out && typeof out.then === 'function') out.catch(refuse);
    } catch (err) {
      refuse(err);
    }
  };
}

// The express app, its route handlers guarded.
function guardedApp(app) {
  const verbs = new Set(['get', 'post', 'put', 'patch', 'delete', 'use']);
  return new Proxy(app, {
    get(target, prop) {
      const value = target[prop];
      if (!verbs.has(prop)) return typeof value === 'function' ? value.bind(target) : value;
      return (...args) => value.apply(target, args.map((a) => (typeof a === 'function' ? guarded(a) : a)));
    },
  });
}

module.exports = function demo(ctx) {
  if (!ctx.options.demo) return;
  const app = guardedApp(ctx.app);
  const shared = { clock: clockOf(ctx.options), nextBillId: 60001, nextPaymentId: 1 };
  const records = businessRecords(ctx.fixturesDir);
  const stores = new Map();
  records.forEach((business, index) => {
    const store = newDemoStore(ctx.fixturesDir, business, index * 20000, shared);
    // Payments are labelled by the business's own accounts (common.js keeps them).
    store.accounts = () => accountsOf(String(store.businessId));
    demoRestaurant.restaurantOf(store, shared.clock());
    stores.set(String(business.business_id), store);
  });
  // Some requests name a business by its record's id (the app's bill saves and switches do):
  // the same business, found by either key.
  const byRecordId = new Map(records.filter((b) => b.id !== undefined && !stores.has(String(b.id)))
    .map((b) => [String(b.id), stores.get(String(b.business_id))]));
  const first = stores.get(String(records[0].business_id));
  ctx.state.demo = first;
  ctx.state.demoStores = stores;

  // The day kept on disk, when the demo was given a file for it: read back over the seed,
  // and written again after every request that may change it.
  const dayFile = ctx.options.demoStore ? path.resolve(ctx.options.demoStore) : '';
  const keptDay = demoDisk.readDay(dayFile);
  if (keptDay) {
    shared.nextBillId = keptDay.shared.nextBillId;
    shared.nextPaymentId = keptDay.shared.nextPaymentId;
    for (const kept of keptDay.stores) {
      const store = stores.get(String(kept.businessId));
      if (!store) continue;
      demoDisk.restoreStore(store, kept);
      if (kept.accountStore && ctx.state.common) {
        const scope = { scripts: new Map(), seen: new Map(), accounts: common.newAccountStore(kept.accountStore.records) };
        Object.assign(scope.accounts, { nextId: kept.accountStore.nextId, nextGroup: kept.accountStore.nextGroup });
        ctx.state.common.set(String(store.businessId), scope);
      }
    }
    console.log(`demo: the day kept in ${dayFile} goes on`);
  }
  if (dayFile) {
    const day = demoDisk.keeper(dayFile, () => ({
      shared: { nextBillId: shared.nextBillId, nextPaymentId: shared.nextPaymentId },
      stores: [...stores.values()].map((store) => {
        const scope = ctx.state.common && ctx.state.common.get(String(store.businessId));
        return demoDisk.storeToJson(store, scope && scope.accounts);
      }),
    }));
    // Reads change the day too (an export becomes ready when the history is looked at).
    ctx.app.use('/api', (_req, res, next) => {
      res.on('finish', day.later);
      next();
    });
    for (const signal of ['SIGTERM', 'SIGINT']) process.on(signal, day.flush);
    ctx.server.on('close', day.flush);
    day.write();
  }

  // The store of the business a request names (business_id, bussiness_id or shop_id; by its
  // business_id or its record's id), else the first business's. A request that names only
  // businesses the demo user does not have is refused (guarded below), as the real server
  // refuses another user's business.
  const storeOf = (...sources) => {
    let named = null;
    for (const source of sources) {
      if (!source) continue;
      for (const field of ['business_id', 'bussiness_id', 'shop_id', 'businessId']) {
        const value = source[field];
        if (value === undefined || value === null || String(value).trim() === '') continue;
        const key = String(value).trim();
        if (stores.has(key)) return stores.get(key);
        if (byRecordId.has(key)) return byRecordId.get(key);
        if (named === null) named = key;
      }
    }
    if (named !== null) throw new UnknownBusiness(named);
    return first;
  };
  const everyStore = () => [...stores.values()];
  const billAnywhere = (key) => {
    for (const store of everyStore()) {
      const bill = findBill(store, key);
      if (bill) return { store, bill };
    }
    return null;
  };

  const formFields = async (req) => {
    const form = parseMultipart(req.get('content-type'), await readRaw(req));
    if (!form) return { ...(req.body || {}) };
    const fields = {};
    for (const part of form.parts) {
      if (part.name !== null && !part.filename) fields[part.name] = part.value;
    }
    return fields;
  };

  // The payment accounts of a business: common.js's account store, seeded with the demo's
  // own accounts (a business the demo does not keep, from the fixture).
  const accountsOf = (key) => {
    const scopes = ctx.state.common;
    if (!scopes) return [];
    if (!scopes.has(key)) scopes.set(key, { scripts: new Map(), seen: new Map() });
    const scope = scopes.get(key);
    if (!scope.accounts) {
      const own = stores.get(key) || byRecordId.get(key);
      scope.accounts = common.newAccountStore(own ? demoAccounts(own.businessId, own.business.bussiness_name)
        : readJsonFixture(ctx.fixturesDir, 'common/payment_methods.json').data || []);
    }
    return scope.accounts.records;
  };
  app.use(['/api/payment/methods/list', '/api/payment/bank'], (req, _res, next) => {
    accountsOf(String(req.query.bussiness_id || (req.body && req.body.bussiness_id) || first.businessId));
    next();
  });

  app.post('/api/bussiness/my_bussinesses', (_req, res) => {
    res.json({ success: true, message: 'Business list', data: everyStore().map((store) => store.business) });
  });

  // An edit of a demo business (named by its record id or its business_id) is kept; a new
  // business goes on to the fixture routes.
  app.post('/api/bussiness/business_add', async (req, res, next) => {
    const fields = await formFields(req);
    const key = String(fields.id || '').trim();
    const store = key ? (stores.get(key) || byRecordId.get(key)) : null;
    if (!store) {
      next();
      return;
    }
    const business = store.business;
    for (const name of ['bussiness_name', 'address_1', 'owner_name', 'bussiness_emails', 'gst_no']) {
      if (fields[name] !== undefined) business[name] = fields[name];
    }
    res.json({ status: true, message: 'Business saved successfully' });
  });

  app.post('/api/common/statelistlist', (_req, res) => {
    res.json({ status: true, message: 'States', results: STATES.map(([name, code], i) => ({
      id: i + 1, state_name: name, gst_code: code, country_id: 101, country_name: 'India' })) });
  });

  app.get('/api/common/gst_slabs', (_req, res) => {
    res.json({ status: true, message: 'GST slabs', results: SLABS.map(([gst, cess], i) => ({
      id: i + 1, label: cess ? `GST ${gst}% + Cess ${cess}%` : `GST ${gst}%`, tax_type: 'GST',
      gst_percent: gst.toFixed(2), cess_percent: cess.toFixed(2), total_percent: (gst + cess).toFixed(2),
      sort_order: i + 1, is_active: 1 })) });
  });

  // The units the catalogue's items are sold in, by the ids their unit entries carry.
  app.get('/api/bussiness/product/unit_list', (_req, res) => {
    const decimal = new Set(['kg', 'ltr']);
    res.json({ success: true, data: Object.values(UNITS).map((unit) => ({
      id: unit.unit_id, mapping_id: 300 + unit.unit_id, unit_name: unit.unit_name,
      unit_code: unit.unit_short_name.toUpperCase(), category: decimal.has(unit.unit_short_name) ? 'weight' : 'count',
      is_decimal: decimal.has(unit.unit_short_name) ? 1 : 0, is_system: 1, is_active: 1, is_for_service: 0,
      is_for_product: 1, createdAt: '2024-04-01T00:00:00.000Z', updatedAt: null })) });
  });

  app.post('/api/bills/save', async (req, res) => {
    const fields = await formFields(req);
    const store = storeOf(fields);
    const products = parseJson(fields.products || '[]', []);
    if (!Array.isArray(products) || !products.length) {
      res.json({ status: false, message: 'Add at least one item' });
      return;
    }
    const removed = parseJson(fields.removed_items || '[]', []);
    const id = keepBill(store, fields, products, shared.clock(), Array.isArray(removed) ? removed : []);
    res.json({ status: true, message: 'Bill saved', data: id });
  });

  app.get('/api/bills/getbill/:id', (req, res) => {
    const found = billAnywhere(req.params.id);
    if (!found) {
      res.status(404).json({ status: false, message: 'Bill not found' });
      return;
    }
    const bill = { ...found.bill, bill_items: replyRowsOf(found.bill.bill_items) };
    res.json({ status: true, message: 'Bill fetched successfully', data: { bill } });
  });

  app.get('/api/bills', (req, res) => {
    const q = req.query;
    const store = storeOf(q);
    const types = q.bill_type ? String(q.bill_type).split(',').map((t) => Number(t.trim())) : null;
    const all = [...store.bills.values()]
      .filter((b) => (!types || types.includes(b.bill_type))
        && (q.party_id === undefined || String(b.party_id) === String(q.party_id)))
      .sort(newestFirst);
    const page = pageOf(all, q, 10);
    res.json({ status: true, message: 'Bills fetched',
      data: { bills: page.rows.map(listRowOf), page: page.page, limit: page.limit, total: all.length, totalPages: page.totalPages } });
  });

  app.post('/api/bills/payment/add', (req, res) => {
    const body = req.body || {};
    const shares = Array.isArray(body.payments) ? body.payments : [];
    for (const share of shares) {
      const found = billAnywhere(share.bill_id);
      if (!found || !found.store.bills.has(String(share.bill_id))) continue;
      takePayment(found.store, found.bill, paiseOf(share.amount || share.total_amount), body.payment_mode || share.payment_mode_id,
        share.payment_mode_name, body.payment_date, body.utr);
    }
    res.json({ status: true, message: 'Payment added' });
  });

  // Bills waiting to be settled at the counter: published walk-in bills with something due.
  app.get('/api/bills/pending-settlement', (req, res) => {
    const store = storeOf(req.query);
    const all = [...store.bills.values()]
      .filter((b) => b.bill_type === 1 && b.status === '1' && b.need_settlement === 1 && paiseOf(b.balance_due_amount) > 0)
      .sort(newestFirst);
    const page = pageOf(all, req.query, 10);
    res.json({ status: true, message: 'Pending settlement bills',
      data: { bills: page.rows, page: page.page, limit: page.limit, total: all.length, totalPages: page.totalPages } });
  });

  // Settling a bill by its order code: every payment is taken, up to what is due.
  app.put('/api/bills/settle/:orderId', (req, res) => {
    const body = req.body || {};
    const store = storeOf(body);
    const bill = findBill(store, req.params.orderId);
    if (!bill) {
      res.json({ status: false, message: 'Bill not found' });
      return;
    }
    if (paiseOf(bill.balance_due_amount) <= 0) {
      res.json({ status: false, message: 'Bill already settled' });
      return;
    }
    let taken = 0;
    for (const payment of Array.isArray(body.payments) ? body.payments : []) {
      taken += takePayment(store, bill, paiseOf(payment.amount), payment.payment_mode || payment.payment_mode_id, null,
        body.payment_date, payment.utr);
    }
    res.json({ status: true, message: 'Amount settled successfully', data: { received_amount: money(taken) } });
  });

  // A walk-in bill settled from the bill list: multipart bill_id and payments[i][key].
  app.post('/api/bills/payment/settle', async (req, res) => {
    const fields = await formFields(req);
    const found = billAnywhere(fields.bill_id);
    if (!found || !found.store.bills.has(String(fields.bill_id))) {
      res.json({ status: false, message: 'Bill not found' });
      return;
    }
    for (let i = 0; fields[`payments[${i}][amount]`] !== undefined; i += 1) {
      takePayment(found.store, found.bill, paiseOf(fields[`payments[${i}][amount]`]),
        fields[`payments[${i}][payment_mode_id]`] || fields[`payments[${i}][payment_mode]`], null, fields.payment_date,
        fields[`payments[${i}][utr]`]);
    }
    res.json({ status: true, message: 'Payment settled' });
  });

  // Dues: what each party still owes (or is owed) over its published bills, its open
  // returns netted (rulebook.partyDues); the ledger reads the same figures.
  const billsByParty = (store) => {
    const byParty = new Map();
    for (const bill of store.bills.values()) {
      const key = String(bill.party_id || 0);
      if (!byParty.has(key)) byParty.set(key, []);
      byParty.get(key).push(bill);
    }
    return byParty;
  };
  app.post('/api/bussiness/party/due-list', async (req, res) => {
    const fields = await formFields(req);
    const store = storeOf(fields, req.query);
    const partiesById = new Map(store.parties.map((p) => [String(p.id), p]));
    const data = [];
    for (const [key, bills] of billsByParty(store)) {
      const dues = rulebook.partyDues(bills);
      if (dues.net === 0) continue;
      const party = partiesById.get(key);
      data.push(party
        ? { id: party.id, party_name: party.party_name, contact_number: party.contact_number, party_type: party.party_type,
          city: party.city, state: party.state, bussiness_id: store.businessId, total_due: money(dues.net),
          pending_bills_count: dues.openBills }
        : { id: 0, party_name: 'Walk In Customer', contact_number: '0', party_type: 1, city: null, state: null,
          bussiness_id: store.businessId, total_due: money(dues.net), pending_bills_count: dues.openBills });
    }
    res.json({ success: true, message: 'Due party list', total: data.length, data });
  });

  // A party's ledger, in the keys the ledger reads.
  app.get('/api/bills/getledger', (req, res) => {
    const store = storeOf(req.query);
    const dues = rulebook.partyDues([...store.bills.values()].filter((b) => String(b.party_id) === String(req.query.party_id)));
    res.json({ status: true, message: 'Ledger', data: { ledger: {
      total_sale_amount: money(dues.sale.amount), total_sale_due: money(dues.sale.due), sale_invoice_count: dues.sale.count,
      total_sale_return_amount: money(dues.saleReturn.amount), total_sale_return_due: money(dues.saleReturn.due),
      sale_return_count: dues.saleReturn.count,
      total_purchase_amount: money(dues.purchase.amount), total_purchase_due: money(dues.purchase.due),
      purchase_invoice_count: dues.purchase.count,
      total_purchase_return_amount: money(dues.purchaseReturn.amount),
      total_purchase_return_due: money(dues.purchaseReturn.due), purchase_return_count: dues.purchaseReturn.count,
      total_due_bill_count: dues.openBills,
    } } });
  });

  // A party's payments, newest first, ten a page.
  app.get('/api/bills/payment/list', (req, res) => {
    const store = storeOf(req.query);
    const payments = [...store.bills.values()]
      .filter((b) => String(b.party_id) === String(req.query.party_id))
      .flatMap((b) => b.payments.map((p) => ({ id: p.id, amount: p.amount, payment_mode: p.payment_mode,
        transaction_type: rulebook.TAKES_OUT(b.bill_type) ? 'credit' : 'debit', payment_date: p.payment_date,
        order_id: b.order_id, remark: p.remark, utr: p.utr || '', createdAt: p.createdAt })))
      .sort((a, b) => b.createdAt.localeCompare(a.createdAt) || b.id - a.id);
    const page = pageOf(payments, req.query, 10);
    res.json({ status: true, message: 'Payments', data: { payments: page.rows } });
  });

  // Dues collected against one bill, from one or more accounts.
  app.post('/api/bills/multipayment/add', (req, res) => {
    const body = req.body || {};
    const ids = Array.isArray(body.bill_id) ? body.bill_id : [body.bill_id];
    let taken = 0;
    for (const billId of ids) {
      const found = billAnywhere(billId);
      if (!found || !found.store.bills.has(String(billId))) continue;
      for (const entry of Array.isArray(body.payment) ? body.payment : []) {
        const share = takePayment(found.store, found.bill, paiseOf(entry.amount), entry.payment_mode, null, body.payment_date,
          entry.urt || entry.utr);
        if (share > 0 && body.note) found.bill.payments[found.bill.payments.length - 1].remark = String(body.note);
        taken += share;
      }
    }
    if (taken <= 0) {
      res.json({ status: false, message: 'Nothing is due on this bill' });
      return;
    }
    res.json({ status: true, message: 'Payment added' });
  });

  // The income and expense book: entries kept per business, the summary and the category
  // statistics summed from them for the period asked (a financial year runs April to March).
  const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];
  const yearSpan = (text) => {
    const start = Number(String(text || '').slice(0, 4));
    return Number.isFinite(start) && start > 0 ? [`${start}-04-01`, `${start + 1}-03-31`] : null;
  };
  const periodOf = (q) => {
    if (q.from_date || q.to_date) return [q.from_date || '0000-01-01', q.to_date || '9999-12-31'];
    return yearSpan(q.financial_year) || ['0000-01-01', '9999-12-31'];
  };
  const entriesIn = (store, [from, to]) => store.expenses.filter((e) => e.payment_date >= from && e.payment_date <= to);
  const categoryName = (store, id) => {
    const category = store.expenseCategories.find((c) => String(c.id) === String(id));
    return category ? category.name : null;
  };
  const expenseStore = (req, fields) => {
    const store = storeOf(fields || {}, req.query, req.body, { business_id: req.query.reference_id });
    if (!store.expenses) {
      store.expenseCategories = [
        ['Rent', '2'], ['Electricity', '2'], ['Salary', '2'], ['Tea and Snacks', '2'], ['Transport', '2'],
        ['Repairs', '2'], ['Scrap Sale', '1'], ['Interest', '1'],
      ].map(([name, type], i) => ({ id: 401 + i, type: '2', reference_id: store.businessId, parent_id: null, name,
        transaction_type: type }));
      store.nextCategoryId = 501;
      store.nextEntryId = 7001;
      const today = shared.clock();
      store.expenses = [[1, 403, 12000, 11, 'debit', 'Salary for the helper'], [2, 402, 1850, 21, 'debit', 'Power bill'],
        [3, 404, 240, 11, 'debit', 'Tea for the week'], [4, 407, 600, 11, 'credit', 'Cartons sold for scrap'],
        [5, 405, 450, 21, 'debit', 'Delivery van fuel']].map(([daysAgo, category, amount, mode, type, remark]) => {
        const at = new Date(today.getTime() - daysAgo * 86400000);
        return { id: store.nextEntryId++, reference_type: '2', income_expense_category_id: category, attachment: [],
          bussiness_id: store.businessId, total_amount: money(amount * 100), payment_mode_id: mode,
          payment_date: day(at), utr: null, remark, transaction_type: type, createdAt: at.toISOString() };
      });
    }
    return store;
  };
  const entryRow = (store, entry) => {
    const accounts = accountsOf(String(store.businessId));
    const account = accounts.find((a) => String(a.id) === String(entry.payment_mode_id));
    return { ...entry, payment_name: account ? account.name : null,
      category_name: categoryName(store, entry.income_expense_category_id) };
  };

  app.get('/api/payment/list', (req, res) => {
    const store = expenseStore(req);
    const all = entriesIn(store, periodOf({ financial_year: req.query.financial_year }))
      .sort((a, b) => b.payment_date.localeCompare(a.payment_date) || b.id - a.id);
    const page = pageOf(all, req.query, 100);
    res.json({ status: true, message: 'Entries', total: all.length, page: page.page, limit: page.limit,
      totalPages: page.totalPages, data: page.rows.map((e) => entryRow(store, e)) });
  });

  // Files sent with an entry are kept with the business and served below /uploads/, the
  // entry naming each by its path there (the app puts the server's address in front).
  const filesOf = async (req) => {
    const form = parseMultipart(req.get('content-type'), await readRaw(req));
    return form ? form.parts.filter((part) => part.name === 'attachment' && part.filename && part.size > 0) : [];
  };
  const keepUpload = (store, part) => {
    if (!store.uploads) store.uploads = {};
    const extension = (/\.([A-Za-z0-9]{1,5})$/.exec(part.filename) || [, 'bin'])[1].toLowerCase();
    const name = `${store.businessId}-${Object.keys(store.uploads).length + 1}.${extension}`;
    store.uploads[name] = { type: part.contentType || 'application/octet-stream', base64: part.bytes.toString('base64') };
    return `uploads/expenses/${name}`;
  };
  ctx.app.get('/uploads/expenses/:name', (req, res) => {
    const file = everyStore().map((store) => (store.uploads || {})[req.params.name]).find(Boolean);
    if (!file) {
      res.status(404).type('text/plain').send('Not found');
      return;
    }
    res.type(file.type).send(Buffer.from(file.base64, 'base64'));
  });

  app.post('/api/payment/upsert', async (req, res) => {
    const fields = await formFields(req);
    const files = await filesOf(req);
    const store = expenseStore(req, fields);
    const amount = paiseOf(fields.total_amount);
    if (amount <= 0 || !/^\d{4}-\d\d-\d\d$/.test(String(fields.payment_date || ''))) {
      res.json({ success: false, message: 'Enter an amount and a date' });
      return;
    }
    let entry = fields.id ? store.expenses.find((e) => String(e.id) === String(fields.id)) : null;
    if (!entry) {
      entry = { id: store.nextEntryId++, reference_type: '2', attachment: [], bussiness_id: store.businessId,
        createdAt: shared.clock().toISOString() };
      store.expenses.push(entry);
    }
    Object.assign(entry, {
      income_expense_category_id: Number(fields.income_expense_category_id) || null, total_amount: money(amount),
      payment_mode_id: Number(fields.payment_mode_id) || null, payment_date: fields.payment_date, utr: fields.utr || null,
      remark: fields.remark || null, transaction_type: fields.transaction_type === 'credit' ? 'credit' : 'debit',
    });
    // New files join those the entry has; an edit sends only its new ones.
    entry.attachment = [...(entry.attachment || []), ...files.map((part) => keepUpload(store, part))];
    res.json({ success: true, message: 'Entry saved', data: entryRow(store, entry) });
  });

  app.delete('/api/payment/delete/:id', (req, res) => {
    for (const store of everyStore()) {
      const at = (store.expenses || []).findIndex((e) => String(e.id) === String(req.params.id));
      if (at >= 0) {
        store.expenses.splice(at, 1);
        res.json({ status: true, message: 'Entry deleted' });
        return;
      }
    }
    res.json({ status: false, message: 'Entry not found' });
  });

  app.get('/api/payment/summary', (req, res) => {
    const store = expenseStore(req);
    const entries = entriesIn(store, periodOf(req.query));
    const sum = (list, type) => list.filter((e) => e.transaction_type === type).reduce((t, e) => t + paiseOf(e.total_amount), 0);
    const income = sum(entries, 'credit');
    const expense = sum(entries, 'debit');
    const modes = accountsOf(String(store.businessId)).map((account) => {
      const own = entries.filter((e) => String(e.payment_mode_id) === String(account.id));
      const inc = sum(own, 'credit');
      const exp = sum(own, 'debit');
      return { payment_method_id: account.id, payment_mode_name: account.name, type: account.type,
        is_default: account.is_default, amount: money(inc - exp), income: money(inc), expense: money(exp),
        net_balance: money(inc - exp), transaction_count: own.length };
    });
    const months = new Map();
    for (const entry of entries.filter((e) => e.transaction_type === 'debit').sort((a, b) => a.payment_date.localeCompare(b.payment_date))) {
      const key = entry.payment_date.slice(0, 7);
      months.set(key, (months.get(key) || 0) + paiseOf(entry.total_amount));
    }
    res.json({ status: true, message: 'Summary', data: { income: money(income), expense: money(expense),
      net_balance: money(income - expense), payment_modes: modes,
      graph: [...months].map(([key, amount]) => ({ label: MONTHS[Number(key.slice(5, 7)) - 1], amount: money(amount) })) } });
  });

  app.get('/api/payment/stats', (req, res) => {
    const store = expenseStore(req);
    const type = req.query.transaction_type === 'credit' ? 'credit' : 'debit';
    const entries = entriesIn(store, periodOf(req.query)).filter((e) => e.transaction_type === type);
    const total = entries.reduce((t, e) => t + paiseOf(e.total_amount), 0);
    const byCategory = new Map();
    for (const entry of entries) {
      const key = String(entry.income_expense_category_id || 0);
      byCategory.set(key, (byCategory.get(key) || 0) + paiseOf(entry.total_amount));
    }
    const data = [...byCategory].sort((a, b) => b[1] - a[1]).map(([id, amount]) => ({
      category_id: Number(id), category_name: categoryName(store, id), amount: money(amount),
      percentage: total ? Math.round(amount * 10000 / total) / 100 : 0 }));
    res.json({ status: true, message: 'Stats', data });
  });

  app.get('/api/payment/category/list', (req, res) => {
    const store = expenseStore(req);
    res.json({ status: true, message: 'Categories', data: store.expenseCategories });
  });

  app.post('/api/payment/category/upsert', (req, res) => {
    const body = req.body || {};
    const store = expenseStore(req, { business_id: body.reference_id });
    const name = String(body.name || '').trim();
    if (!name) {
      res.json({ success: false, message: 'Category name is required' });
      return;
    }
    let category = body.id !== undefined ? store.expenseCategories.find((c) => String(c.id) === String(body.id)) : null;
    if (!category) {
      category = { id: store.nextCategoryId++, type: '2', reference_id: store.businessId, parent_id: null };
      store.expenseCategories.push(category);
    }
    Object.assign(category, { name, transaction_type: String(body.transaction_type || '2') });
    res.json({ success: true, message: 'Category saved', data: category });
  });

  // The administrator's server health, in the shape the health page reads, with this
  // machine's own figures: they move from one look to the next.
  app.get('/api/server/health', (req, res, next) => {
    const authorization = req.get('authorization') || '';
    const token = authorization.startsWith('Bearer ') ? authorization.slice(7) : '';
    if (!ctx.state.isAdministrator || !ctx.state.isAdministrator(token)) {
      next();
      return;
    }
    const cpus = os.cpus();
    const times = cpus.reduce((t, c) => ({ user: t.user + c.times.user, sys: t.sys + c.times.sys, idle: t.idle + c.times.idle,
      all: t.all + Object.values(c.times).reduce((a, b) => a + b, 0) }), { user: 0, sys: 0, idle: 0, all: 0 });
    const pct = (part, whole) => (whole ? Math.round(part * 10000 / whole) / 100 : 0);
    const load = Math.min(100, Math.round(os.loadavg()[0] * 10000 / Math.max(1, cpus.length)) / 100);
    const totalMb = Math.round(os.totalmem() / 1048576);
    const usedMb = Math.round((os.totalmem() - os.freemem()) / 1048576);
    const memoryPercent = pct(usedMb, totalMb);
    const score = Math.max(0, Math.round((100 - 0.5 * load - 0.4 * memoryPercent) * 10) / 10);
    const uptime = os.uptime();
    res.json({
      status: 'OK',
      cpu: { usage: { total_percent: load, user: pct(times.user, times.all), system: pct(times.sys, times.all),
        idle: pct(times.idle, times.all) }, model: cpus.length ? cpus[0].model.trim() : 'CPU', cores: cpus.length,
      physicalCores: cpus.length, speed_ghz: cpus.length ? Math.round(cpus[0].speed / 100) / 10 : 0,
      per_core: cpus.map((c, i) => ({ core: i, load: pct(Object.values(c.times).reduce((a, b) => a + b, 0) - c.times.idle,
        Object.values(c.times).reduce((a, b) => a + b, 0)) })) },
      memory: { usage_percent: memoryPercent, total_mb: totalMb, used_mb: usedMb, layout: [] },
      swap: { usage_percent: 0, total_mb: 0, used_mb: 0, free_mb: 0 },
      availability: { health_score: score, status: score >= 80 ? 'GOOD' : score >= 50 ? 'FAIR' : 'POOR' },
      os: { uptime_days: Math.floor(uptime / 86400), boot_time: new Date(Date.now() - uptime * 1000).toISOString(),
        distro: os.type(), release: os.release(), codename: '', kernel: os.release(), arch: os.arch() },
      system: { hostname: os.hostname(), model: 'Demo server', ip_address: '127.0.0.1' },
      processes: { total: 1, running: 1, sleeping: 0, blocked: 0,
        top_cpu: [{ pid: process.pid, name: 'node', user: process.env.USER || 'app', cpu: load,
          mem: pct(process.memoryUsage().rss / 1048576, totalMb), state: 'R' }] },
      services: [{ name: 'tandiro-demo', running: true, enabled: true, pid: process.pid,
        cpu: load, mem: pct(process.memoryUsage().rss / 1048576, totalMb) }],
      network_interfaces: Object.entries(os.networkInterfaces()).map(([name, addresses]) => ({ name, operstate: 'up',
        ip4: (addresses.find((a) => a.family === 'IPv4') || {}).address || '', mac: (addresses[0] || {}).mac || '' })),
      checked_at: new Date().toISOString(),
    });
  });

  // The demo user's reward coins: referral bonuses come in (type 1, shown "+50 Credit" on the
  // share-and-earn page), a redemption goes out (type 2, a debit), newest first, each with the
  // balance it left; refer_coin_Balance is what one referral earns.
  const REFERRAL_COINS = 50;
  app.get('/api/common/get_coin_history', (_req, res) => {
    const start = shared.clock().getTime();
    const moves = [[20, 1, REFERRAL_COINS, 'Referral bonus: Suresh joined Tandiro', '9800000101'],
      [12, 1, REFERRAL_COINS, 'Referral bonus: Meena joined Tandiro', '9800000102'],
      [5, 2, 30, 'Redeemed for subscription discount', null],
      [2, 1, REFERRAL_COINS, 'Referral bonus: Anita joined Tandiro', '9800000103']];
    let balance = 0;
    const rows = moves.map(([daysAgo, type, amount, description, mobile], i) => {
      const credit = type === 1;
      balance += credit ? amount : -amount;
      const at = new Date(start - daysAgo * 86400000).toISOString();
      return { id: 901 + i, user_id: 1, amount, reference_id: `${credit ? 'REF' : 'RDM'}-${1101 + i}`, balance_after: balance,
        description, meta: credit ? { referrer_id: 1, referred_user_id: 101 + i } : null, created_at: at, updated_at: at,
        type, source: credit ? 1 : 3, status: 1, mobile_no: mobile, profile_photo: null };
    }).reverse();
    res.json({ status: true, message: 'Coin history fetched', coin_balance: balance, refer_coin_Balance: REFERRAL_COINS,
      results: rows, pagination: { page: 1, limit: 10, total: rows.length, total_pages: 1 } });
  });

  demoRestaurant.routes(app, { storeOf, keepBill, findBill, clock: shared.clock, formFields });
  demoReports.routes(app, { storeOf, clock: shared.clock, formFields, today: () => day(shared.clock()) });

  // Every socket of the demo user hears its businesses' notices from the moment it connects,
  // not only once it has sent one itself.
  ctx.io.on('connection', (socket) => {
    for (const store of everyStore()) socket.join(`business:${store.businessId}`);
  });

  // The stock audit: a count settled sets the item's stock to what was counted and is logged;
  // the tiles count the catalogue by what its latest count found.
  const REASONS = { 1: 'Damaged', 2: 'Counting error', 3: 'Expired', 4: 'Theft or loss' };
  const auditLogs = (store) => {
    if (!store.auditLogs) {
      store.auditLogs = [];
      store.nextAuditId = 901;
    }
    return store.auditLogs;
  };
  app.post('/api/product/stock-audit/settle', async (req, res) => {
    const fields = await formFields(req);
    const store = storeOf(fields, req.query);
    const row = store.stockById.get(String(fields.stock_id));
    const actual = Number(fields.actual_qty);
    if (!row || !Number.isFinite(actual) || actual < 0) {
      res.json({ success: false, message: row ? 'Enter the counted quantity' : 'Item not found' });
      return;
    }
    const logs = auditLogs(store);
    const system = Number(row.qty_on_hand);
    const at = shared.clock().toISOString();
    logs.unshift({ id: store.nextAuditId++, shop_id: store.businessId, stock_id: row.stock_id,
      stock_name: `${row.product_name}${row.variant_name ? ` ${row.variant_name}` : ''}`, reason_id: Number(fields.reason_id) || null,
      system_qty: system.toFixed(3), actual_qty: actual.toFixed(3), difference_qty: (actual - system).toFixed(3),
      adjustment_reason: REASONS[Number(fields.reason_id)] || null, note: fields.note || null, settled_by: 1,
      createdAt: at, updatedAt: at });
    moveStock(store, row.stock_id, actual - system);
    res.json({ success: true, message: 'Stock settled' });
  });
  app.get('/api/product/stock-audit/logs', (req, res) => {
    const store = storeOf(req.query);
    const search = String(req.query.search || '').trim().toLowerCase();
    const rows = auditLogs(store).filter((l) => !search || l.stock_name.toLowerCase().includes(search));
    const page = pageOf(rows, req.query, 20);
    res.json({ success: true, message: 'Logs fetched', data: { data: page.rows, total: rows.length, currentPage: page.page,
      perPage: page.limit, totalPages: page.totalPages } });
  });
  app.get('/api/product/stock-audit/summary', (req, res) => {
    const store = storeOf(req.query);
    const latest = new Map();
    for (const log of [...auditLogs(store)].reverse()) latest.set(String(log.stock_id), Number(log.difference_qty));
    const counted = [...latest.values()];
    const items = store.stock.filter((r) => r.is_inventory_manage !== 0).length;
    const surplus = counted.filter((d) => d > 0).length;
    const shortage = counted.filter((d) => d < 0).length;
    res.json({ success: true, message: 'Summary fetched', data: { total_items: items, surplus, shortage,
      equal: items - surplus - shortage } });
  });

  // The dashboard's figures from the business's own bills and stock: this month's sales,
  // what suppliers are owed, repeat customers, the last week day by day, low stock, dues.
  app.get('/api/bussiness/billing_analytics/:businessId', (req, res) => {
    const store = storeOf({ business_id: req.params.businessId }, req.query);
    const today = day(shared.clock());
    const published = [...store.bills.values()].filter((b) => b.status === '1');
    const sales = published.filter((b) => b.bill_type === 1);
    const month = sales.filter((b) => b.invoice_date.slice(0, 7) === today.slice(0, 7));
    const rupeesOf = (list, key) => list.reduce((t, b) => t + paiseOf(b[key]), 0) / 100;
    const customers = new Map();
    for (const bill of sales.filter((b) => b.party_id)) customers.set(bill.party_id, (customers.get(bill.party_id) || 0) + 1);
    const repeat = [...customers.values()].filter((n) => n > 1).length;
    const graph = [];
    for (let back = 6; back >= 0; back -= 1) {
      const date = day(new Date(Date.parse(`${today}T12:00:00+05:30`) - back * 86400000));
      const ofDay = sales.filter((b) => b.invoice_date === date);
      const received = published.flatMap((b) => (rulebook.TAKES_OUT(b.bill_type) && b.bill_type === 1 ? b.payments : []))
        .filter((p) => p.payment_date === date).reduce((t, p) => t + paiseOf(p.amount), 0);
      graph.push({ date, new_udhaar: rupeesOf(ofDay, 'balance_due_amount'), cash_received: received / 100 });
    }
    const daysSince = (date) => Math.max(0, Math.round((Date.parse(`${today}T00:00:00Z`) - Date.parse(`${date}T00:00:00Z`)) / 86400000));
    res.json({ success: true, message: 'Dashboard fetched successfully', data: {
      monthly_ledger: { total_invoices: month.length, total_sale: rupeesOf(month, 'total_amount'),
        total_pending_amount: rupeesOf(month, 'balance_due_amount') },
      total_products: store.stock.length,
      total_borrow: rupeesOf(published.filter((b) => b.bill_type === 3), 'balance_due_amount'),
      customer_retention: { repeat_customers_percent: customers.size ? Math.round(repeat * 10000 / customers.size) / 100 : 0,
        repeat_count: repeat, total_unique_customers: customers.size },
      graph, service_log: [],
      low_stock_alerts: store.stock.filter((r) => r.is_low_stock === 1 && r.is_inventory_manage !== 0).slice(0, 10)
        .map((r) => ({ stock_id: r.stock_id, qty_on_hand: Number(r.qty_on_hand), low_stock_alert: r.low_stock_alert,
          product_name: r.product_name, variant_name: r.variant_name })),
      pending_list: sales.filter((b) => paiseOf(b.balance_due_amount) > 0)
        .sort((a, b) => a.invoice_date.localeCompare(b.invoice_date) || a.id - b.id).slice(0, 10)
        .map((b) => ({ bill_id: b.id, invoice_date: b.invoice_date, total_amount: Number(b.total_amount),
          due_amount: Number(b.balance_due_amount), payment_status: b.payment_status, days_pending: daysSince(b.invoice_date),
          name: b.party_name || 'Walk In Customer', mobile: b.contact_number })),
    } });
  });

  app.get('/api/product/stock/list', (req, res) => {
    const q = req.query;
    const store = storeOf(q);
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
    const row = everyStore().map((store) => store.stockById.get(String(req.query.stock_id))).find(Boolean);
    res.json({ status: true, data: { data: row ? row.imei.filter((s) => s.status === 'available') : [] } });
  });

  const saveStock = async (req, res) => {
    const fields = await formFields(req);
    const id = fields.stock_id || fields.id;
    const named = id !== undefined ? everyStore().find((s) => s.stockById.has(String(id))) : undefined;
    const store = named || storeOf(fields, req.query);
    const existing = named ? store.stockById.get(String(id)) : undefined;
    if (!existing && !String(fields.product_name || '').trim()) {
      res.json({ status: false, message: 'Product name is required' });
      return;
    }
    const row = stockRowOf(store, fields, existing);
    if (!existing) {
      store.stock.unshift(row);
      store.stockById.set(String(row.stock_id), row);
    }
    // The batch form's batches are kept, so that the purchase that takes them finds them.
    const sent = Array.isArray(fields.batches) ? fields.batches : parseJson(fields.batches || 'null', null);
    if (Array.isArray(sent)) rulebook.keepBatches(row, sent, () => store.nextBatchId++, store.shared.clock());
    res.json({ status: true, message: 'Product saved', data: { product_name: row.product_name, stock: row } });
  };
  app.post('/api/product/add-stock', saveStock);
  app.patch('/api/product/stock/meta', saveStock);

  app.post('/api/bussiness/party/list', async (req, res) => {
    const fields = await formFields(req);
    const store = storeOf(fields, req.query);
    const search = String(fields.search || '').trim().toLowerCase();
    const rows = store.parties.filter((p) => !search || p.party_name.toLowerCase().includes(search)
      || String(p.contact_number || '').includes(search));
    res.json({ success: true, message: 'Party list', total: rows.length, data: rows });
  });

  app.post('/api/bussiness/party/save', async (req, res) => {
    const fields = await formFields(req);
    const store = storeOf(fields, req.query);
    const name = String(fields.party_name || '').trim();
    if (!name) {
      res.json({ success: false, message: 'Party name is required' });
      return;
    }
    const now = shared.clock().toISOString();
    let party = fields.id ? store.parties.find((p) => String(p.id) === String(fields.id)) : null;
    if (!party) {
      party = { id: store.nextPartyId++, user_id: 1, bussiness_id: store.businessId, status: 1, createdAt: now };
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

  app.get('/api/pos_settings', (req, res) => {
    res.json({ success: true, data: storeOf(req.query).switches });
  });

  app.put('/api/pos_settings/bulk', (req, res) => {
    const permissions = (req.body && req.body.permissions) || [];
    if (!Array.isArray(permissions)) {
      res.status(400).json({ success: false, message: 'permissions must be a list' });
      return;
    }
    const store = storeOf(req.body);
    for (const change of permissions) {
      const kept = store.switches.find((s) => Number(s.permission_id) === Number(change.permission_id));
      if (kept && (Number(change.status) === 1 || Number(change.status) === 2)) kept.status = Number(change.status);
    }
    res.json({ success: true, message: 'Settings saved' });
  });

  app.get('/api/invoice-settings', (req, res) => {
    const store = storeOf(req.query);
    const counters = {
      sale_invoice_counter: store.counters[1], sale_return_invoice_counter: String(store.counters[2]),
      purchase_invoice_counter: String(store.counters[3]), purchase_return_invoice_counter: String(store.counters[4]),
    };
    res.json({ success: true, data: { ...store.invoice, ...counters } });
  });

  app.post('/api/invoice-settings/upsert', (req, res) => {
    const body = req.body || {};
    const store = storeOf(body);
    for (const [key, value] of Object.entries(body)) {
      if (key !== 'bussiness_id' && key !== 'business_id') store.invoice[key] = value;
    }
    res.json({ success: true, message: 'Invoice settings saved' });
  });

  // Label printer profiles: one default at a time.
  const labelPrinter = (store, id) => store.labelPrinters.find((p) => String(p.id) === String(id));
  const makeDefault = (store, chosen) => {
    for (const profile of store.labelPrinters) profile.is_default = profile === chosen;
  };
  app.get('/api/label_printers', (req, res) => {
    const store = storeOf(req.query);
    const page = pageOf(store.labelPrinters, req.query, 20);
    res.json({ status: true, message: 'Label printer settings fetched',
      data: { settings: page.rows, pagination: { page: page.page, limit: page.limit, total: store.labelPrinters.length, total_pages: page.totalPages } } });
  });
  app.post('/api/label_printers', (req, res) => {
    const body = req.body || {};
    const store = storeOf(body, req.query);
    if (!String(body.name || '').trim()) {
      res.json({ status: false, message: 'Name is required' });
      return;
    }
    const now = shared.clock().toISOString();
    const profile = { id: store.nextLabelPrinterId++, bussiness_id: store.businessId, name: String(body.name).trim(),
      size: body.size || null, is_default: false, config: body.config || {}, createdAt: now, updatedAt: now };
    store.labelPrinters.push(profile);
    if (body.is_default || store.labelPrinters.length === 1) makeDefault(store, profile);
    res.json({ status: true, message: 'Saved', data: profile });
  });
  app.get('/api/label_printers/:id', (req, res) => {
    const profile = labelPrinter(storeOf(req.query), req.params.id);
    if (!profile) res.status(404).json({ status: false, message: 'Label printer setting not found' });
    else res.json({ status: true, message: 'Label printer setting fetched', data: profile });
  });
  app.put('/api/label_printers/:id', (req, res) => {
    const store = storeOf(req.body, req.query);
    const profile = labelPrinter(store, req.params.id);
    if (!profile) {
      res.status(404).json({ status: false, message: 'Label printer setting not found' });
      return;
    }
    const body = req.body || {};
    for (const key of ['name', 'size', 'config']) if (body[key] !== undefined) profile[key] = body[key];
    if (body.is_default) makeDefault(store, profile);
    profile.updatedAt = shared.clock().toISOString();
    res.json({ status: true, message: 'Updated' });
  });
  app.patch('/api/label_printers/:id/default', (req, res) => {
    const store = storeOf(req.body, req.query);
    const profile = labelPrinter(store, req.params.id);
    if (!profile) {
      res.status(404).json({ status: false, message: 'Label printer setting not found' });
      return;
    }
    makeDefault(store, profile);
    res.json({ status: true });
  });

  app.get('/api/test/demo/state', (req, res) => {
    const store = storeOf(req.query);
    res.json({ status: true, counts: { stock: store.stock.length, parties: store.parties.length, bills: store.bills.size } });
  });

  console.log(`demo mode: ${stores.size} businesses; ${first.stock.length} items, ${first.parties.length} parties, ${first.bills.size} bills`);
};
