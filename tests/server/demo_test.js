'use strict';
// The demo mode remembers what the app saves: a bill comes back whole, stock moves with it by
// the rulebook the test routes keep too, a switch stays as it was set, each business answers
// as itself. Without --demo the same routes answer their fixtures.
// Usage: node --test demo_test.js (or node demo_test.js)

const assert = require('assert/strict');
const fs = require('fs');
const path = require('path');
const { describe, test, before, after } = require('node:test');
const { createServer } = require('./server');

const OPTIONS = { host: '127.0.0.1', port: 0, pingInterval: 25000, pingTimeout: 20000 };
// The hour after midnight UTC: the shop's (India's) morning of the 17th.
const NOW = '2026-12-17T00:30:00.000Z';
const TODAY = '2026-12-17';

function listen(options) {
  const ctx = createServer(options);
  return new Promise((resolve) => {
    ctx.server.listen(0, '127.0.0.1', () => resolve({ ctx, origin: `http://127.0.0.1:${ctx.server.address().port}` }));
  });
}

function stop({ ctx }) {
  ctx.io.close();
  ctx.server.close();
}

async function call(origin, method, route, body, form, token = 'demo-token') {
  const init = { method, headers: { authorization: `Bearer ${token}` } };
  if (form) {
    const data = new FormData();
    for (const [name, value] of Object.entries(form)) data.append(name, value);
    init.body = data;
  } else if (body !== undefined) {
    init.headers['content-type'] = 'application/json';
    init.body = JSON.stringify(body);
  }
  const res = await fetch(`${origin}/api/${route}`, init);
  return { status: res.status, text: await res.text() };
}
const json = async (...args) => JSON.parse((await call(...args)).text);
const save = async (origin, fields, token) => json(origin, 'POST', 'bills/save', undefined, fields, token);
const getBill = async (origin, id) => (await json(origin, 'GET', `bills/getbill/${id}`)).data.bill;

const demoServer = () => listen({ ...OPTIONS, demo: true, demoNow: NOW });

test('demoRemembers', async () => {
  const server = await demoServer();
  const { ctx, origin } = server;
  try {
    const store = ctx.state.demo;
    // The seed: a catalogue over every slab with batch and serial items, parties, a week of bills.
    assert.ok(store.stock.length >= 200, `catalogue of ${store.stock.length}`);
    assert.deepEqual([...new Set(store.stock.map((r) => Number(r.gst_percent)))].sort((a, b) => a - b), [0, 5, 12, 18, 28]);
    assert.ok(store.stock.some((r) => r.tracking_type === 'batch' && r.batches.length));
    assert.ok(store.stock.some((r) => r.tracking_type === 'imei_serial' && r.imei.length));
    const days = [...new Set([...store.bills.values()].map((b) => b.invoice_date))].sort();
    // The week before the shop's today, by the clock the server was given.
    assert.deepEqual(days, ['2026-12-10', '2026-12-11', '2026-12-12', '2026-12-13', '2026-12-14', '2026-12-15', '2026-12-16']);

    const batchRow = store.stock.find((r) => r.tracking_type === 'batch');
    const serialRow = store.stock.find((r) => r.tracking_type === 'imei_serial' && r.imei.some((s) => s.status === 'available'));
    const serial = serialRow.imei.find((s) => s.status === 'available');
    const batch = batchRow.batches[0];
    const onHand = Number(batchRow.qty_on_hand);
    const left = batch.qty_remaining;
    const party = store.parties[0];
    const products = [
      { stock_id: batchRow.stock_id, quantity: '2', product_name: batchRow.product_name, rate: 100, hsn: '1512', gst_pct: 5,
        stock_reduce_qty: 2, imei_items: [], batch: [{ batch_id: batch.batch_id, batch_number: batch.batch_number, qty: 2, unit: 'ltr', base_qty: 2, price: 100 }] },
      { stock_id: serialRow.stock_id, quantity: '1', product_name: serialRow.product_name, rate: 1000, hsn: '8517', gst_pct: 18,
        stock_reduce_qty: 1, imei_items: [{ imei_id: serial.id, imei_number: serial.imei_number }], batch: [] },
    ];
    const saved = await save(origin, {
      bussiness_id: '42', bill_type: '1', is_gst: '1', status: '1', products: JSON.stringify(products),
      party_id: String(party.id), payment_mode: '1', payment_status: 'cash', gst_type: 'cgst_sgst',
      discount_value: '0', discount_type: 'flat', received_amount: '500.00', total_amount: '1390.00',
      invoice_date: TODAY, invoice_time: '06:00:00',
    });
    assert.equal(saved.status, true);

    const bill = await getBill(origin, saved.data);
    assert.equal(bill.id, saved.data);
    assert.equal(bill.status, '1');
    assert.equal(bill.invoice_prefix, 'INV-');
    assert.ok(Number.isInteger(bill.invoice_id) && bill.invoice_id > 0);
    assert.equal(bill.invoice_date, TODAY);
    assert.equal(bill.invoice_time, '06:00:00');
    assert.equal(bill.party_name, party.party_name);
    assert.equal(bill.contact_number, party.contact_number);
    // 2 x 100 at 5 % and 1 x 1000 at 18 %: 1200 taxable, 190 tax.
    assert.equal(bill.subtotal, '1200.00');
    assert.equal(bill.gst_amount, '190.00');
    assert.equal(bill.total_amount, '1390.00');
    assert.equal(bill.received_amount, '500.00');
    assert.equal(bill.balance_due_amount, '890.00');
    assert.equal(bill.payment_status, 'partial');
    // A party's bill is paid through its dues.
    assert.equal(bill.need_settlement, 2);
    assert.equal(bill.payments.length, 1);
    assert.equal(bill.payments[0].amount, '500.00');
    assert.equal(bill.bill_items.length, 2);
    assert.deepEqual(bill.bill_items.map((i) => [i.qty, i.rate, i.total_amount]), [['2', '100.00', '210.00'], ['1', '1000.00', '1180.00']]);
    // One row per batch and per serial unit, their own fields on the row.
    assert.deepEqual(bill.bill_items.map((i) => [i.batch_id ?? null, i.batch_number ?? null, i.imei_id ?? null, i.imei_number ?? null, 'item' in i]),
      [[batch.batch_id, batch.batch_number, null, null, false], [null, null, serial.id, serial.imei_number, false]]);

    // The bill is listed first, and its stock moved.
    const list = await json(origin, 'GET', 'bills?business_id=42&page=1&limit=5');
    assert.equal(list.data.bills[0].id, saved.data);
    // A bill without a return carries no return status, so a sale return may take it.
    assert.equal(list.data.bills[0].return_status, null);
    assert.equal(Number(batchRow.qty_on_hand), onHand - 2);
    assert.equal(batch.qty_remaining, left - 2);
    assert.equal(serial.status, 'sold');

    // Saved again under its id, as the editor sends a change (what each line moves against
    // what the bill held): it replaces the bill, and the stock moves by the change only.
    products[0].quantity = '1';
    products[0].stock_reduce_qty = -1;
    products[0].batch[0].qty = 1;
    products[0].batch[0].base_qty = 1;
    products[1].stock_reduce_qty = 0;
    const again = await save(origin, {
      id: String(saved.data), bussiness_id: '42', bill_type: '1', status: '1', products: JSON.stringify(products),
      party_id: String(party.id), total_amount: '1285.00', received_amount: '0', invoice_date: TODAY, invoice_time: '06:00:00',
    });
    assert.equal(again.data, saved.data);
    assert.equal(Number(batchRow.qty_on_hand), onHand - 1);
    assert.equal(batch.qty_remaining, left - 1);
    assert.equal(serial.status, 'sold');
    const edited = await getBill(origin, saved.data);
    assert.equal(edited.invoice_id, bill.invoice_id);
    assert.equal(edited.total_amount, '1285.00');

    // A payment against the bill is kept on it; one above what is due takes only the due.
    assert.equal((await json(origin, 'POST', 'bills/payment/add', { payment_mode: '21', payment_date: '2026-12-17', utr: '', note: '',
      payments: [{ bill_id: saved.data, amount: 285 }] })).status, true);
    const paid = await getBill(origin, saved.data);
    assert.deepEqual([paid.received_amount, paid.balance_due_amount, paid.payment_status], ['785.00', '500.00', 'partial']);
    assert.equal(paid.payments[paid.payments.length - 1].payment_date, '2026-12-17');
    // Mode 21 is the business's UPI account.
    assert.equal(paid.payments[paid.payments.length - 1].payment_mode, 'UPI');
    await json(origin, 'POST', 'bills/payment/add', { payment_mode: '11', payment_date: '2026-12-17', payments: [{ bill_id: saved.data, amount: 900 }] });
    const settled = await getBill(origin, saved.data);
    assert.deepEqual([settled.received_amount, settled.balance_due_amount, settled.payment_status], ['1285.00', '0.00', 'paid']);

    // Each kind of bill is numbered with its own prefix; a purchase and a sale return bring
    // stock in.
    const kinds = [];
    for (const billType of ['2', '3', '4']) {
      const kept = await save(origin, {
        bussiness_id: '42', bill_type: billType, status: '1', party_id: String(party.id),
        products: JSON.stringify([{ stock_id: batchRow.stock_id, quantity: '1', rate: 100, gst_pct: 5, batch: [] }]),
      });
      kinds.push((await getBill(origin, kept.data)).invoice_prefix);
    }
    assert.deepEqual(kinds, ['SR-', 'PUR-', 'PR-']);
    assert.equal(Number(batchRow.qty_on_hand), onHand - 1 + 1 + 1 - 1);
    assert.ok([...store.bills.values()].some((b) => b.bill_type === 3 && b.party_id), 'seeded purchases');

    // A switch stays as it was set.
    const before = (await json(origin, 'GET', 'pos_settings?business_id=42')).data;
    const autoPrint = before.find((s) => s.key === 'auto_print');
    const changed = await json(origin, 'PUT', 'pos_settings/bulk', { business_id: 42, permissions: [{ permission_id: autoPrint.permission_id, status: 1 }] });
    assert.equal(changed.success, true);
    const after = (await json(origin, 'GET', 'pos_settings?business_id=42')).data;
    assert.equal(after.find((s) => s.key === 'auto_print').status, 1);

    // A label printer profile made the default stays so.
    const profiles = (await json(origin, 'GET', 'label_printers?business_id=42&page=1&limit=20')).data.settings;
    const other = profiles.find((p) => !p.is_default);
    assert.equal((await json(origin, 'PATCH', `label_printers/${other.id}/default`, {})).status, true);
    const after2 = (await json(origin, 'GET', 'label_printers?business_id=42&page=1&limit=20')).data.settings;
    assert.deepEqual(after2.filter((p) => p.is_default).map((p) => p.id), [other.id]);

    // A product added is in the stock list.
    const product = await json(origin, 'POST', 'product/add-stock', undefined, { product_name: 'Demo Jaggery', sale_price: '80', purchase_price: '60', gst_percent: '0', qty_on_hand: '12' });
    assert.equal(product.status, true);
    const found = await json(origin, 'GET', 'product/stock/list?shop_id=42&search=jaggery&page=1&limit=50');
    assert.deepEqual(found.data.data.map((r) => r.product_name), ['Demo Jaggery']);
  } finally {
    stop(server);
  }
});

test('the newest bill is the one made last on the latest day', async () => {
  const server = await demoServer();
  try {
    const { origin } = server;
    const products = JSON.stringify([{ stock_id: 5008, quantity: '1', rate: 50, gst_pct: 0, stock_reduce_qty: 1 }]);
    const today = await save(origin, { bussiness_id: '42', bill_type: '1', products, invoice_date: TODAY, invoice_time: '06:00:00' });
    // Made later, but for yesterday evening: listed among yesterday's bills.
    const backdated = await save(origin, { bussiness_id: '42', bill_type: '1', products, invoice_date: '2026-12-16', invoice_time: '23:00:00' });
    const later = await save(origin, { bussiness_id: '42', bill_type: '1', products, invoice_date: TODAY, invoice_time: '06:00:00' });
    const ids = (await json(origin, 'GET', 'bills?business_id=42&page=1&limit=3')).data.bills.map((b) => b.id);
    assert.deepEqual(ids, [later.data, today.data, backdated.data]);
  } finally {
    stop(server);
  }
});

// The rulebook's stock and return cases, one bill's life, against the demo and against the
// test routes' stock ledger: A and B plain items, C an item sold by batch.
describe('stock follows the rulebook', () => {
  const line = (stockId, quantity, reduce, extra = {}) => ({ stock_id: stockId, quantity: String(quantity), rate: 40, gst_pct: 0,
    stock_reduce_qty: reduce, ...extra });
  const CASES = [
    { name: 'sale', bill: 'sale', fields: () => ({ bill_type: '1' }), lines: (A, B) => [line(A, 3, 3), line(B, 1, 1)], moved: [-3, -1] },
    { name: 'unchanged re-save', bill: 'sale', lines: (A, B) => [line(A, 3, 0), line(B, 1, 0)], moved: [-3, -1] },
    { name: 'edit up', bill: 'sale', lines: (A, B) => [line(A, 5, 2), line(B, 1, 0)], moved: [-5, -1] },
    { name: 'edit down', bill: 'sale', lines: (A, B) => [line(A, 2, -3), line(B, 1, 0)], moved: [-2, -1] },
    { name: 'line taken out', bill: 'sale', lines: (A) => [line(A, 2, 0)], removed: (A, B) => [{ stock_id: B, stock_reduce_qty: -1 }],
      moved: [-2, 0] },
    // A return's lines are the whole document: no stock_reduce_qty.
    { name: 'return', bill: 'return', fields: (ids) => ({ bill_type: '2', ref_bill_id: String(ids.sale) }),
      lines: (A) => [{ stock_id: A, quantity: '1', rate: 40, gst_pct: 0 }], moved: [-1, 0] },
    { name: 'return edited', bill: 'return', byOrderId: true, fields: (ids) => ({ bill_type: '2', ref_bill_id: String(ids.sale) }),
      lines: (A) => [{ stock_id: A, quantity: '2', rate: 40, gst_pct: 0 }], moved: [0, 0] },
    { name: 'purchase with a new batch', bill: 'purchase', fields: () => ({ bill_type: '3' }),
      lines: (A, B, C) => [line(C, 10, 10, { batch: [{ batch_id: '', batch_number: 'NEW-77', qty: 10, base_qty: 10, price: 30 }] })],
      moved: [0, 0, 10] },
  ];

  for (const mode of ['demo', 'test routes']) {
    describe(mode, () => {
      let server;
      let items;
      let start;
      const ids = {};
      const token = 'rulebook-table';
      const onHand = async () => {
        if (mode === 'test routes') {
          const { stock } = await json(server.origin, 'GET', `test/billsave/stock?token=${token}`);
          return items.map((id) => stock[String(id)] || 0);
        }
        const rows = [];
        for (const id of items) {
          const page = await json(server.origin, 'GET', `product/stock/list?shop_id=42&product_id=${id}&page=1&limit=5`);
          rows.push(Number(page.data.data[0].qty_on_hand));
        }
        return rows;
      };
      before(async () => {
        server = mode === 'demo' ? await demoServer() : await listen(OPTIONS);
        const stock = mode === 'demo' ? server.ctx.state.demo.stock : null;
        items = stock
          ? [stock.find((r) => r.product_name === 'Poha').stock_id, stock.find((r) => r.product_name === 'Onion').stock_id,
            stock.find((r) => r.tracking_type === 'batch').stock_id]
          : [101, 102, 103];
        start = await onHand();
      });
      after(() => stop(server));

      for (const c of CASES) {
        test(c.name, async () => {
          const fields = { bussiness_id: '42', status: '1', ...(c.fields ? c.fields(ids) : {}) };
          if (!fields.bill_type) fields.bill_type = '1';
          if (ids[c.bill]) {
            if (c.byOrderId) fields.order_id = String(ids[c.bill]);
            else fields.id = String(ids[c.bill]);
          }
          fields.products = JSON.stringify(c.lines(...items));
          if (c.removed) fields.removed_items = JSON.stringify(c.removed(...items));
          const saved = await save(server.origin, fields, token);
          assert.equal(saved.status, true);
          if (ids[c.bill]) assert.equal(saved.data, ids[c.bill], 'the change replaces the bill it names');
          ids[c.bill] = saved.data;
          const now = await onHand();
          assert.deepEqual(now.map((n, i) => Math.round((n - start[i]) * 1000) / 1000).slice(0, c.moved.length), c.moved);
        });
      }

      if (mode === 'demo') {
        test('one credit note, and the new batch kept on the item', async () => {
          const returns = (await json(server.origin, 'GET', 'bills?business_id=42&bill_type=2&page=1&limit=50')).data.bills;
          assert.deepEqual(returns.filter((b) => b.ref_bill_id === ids.sale).map((b) => b.id), [ids.return]);
          const sale = (await json(server.origin, 'GET', 'bills?business_id=42&bill_type=1&page=1&limit=50')).data.bills
            .find((b) => b.id === ids.sale);
          assert.equal(sale.return_status, 1);
          const page = await json(server.origin, 'GET', `product/stock/list?shop_id=42&product_id=${items[2]}&page=1&limit=5`);
          const batch = page.data.data[0].batches.find((b) => b.batch_number === 'NEW-77');
          assert.ok(batch, 'the purchase made the batch');
          assert.equal(batch.qty_remaining, 10);
          const kept = await getBill(server.origin, ids.purchase);
          assert.equal(kept.bill_items[0].batch_id, batch.batch_id);
        });
      }
    });
  }
});

test('the batch form keeps a new batch; the purchase that takes it brings it into stock', async () => {
  const server = await demoServer();
  try {
    const { ctx, origin } = server;
    const row = ctx.state.demo.stock.find((r) => r.tracking_type === 'batch');
    const before = row.batches.length;
    const answer = await json(origin, 'PATCH', 'product/stock/meta', { stock_id: String(row.stock_id), tracking_type: 'batch',
      batches: [{ batch_number: 'FORM-9', expiry_date: '2027-06-30', qty: 6, unit_id: row.units[0].unit_id,
        unit_pricing: [{ unit_id: row.units[0].unit_id, sale_price: 120, purchase_price: 90 }] }] });
    assert.equal(answer.status, true);
    const kept = answer.data.stock.batches.find((b) => b.batch_number === 'FORM-9');
    assert.ok(kept, 'the reply holds the new batch');
    assert.equal(answer.data.stock.batches.length, before + 1);
    assert.deepEqual([kept.qty_received, kept.qty_remaining, kept.sale_price, kept.purchase_price], [6, 0, 120, 90]);
    const saved = await save(origin, { bussiness_id: '42', bill_type: '3', status: '1', products: JSON.stringify([{
      stock_id: row.stock_id, quantity: '6', rate: 90, gst_pct: 0, stock_reduce_qty: 6,
      batch: [{ batch_id: kept.batch_id, batch_number: 'FORM-9', qty: 6, base_qty: 6, price: 90 }] }]) });
    assert.equal(saved.status, true);
    const page = await json(origin, 'GET', `product/stock/list?shop_id=42&product_id=${row.product_id}&page=1&limit=5`);
    assert.equal(page.data.data[0].batches.find((b) => b.batch_id === kept.batch_id).qty_remaining, 6);
  } finally {
    stop(server);
  }
});

// 3 at 111.00 with 18 % inside and 9 at 12.75 with 12 %: the rates go out unrounded and
// are kept at paise, the lines as they were charged.
test('a line is charged from the rate as sent and kept at paise', async () => {
  const server = await demoServer();
  try {
    const { origin } = server;
    const lines = [{ stock_id: 0, product_name: 'Shampoo', quantity: '3', rate: 94.06779661, gst_pct: 18 },
      { stock_id: 0, product_name: 'Soap', quantity: '9', rate: 11.383928571, gst_pct: 12 }];
    const saved = await save(origin, { bussiness_id: '42', bill_type: '1', status: '1', gst_type: 'cgst_sgst',
      products: JSON.stringify(lines), total_amount: '447.75' });
    const bill = await getBill(origin, saved.data);
    assert.deepEqual(bill.bill_items.map((i) => [i.rate, i.gst_amount, i.total_amount]),
      [['94.07', '50.80', '333.00'], ['11.38', '12.29', '114.75']]);
    assert.deepEqual([bill.subtotal, bill.gst_amount, bill.cgst, bill.sgst], ['384.66', '63.09', '31.54', '31.55']);
  } finally {
    stop(server);
  }
});

test('a carton moves twelve of its item', async () => {
  const server = await demoServer();
  try {
    const { ctx, origin } = server;
    const row = ctx.state.demo.stock.find((r) => r.units.some((u) => u.unit_short_name === 'ctn') && r.tracking_type === 'none');
    const carton = row.units.find((u) => u.unit_short_name === 'ctn');
    assert.equal(carton.base_qty, 12);
    // Every unit an item is sold in is in the unit list, by the same id.
    const units = (await json(origin, 'GET', 'bussiness/product/unit_list?business_id=42')).data.map((u) => u.id);
    for (const unit of new Set(ctx.state.demo.stock.flatMap((r) => r.units.map((u) => u.unit_id)))) assert.ok(units.includes(unit), `unit ${unit}`);
    const before = Number(row.qty_on_hand);
    await save(origin, { bussiness_id: '42', bill_type: '1', invoice_date: TODAY,
      products: JSON.stringify([{ stock_id: row.stock_id, quantity: '1', unit_id: carton.unit_id, rate: 500, gst_pct: 5, stock_reduce_qty: 12 }]) });
    assert.equal(Number(row.qty_on_hand), before - 12);
  } finally {
    stop(server);
  }
});

test('each business answers as itself', async () => {
  const server = await demoServer();
  try {
    const { origin } = server;
    const businesses = (await json(origin, 'POST', 'bussiness/my_bussinesses', {})).data;
    assert.equal(new Set(businesses.map((b) => b.bussiness_name)).size, businesses.length);
    assert.equal(new Set(businesses.map((b) => b.gst_no)).size, businesses.length);
    assert.ok(businesses.every((b) => b.status === 1), 'every business open for billing');
    const sweets = businesses.find((b) => b.business_id === 57);
    assert.equal(sweets.state, 'Karnataka');
    assert.match(sweets.gst_no, /^29[A-Z]{5}[0-9]{4}[A-Z][1-9A-Z]Z[0-9A-Z]$/);

    const products = JSON.stringify([{ stock_id: 25008, quantity: '1', rate: 50, gst_pct: 0, stock_reduce_qty: 1 }]);
    const saved = await save(origin, { bussiness_id: '57', bill_type: '1', products, invoice_date: TODAY, received_amount: '50', total_amount: '50' });
    const bill = await getBill(origin, saved.data);
    assert.deepEqual([bill.bussiness_id, bill.bussiness_name, bill.bussiness_gst_number, bill.bussiness_state],
      [57, 'Sharma Sweets', sweets.gst_no, 'Karnataka']);
    const own = (await json(origin, 'GET', 'bills?business_id=42&page=1&limit=100')).data.bills.map((b) => b.id);
    assert.ok(!own.includes(saved.data), 'another business does not list it');
    const listed = (await json(origin, 'GET', 'bills?business_id=57&page=1&limit=1')).data.bills[0];
    assert.equal(listed.id, saved.data);

    // Its record's id names the same business.
    const byRecord = await save(origin, { bussiness_id: String(sweets.id), bill_type: '1', products, invoice_date: TODAY });
    assert.equal((await getBill(origin, byRecord.data)).bussiness_name, 'Sharma Sweets');

    // A business the demo user does not have is refused, not answered as another one.
    const before = (await json(origin, 'GET', 'bills?business_id=42&page=1&limit=1000')).data.bills.length;
    for (const [method, route, form] of [['GET', 'bills?business_id=999&page=1&limit=5'],
      ['GET', 'product/stock/list?shop_id=999&page=1&limit=5'], ['GET', 'pos/tablelist?business_id=999'],
      ['GET', 'bills/salereport?business_id=999'],
      ['POST', 'bills/save', { bussiness_id: '999', bill_type: '1', products, invoice_date: TODAY }]]) {
      const answer = await call(origin, method, route, undefined, form);
      assert.equal(answer.status, 404, route);
      assert.deepEqual(JSON.parse(answer.text), { status: false, success: false, message: 'Business 999 not found' });
    }
    assert.equal((await json(origin, 'GET', 'bills?business_id=42&page=1&limit=1000')).data.bills.length, before);
  } finally {
    stop(server);
  }
});

test('a walk-in bill with something due waits for settlement until settled', async () => {
  const server = await demoServer();
  try {
    const { origin } = server;
    const products = JSON.stringify([{ stock_id: 5008, quantity: '2', rate: 100, gst_pct: 0, stock_reduce_qty: 2 }]);
    const saved = await save(origin, { bussiness_id: '42', bill_type: '1', products, invoice_date: TODAY, total_amount: '200.00' });
    const pending = async () => (await json(origin, 'GET', 'bills/pending-settlement?business_id=42&page=1')).data.bills;
    const waiting = (await pending()).find((b) => b.id === saved.data);
    assert.ok(waiting, 'listed for settlement');
    assert.deepEqual([waiting.need_settlement, waiting.balance_due_amount], [1, '200.00']);
    const answer = await json(origin, 'PUT', `bills/settle/${waiting.order_id}`, { business_id: 42, payment_date: TODAY,
      payments: [{ payment_mode: 21, amount: 150 }, { payment_mode: 11, amount: 100 }] });
    assert.deepEqual([answer.status, answer.data.received_amount], [true, '200.00']);
    assert.ok(!(await pending()).some((b) => b.id === saved.data), 'settled, it leaves the list');
    const bill = await getBill(origin, saved.data);
    assert.deepEqual(bill.payments.map((p) => [p.payment_mode, p.amount]), [['UPI', '150.00'], ['Cash', '50.00']]);
    assert.equal((await json(origin, 'PUT', `bills/settle/${waiting.order_id}`, { business_id: 42, payments: [{ payment_mode: 11, amount: 1 }] })).status, false);
  } finally {
    stop(server);
  }
});

test('dues follow the bills: the due list, a due collected against two bills, the ledger', async () => {
  const server = await demoServer();
  try {
    const { ctx, origin } = server;
    const party = ctx.state.demo.parties.find((p) => p.party_name === 'Meena Joshi');
    const products = JSON.stringify([{ stock_id: 5008, quantity: '1', rate: 100, gst_pct: 0, stock_reduce_qty: 1 }]);
    const bills = [];
    for (const received of ['0', '40']) {
      bills.push((await save(origin, { bussiness_id: '42', bill_type: '1', party_id: String(party.id), products,
        invoice_date: TODAY, total_amount: '100.00', received_amount: received })).data);
    }
    const dueOf = async () => (await json(origin, 'POST', 'bussiness/party/due-list', undefined, { bussiness_id: '42' }))
      .data.find((row) => row.id === party.id);
    const ledger = async () => (await json(origin, 'GET', `bills/getledger?party_id=${party.id}&bussiness_id=42`)).data.ledger;
    const before = await dueOf();
    const ledgerBefore = await ledger();
    assert.ok(before && Number(before.total_due) >= 160, 'the party owes what its bills leave due');
    const payable = (await json(origin, 'GET', `bills?business_id=42&party_id=${party.id}&page=1&limit=50`)).data.bills
      .filter((b) => bills.includes(b.id));
    assert.deepEqual(payable.map((b) => [b.need_settlement, b.payment_status]), [[2, 'partial'], [2, 'due']]);

    for (const [billId, amount] of [[bills[0], 100], [bills[1], 60]]) {
      const paid = await json(origin, 'POST', 'bills/multipayment/add', { payment_date: TODAY, note: 'Collected', bill_id: billId,
        payment: [{ payment_mode: 21, amount }] });
      assert.equal(paid.status, true);
    }
    const after = await dueOf();
    assert.equal(Math.round((Number(before.total_due) - Number(after ? after.total_due : 0)) * 100) / 100, 160);
    const ledgerAfter = await ledger();
    assert.equal(Number(ledgerBefore.total_sale_due) - Number(ledgerAfter.total_sale_due), 160);
    assert.equal(ledgerAfter.sale_invoice_count, ledgerBefore.sale_invoice_count);
    const payments = (await json(origin, 'GET', `bills/payment/list?party_id=${party.id}&business_id=42&page=1`)).data.payments;
    assert.deepEqual(payments.slice(0, 2).map((p) => [p.amount, p.payment_mode, p.transaction_type, p.remark]),
      [['60.00', 'UPI', 'credit', 'Collected'], ['100.00', 'UPI', 'credit', 'Collected']]);
    // Nothing left due: a further payment is refused.
    assert.equal((await json(origin, 'POST', 'bills/multipayment/add', { payment_date: TODAY, bill_id: bills[0],
      payment: [{ payment_mode: 11, amount: 5 }] })).status, false);
  } finally {
    stop(server);
  }
});

test('dues net the open returns: the due list and the ledger agree, a refund paid out nets nothing', async () => {
  const server = await demoServer();
  try {
    const { ctx, origin } = server;
    const dueList = async () => (await json(origin, 'POST', 'bussiness/party/due-list', undefined, { bussiness_id: '42' })).data;
    const ledger = async (id) => (await json(origin, 'GET', `bills/getledger?party_id=${id}&bussiness_id=42`)).data.ledger;
    // The ledger's net due, as the ledger screen works it out.
    const netOf = (l) => Math.round(((Number(l.total_sale_due) - Number(l.total_sale_return_due)) +
      (Number(l.total_purchase_due) - Number(l.total_purchase_return_due))) * 100) / 100;
    const billsOf = async (id) => (await json(origin, 'GET', `bills?business_id=42&party_id=${id}&page=1&limit=100`)).data.bills;

    // The seed: a customer owing on two bills has a credit note left due; what it owes nets it.
    const seeded = [...ctx.state.demo.bills.values()].find((b) => b.bill_type === 2 && Number(b.balance_due_amount) > 0);
    assert.ok(seeded, 'an open credit note in the seed');
    const row = (await dueList()).find((r) => r.id === seeded.party_id);
    assert.ok(row && row.pending_bills_count >= 2, 'its party owes on two bills');
    const owed = (await billsOf(seeded.party_id)).reduce((t, b) => t + (b.bill_type === 1 ? 1 : b.bill_type === 2 ? -1 : 0) *
      Math.round(Number(b.balance_due_amount) * 100), 0);
    assert.equal(row.total_due, (owed / 100).toFixed(2));
    assert.equal(netOf(await ledger(seeded.party_id)), Number(row.total_due));

    // A new sale, then returns against it by each refund: only the one left due nets.
    const party = ctx.state.demo.parties.find((p) => p.party_name === 'Meena Joshi');
    const products = (qty) => JSON.stringify([{ stock_id: 5008, quantity: String(qty), rate: 100, gst_pct: 0 }]);
    const sale = (await save(origin, { bussiness_id: '42', bill_type: '1', party_id: String(party.id), invoice_date: TODAY,
      total_amount: '300.00', received_amount: '0',
      products: JSON.stringify([{ stock_id: 5008, quantity: '3', rate: 100, gst_pct: 0, stock_reduce_qty: 3 }]) })).data;
    const dueOf = async () => Number(((await dueList()).find((r) => r.id === party.id) || { total_due: '0' }).total_due);
    const before = await dueOf();
    const CASES = [
      { refund: 'cash', qty: 1, due: '0.00', nets: 0 },
      { refund: 'cash', qty: 2, due: '0.00', nets: 0, edit: true },
      { refund: 'due', qty: 2, due: '200.00', nets: 200, edit: true },
      { refund: 'due', qty: 1, due: '100.00', nets: 100, edit: true },
    ];
    let creditNote = null;
    for (const c of CASES) {
      const fields = { bussiness_id: '42', bill_type: '2', party_id: String(party.id), ref_bill_id: String(sale),
        payment_mode: '1', payment_status: c.refund, received_amount: '0', invoice_date: TODAY,
        total_amount: (c.qty * 100).toFixed(2), products: products(c.qty) };
      if (c.edit) fields.order_id = String(creditNote);
      const saved = (await save(origin, fields)).data;
      if (c.edit) assert.equal(saved, creditNote, 'the change replaces the credit note');
      creditNote = saved;
      const kept = await getBill(origin, creditNote);
      assert.equal(kept.balance_due_amount, c.due, `${c.refund} ${c.qty}`);
      // A refund paid out is one payment for the whole, whatever the edits.
      assert.equal(kept.payments.length, c.refund === 'due' ? 0 : 1);
      assert.equal(Math.round((before - await dueOf()) * 100) / 100, c.nets, `${c.refund} ${c.qty}`);
      assert.equal(netOf(await ledger(party.id)), await dueOf());
    }
    const returns = (await billsOf(party.id)).filter((b) => b.bill_type === 2 && b.ref_bill_id === sale);
    assert.deepEqual(returns.map((b) => b.id), [creditNote]);

    // A due collected against two bills after the return: the list owes that much less.
    const open = (await billsOf(party.id)).filter((b) => b.bill_type === 1 && Number(b.balance_due_amount) > 0).slice(0, 2);
    assert.equal(open.length, 2);
    const netBefore = await dueOf();
    let collected = 0;
    for (const bill of open) {
      collected += Number(bill.balance_due_amount);
      assert.equal((await json(origin, 'POST', 'bills/multipayment/add', { payment_date: TODAY, bill_id: bill.id,
        payment: [{ payment_mode: 11, amount: Number(bill.balance_due_amount) }] })).status, true);
    }
    assert.equal(Math.round((netBefore - await dueOf()) * 100) / 100, Math.round(collected * 100) / 100);
    assert.equal(netOf(await ledger(party.id)), await dueOf());
  } finally {
    stop(server);
  }
});

test('the expense book keeps what is entered and sums the period from it', async () => {
  const server = await demoServer();
  try {
    const { origin } = server;
    const period = 'bussiness_id=42&reference_type=2&from_date=2026-12-01&to_date=2026-12-31&view=month&financial_year=2026-27';
    const summary = async () => (await json(origin, 'GET', `payment/summary?${period}`)).data;
    const stats = async () => (await json(origin, 'GET', `payment/stats?transaction_type=debit&from_date=2026-12-01&to_date=2026-12-31&reference_type=2&bussiness_id=42`)).data;
    const before = await summary();
    assert.equal(Number(before.net_balance), Number(before.income) - Number(before.expense));
    const categories = (await json(origin, 'GET', 'payment/category/list?type=2&reference_id=42')).data;
    const rent = categories.find((c) => c.name === 'Rent');
    const saved = await json(origin, 'POST', 'payment/upsert', undefined, { reference_type: '2', bussiness_id: '42',
      income_expense_category_id: String(rent.id), total_amount: '5000', payment_mode_id: '21', payment_date: TODAY,
      utr: 'UTR-1', remark: 'December rent', transaction_type: 'debit' });
    assert.equal(saved.success, true);
    assert.deepEqual([saved.data.category_name, saved.data.payment_name, saved.data.total_amount], ['Rent', 'Shop UPI', '5000.00']);
    const after = await summary();
    assert.equal(Number(after.expense) - Number(before.expense), 5000);
    assert.equal(Number(after.payment_modes.find((m) => m.payment_method_id === 21).expense)
      - Number(before.payment_modes.find((m) => m.payment_method_id === 21).expense), 5000);
    const figures = await stats();
    assert.equal(figures.find((c) => c.category_name === 'Rent').amount, '5000.00');
    assert.equal(Math.round(figures.reduce((t, c) => t + c.percentage, 0)), 100);
    const listed = (await json(origin, 'GET', 'payment/list?bussiness_id=42&reference_type=2&financial_year=2026-27&page=1&limit=100')).data;
    assert.equal(listed[0].id, saved.data.id);
    // Outside the financial year asked, it is not listed.
    const older = (await json(origin, 'GET', 'payment/list?bussiness_id=42&reference_type=2&financial_year=2025-26&page=1&limit=100')).data;
    assert.ok(!older.some((e) => e.id === saved.data.id));
    await call(origin, 'DELETE', `payment/delete/${saved.data.id}`);
    assert.equal((await summary()).expense, before.expense);
  } finally {
    stop(server);
  }
});

// A bare socket.io client over the websocket transport: enough to see what a socket hears.
function socketClient(origin) {
  const WebSocket = require('ws');
  const ws = new WebSocket(`${origin.replace('http', 'ws')}/socket.io/?EIO=4&transport=websocket`);
  const heard = [];
  const ready = new Promise((resolve, reject) => {
    ws.on('error', reject);
    ws.on('message', (data) => {
      const text = String(data);
      if (text.startsWith('0')) ws.send(`40${JSON.stringify({ token: 'demo-token' })}`);
      else if (text.startsWith('40')) resolve();
      else if (text === '2') ws.send('3');
      else if (text.startsWith('42')) heard.push(JSON.parse(text.slice(2)));
    });
  });
  return { ws, heard, ready, emit: (event, data) => ws.send(`42${JSON.stringify([event, data])}`) };
}

// A product with a second unit (1 kg = 40 pieces at 1000) keeps both, as the product form
// sends them (bracketed fields), and an edit changes them.
test('a product with a second unit keeps both, and an edit changes them', async () => {
  const server = await demoServer();
  try {
    const { origin } = server;
    const levels = (kg) => ({
      'units[0][unit_id]': '1', 'units[0][parent_unit_id]': '0', 'units[0][is_base]': '1',
      'units[0][conversion_qty]': '1', 'units[0][allow_purchase]': '1', 'units[0][allow_sale]': '1',
      'units[0][is_default_purchase]': '1', 'units[0][is_default_sale]': '1',
      'units[1][unit_id]': '3', 'units[1][parent_unit_id]': '1', 'units[1][is_base]': '0',
      'units[1][conversion_qty]': String(kg), 'units[1][allow_purchase]': '1', 'units[1][allow_sale]': '0',
      'units[1][is_default_purchase]': '0', 'units[1][is_default_sale]': '0',
      'unit_pricing[0][unit_id]': '1', 'unit_pricing[0][purchase_price]': '20.0', 'unit_pricing[0][sale_price]': '25.0',
      'unit_pricing[0][mrp]': '0.0',
      'unit_pricing[1][unit_id]': '3', 'unit_pricing[1][purchase_price]': '800.0', 'unit_pricing[1][sale_price]': '1000.0',
      'unit_pricing[1][mrp]': '0.0',
    });
    const saved = await json(origin, 'POST', 'product/add-stock', undefined, {
      shop_id: '42', product_name: 'Cashew', tracking_type: 'none', qty: '48', unit_type: 'Pieces',
      sale_price: '25.0', purchase_price: '20.0', ...levels(40),
    });
    assert.equal(saved.status, true);
    const row = saved.data.stock;
    assert.deepEqual(row.units.map((u) => [u.unit_id, u.unit_name, u.is_base, u.conversion_qty, u.sale_price]),
      [[1, 'Piece', 1, 1, 25], [3, 'Kilo Gram', 0, 40, 1000]]);
    const listed = await json(origin, 'GET', 'product/stock/list?shop_id=42&page=1&limit=5&search=Cashew');
    assert.equal(listed.data.data.find((r) => r.stock_id === row.stock_id).units.length, 2);
    const edited = await json(origin, 'PATCH', 'product/stock/meta', undefined, {
      stock_id: String(row.stock_id), shop_id: '42', product_name: 'Cashew', ...levels(50),
    });
    assert.deepEqual(edited.data.stock.units.map((u) => u.conversion_qty), [1, 50]);
  } finally {
    stop(server);
  }
});

const until = async (check, ms = 5000) => {
  const end = Date.now() + ms;
  while (!check()) {
    if (Date.now() > end) throw new Error('waited in vain');
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
};

test('a restaurant evening: floor, guests, a kitchen ticket, its status, merge, finalize and settle', async () => {
  const server = await demoServer();
  const listener = socketClient(server.origin);
  const sender = socketClient(server.origin);
  try {
    const { origin } = server;
    const floor = async () => (await json(origin, 'GET', 'pos/tablelist?business_id=42')).data;
    const tables = await floor();
    assert.ok(tables.length >= 6, `${tables.length} tables`);
    assert.equal(tables.filter((t) => t.merge_group_id).length, 2, 'one merged pair, the rest apart');
    // A group id that is a table's id would join that table to the group.
    assert.ok(tables.every((t) => !tables.some((u) => u.id === t.merge_group_id)));
    // The menu: every label names dishes of the stock list, each one the kitchen makes.
    const stock = (await json(origin, 'GET', 'product/stock/list?shop_id=42&page=1&limit=1000')).data.data;
    const labels = (await json(origin, 'GET', 'menu_labels?business_id=42')).data;
    assert.deepEqual(labels.map((l) => l.label_name), ['Starters', 'Main Course', 'Breads', 'Beverages', 'Desserts']);
    for (const label of labels) {
      assert.ok(label.products.length, `${label.label_name} has dishes`);
      for (const { product_id: id } of label.products) assert.equal(stock.find((r) => r.product_id === id).iskot_allow, 1);
    }
    // Each dish names its label, as the menu's chips filter by it; the grocery names none.
    const starters = labels.find((l) => l.label_name === 'Starters');
    const paneer = stock.find((r) => r.product_name === 'Paneer Tikka');
    assert.deepEqual(paneer.label.map((l) => [l.id, l.label_name]), [[starters.id, 'Starters']]);
    assert.equal(stock.filter((r) => r.label.length).length, labels.reduce((t, l) => t + l.products.length, 0));
    const switches = (await json(origin, 'GET', 'pos_settings?business_id=42')).data;
    assert.equal(switches.find((s) => s.permission_id === 7).status, 1);

    // A socket hears the business's notices from the start.
    await Promise.all([listener.ready, sender.ready]);
    sender.emit('pos_update', { businessid: 42, type: 'addguest' });
    await until(() => listener.heard.some(([event, notice]) => event === 'pos_update' && notice.type === 'addguest'));

    // A guest added in the app gets a session of its own; its ticket reaches the kitchen.
    const t2 = tables.find((t) => t.table_name === 'T2');
    const added = await json(origin, 'POST', 'pos/session/open', { business_id: '42', table_id: String(t2.id), guest_count: '3', guest_label: 'Guest 1' });
    const guest = added.data.guest;
    assert.ok(guest.session_id, 'a session for the guest');
    const seatedFloor = await floor();
    assert.equal(seatedFloor.find((t) => t.id === t2.id).guests[0].id, guest.id);
    // In use while a guest sits there, so the floor shows it occupied; a table without guests is free.
    assert.equal(seatedFloor.find((t) => t.id === t2.id).status, 2);
    assert.ok(seatedFloor.filter((t) => !t.guests.length).every((t) => t.status === 1));
    const naan = stock.find((r) => r.product_name === 'Butter Naan');
    const tikka = stock.find((r) => r.product_name === 'Paneer Tikka');
    const kot = await json(origin, 'POST', 'pos/kot', { business_id: 42, party_id: 0, session_id: guest.session_id, description: 'no onion',
      items: [{ stock_id: naan.stock_id, unit_id: 10, unit_short_name: 'plt', unit_name: 'Plate', status: '2', rate: 50, total_amount: 100,
        product_name: 'Butter Naan', qty: 2, iskot_allow: 1 },
      { stock_id: tikka.stock_id, unit_id: 10, unit_short_name: 'plt', unit_name: 'Plate', status: '2', rate: 220, total_amount: 220,
        product_name: 'Paneer Tikka', qty: 1, iskot_allow: 1 }] });
    assert.equal(kot.success, true);
    const kitchen = async () => (await json(origin, 'GET', 'pos/kot/kitchen-display?business_id=42')).data
      .find((s) => s.id === guest.session_id);
    const ticket = await kitchen();
    const lines = ticket.tables[0].guest.bill.items;
    assert.deepEqual(lines.map((i) => [i.product_name, i.qty, i.unit_name, i.kitchen_status, i.kot_batch_description]),
      [['Butter Naan', '2', 'Plate', '1', 'no onion'], ['Paneer Tikka', '1', 'Plate', '1', 'no onion']]);
    assert.equal(ticket.tables[0].guest.bill.total_amount, '336.00');
    await json(origin, 'PUT', 'pos/kot/bulk/update', { item_ids: String(lines[0].id), status: '3', business_id: '42' });
    assert.deepEqual((await kitchen()).tables[0].guest.bill.items.map((i) => i.kitchen_status), ['3', '1']);

    // Merge and unmerge change the floor.
    const [t3, t4] = [tables.find((t) => t.table_name === 'T3'), tables.find((t) => t.table_name === 'T4')];
    await json(origin, 'POST', 'pos/table/merge', { business_id: '42', merge_table_id: String(t4.id), current_table_id: String(t3.id) });
    const merged = await floor();
    assert.ok(merged.find((t) => t.id === t3.id).merge_group_id);
    assert.equal(merged.find((t) => t.id === t3.id).merge_group_id, merged.find((t) => t.id === t4.id).merge_group_id);
    await json(origin, 'POST', 'pos/table/unmerge', undefined, { business_id: '42', merge_table_id: `${t3.id},${t4.id}` });
    assert.deepEqual((await floor()).filter((t) => [t3.id, t4.id].includes(t.id)).map((t) => t.merge_group_id), [null, null]);

    // Finalized, the order is a bill the server knows by its order id; settled, the guest leaves.
    const done = await json(origin, 'PUT', `pos/kot/session/${guest.session_id}/finalize`, { item_id: String(guest.session_id),
      business_id: '42', paid: false, party_id: '0' });
    assert.equal(done.success, true);
    assert.equal(done.data.amount, '336.00');
    const bill = await getBill(origin, done.data.data);
    assert.deepEqual([bill.total_amount, bill.need_settlement, bill.bill_items.length], ['336.00', 1, 2]);
    // Its table block names the table and its guest as records, as bills carry them.
    assert.deepEqual([bill.extra_data.table_name, bill.extra_data.guests.map((g) => [typeof g.id, g.guest_label])],
      ['T2', [['number', 'Guest 1']]]);
    const pending = (await json(origin, 'GET', 'bills/pending-settlement?business_id=42&page=1')).data.bills;
    assert.ok(pending.some((b) => b.order_id === done.data.data), 'waits at the counter');
    assert.ok((await floor()).find((t) => t.id === t2.id).guests.length, 'the guest stays until settled');
    await json(origin, 'PUT', `bills/settle/${done.data.data}`, { business_id: 42, payments: [{ payment_mode: 11, amount: 336 }] });
    const left = (await floor()).find((t) => t.id === t2.id);
    assert.deepEqual([left.guests.length, left.status], [0, 1]);
    assert.equal(await kitchen(), undefined);
  } finally {
    listener.ws.close();
    sender.ws.close();
    stop(server);
  }
});

test('reports from the demo bills for any period, entries paged for real, exports from pending to a file', async () => {
  const server = await demoServer();
  try {
    const { ctx, origin } = server;
    const store = ctx.state.demo;
    const yesterday = [...store.bills.values()].filter((b) => b.bill_type === 1 && b.invoice_date === '2026-12-16');
    const report = (await json(origin, 'GET', 'bills/salereport?business_id=42&date=2026-12-16')).data;
    assert.equal(report.summary.total_transactions, yesterday.length);
    const gross = yesterday.reduce((t, b) => t + Math.round(Number(b.total_amount) * 100), 0) / 100;
    assert.equal(report.summary.total_gross_sales, gross);
    assert.equal(report.payment_mode_breakdown.reduce((t, m) => t + m.amount, 0), report.summary.received_amount);
    assert.equal(report.payment_shift_breakdown.reduce((t, s) => t + s.transaction_count, 0), yesterday.length);
    assert.ok(report.top_products.length && report.top_categories.length);

    // Today has no bills until one is saved; the report follows.
    const today = async () => (await json(origin, 'GET', `bills/salereport?business_id=42&date=${TODAY}`)).data.summary;
    assert.equal((await today()).total_transactions, 0);
    await save(origin, { bussiness_id: '42', bill_type: '1', invoice_date: TODAY, invoice_time: '06:10:00', total_amount: '100.00',
      received_amount: '100.00', products: JSON.stringify([{ stock_id: 5008, quantity: '1', rate: 100, gst_pct: 0, stock_reduce_qty: 1 }]) });
    assert.deepEqual([(await today()).total_transactions, (await today()).total_gross_sales], [1, 100]);
    // The dashboard's month and its last day follow too.
    const dashboard = (await json(origin, 'GET', 'bussiness/billing_analytics/42')).data;
    const december = [...store.bills.values()].filter((b) => b.bill_type === 1 && b.invoice_date.startsWith('2026-12'));
    assert.equal(dashboard.monthly_ledger.total_invoices, december.length);
    assert.deepEqual(dashboard.graph.map((g) => g.date), ['2026-12-11', '2026-12-12', '2026-12-13', '2026-12-14', '2026-12-15', '2026-12-16', TODAY]);
    assert.equal(dashboard.graph[6].cash_received, 100);

    // The week's entries, twenty a page: page 2 goes on where page 1 stopped.
    const week = 'business_id=42&from_date=2026-12-10&to_date=2026-12-17&limit=20';
    const first = (await json(origin, 'GET', `bills/sale/entries?${week}&page=1`)).data;
    const second = (await json(origin, 'GET', `bills/sale/entries?${week}&page=2`)).data;
    assert.equal(first.entries.length, 20);
    assert.ok(first.pagination.totalPages >= 2);
    const ids = [...first.entries, ...second.entries].map((e) => e.bill_id);
    assert.equal(new Set(ids).size, ids.length, 'no entry twice');
    assert.ok(first.entries.every((e) => e.invoice_date >= '2026-12-10'));

    // An export waits, then is ready, and downloads a real PDF and a real spreadsheet.
    // As the app asks: type 2 a PDF, type 1 a spreadsheet.
    for (const [type, magic] of [['2', '%PDF-'], ['1', 'PK\u0003\u0004']]) {
      const asked = await json(origin, 'POST', 'bills/export/base64', undefined, { business_id: '42', range: 'last7', bill_type: '1', type });
      assert.equal(asked.status, true);
      const history = async () => (await json(origin, 'GET', 'bills/export/history?business_id=42&page=1&limit=10&bill_type=1')).data.exports
        .find((j) => j.id === asked.data.id);
      const pending = await history();
      assert.deepEqual([pending.status, pending.can_download, pending.from_date, pending.to_date], ['pending', false, '2026-12-11', TODAY]);
      const ready = await history();
      assert.deepEqual([ready.status, ready.can_download], ['completed', true]);
      assert.ok(ready.bill_count > 0);
      const file = await json(origin, 'GET', `bills/export/history/${ready.id}/download-base64?business_id=42`);
      const bytes = Buffer.from(file.data.base64, 'base64');
      assert.equal(bytes.subarray(0, magic.length).toString('latin1'), magic);
      assert.equal(bytes.length, ready.file_size);
    }
  } finally {
    stop(server);
  }
});

test('a stock count settled moves the stock, is logged and counted in the tiles', async () => {
  const server = await demoServer();
  try {
    const { ctx, origin } = server;
    const row = ctx.state.demo.stock.find((r) => r.product_name === 'Poha');
    const before = (await json(origin, 'GET', 'product/stock-audit/summary?shop_id=42')).data;
    assert.equal(before.equal, before.total_items);
    const system = Number(row.qty_on_hand);
    assert.equal((await json(origin, 'POST', 'product/stock-audit/settle', undefined, { shop_id: '42', stock_id: String(row.stock_id),
      actual_qty: String(system - 2), reason_id: '1', note: 'Two bags torn' })).success, true);
    assert.equal(Number(row.qty_on_hand), system - 2);
    const logs = (await json(origin, 'GET', 'product/stock-audit/logs?shop_id=42&page=1&limit=20')).data.data;
    assert.deepEqual([logs[0].stock_id, logs[0].difference_qty, logs[0].adjustment_reason], [row.stock_id, '-2.000', 'Damaged']);
    const after = (await json(origin, 'GET', 'product/stock-audit/summary?shop_id=42')).data;
    assert.deepEqual([after.shortage, after.surplus, after.equal], [1, 0, after.total_items - 1]);
  } finally {
    stop(server);
  }
});

test('reference data for a real day', async () => {
  const server = await demoServer();
  try {
    const { origin } = server;
    const states = (await json(origin, 'POST', 'common/statelistlist', {})).results;
    assert.equal(states.length, 36);
    assert.ok(states.some((s) => s.state_name === 'Karnataka' && s.gst_code === '29'));
    assert.ok(states.some((s) => s.state_name === 'Ladakh' && s.gst_code === '38'));
    const slabs = (await json(origin, 'GET', 'common/gst_slabs')).results.map((s) => Number(s.gst_percent));
    for (const slab of [0, 5, 12, 18, 28]) assert.ok(slabs.includes(slab), `slab ${slab}`);
  } finally {
    stop(server);
  }
});

test('the administrator sees this machine in the shape the health page reads; coins typed by their way', async () => {
  const server = await demoServer();
  try {
    const { origin } = server;
    assert.equal((await call(origin, 'GET', 'server/health')).status, 403);
    const signIn = await json(origin, 'POST', 'auth/verifyotp', undefined, { mobile_no: '9800000001', otp: '123456' });
    const health = await json(origin, 'GET', 'server/health', undefined, undefined, signIn.results.token);
    assert.equal(health.status, 'OK');
    assert.ok(health.cpu.cores > 0 && health.memory.total_mb > 0);
    assert.ok(health.memory.usage_percent > 0 && health.memory.usage_percent < 100, `memory ${health.memory.usage_percent}`);
    assert.ok(health.availability.health_score < 100, 'a real machine is never a full 100');
    assert.equal(health.cpu.per_core.length, health.cpu.cores);

    const coins = await json(origin, 'GET', 'common/get_coin_history?page=1&only_count=false');
    // The share-and-earn page shows type 1 as "+ Credit", any other as "- Debit".
    for (const row of coins.results) assert.equal(row.type, row.description.startsWith('Referral bonus') ? 1 : 2, row.description);
    assert.equal(coins.results[0].balance_after, coins.coin_balance);
  } finally {
    stop(server);
  }
});

test('fixturesWithoutDemo', async () => {
  const server = await listen(OPTIONS);
  try {
    const { ctx, origin } = server;
    assert.equal(ctx.state.demo, undefined);
    const fixtures = path.resolve(__dirname, '..', 'fixtures');
    const settings = await call(origin, 'GET', 'pos_settings?business_id=42');
    assert.equal(settings.text, fs.readFileSync(path.join(fixtures, 'common/pos_settings.json'), 'utf8'));
    await call(origin, 'PUT', 'pos_settings/bulk', { business_id: 42, permissions: [{ permission_id: 3, status: 1 }] });
    assert.equal((await call(origin, 'GET', 'pos_settings?business_id=42')).text, settings.text);
    const stock = await call(origin, 'GET', 'product/stock/list?shop_id=42&page=1&limit=50');
    assert.equal(stock.text, fs.readFileSync(path.join(fixtures, 'stock/stock_list.json'), 'utf8'));
  } finally {
    stop(server);
  }
});

test('a cancelled dish is out of the guest bill, the finalized bill and its lines', async () => {
  const server = await demoServer();
  try {
    const { origin } = server;
    const stock = (await json(origin, 'GET', 'product/stock/list?shop_id=42&page=1&limit=1000')).data.data;
    const dish = (name) => stock.find((r) => r.product_name === name);
    const t3 = (await json(origin, 'GET', 'pos/tablelist?business_id=42')).data.find((t) => t.table_name === 'T3');
    const guest = (await json(origin, 'POST', 'pos/session/open', { business_id: '42', table_id: String(t3.id), guest_count: '2',
      guest_label: 'Guest 1' })).data.guest;
    const line = (name, qty) => ({ stock_id: dish(name).stock_id, unit_id: 10, unit_short_name: 'plt', unit_name: 'Plate',
      rate: Number(dish(name).sale_price), product_name: name, qty, iskot_allow: 1 });
    await json(origin, 'POST', 'pos/kot', { business_id: 42, session_id: guest.session_id,
      items: [line('Butter Chicken', 4), line('Masala Chai', 2)] });
    const bill = async () => (await json(origin, 'GET', 'pos/kot/kitchen-display?business_id=42')).data
      .find((s) => s.id === guest.session_id).tables[0].guest.bill;
    const chicken = (await bill()).items.find((i) => i.product_name === 'Butter Chicken');
    // Cancelled by its code, and by its word as the kitchen may send it.
    for (const status of ['5', ' Cancelled ']) {
      await json(origin, 'PUT', 'pos/kot/bulk/update', { item_ids: String(chicken.id), status, business_id: '42' });
      // Two chai at 40 and 5 % tax.
      assert.equal((await bill()).total_amount, '84.00', `status ${status}`);
    }
    const done = await json(origin, 'PUT', `pos/kot/session/${guest.session_id}/finalize`, { business_id: '42', paid: false, party_id: '0' });
    assert.equal(done.data.amount, '84.00');
    const kept = await getBill(origin, done.data.data);
    assert.deepEqual([kept.total_amount, kept.bill_items.map((i) => i.product_name)], ['84.00', ['Masala Chai']]);
  } finally {
    stop(server);
  }
});

test('report entries open their bill; export figures come in whole rupees', async () => {
  const server = await demoServer();
  try {
    const { origin } = server;
    const week = 'business_id=42&from_date=2026-12-10&to_date=2026-12-17&limit=20&page=1';
    for (const route of ['sale', 'purchase', 'salereturn']) {
      const entries = (await json(origin, 'GET', `bills/${route}/entries?${week}`)).data.entries;
      assert.ok(entries.length, route);
      for (const entry of entries) {
        const found = await call(origin, 'GET', `bills/getbill/${encodeURIComponent(entry.order_id)}`);
        assert.equal(found.status, 200, `${route} ${entry.order_id}`);
        assert.equal(JSON.parse(found.text).data.bill.id, entry.bill_id);
      }
    }
    const preview = (await json(origin, 'GET', 'bills/export/preview?business_id=42&range=last7&bill_type=1')).data;
    assert.ok(preview.bill_count > 0 && Number.isInteger(preview.total_amount), `total ${preview.total_amount}`);
    const asked = await json(origin, 'POST', 'bills/export/base64', undefined, { business_id: '42', range: 'last7', bill_type: '1', type: '2' });
    const job = (await json(origin, 'GET', 'bills/export/history?business_id=42&page=1&limit=10&bill_type=1')).data.exports
      .find((j) => j.id === asked.data.id);
    assert.equal(job.total_amount, preview.total_amount);
  } finally {
    stop(server);
  }
});

test('a UPI ID saved alone is a UPI account of its own; expense files are kept and served', async () => {
  const server = await demoServer();
  try {
    const { origin } = server;
    const accounts = async () => (await json(origin, 'GET', 'payment/methods/list?bussiness_id=42')).data;
    const before = await accounts();
    // The demo's own accounts: one UPI ID alone (its QR on the accounts page), one beside the bank.
    assert.ok(before.some((a) => a.type === 'UPI' && !before.some((b) => b !== a && b.group_id === a.group_id)));
    const saved = await json(origin, 'POST', 'payment/bank/upsert', { bussiness_id: 42, payment_method_id: 4, name: '', bank_name: '',
      account_holder: '', account_no: '', ifsc: '', branch: '', account_type: '1', upi_id: 'counter@okaxis', provider_name: 'Axis' });
    assert.equal(saved.status, true);
    const added = (await accounts()).filter((a) => !before.some((b) => b.id === a.id));
    assert.deepEqual(added.map((a) => [a.type, a.payment_method_id, a.upi_id, a.group_id]), [['UPI', 2, 'counter@okaxis', saved.data.group_id]]);
    // Bank details given later join its group as its bank account.
    await json(origin, 'POST', 'payment/bank/upsert', { bussiness_id: 42, id: saved.data.id, group_id: saved.data.group_id,
      payment_method_id: 4, name: 'Axis Bank', bank_name: 'Axis Bank', account_holder: 'Sharma', account_no: '9911', ifsc: 'UTIB0000001',
      branch: 'Camp', account_type: '1', upi_id: 'counter@okaxis', provider_name: 'Axis' });
    assert.deepEqual((await accounts()).filter((a) => a.group_id === saved.data.group_id).map((a) => a.type).sort(), ['BANK', 'UPI']);

    const form = new FormData();
    for (const [name, value] of Object.entries({ reference_type: '2', bussiness_id: '42', income_expense_category_id: '401',
      total_amount: '120.50', payment_mode_id: '11', payment_date: TODAY, transaction_type: 'debit' })) form.append(name, value);
    const picture = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0xff]);
    form.append('attachment', new Blob([picture], { type: 'image/png' }), 'receipt.png');
    const entry = (await (await fetch(`${origin}/api/payment/upsert`, { method: 'POST', body: form })).json()).data;
    assert.equal(entry.attachment.length, 1);
    const served = Buffer.from(await (await fetch(`${origin}/${entry.attachment[0]}`)).arrayBuffer());
    assert.deepEqual(served, picture);
    // An edit without new files keeps the ones the entry has.
    const edited = await json(origin, 'POST', 'payment/upsert', undefined, { reference_type: '2', bussiness_id: '42', id: String(entry.id),
      income_expense_category_id: '401', total_amount: '130', payment_mode_id: '11', payment_date: TODAY, transaction_type: 'debit' });
    assert.deepEqual(edited.data.attachment, entry.attachment);
  } finally {
    stop(server);
  }
});

test('the day kept on disk goes on in the next run; an unreadable one is set aside', async () => {
  const folder = fs.mkdtempSync(path.join(require('os').tmpdir(), 'demo-day-'));
  const file = path.join(folder, 'day.json');
  const run = () => listen({ ...OPTIONS, demo: true, demoNow: NOW, demoStore: file });
  const close = ({ ctx }) => new Promise((resolve) => { ctx.io.close(); ctx.server.close(resolve); });
  try {
    let server = await run();
    const id = (await save(server.origin, { bussiness_id: '42', bill_type: '1', total_amount: '100.00', received_amount: '40.00',
      products: JSON.stringify([{ stock_id: 5008, quantity: '1', rate: 100, gst_pct: 0, stock_reduce_qty: 1 }]) })).data;
    const party = (await json(server.origin, 'POST', 'bussiness/party/save', { bussiness_id: 42, party_name: 'Ravi Kumar' })).data;
    const stockBefore = server.ctx.state.demo.stockById.get('5008').qty_on_hand;
    await close(server);

    server = await run();
    const bill = await getBill(server.origin, id);
    assert.deepEqual([bill.total_amount, bill.balance_due_amount], ['100.00', '60.00']);
    assert.ok((await json(server.origin, 'POST', 'bussiness/party/list', { bussiness_id: 42 })).data.some((p) => p.id === party.id));
    assert.equal(server.ctx.state.demo.stockById.get('5008').qty_on_hand, stockBefore);
    // Numbering goes on: the next bill is a new one.
    const next = (await save(server.origin, { bussiness_id: '42', bill_type: '1', total_amount: '10.00',
      products: JSON.stringify([{ stock_id: 5008, quantity: '1', rate: 10, gst_pct: 0, stock_reduce_qty: 1 }]) })).data;
    assert.ok(next > id);
    await close(server);

    fs.writeFileSync(file, '{"version": 1, "stores": [');
    server = await run();
    assert.equal((await call(server.origin, 'GET', `bills/getbill/${id}`)).status, 404, 'a new day');
    assert.ok(fs.existsSync(`${file}.unreadable`));
    await close(server);
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
});
