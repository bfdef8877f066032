'use strict';
// The demo mode remembers what the app saves: a bill comes back whole, stock moves with it,
// a switch stays as it was set. Without --demo the same routes answer their fixtures.
// Usage: node demo_test.js (exits 1 on the first failure)

const assert = require('assert/strict');
const fs = require('fs');
const path = require('path');
const { createServer } = require('./server');

const OPTIONS = { host: '127.0.0.1', port: 0, pingInterval: 25000, pingTimeout: 20000 };

function listen(options) {
  const ctx = createServer(options);
  return new Promise((resolve) => {
    ctx.server.listen(0, '127.0.0.1', () => resolve({ ctx, origin: `http://127.0.0.1:${ctx.server.address().port}` }));
  });
}

async function call(origin, method, route, body, form) {
  const init = { method, headers: { authorization: 'Bearer demo-token' } };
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

async function demoRemembers() {
  const { ctx, origin } = await listen({ ...OPTIONS, demo: true });
  try {
    const store = ctx.state.demo;
    // The seed: a catalogue over every slab with batch and serial items, parties, a week of bills.
    assert.ok(store.stock.length >= 200, `catalogue of ${store.stock.length}`);
    assert.deepEqual([...new Set(store.stock.map((r) => Number(r.gst_percent)))].sort((a, b) => a - b), [0, 5, 12, 18, 28]);
    assert.ok(store.stock.some((r) => r.tracking_type === 'batch' && r.batches.length));
    assert.ok(store.stock.some((r) => r.tracking_type === 'imei_serial' && r.imei.length));
    const days = new Set([...store.bills.values()].map((b) => b.invoice_date));
    assert.ok(days.size >= 7, `bills on ${days.size} days`);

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
    const saved = await json(origin, 'POST', 'bills/save', undefined, {
      bussiness_id: '42', bill_type: '1', is_gst: '1', status: '1', products: JSON.stringify(products),
      party_id: String(party.id), payment_mode: '1', payment_status: 'cash', gst_type: 'cgst_sgst',
      discount_value: '0', discount_type: 'flat', received_amount: '500.00', total_amount: '1390.00',
      invoice_date: '2026-12-16', invoice_time: '10:15:00',
    });
    assert.equal(saved.status, true);

    const { data: { bill } } = await json(origin, 'GET', `bills/getbill/${saved.data}`);
    assert.equal(bill.id, saved.data);
    assert.equal(bill.status, '1');
    assert.equal(bill.invoice_prefix, 'INV-');
    assert.ok(Number.isInteger(bill.invoice_id) && bill.invoice_id > 0);
    assert.equal(bill.invoice_date, '2026-12-16');
    assert.equal(bill.invoice_time, '10:15:00');
    assert.equal(bill.party_name, party.party_name);
    assert.equal(bill.contact_number, party.contact_number);
    // 2 x 100 at 5 % and 1 x 1000 at 18 %: 1200 taxable, 190 tax.
    assert.equal(bill.subtotal, '1200.00');
    assert.equal(bill.gst_amount, '190.00');
    assert.equal(bill.total_amount, '1390.00');
    assert.equal(bill.received_amount, '500.00');
    assert.equal(bill.balance_due_amount, '890.00');
    assert.equal(bill.payment_status, 'partial');
    assert.equal(bill.payments.length, 1);
    assert.equal(bill.payments[0].amount, '500.00');
    assert.equal(bill.bill_items.length, 2);
    assert.deepEqual(bill.bill_items.map((i) => [i.qty, i.rate, i.total_amount]), [['2', '100.00', '210.00'], ['1', '1000.00', '1180.00']]);
    assert.equal(bill.bill_items[0].inovicebatch[0].batch_number, batch.batch_number);
    assert.equal(bill.bill_items[1].item[0].imei_number, serial.imei_number);

    // The bill is listed, and its stock moved.
    const list = await json(origin, 'GET', 'bills?business_id=42&page=1&limit=5');
    assert.equal(list.data.bills[0].id, saved.data);
    // A bill without a return carries no return status, so a sale return may take it.
    assert.equal(list.data.bills[0].return_status, null);
    assert.equal(Number(batchRow.qty_on_hand), onHand - 2);
    assert.equal(batch.qty_remaining, left - 2);
    assert.equal(serial.status, 'sold');

    // Saving it again under its id replaces it: the stock is moved once, not twice.
    products[0].quantity = '1';
    products[0].stock_reduce_qty = 1;
    products[0].batch[0].qty = 1;
    products[0].batch[0].base_qty = 1;
    const again = await json(origin, 'POST', 'bills/save', undefined, {
      id: String(saved.data), bussiness_id: '42', bill_type: '1', status: '1', products: JSON.stringify(products),
      party_id: String(party.id), total_amount: '1285.00', received_amount: '0', invoice_date: '2026-12-16', invoice_time: '10:15:00',
    });
    assert.equal(again.data, saved.data);
    assert.equal(Number(batchRow.qty_on_hand), onHand - 1);
    assert.equal(serial.status, 'sold');
    const edited = (await json(origin, 'GET', `bills/getbill/${saved.data}`)).data.bill;
    assert.equal(edited.invoice_id, bill.invoice_id);
    assert.equal(edited.total_amount, '1285.00');

    // A payment against the bill is kept on it.
    assert.equal((await json(origin, 'POST', 'bills/payment/add', { payment_mode: '2', payment_date: '2026-12-17', utr: '', note: '',
      payments: [{ bill_id: saved.data, amount: 285 }] })).status, true);
    const paid = (await json(origin, 'GET', `bills/getbill/${saved.data}`)).data.bill;
    assert.deepEqual([paid.received_amount, paid.balance_due_amount, paid.payment_status], ['785.00', '500.00', 'partial']);
    assert.equal(paid.payments[paid.payments.length - 1].payment_date, '2026-12-17');

    // Each kind of bill is numbered with its own prefix; a purchase and a sale return bring
    // stock in.
    const kinds = [];
    for (const billType of ['2', '3', '4']) {
      const kept = await json(origin, 'POST', 'bills/save', undefined, {
        bussiness_id: '42', bill_type: billType, status: '1', party_id: String(party.id),
        products: JSON.stringify([{ stock_id: batchRow.stock_id, quantity: '1', rate: 100, gst_pct: 5, batch: [] }]),
      });
      kinds.push((await json(origin, 'GET', `bills/getbill/${kept.data}`)).data.bill.invoice_prefix);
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
    ctx.io.close();
    ctx.server.close();
  }
}

// A product with a second unit (1 kg = 40 pieces at 1000) keeps both, as the product form
// sends them (bracketed fields), and an edit changes them.
async function demoKeepsBothUnits() {
  const { ctx, origin } = await listen({ ...OPTIONS, demo: true });
  try {
    const levels = (kg) => ({
      'units[0][unit_id]': '1', 'units[0][parent_unit_id]': '0', 'units[0][is_base]': '1',
      'units[0][conversion_qty]': '1', 'units[0][allow_purchase]': '1', 'units[0][allow_sale]': '1',
      'units[0][is_default_purchase]': '1', 'units[0][is_default_sale]': '1',
      'units[1][unit_id]': '2', 'units[1][parent_unit_id]': '1', 'units[1][is_base]': '0',
      'units[1][conversion_qty]': String(kg), 'units[1][allow_purchase]': '1', 'units[1][allow_sale]': '0',
      'units[1][is_default_purchase]': '0', 'units[1][is_default_sale]': '0',
      'unit_pricing[0][unit_id]': '1', 'unit_pricing[0][purchase_price]': '20.0', 'unit_pricing[0][sale_price]': '25.0',
      'unit_pricing[0][mrp]': '0.0',
      'unit_pricing[1][unit_id]': '2', 'unit_pricing[1][purchase_price]': '800.0', 'unit_pricing[1][sale_price]': '1000.0',
      'unit_pricing[1][mrp]': '0.0',
    });
    const saved = await json(origin, 'POST', 'product/add-stock', undefined, {
      shop_id: '42', product_name: 'Cashew', tracking_type: 'none', qty: '48', unit_type: 'Pieces',
      sale_price: '25.0', purchase_price: '20.0', ...levels(40),
    });
    assert.equal(saved.status, true);
    const row = saved.data.stock;
    assert.deepEqual(row.units.map((u) => [u.unit_id, u.unit_name, u.is_base, u.conversion_qty, u.sale_price]),
      [[1, 'Pieces', 1, 1, 25], [2, 'Kilogram', 0, 40, 1000]]);
    const listed = await json(origin, 'GET', 'product/stock/list?shop_id=42&page=1&limit=5&search=Cashew');
    assert.equal(listed.data.data.find((r) => r.stock_id === row.stock_id).units.length, 2);
    const edited = await json(origin, 'PATCH', 'product/stock/meta', undefined, {
      stock_id: String(row.stock_id), shop_id: '42', product_name: 'Cashew', ...levels(50),
    });
    assert.deepEqual(edited.data.stock.units.map((u) => u.conversion_qty), [1, 50]);
  } finally {
    ctx.io.close();
    ctx.server.close();
  }
}

async function fixturesWithoutDemo() {
  const { ctx, origin } = await listen(OPTIONS);
  try {
    assert.equal(ctx.state.demo, undefined);
    const fixtures = path.resolve(__dirname, '..', 'fixtures');
    const settings = await call(origin, 'GET', 'pos_settings?business_id=42');
    assert.equal(settings.text, fs.readFileSync(path.join(fixtures, 'common/pos_settings.json'), 'utf8'));
    await call(origin, 'PUT', 'pos_settings/bulk', { business_id: 42, permissions: [{ permission_id: 3, status: 1 }] });
    assert.equal((await call(origin, 'GET', 'pos_settings?business_id=42')).text, settings.text);
    const stock = await call(origin, 'GET', 'product/stock/list?shop_id=42&page=1&limit=50');
    assert.equal(stock.text, fs.readFileSync(path.join(fixtures, 'stock/stock_list.json'), 'utf8'));
  } finally {
    ctx.io.close();
    ctx.server.close();
  }
}

(async () => {
  for (const test of [demoRemembers, demoKeepsBothUnits, fixturesWithoutDemo]) {
    try {
      await test();
      console.log(`PASS ${test.name}`);
    } catch (err) {
      console.error(`FAIL ${test.name}: ${err.stack}`);
      process.exit(1);
    }
  }
  process.exit(0);
})();
