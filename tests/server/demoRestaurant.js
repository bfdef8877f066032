'use strict';
// The demo business's restaurant: a menu of dishes the kitchen makes, a floor of tables, a
// session for every guest seated (so each guest's orders reach the kitchen view), kitchen
// tickets and their status, merging and unmerging tables, and the finalize that turns a
// guest's order into a real bill of the demo store, settled at the table or at the counter.
//
// restaurantOf(store, at) -> the restaurant of a demo store, made once (menu rows join the
// store's stock). routes(app, helpers) adds the endpoints; helpers give the store of a
// request and keep a bill.

// name, menu, rate in rupees, veg or not
const DISHES = [
  ['Paneer Tikka', 'Starters', 220, 'veg'], ['Veg Spring Roll', 'Starters', 180, 'veg'],
  ['Chicken 65', 'Starters', 260, 'non-veg'], ['Hara Bhara Kabab', 'Starters', 190, 'veg'],
  ['Dal Makhani', 'Main Course', 240, 'veg'], ['Paneer Butter Masala', 'Main Course', 280, 'veg'],
  ['Butter Chicken', 'Main Course', 340, 'non-veg'], ['Veg Biryani', 'Main Course', 250, 'veg'],
  ['Butter Naan', 'Breads', 50, 'veg'], ['Tandoori Roti', 'Breads', 30, 'veg'], ['Garlic Naan', 'Breads', 60, 'veg'],
  ['Lachha Paratha', 'Breads', 55, 'veg'],
  ['Masala Chai', 'Beverages', 40, 'veg'], ['Sweet Lassi', 'Beverages', 80, 'veg'], ['Fresh Lime Soda', 'Beverages', 70, 'veg'],
  ['Gulab Jamun', 'Desserts', 90, 'veg'], ['Rasmalai', 'Desserts', 110, 'veg'],
];
const MENUS = [['Starters', '#FF8800'], ['Main Course', '#D32F2F'], ['Breads', '#8D6E63'], ['Beverages', '#1976D2'],
  ['Desserts', '#C2185B']];
// Sold by the plate, cup or glass, all at 5 % without input credit.
const PLATE = require('./demoSeed').UNITS.plt;

const money = (paise) => (paise / 100).toFixed(2);
// The shop's (India's) wall time of an instant, as an ISO text.
const shopTime = (at) => new Date(at.getTime() + 330 * 60000).toISOString();
const paiseOf = (value) => {
  const n = Number(value);
  return Number.isFinite(n) ? Math.round(n * 100) : 0;
};

function dishRow(store, [name, menu, rupees, food], index, at) {
  const id = store.nextStockId++;
  const sale = rupees * 100;
  const unit = { mrp: rupees, is_base: 1, unit_id: PLATE.unit_id, base_qty: 1, unit_name: PLATE.unit_name, allow_sale: 1,
    allow_purchase: 0, conversion_qty: 1, parent_unit_id: null, sale_price: rupees, purchase_price: 0, is_default_sale: 1,
    unit_short_name: PLATE.unit_short_name, is_default_purchase: 0, unit_order: 1 };
  return {
    stock_id: id, shop_id: store.businessId, variant_id: id, menu_label_id: null, pos_type: 'restaurant', brand_id: 0,
    category_id: '99', sub_category_id: null, stock_product_id: id, description: `${menu}: ${name}`, tracking_type: 'none',
    food_type: food === 'veg' ? 1 : 2, product_type: 1, imei: [], qty_on_hand: '0.000', barcode: null, unit_type: PLATE.unit_name, images: [],
    purchase_price_type: 2, CustomsalePrice: money(sale), CustomsalepurchasePrice: '0.00', sale_price_type: 1,
    sale_discount: '0', mrp: money(sale), sale_price: money(sale), purchase_price: '0.00', wholesale_price: null,
    units: [unit], min_wholesale_qty: null, gst_percent: '5.00', gstAmount: money(Math.round(sale * 5 / 100)),
    cess_percent: 0, low_stock_alert: 0, is_low_stock: 0, last_updated: at.toISOString(), variant_name: 'Regular',
    sku: `DISH-${index + 1}`, hsn: '996331', product_id: id, product_name: name, label: [], batches: [], thumbnail: null,
    is_inventory_manage: 0, iskot_allow: 1,
  };
}

// The floor of an evening: T1 with a guest whose order is in the kitchen, T4 with a guest
// just seated, T5 and T6 merged for a party.
function seedEvening(store, restaurant, at) {
  const [t1, , , t4, t5, t6] = restaurant.tables;
  const guest = seatGuest(store, restaurant, t1, 'Guest 1', 2, at);
  const stamp = at.toISOString();
  for (const [name, qty, status] of [['Paneer Tikka', 1, '3'], ['Butter Naan', 4, '2'], ['Dal Makhani', 1, '1']]) {
    const row = restaurant.dishes.find((d) => d.product_name === name);
    guest.bill.items.push({ id: restaurant.nextLine++, bill_id: guest.bill.id, stock_id: row.stock_id, product_name: name,
      variant_name: 'Regular', unit_id: PLATE.unit_id, iskot_allow: 1, sku: row.sku, hsn_code: '996331', qty: String(qty),
      rate: row.sale_price, unit_name: PLATE.unit_name, unit_code: 'PLT', unit_short_name: PLATE.unit_short_name,
      gst_pct: row.gst_percent, imei_id: null, batch_id: null, description: null, kitchen_status: status, kot_batch_id: 300,
      kot_batch_code: 'KOT-0', kot_batch_description: 'less spicy', kot_batch_created_at: stamp.slice(0, 19).replace('T', ' '),
      createdAt: stamp, updatedAt: stamp });
  }
  guest.bill.kot_batch_id = 300;
  refigureKitchenBill(guest.bill);
  seatGuest(store, restaurant, t4, 'Guest 1', 4, at);
  t5.merge_group_id = restaurant.nextGroup;
  t6.merge_group_id = restaurant.nextGroup;
  restaurant.nextGroup += 1;
}

function restaurantOf(store, at) {
  if (store.restaurant) return store.restaurant;
  const dishes = DISHES.map((dish, i) => dishRow(store, dish, i, at));
  for (const row of dishes) {
    store.stock.push(row);
    store.stockById.set(String(row.stock_id), row);
  }
  const stamp = at.toISOString();
  const labels = MENUS.map(([name, colour], i) => ({
    id: 61 + i, business_id: store.businessId, label_name: name, color_code: colour, sort_order: i + 1, status: true,
    createdAt: stamp, updatedAt: stamp,
    products: dishes.filter((_row, d) => DISHES[d][1] === name)
      .map((row, p) => ({ id: (i + 1) * 100 + p, product_id: row.product_id, menu_id: 61 + i, createdAt: stamp, updatedAt: stamp })),
  }));
  const tables = [['T1', 4], ['T2', 4], ['T3', 2], ['T4', 6], ['T5', 4], ['T6', 8]].map(([name, capacity], i) => ({
    id: 1 + i, business_id: store.businessId, table_name: name, table_code: name, capacity, status: 1, floor: 0, zone: null,
    sort_order: i + 1, is_active: 1, merge_group_id: null, createdAt: stamp, updatedAt: stamp,
  }));
  // Merge groups are numbered apart from the tables: a group id that is a table's id joins
  // that table to the group.
  const restaurant = { dishes, labels, tables, guests: [], nextGuest: 501, nextSession: 701, nextKitchenBill: 80001,
    nextLine: 9001, nextKot: 1, nextGroup: 901, nextLabel: 61 + MENUS.length, nextTable: tables.length + 1 };
  store.restaurant = restaurant;
  labelStock(store, restaurant);
  seedEvening(store, restaurant, at);
  return restaurant;
}

// Each stock row carries the menu labels that list it, as the menu's chips filter by them.
function labelStock(store, restaurant) {
  const byProduct = new Map();
  for (const label of restaurant.labels) {
    for (const product of label.products || []) {
      const key = String(product.product_id);
      if (!byProduct.has(key)) byProduct.set(key, []);
      byProduct.get(key).push({ id: label.id, label_name: label.label_name, color_code: label.color_code || null });
    }
  }
  for (const row of store.stock) {
    const labels = byProduct.get(String(row.product_id)) || [];
    if (labels.length || (row.label && row.label.length)) row.label = labels;
  }
}

// A kitchen line the kitchen or a waiter cancelled (code 5, or its word): no part of any bill.
const isCancelled = (item) => {
  const status = String(item.kitchen_status === undefined || item.kitchen_status === null ? '' : item.kitchen_status)
    .trim().toLowerCase();
  return status === '5' || status === 'cancelled' || status === 'canceled';
};

// A guest's kitchen bill from its lines, in the shape the floor and the kitchen read; a
// cancelled line keeps its own amounts but counts in no total.
function refigureKitchenBill(bill) {
  let taxable = 0;
  let tax = 0;
  for (const item of bill.items) {
    const value = Math.round(Number(item.qty) * paiseOf(item.rate));
    const gst = Math.round(value * Number(item.gst_pct || 0) / 100);
    item.gst_amount = money(gst);
    item.total_amount = money(value + gst);
    if (isCancelled(item)) continue;
    taxable += value;
    tax += gst;
  }
  Object.assign(bill, { subtotal: money(taxable), gst_amount: money(tax), cgst: money(Math.floor(tax / 2)),
    sgst: money(tax - Math.floor(tax / 2)), total_amount: money(taxable + tax), due_amount: money(taxable + tax),
    balance_due_amount: money(taxable + tax) });
}

function seatGuest(store, restaurant, table, label, seats, at) {
  const stamp = at.toISOString();
  const sessionId = restaurant.nextSession++;
  const billId = restaurant.nextKitchenBill++;
  const guest = {
    id: restaurant.nextGuest++, session_id: sessionId, business_id: store.businessId, table_id: table.id,
    guest_label: label, seats, bill_id: billId, status: 'active', display_order: 1, createdAt: stamp, updatedAt: stamp,
    bill: { id: billId, invoice_id: null, invoice_prefix: null, order_id: `KB-${billId}`, bussiness_id: store.businessId,
      party_id: null, bill_type: 1, ref_bill_id: null, is_gst: 1, gst_type: 'intra', discount_value: '0.00',
      discount_type: null, paid_amount: '0.00', payment_status: 'due', invoice_date: shopTime(at).slice(0, 10),
      invoice_time: shopTime(at).slice(11, 19), extra_charges: [], roundoff_type: null, roundoff_amount: '0.00',
      received_amount: '0.00', note: null, session_id: sessionId, kitchen_status: '1', kot_batch_id: null,
      need_settlement: 2, status: '2', createdAt: stamp, updatedAt: stamp, items: [] },
  };
  refigureKitchenBill(guest.bill);
  restaurant.guests.push(guest);
  return guest;
}

function routes(app, { storeOf, keepBill, findBill, clock, formFields }) {
  const restaurantFor = (...sources) => {
    const store = storeOf(...sources);
    return { store, restaurant: restaurantOf(store, clock()) };
  };
  // The guests still at a table: a guest leaves once its finalized bill is paid.
  const seated = (store, restaurant) => restaurant.guests.filter((g) => {
    if (!g.finalizedBillId) return true;
    const bill = findBill(store, g.finalizedBillId);
    return bill && paiseOf(bill.balance_due_amount) > 0;
  });
  const tableRow = (store, restaurant, table) => {
    const guests = seated(store, restaurant).filter((g) => g.table_id === table.id);
    const group = table.merge_group_id ? restaurant.tables.filter((t) => t.merge_group_id === table.merge_group_id) : [table];
    const used = guests.reduce((t, g) => t + (Number(g.seats) || 0), 0);
    // In use (2) while guests sit there, free (1) when none; a reserved, cleaning or out of
    // service table keeps its status.
    const status = [1, 2].includes(Number(table.status)) ? (guests.length ? 2 : 1) : table.status;
    return { ...table, status, current_session_id: guests.length ? guests[0].session_id : null, usedSeats: used,
      availableSeats: Math.max(0, group.reduce((t, g) => t + g.capacity, 0) - used), guests };
  };

  app.get('/api/pos/tablelist', (req, res) => {
    const { store, restaurant } = restaurantFor(req.query);
    res.json({ success: true, message: 'Table list', data: restaurant.tables.map((t) => tableRow(store, restaurant, t)) });
  });

  // One session a guest: the kitchen sees each guest's order under its table.
  app.get('/api/pos/kot/kitchen-display', (req, res) => {
    const { store, restaurant } = restaurantFor(req.query);
    const data = seated(store, restaurant).filter((g) => g.bill.items.length).map((guest) => {
      const table = restaurant.tables.find((t) => t.id === guest.table_id) || {};
      return { id: guest.session_id, business_id: store.businessId, session_code: `S-${guest.session_id}`,
        is_merged: table.merge_group_id ? 1 : 0, status: 'open', opened_by: { id: 1, name: 'Demo' },
        opened_at: guest.createdAt, closed_at: null, createdAt: guest.createdAt, updatedAt: guest.bill.updatedAt,
        tables: [{ ...table, current_session_id: guest.session_id, guest }] };
    });
    res.json({ success: true, message: 'Kitchen display', data });
  });

  app.post('/api/pos/session/open', (req, res) => {
    const body = req.body || {};
    const { store, restaurant } = restaurantFor(body);
    const table = restaurant.tables.find((t) => String(t.id) === String(body.table_id));
    if (!table) {
      res.json({ success: false, message: 'Table not found' });
      return;
    }
    let guest = body.id !== undefined && body.id !== '' ? restaurant.guests.find((g) => String(g.id) === String(body.id)) : null;
    if (guest) Object.assign(guest, { guest_label: body.guest_label || guest.guest_label, seats: Number(body.guest_count) || guest.seats });
    else guest = seatGuest(store, restaurant, table, body.guest_label || 'Guest', Number(body.guest_count) || 1, clock());
    res.json({ success: true, message: 'Guest added',
      data: { guest: { id: guest.id, session_id: guest.session_id, guest_label: guest.guest_label, seats: guest.seats } } });
  });

  app.delete('/api/pos/guestdelete/:id', (req, res) => {
    const { restaurant } = restaurantFor(req.body, req.query);
    const at = restaurant.guests.findIndex((g) => String(g.id) === req.params.id || String(g.session_id) === req.params.id);
    if (at < 0) {
      res.json({ success: false, message: 'Guest not found' });
      return;
    }
    restaurant.guests.splice(at, 1);
    res.json({ success: true, message: 'Guest deleted' });
  });

  // A kitchen ticket: its lines join the guest's order, with their units, as new.
  app.post('/api/pos/kot', (req, res) => {
    const body = req.body || {};
    const { restaurant } = restaurantFor(body);
    const guest = restaurant.guests.find((g) => String(g.session_id) === String(body.session_id));
    const items = Array.isArray(body.items) ? body.items : [];
    if (!guest || !items.length) {
      res.json({ success: false, message: guest ? 'Add an item' : 'Session not found' });
      return;
    }
    // A line the kitchen already holds (its client_item_id seen before) arrived again: the
    // ticket that carried it stands, nothing is added twice.
    const heldLine = (item) => item.client_item_id
      && guest.bill.items.find((i) => i.client_item_id === String(item.client_item_id));
    const fresh = items.filter((item) => !heldLine(item));
    if (!fresh.length) {
      const kept = heldLine(items[0]);
      res.json({ success: true, message: 'KOT sent', data: { kot_number: kept.kot_batch_code, kot_batch_id: kept.kot_batch_id } });
      return;
    }
    const number = restaurant.nextKot++;
    const batch = 300 + number;
    const stamp = clock().toISOString();
    for (const item of fresh) {
      const row = restaurant.dishes.find((d) => String(d.stock_id) === String(item.stock_id));
      guest.bill.items.push({
        id: restaurant.nextLine++, bill_id: guest.bill.id, stock_id: Number(item.stock_id) || null,
        client_item_id: item.client_item_id ? String(item.client_item_id) : null,
        product_name: item.product_name || (row ? row.product_name : ''), variant_name: item.variant_name || 'Regular',
        unit_id: Number(item.unit_id) || PLATE.unit_id, iskot_allow: Number(item.iskot_allow === undefined ? 1 : item.iskot_allow),
        sku: row ? row.sku : null, hsn_code: '996331', qty: String(item.qty), rate: money(paiseOf(item.rate)),
        unit_name: item.unit_name || PLATE.unit_name, unit_code: String(item.unit_short_name || PLATE.unit_short_name).toUpperCase(),
        unit_short_name: item.unit_short_name || PLATE.unit_short_name, gst_pct: row ? row.gst_percent : '5.00',
        imei_id: null, batch_id: null, description: null, kitchen_status: '1', kot_batch_id: batch,
        kot_batch_code: `KOT-${number}`, kot_batch_description: body.description || null,
        kot_batch_created_at: stamp.slice(0, 19).replace('T', ' '), createdAt: stamp, updatedAt: stamp,
      });
    }
    Object.assign(guest.bill, { kot_batch_id: batch, kitchen_status: '1', updatedAt: stamp });
    refigureKitchenBill(guest.bill);
    res.json({ success: true, message: 'KOT sent', data: { kot_number: `KOT-${number}`, kot_batch_id: batch } });
  });

  app.put('/api/pos/kot/bulk/update', (req, res) => {
    const body = req.body || {};
    const { restaurant } = restaurantFor(body);
    const ids = String(body.item_ids || '').split(',').map((id) => id.trim());
    let moved = 0;
    for (const guest of restaurant.guests) {
      for (const item of guest.bill.items) {
        if (ids.includes(String(item.id))) {
          item.kitchen_status = String(body.status);
          item.updatedAt = clock().toISOString();
          moved += 1;
        }
      }
      refigureKitchenBill(guest.bill);
    }
    res.json(moved ? { success: true, message: 'Status updated' } : { success: false, message: 'No such kitchen line' });
  });

  app.post('/api/pos/table/merge', (req, res) => {
    const body = req.body || {};
    const { restaurant } = restaurantFor(body);
    const ids = [String(body.current_table_id), ...String(body.merge_table_id || '').split(',').map((id) => id.trim())];
    const tables = restaurant.tables.filter((t) => ids.includes(String(t.id)));
    if (tables.length < 2) {
      res.json({ success: false, message: 'Choose tables to merge' });
      return;
    }
    const group = tables.find((t) => t.merge_group_id) ? tables.find((t) => t.merge_group_id).merge_group_id : restaurant.nextGroup++;
    for (const table of tables) table.merge_group_id = group;
    res.json({ success: true, message: 'Tables merged', data: { merge_group_id: group } });
  });

  app.post('/api/pos/table/unmerge', async (req, res) => {
    const fields = await formFields(req);
    const { restaurant } = restaurantFor(fields);
    const ids = String(fields.merge_table_id || '').split(',').map((id) => id.trim());
    for (const table of restaurant.tables) if (ids.includes(String(table.id))) table.merge_group_id = null;
    // A group of one is no group.
    for (const table of restaurant.tables) {
      if (table.merge_group_id && restaurant.tables.filter((t) => t.merge_group_id === table.merge_group_id).length < 2) {
        table.merge_group_id = null;
      }
    }
    res.json({ success: true, message: 'Tables unmerged' });
  });

  app.post('/api/pos/upsert', async (req, res) => {
    const fields = await formFields(req);
    const { store, restaurant } = restaurantFor(fields);
    let table = fields.id ? restaurant.tables.find((t) => String(t.id) === String(fields.id)) : null;
    if (!table) {
      const stamp = clock().toISOString();
      table = { id: restaurant.nextTable++, business_id: store.businessId, status: 1, floor: 0, zone: null,
        sort_order: restaurant.tables.length + 1, merge_group_id: null, createdAt: stamp, updatedAt: stamp };
      restaurant.tables.push(table);
    }
    Object.assign(table, { table_name: fields.table_name || table.table_name, table_code: fields.table_code || fields.table_name,
      capacity: Number(fields.capacity) || table.capacity || 4, is_active: 1 });
    res.json({ success: true, message: fields.id ? 'Table updated' : 'Table created', data: table });
  });

  app.delete('/api/pos/table/:id', (req, res) => {
    const { restaurant } = restaurantFor(req.body, req.query);
    const at = restaurant.tables.findIndex((t) => String(t.id) === req.params.id);
    if (at < 0 || restaurant.guests.some((g) => g.table_id === restaurant.tables[at].id && !g.finalizedBillId)) {
      res.json({ success: false, message: at < 0 ? 'Table not found' : 'Guests are still seated at this table' });
      return;
    }
    restaurant.tables.splice(at, 1);
    res.json({ success: true, message: 'Table deleted' });
  });

  // The guest's order becomes a sale bill of the business. Paid at the table, the guest
  // leaves once it is settled; sent to the counter, the bill waits there (need_settlement 1).
  app.put('/api/pos/kot/session/:id/finalize', (req, res) => {
    const body = req.body || {};
    const { store, restaurant } = restaurantFor(body);
    const guest = restaurant.guests.find((g) => String(g.session_id) === req.params.id);
    if (!guest || !guest.bill.items.length) {
      res.json({ success: false, message: guest ? 'Nothing was ordered' : 'Session not found' });
      return;
    }
    if (guest.finalizedBillId) {
      const kept = findBill(store, guest.finalizedBillId);
      res.json({ success: true, message: 'Bill created', data: { data: kept.order_id, amount: kept.total_amount } });
      return;
    }
    const at = clock();
    const ist = shopTime(at);
    const partyId = body.party_id && String(body.party_id) !== '0' ? String(body.party_id) : undefined;
    refigureKitchenBill(guest.bill);
    const fields = { bussiness_id: String(store.businessId), bill_type: '1', is_gst: '1', status: '1', gst_type: 'cgst_sgst',
      invoice_date: ist.slice(0, 10), invoice_time: ist.slice(11, 19), total_amount: guest.bill.total_amount,
      note: `${(restaurant.tables.find((t) => t.id === guest.table_id) || {}).table_name || ''} ${guest.guest_label}`.trim() };
    if (partyId) fields.party_id = partyId;
    else if (body.party_name) fields.party_name = body.party_name;
    const products = guest.bill.items.filter((i) => !isCancelled(i)).map((i) => ({
      stock_id: i.stock_id, quantity: i.qty, product_name: i.product_name, rate: Number(i.rate), hsn: i.hsn_code,
      gst_pct: Number(i.gst_pct), unit_id: i.unit_id, stock_reduce_qty: 0, imei_items: [], batch: [] }));
    const id = keepBill(store, fields, products, at);
    const bill = findBill(store, id);
    // A table's bill waits for settlement at the counter, whoever it is for.
    bill.need_settlement = 1;
    // The table block as bills carry it: the table and the guest who sat there.
    const table = restaurant.tables.find((t) => t.id === guest.table_id) || {};
    bill.extra_data = { id: guest.table_id, guests: [{ id: guest.id, seats: guest.seats, status: guest.status,
      guest_label: guest.guest_label, display_order: guest.display_order }], capacity: table.capacity || null,
    table_code: table.table_code || null, table_name: table.table_name || null };
    guest.finalizedBillId = id;
    Object.assign(guest.bill, { need_settlement: 1, order_id: bill.order_id, status: '1' });
    res.json({ success: true, message: 'Bill created', data: { data: bill.order_id, amount: bill.total_amount } });
  });

  app.get('/api/menu_labels', (req, res) => {
    const { restaurant } = restaurantFor(req.query);
    res.json({ success: true, data: restaurant.labels });
  });
  const labelProducts = (restaurant, label, ids) => (Array.isArray(ids) ? ids : [])
    .map((id, p) => ({ id: label.id * 100 + p, product_id: Number(id), menu_id: label.id }));
  app.post('/api/menu_labels', (req, res) => {
    const body = req.body || {};
    const { store, restaurant } = restaurantFor(body);
    if (!String(body.label_name || '').trim()) {
      res.json({ success: false, message: 'Label name is required' });
      return;
    }
    const label = { id: restaurant.nextLabel++, business_id: store.businessId, label_name: String(body.label_name).trim(),
      color_code: null, sort_order: Number(body.sort_order) || restaurant.labels.length + 1, status: true };
    label.products = labelProducts(restaurant, label, body.product_ids);
    restaurant.labels.push(label);
    labelStock(store, restaurant);
    res.json({ success: true, message: 'Menu label created', data: label });
  });
  app.put('/api/menu_labels/reorder', (req, res) => {
    const body = req.body || {};
    const { restaurant } = restaurantFor(body);
    (body.ordered_ids || []).map(String).forEach((id, i) => {
      const label = restaurant.labels.find((l) => String(l.id) === id);
      if (label) label.sort_order = i + 1;
    });
    restaurant.labels.sort((a, b) => a.sort_order - b.sort_order);
    res.json({ success: true, message: 'Menu labels reordered', data: restaurant.labels });
  });
  app.put('/api/menu_labels/:id', (req, res) => {
    const body = req.body || {};
    const { store, restaurant } = restaurantFor(body, req.query);
    const label = restaurant.labels.find((l) => String(l.id) === req.params.id);
    if (!label) {
      res.json({ success: false, message: 'Menu label not found' });
      return;
    }
    if (body.label_name !== undefined) label.label_name = String(body.label_name);
    if (body.sort_order !== undefined) label.sort_order = Number(body.sort_order);
    if (body.product_ids !== undefined) label.products = labelProducts(restaurant, label, body.product_ids);
    labelStock(store, restaurant);
    res.json({ success: true, message: 'Menu label updated', data: label });
  });
}

module.exports = { restaurantOf, routes, seatGuest, isCancelled };
